/*
 * Prepares the process for the paint tests and implements the windows, probes and helpers they
 * share. The global environments run first, then each test builds its windows. A paint action of
 * TestTopWindow or RecordingPanel appends a name to the one list behind paintLog() before it
 * draws, so a test can read who painted and in which order. What was drawn is checked through
 * pixelAt(), whose result has the same channel order and scaling as premultiplied(). PushCounter
 * observes the pushes to the screen through a callback that lasts as long as the object.
 */
#include "PaintTestSupport.h"

#include <cstdlib>
#include <memory>
#include <gtest/gtest.h>
#include <sstream>
#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/msw/wrapwin.h>

#include "share/CErrLog.h"
#include "tests/support/WaitFor.h"
#include "tests/support_wx/WxEnvironment.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzTransGeometry.h"

namespace painttest {

namespace {

// The whole program logs into a data folder of its own, made before wx starts and kept until it has ended.
class ProgramDataEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        m_data.reset(new qztest::TestEnvironment());
        CErrLog::AutoGenRandomFileName(nullptr);
    }
    void TearDown() override { m_data.reset(); }

private:
    std::unique_ptr<qztest::TestEnvironment> m_data;
};

// Environments are set up in this order and torn down in the reverse one.
::testing::Environment* const dataEnvironment = ::testing::AddGlobalTestEnvironment(new ProgramDataEnvironment);
::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

// The programs register the image handlers first thing; the toolkit loads its skins at their first use.
class ImageHandlersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ::wxInitAllImageHandlers(); }
};
::testing::Environment* const imageHandlers = ::testing::AddGlobalTestEnvironment(new ImageHandlersEnvironment);

void fill(wxWindow* window, qzTransCommonObject* object, const wxColour& colour)
{
    qzPaintDC dc(object, window);
    dc.setBufferOrigin(0, 0);
    dc.clipToPaintRegion(false);
    std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
    gc->SetBrush(wxBrush(colour));
    // With a transparent pen only the brush draws, so no outline alters the edge pixels that tests
    // may read.
    gc->SetPen(*wxTRANSPARENT_PEN);
    wxSize size = window->GetClientSize();
    gc->DrawRectangle(0, 0, size.x, size.y);
}

}  // namespace

// Position (x, y) counts from the top left and must lie inside the bitmap, whose pixels take four
// bytes each. A bitmap without directly readable bits gives -1 in all channels, which no real
// pixel can equal.
Pixel pixelAt(const wxBitmap& bitmap, int x, int y)
{
    // GDI may batch drawing calls, so they are flushed before the memory is read behind its back.
    DIBSECTION section;
    ::GdiFlush();
    // GetObject() fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size.
    if (::GetObject(static_cast<HBITMAP>(bitmap.GetHBITMAP()), sizeof(section), &section) != sizeof(section) ||
        !section.dsBm.bmBits)
        return Pixel{-1, -1, -1, -1};
    // A positive height means the rows are stored bottom up: with 150 rows, y = 10 is row 139.
    int row = section.dsBmih.biHeight > 0 ? section.dsBm.bmHeight - 1 - y : y;
    const unsigned char* p =
        static_cast<const unsigned char*>(section.dsBm.bmBits) + row * section.dsBm.bmWidthBytes + x * 4;
    return Pixel{p[0], p[1], p[2], p[3]};
}

std::string describe(const Pixel& pixel)
{
    std::ostringstream text;
    text << "(b" << pixel.b << " g" << pixel.g << " r" << pixel.r << " a" << pixel.a << ")";
    return text.str();
}

// The integer division rounds down: red 100 at alpha 128 becomes 12800 / 255 = 50. Drawing code
// may round differently, which is what the tolerance of isNear() absorbs.
Pixel premultiplied(const wxColour& colour)
{
    int a = colour.Alpha();
    return Pixel{colour.Blue() * a / 255, colour.Green() * a / 255, colour.Red() * a / 255, a};
}

bool isNear(const Pixel& a, const Pixel& b, int tolerance)
{
    return std::abs(a.b - b.b) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.r - b.r) <= tolerance && std::abs(a.a - b.a) <= tolerance;
}

void fillRect(wxBitmap& bitmap, const wxRect& rect, const wxColour& colour)
{
    wxMemoryDC dc;
    // SelectObject() would first give a shared bitmap data of its own; selected as source, the
    // bitmap is drawn on in the bits it already has.
    dc.SelectObjectAsSource(bitmap);
    // Declared after dc, so the context is destroyed, and its drawing finished, while dc still
    // exists.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    gc->SetBrush(wxBrush(colour));
    gc->SetPen(*wxTRANSPARENT_PEN);
    gc->DrawRectangle(rect.x, rect.y, rect.width, rect.height);
}

std::vector<std::string>& paintLog()
{
    static std::vector<std::string> log;
    return log;
}

TestTopWindow::TestTopWindow(const wxSize& size, int features, const wxColour& background)
    // A tool window is not handed to a window manager, so hiding or destroying it never waits for one.
    : wxFrame(nullptr, wxID_ANY, wxT("paint test"), wxPoint(10, 10), size,
              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW),
      qzTransWindow(this, features),
      m_background(background)
{
    HWND hwnd = static_cast<HWND>(GetHWND());
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
    Bind(qzEVT_PAINT_ACTION, &TestTopWindow::onPaintAction, this);
}

void TestTopWindow::onPaintAction(qzPaintActionEvent&)
{
    paintLog().push_back("top");
    {
        // The inner scope ends this DC before fill() opens another one on the same window.
        // Clearing comes first because a background colour with alpha would otherwise blend with
        // the previous picture.
        qzPaintDC dc(this, this);
        dc.setBufferOrigin(0, 0);
        dc.setClearPaintRegion(false);
        dc.clipToPaintRegion(true);
        dc.clearToTransparent();
    }
    fill(this, this, m_background);
}

RecordingPanel::RecordingPanel(const std::string& name, qzITransObject* parentObject, wxWindow* parent,
                               const wxRect& rect, bool transparent, const wxColour& colour)
    : qzTransPanel(parentObject, transparent, parent, wxID_ANY, rect.GetPosition(), rect.GetSize()), m_name(name)
{
    setBackgroundBrush(wxBrush(colour));
    setBorderPen(wxPen(colour));
}

void RecordingPanel::delayRefresh(const wxRegion& region)
{
    ++delayRefreshCount;
    qzTransPanel::delayRefresh(region);
}

void RecordingPanel::onPaintAction(qzPaintActionEvent& event)
{
    paintLog().push_back(m_name);
    ++paintCount;
    wxRegion* paint = nullptr;
    getPaintRegion(paint);
    // getPaintRegion() hands out the panel's own region, so a copy is kept that later changes to
    // it do not touch.
    lastPaintRegion = *paint;
    qzTransPanel::onPaintAction(event);
}

wxSize StubBufferObject::getSize()
{
    return m_window->GetSize();
}

wxPoint StubBufferObject::getOffsetIn(wxWindow* window)
{
    return getWindowOffset(window, m_window);
}

wxRect StubBufferObject::getRect()
{
    return m_window->GetClientRect();
}

PushCounter::PushCounter()
{
    // The callback captures this, so the destructor must remove it. It sets no observer instead of
    // an earlier one, so two counters should not overlap.
    setScreenPushObserver([this](const qzScreenPush& push) { pushes.push_back(push); });
}

PushCounter::~PushCounter()
{
    setScreenPushObserver(nullptr);
}

LogCapture::LogCapture()
{
    // The member m_environment is already constructed here, so the new folder exists before the
    // log file name is chosen.
    CErrLog::AutoGenRandomFileName(nullptr);
}

std::string LogCapture::text() const
{
    return qztest::readFile(CErrLog::GetLogFileName()).value_or(std::string());
}

void runPendingEvents()
{
    wxTheApp->ProcessPendingEvents();
    qztest::pumpMessages();
    // Handling window messages can queue further wx events, hence the second round.
    wxTheApp->ProcessPendingEvents();
}

}  // namespace painttest
