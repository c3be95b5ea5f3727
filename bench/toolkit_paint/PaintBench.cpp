// Milliseconds per frame of: a full repaint and push of an 800x600 window holding 50 transparent
// children; a repaint and push after one child changed; a bare UpdateLayeredWindow of an 800x600 buffer;
// a bare UpdateLayeredWindowIndirect of that buffer with one child's area as its dirty rectangle. The bare
// buffer holds the window's picture.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/msw/wrapwin.h>

#include "toolkit/qzAlphaBuffer.h"
#include "toolkit/qzBitmapSelection.h"
#include "toolkit/qzKeptPicture.h"
#include "toolkit/qzLayeredUpdate.h"
#include "toolkit/qzPaintDC.h"
#include "toolkit/qzTransPanel.h"
#include "toolkit/qzTransWindow.h"

namespace {

const wxSize kWindowSize(800, 600);
const int kChildren = 50;

void makeLayered(wxWindow* window)
{
    HWND hwnd = static_cast<HWND>(window->GetHWND());
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, ::GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_LAYERED);
}

wxFrame* newToolFrame()
{
    return new wxFrame(nullptr, wxID_ANY, wxT("bench"), wxPoint(0, 0), kWindowSize,
                       wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW);
}

// The top-level window: clears what it repaints and lays a translucent background over it, keeping
// that picture as the toolkit's own windows keep theirs. It draws only the paint region's box: a
// graphics context fills a whole shape even where the clip hides it.
class BenchWindow : public wxFrame, public qzTransWindow
{
public:
    BenchWindow()
        : wxFrame(nullptr, wxID_ANY, wxT("bench"), wxPoint(0, 0), kWindowSize,
                  wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW),
          qzTransWindow(this, ETOF_PAINT_SCHEDULER | ETOF_SCREEN_PAINTER | ETOF_PAINT_CONVERTOR),
          m_background(EPB_REPLACES_BENEATH)
    {
        makeLayered(this);
        Bind(qzEVT_PAINT_ACTION, &BenchWindow::onPaintAction, this);
    }

private:
    void onPaintAction(qzPaintActionEvent&)
    {
        if (m_background.restore(this, this))
            return;
        wxRegion* paint = nullptr;
        getPaintRegion(paint);
        const wxRect box = paint->GetBox();
        qzPaintDC dc(this, this, qzPaintDC::clippedToPaintRegion);
        qzKeptPicture::Recording keep(m_background, dc);
        dc.clearToTransparent();
        std::unique_ptr<wxGraphicsContext> gc = dc.createGraphicsContext();
        gc->SetBrush(wxBrush(wxColour(20, 30, 40, 200)));
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->DrawRectangle(box.x, box.y, box.width, box.height);
    }

    qzKeptPicture m_background;
};

// The whole buffer to the window as a bare program would push it; with a dirty rectangle through
// UpdateLayeredWindowIndirect.
void barePushOf(wxWindow* window, wxBitmap& buffer, const RECT* dirty)
{
    HWND hwnd = static_cast<HWND>(window->GetHWND());
    HDC screen = ::GetDC(nullptr);
    qzBitmapSelection memory(buffer);
    POINT destination = {0, 0};
    POINT source = {0, 0};
    SIZE size = {kWindowSize.x, kWindowSize.y};
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    if (dirty) {
        qzLayeredUpdateInfo info = {sizeof(info), screen, &destination, &size, memory.dc(), &source,
                                    0, &blend, ULW_ALPHA, dirty};
        qzUpdateLayeredIndirect()(hwnd, &info);
    } else {
        ::UpdateLayeredWindow(hwnd, screen, &destination, &size, memory.dc(), &source, 0, &blend, ULW_ALPHA);
    }
    ::ReleaseDC(nullptr, screen);
}

struct PushTally
{
    int pushes = 0;
    long long pixels = 0;
};

double medianOf(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// One measured case. The cases run in rounds, each round a few frames of every case in turn, so that a
// change in the machine's load falls on all of them alike; a case's figure is the median of its rounds.
struct Case
{
    std::function<void(int)> frame;  // given the case's own running frame number
    std::function<void()> settle;    // untimed, before each of its rounds; may be empty
    std::vector<double> rounds;      // ms per frame
    int framesRun = 0;    // the running frame number
    int framesTimed = 0;
    bool countsPushes = false;
    PushTally tally;

    // counting points at this case while its frames run.
    void runRound(int frames, Case*& counting)
    {
        if (settle)
            settle();
        // One frame of its own first, untimed: the X server may still be busy with what the case before
        // pushed, and that is not this case's time.
        frame(framesRun++);
        counting = countsPushes ? this : nullptr;
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            frame(framesRun++);
        framesTimed += frames;
        std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
        rounds.push_back(spent.count() / frames);
        counting = nullptr;
    }
    double median() const { return medianOf(rounds); }
    long long pixelsPerFrame() const { return framesTimed ? tally.pixels / framesTimed : 0; }
};

// The median of the two cases' ratio in each round: rounds run side by side, so a slow spell of the
// machine (the pushes wait on the X server) weighs on both sides of a ratio alike.
double pairedRatio(const Case& measured, const Case& bare)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < measured.rounds.size() && i < bare.rounds.size(); ++i)
        ratios.push_back(measured.rounds[i] / bare.rounds[i]);
    return medianOf(ratios);
}

const int kRounds = 20;

}  // namespace

int main(int argc, char** argv)
{
    int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    if (frames < 1)
        frames = 200;
    const int framesPerRound = std::max(1, frames / kRounds);
    wxApp::SetInstance(new wxApp());
    int wxArgc = 0;  // the frame count is ours: wx would reject it as an unknown option
    if (!wxEntryStart(wxArgc, static_cast<wxChar**>(nullptr)) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "wx did not start\n");
        return 1;
    }

    BenchWindow* window = new BenchWindow();
    std::vector<qzTransPanel*> children;
    for (int i = 0; i < kChildren; ++i) {
        wxRect rect(5 + (i % 10) * 79, 5 + (i / 10) * 119, 74, 110);
        qzTransPanel* child = new qzTransPanel(window, true, window, wxID_ANY, rect.GetPosition(), rect.GetSize());
        child->setBackgroundBrush(wxBrush(wxColour(200, 40 + i * 4, 90, 160)));
        child->setRoundCorner(true);
        children.push_back(child);
    }
    window->Show();
    wxFrame* bare = newToolFrame();
    makeLayered(bare);
    bare->Show();
    wxBitmap buffer;
    createAlphaBuffer(buffer, kWindowSize);
    if (!qzUpdateLayeredIndirect()) {
        std::fprintf(stderr, "UpdateLayeredWindowIndirect is missing\n");
        return 1;
    }

    const wxRect whole(wxPoint(0, 0), kWindowSize);
    const wxRect childBox = children[0]->GetRect();
    const RECT childDirty = {childBox.x, childBox.y, childBox.GetRight() + 1, childBox.GetBottom() + 1};
    Case full, oneChild, pushOnly, barePush, bareDirtyPush;
    full.frame = [&](int) { window->refreshRect(whole, true, false); };
    // The children the other case changed are repainted once before the round: between the frames of a
    // full repaint nothing changes.
    full.settle = [&] { window->refreshRect(whole, true, false); };
    oneChild.frame = [&](int i) {
        qzTransPanel* child = children[i % kChildren];
        // A colour no frame before gave it: the change is a real one every frame.
        child->setBackgroundBrush(wxBrush(wxColour(60 + i % 190, 120, 30, 170)));
        child->refreshRect(child->GetClientRect(), true, false);
    };
    pushOnly.frame = [&](int) {
        window->paintBuffer().copyRegion->Union(childBox);
        paintBufferToScreen(window, window);
    };
    barePush.frame = [&](int) { barePushOf(bare, buffer, nullptr); };
    bareDirtyPush.frame = [&](int) { barePushOf(bare, buffer, &childDirty); };

    full.countsPushes = oneChild.countsPushes = true;
    Case* counting = nullptr;
    setScreenPushObserver([&counting](const qzScreenPush& push) {
        if (!counting)
            return;
        ++counting->tally.pushes;
        counting->tally.pixels += static_cast<long long>(push.updated.width) * push.updated.height;
    });
    for (int i = 0; i < 3; ++i)
        window->refreshRect(whole, true, false);
    // The bare side pushes the same picture: how the pixels look may change what a push costs.
    copyPixels(buffer, *window->paintBuffer().bufferBitmap, wxRegion(whole), wxPoint(0, 0));
    for (int round = 0; round < kRounds; ++round) {
        for (Case* c : {&full, &barePush, &oneChild, &bareDirtyPush, &pushOnly})
            c->runRound(framesPerRound, counting);
    }
    setScreenPushObserver(nullptr);

    std::printf("frames per case: %d (%d rounds of %d, the cases interleaved; times are medians of the rounds, ratios "
                "medians of the rounds' ratios)\n",
                kRounds * framesPerRound, kRounds, framesPerRound);
    std::printf("full repaint + push, 800x600, %d children: %8.3f ms/frame (%d pushes, %lld px pushed per frame)\n",
                kChildren, full.median(), full.tally.pushes, full.pixelsPerFrame());
    std::printf("one child changed, repaint + push:         %8.3f ms/frame (%d pushes, %lld px pushed per frame)\n",
                oneChild.median(), oneChild.tally.pushes, oneChild.pixelsPerFrame());
    std::printf("  of which the push of that child's area:  %8.3f ms/frame\n", pushOnly.median());
    std::printf("  and the repaint (the rest):              %8.3f ms/frame\n", oneChild.median() - pushOnly.median());
    std::printf("bare UpdateLayeredWindow, 800x600:         %8.3f ms/frame\n", barePush.median());
    std::printf("ratio full / bare:      %6.2f\n", pairedRatio(full, barePush));
    std::printf("bare UpdateLayeredWindowIndirect, one child's dirty rectangle: %8.3f ms/frame\n",
                bareDirtyPush.median());
    std::printf("ratio one child / bare: %6.2f\n", pairedRatio(oneChild, barePush));
    std::printf("ratio one child / bare dirty push: %6.2f\n", pairedRatio(oneChild, bareDirtyPush));
    std::printf("ratio one child / full: %6.3f\n", pairedRatio(oneChild, full));
    std::fflush(stdout);

    delete bare;
    delete window;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
