/*
 * Keeps the geometry a row flow needs and passes it, with the element vector, to the flow
 * functions. The setters here only store their value, so a change shows after the next layout
 * call. getClientSize is virtual, and a subclass that overrides it changes the wrap width for
 * layout and countFit alike.
 */
#pragma once

#include "toolkit/DirtyRegionPtr.h"
#include "toolkit/qzLayoutFlow.h"
#include "toolkit/qzMargins.h"

// Geometry settings and the ordered, unowned element list of a row flow layout.
class qzLayoutFormat
{
public:
    enum
    {
        FORMAT_OPTION_FLOW = 3
    };

    qzLayoutFormat();

    virtual void setSize(const wxSize& size);
    virtual wxSize getClientSize() const;
    virtual wxSize getSize() const;
    virtual bool isHorizontalFlow() const;
    virtual void measureItems(int first, int last, int* rowHeight, int* rowFirst, wxPoint* nextPos);

    int getVerticalGap() const { return m_verticalGap; }
    int getHorizontalGap() const { return m_horizontalGap; }
    int getAlignment() const { return m_alignment; }
    bool isJustify() const { return m_justify; }
    bool isOnePage() const { return m_onePage; }
    bool isPartialRowAllowed() const { return m_partialRow; }
    // Hands out the vector itself, so edits made through it bypass any relayout.
    qzLayoutElementVector& getItems() { return m_elements; }
    const qzLayoutElementVector& getItems() const { return m_elements; }
    wxPoint getContentOrigin() const;
    qzMargins getMargins() const { return m_margins; }
    wxPoint getOrigin() const { return m_origin; }
    int getFormatOption() const { return m_formatOption; }

    void setVerticalGap(int gap) { m_verticalGap = gap; }
    void setHorizontalGap(int gap) { m_horizontalGap = gap; }
    void setJustify(bool justify) { m_justify = justify; }
    void setAlignment(int flags) { m_alignment = flags; }
    void setMargins(const qzMargins& margins) { m_margins = margins; }
    void setOnePage(bool onePage) { m_onePage = onePage; }
    void setPartialRowAllowed(bool allowed) { m_partialRow = allowed; }
    void setFormatOption(int option) { m_formatOption = option; }

    // Lays out elements from..to-1 (to -1 = all); returns the number of positions settled.
    int layout(int from, int to, DirtyRegionPtr dirty, bool measureOnly);
    // How many elements of one size a page holds with the current settings.
    int countFit(const wxSize& cell);

protected:
    // Top left corner of the whole area; the content starts here plus the left and top margins.
    wxPoint m_origin;
    int m_verticalGap;
    int m_horizontalGap;
    // Outer size, margins included.
    wxSize m_size;
    bool m_justify;
    int m_alignment;
    // With any value but FORMAT_OPTION_FLOW, layout throws.
    int m_formatOption;
    // Vector order is flow order. The pointers are not owned, so an element must stay alive as
    // long as it is listed.
    qzLayoutElementVector m_elements;
    bool m_onePage;
    bool m_partialRow;
    qzMargins m_margins;
};
