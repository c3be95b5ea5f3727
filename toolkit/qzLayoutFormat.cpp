/*
 * Holds the settings of a row flow and hands them to the free flow functions, which do the
 * placing. Margins shrink the stored size to the client area, which both layout and countFit flow
 * into. Setting a size moves nothing; layout has to run afterwards.
 */
#include "toolkit/qzLayoutFormat.h"

#include "toolkit/ToBeImplementedException.h"

qzLayoutFormat::qzLayoutFormat()
    : m_origin(0, 0), m_verticalGap(0), m_horizontalGap(0), m_size(0, 0), m_justify(false), m_alignment(36),
      m_formatOption(FORMAT_OPTION_FLOW), m_onePage(true), m_partialRow(false)
{
}

void qzLayoutFormat::setSize(const wxSize& size)
{
    m_size = size;
}

wxSize qzLayoutFormat::getClientSize() const
{
    // Size 200 by 100 with margins of 10 on each side gives 180 by 80.
    return wxSize(m_size.x - (m_margins.left + m_margins.right), m_size.y - (m_margins.top + m_margins.bottom));
}

wxSize qzLayoutFormat::getSize() const
{
    return m_size;
}

bool qzLayoutFormat::isHorizontalFlow() const
{
    return true;
}

void qzLayoutFormat::measureItems(int first, int last, int* rowHeight, int* rowFirst, wxPoint* nextPos)
{
    measureRow(m_elements, first, last, rowHeight, rowFirst, nextPos, m_horizontalGap, m_verticalGap);
}

wxPoint qzLayoutFormat::getContentOrigin() const
{
    return m_origin + wxPoint(m_margins.left, m_margins.top);
}

int qzLayoutFormat::layout(int from, int to, DirtyRegionPtr dirty, bool measureOnly)
{
    // Checked before any element is touched, so a refused option leaves all positions as they
    // were.
    if (m_formatOption != FORMAT_OPTION_FLOW)
        throw ToBeImplementedException(L"Invalid format option, we haven't impelemented it yet.", QZ_SOURCE_FILE,
                                       __LINE__);
    return flowLayoutRange(m_elements, getContentOrigin(), m_horizontalGap, m_verticalGap, getClientSize(), dirty,
                           m_justify, m_alignment, 0, to, from, m_onePage, m_partialRow, measureOnly, nullptr,
                           nullptr);
}

int qzLayoutFormat::countFit(const wxSize& cell)
{
    wxSize client = getClientSize();
    // A width of -1 means the flow never wraps, so 0 is answered instead of a count.
    if (client.x == -1 || client.y == -1)
        return 0;
    std::vector<int> rowCounts;
    // m_origin is left out, so the count does not depend on where the layout stands.
    return countFixedCells(wxPoint(m_margins.left, m_margins.top), cell, client, m_horizontalGap, m_verticalGap,
                           m_onePage, m_partialRow, rowCounts, m_alignment);
}
