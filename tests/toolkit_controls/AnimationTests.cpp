// Animated pictures: loading files of each kind (and broken ones), playing, looping and the frame cache;
// the bitmap-list animation's delays and its stop when hidden.
#include <gtest/gtest.h>
#include <wx/anidecod.h>
#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/quantize.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include "ControlTestSupport.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "toolkit/qzAnimationBitmap.h"
#include "toolkit/qzVectorAnimationBitmap.h"
#include "toolkit/wxAnimationCtrlWrapper.h"

using namespace painttest;
using namespace controltest;

namespace {

// The three colours differ by 255 in two channels, far more than the tolerance of 16 in
// frameIndexOf. Frame i of a test animation has colour i % 3, so a shown colour gives back the
// frame it came from.
const wxColour kFrameColours[] = {wxColour(255, 0, 0), wxColour(0, 255, 0), wxColour(0, 0, 255)};

// The default size is that of the fixture's control, so a frame fills the control without scaling
// unless a test asks for another size.
wxImage flatImage(const wxColour& colour, const wxSize& size = wxSize(40, 30))
{
    wxImage image(size);
    image.SetRGB(wxRect(size), colour.Red(), colour.Green(), colour.Blue());
    return image;
}

// Which of the frame colours a shown colour is (GIF palettes move colours a little).
int frameIndexOf(const wxBitmap& bitmap)
{
    // A control that shows nothing gives -1, as does a colour that matches no frame, so tests can
    // expect -1 for "no picture yet".
    if (!bitmap.IsOk())
        return -1;
    const wxImage image = bitmap.ConvertToImage();
    // The frames are flat, so the one pixel in the middle stands for the whole picture.
    const int x = image.GetWidth() / 2, y = image.GetHeight() / 2;
    for (int i = 0; i < 3; ++i) {
        const wxColour& c = kFrameColours[i];
        // Each channel may be off by at most 15: (240, 10, 5) still counts as red, while a red of
        // 239 is 16 away and does not match.
        if (std::abs(image.GetRed(x, y) - c.Red()) < 16 && std::abs(image.GetGreen(x, y) - c.Green()) < 16 &&
            std::abs(image.GetBlue(x, y) - c.Blue()) < 16)
            return i;
    }
    return -1;
}

// Files the tests read: animations and stills written here, and broken copies of them.
class PictureFiles
{
public:
    // The image handlers must be registered before a PNG is saved or a picture is read, so this
    // comes with the files that every animation test uses.
    PictureFiles() : m_folder(m_environment.makeFolder(L"pictures")) { ::wxInitAllImageHandlers(); }

    // Frame i takes colour i % 3 and each frame gets the same delay. With frames = 1 the file is a
    // GIF holding a single picture, which the tests expect to load as a still.
    wxString gif(const wxString& name, int frames, int delayMs = 100)
    {
        wxImageArray images;
        for (int i = 0; i < frames; ++i) {
            wxImage paletted;  // GIF frames need a palette
            // Quantize writes the reduced picture, with a palette of at most 16 colours, into
            // paletted; the flat source needs just one of them.
            wxQuantize::Quantize(flatImage(kFrameColours[i % 3]), paletted, 16, nullptr,
                                 wxQUANTIZE_FILL_DESTINATION_IMAGE | wxQUANTIZE_RETURN_8BIT_DATA);
            images.Add(paletted);
        }
        wxFileOutputStream out(path(name));
        // The stream is local, so the file is complete and closed by the time the caller uses the
        // returned path.
        wxGIFHandler().SaveAnimation(images, &out, false, delayMs);
        return path(name);
    }
    wxString png(const wxString& name)
    {
        flatImage(kFrameColours[1]).SaveFile(path(name), wxBITMAP_TYPE_PNG);
        return path(name);
    }
    // Copies the first keep bytes of source, which must already exist. A shorter source is copied
    // whole, because the write uses the count really read and not keep.
    wxString truncated(const wxString& name, const wxString& source, size_t keep)
    {
        wxFileInputStream in(source);
        std::vector<char> bytes(keep);
        in.Read(bytes.data(), keep);
        wxFileOutputStream out(path(name));
        out.Write(bytes.data(), in.LastRead());
        return path(name);
    }
    // The length comes from the string and not from a terminator, so content with zero bytes is
    // written whole too.
    wxString bytes(const wxString& name, const std::string& content)
    {
        wxFileOutputStream out(path(name));
        out.Write(content.data(), content.size());
        return path(name);
    }
    // Builds the name without touching the disk; the missing-file case depends on no file being
    // made here.
    wxString path(const wxString& name) const { return wxString(m_folder) + wxT("\\") + name; }

private:
    // Must stay declared before m_folder: members are built in declaration order, and the
    // constructor calls makeFolder on this one to fill m_folder.
    qztest::TestEnvironment m_environment;
    std::wstring m_folder;
};

// Gives each test a shown 200 by 150 window with one animation control in it, and a folder for its
// files. Most steps are driven through tick(), so the frames seen do not depend on how fast the
// machine is.
class AnimationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        top = new TestTopWindow(wxSize(200, 150));
        top->Show();
        animation = new qzAnimationBitmap(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(40, 30));
    }
    // The controls are children of top and go with it, so no test deletes the fixture's animation
    // itself.
    void TearDown() override
    {
        top->Destroy();
        runPendingEvents();
    }
    // Calls the timer handler directly with an empty event, which makes exactly one step with no
    // waiting.
    void tick()
    {
        wxTimerEvent event;
        animation->onTimer(event);
    }

    PictureFiles files;
    TestTopWindow* top = nullptr;
    qzAnimationBitmap* animation = nullptr;
};

}  // namespace

// Each row ends in one of three ways: an animation (decoder filled, no bitmap before the first
// tick), a still (bitmap at once, decoder empty) or a failed load (neither, and a log entry). A
// one-frame GIF counts as a still.
TEST_F(AnimationTest, FilesLoadAsStillsOrAnimationsAndBrokenOnesLoadNothing)
{
    // Written before the table because the truncated row copies its first 40 bytes.
    const wxString multi = files.gif(wxT("anim.GIF"), 3);
    const struct
    {
        const char* name;
        wxString path;
        // With false the name is not looked at and the file is taken for an animation, so a sound
        // PNG is expected to fail.
        bool detectByName;
        bool loads;
        bool animated;
    } cases[] = {
        {"png by name", files.png(wxT("photo.PNG")), true, true, false},
        {"gif by its upper-case name", multi, true, true, true},
        {"one-frame gif is a still", files.gif(wxT("one.gif"), 1), true, true, false},
        {"png taken for an animation without the name test", files.png(wxT("other.png")), false, false, false},
        {"truncated gif", files.truncated(wxT("cut.gif"), multi, 40), true, false, false},
        {"garbage named png", files.bytes(wxT("garbage.png"), "not a picture at all"), true, false, false},
        {"missing file", files.path(wxT("missing.gif")), true, false, false},
    };
    for (const auto& c : cases) {
        // A new control for each row, so a picture left by an earlier row cannot pass for this
        // row's result.
        qzAnimationBitmap* control = new qzAnimationBitmap(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(40, 30));
        // Created inside the loop, so the text searched below belongs to this row alone.
        LogCapture log;
        EXPECT_EQ(c.loads, control->loadFile(c.path, c.detectByName)) << c.name;
        EXPECT_EQ(c.animated, control->getDecoder()->animation().IsOk()) << c.name;
        // The expected value comes from the two flags: the PNG gives true && !false, so a bitmap
        // must be there; the three-frame GIF gives true && !true, so none may show yet.
        EXPECT_EQ(c.loads && !c.animated, control->GetBitmap().IsOk()) << c.name << ": a still shows at once";
        if (!c.loads)
            EXPECT_NE(std::string::npos, log.text().find("Cannot load the picture")) << c.name << ": not logged";
        control->Destroy();
    }
}

TEST_F(AnimationTest, FailedLoadKeepsThePictureShown)
{
    ASSERT_TRUE(animation->loadFile(files.png(wxT("first.png")), true));
    // Copying a wxBitmap shares its data, and IsSameAs compares that shared data and not the
    // pixels. The check below therefore proves that the very same bitmap is still set.
    const wxBitmap before = animation->GetBitmap();
    // The content begins with a real GIF signature, so the load has to fail on what follows it.
    EXPECT_FALSE(animation->loadFile(files.bytes(wxT("bad.gif"), "GIF89a broken"), true));
    EXPECT_TRUE(animation->GetBitmap().IsSameAs(before));
    EXPECT_FALSE(animation->isPlaying());
}

// Four ticks over three frames must show 0, 1, 2 and then 0 again, which covers one full loop and
// the step back to the start.
TEST_F(AnimationTest, AnimationPlaysLoopsAndStops)
{
    ASSERT_TRUE(animation->loadFile(files.gif(wxT("loop.gif"), 3, 120), true));
    EXPECT_FALSE(animation->GetBitmap().IsOk()) << "the first frame shows with the first tick";
    animation->play();
    EXPECT_TRUE(animation->isPlaying());
    std::vector<int> shown;
    for (int i = 0; i < 4; ++i) {
        // No events are pumped between these calls, so the running timer adds no frames of its own
        // to the list.
        tick();
        shown.push_back(frameIndexOf(animation->GetBitmap()));
    }
    EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), shown);
    EXPECT_TRUE(animation->isPlaying());
    animation->stop();
    EXPECT_FALSE(animation->isPlaying());
    const unsigned int stoppedAt = animation->getDecoder()->currentFrame();
    // The wait must run out. 400 ms is more than three frame delays of 120 ms, so a timer still
    // running would have turned a frame by then.
    EXPECT_FALSE(qztest::waitForPumping([&] { return animation->getDecoder()->currentFrame() != stoppedAt; }, 400))
        << "a stopped animation's timer still turns its frames";
}

TEST_F(AnimationTest, DecoderGoesWithItsControl)
{
    // Counts the wxAnimationCtrl children of the window through wx's runtime class information. A
    // decoder that outlived its control would still be in that child list.
    const auto decoders = [this] {
        int count = 0;
        for (wxWindow* child : top->GetChildren())
            count += wxDynamicCast(child, wxAnimationCtrl) ? 1 : 0;
        return count;
    };
    // The fixture's own control may already have its decoder here, so the test compares with this
    // count and not with zero.
    const int before = decoders();
    const wxString gif = files.gif(wxT("replaced.gif"), 3);
    // A long-lived window that changes its picture again and again.
    for (int i = 0; i < 3; ++i) {
        qzAnimationBitmap* picture = new qzAnimationBitmap(top, true, top, wxID_ANY, wxPoint(60, 10), wxSize(40, 30));
        ASSERT_TRUE(picture->loadFile(gif, true));
        // Each round finishes its deletion before the next begins. With three rounds, a decoder
        // left behind each time would raise the count by three.
        picture->Destroy();
        runPendingEvents();
    }
    EXPECT_EQ(before, decoders());
}

namespace {

// Reads "QZSTAY" followed by one delay byte per frame (0xFF for -1, a frame shown for good), as a decoder
// of another format would hand such a frame on.
class StayingFramesDecoder : public wxAnimationDecoder
{
public:
    // The number of frames is the number of bytes after the marker; the size is fixed to that of
    // flatImage.
    bool Load(wxInputStream& stream) override
    {
        char magic[6];
        // The count read is tested first, so a stream shorter than six bytes is refused before the
        // unfilled part of magic is looked at.
        if (stream.Read(magic, sizeof magic).LastRead() != sizeof magic || std::string(magic, 6) != "QZSTAY")
            return false;
        // Empties the list so that loading again into the same decoder does not add to the earlier
        // frames.
        m_delays.clear();
        // GetC gives a byte as 0 to 255, so a 0xFF delay is 255 and is not confused with wxEOF,
        // which is -1. Other bytes count tens of milliseconds: 0x03 becomes 30.
        for (int c = stream.GetC(); c != wxEOF; c = stream.GetC())
            m_delays.push_back(c == 0xFF ? -1 : c * 10);
        m_nFrames = static_cast<unsigned int>(m_delays.size());
        m_szAnimation = wxSize(40, 30);
        // A marker with no delay bytes is a failed load, so a loaded decoder has at least one
        // frame.
        return m_nFrames > 0;
    }
    bool ConvertToImage(unsigned int frame, wxImage* image) const override
    {
        *image = flatImage(kFrameColours[frame % 3]);
        return true;
    }
    wxSize GetFrameSize(unsigned int) const override { return m_szAnimation; }
    wxPoint GetFramePosition(unsigned int) const override { return wxPoint(0, 0); }
    // Every frame covers the whole area, so nothing of the frame before has to be cleared.
    wxAnimationDisposal GetDisposalMethod(unsigned int) const override { return wxANIM_DONOTREMOVE; }
    // Does not check its argument: frame must be below the count set by Load.
    long GetDelay(unsigned int frame) const override { return m_delays[frame]; }
    wxColour GetTransparentColour(unsigned int) const override { return wxNullColour; }
    // The copy carries no delays. wx clones the registered handler to get a fresh decoder and then
    // calls Load on it.
    wxAnimationDecoder* Clone() const override { return new StayingFramesDecoder; }
    wxAnimationType GetType() const override { return wxANIMATION_TYPE_ANY; }

protected:
    // Reads on without seeking back, because wx's CanRead restores the stream position after this
    // call.
    bool DoCanRead(wxInputStream& stream) const override
    {
        char magic[6];
        return stream.Read(magic, sizeof magic).LastRead() == sizeof magic && std::string(magic, 6) == "QZSTAY";
    }

private:
    std::vector<long> m_delays;
};

}  // namespace

TEST_F(AnimationTest, FrameThatStaysStopsTheTimer)
{
    // The handler list lasts as long as the program and owns what is added, so the static makes
    // sure that a repeated run does not register a second decoder.
    static const bool registered = [] {
        wxAnimation::AddHandler(new StayingFramesDecoder);
        return true;
    }();
    (void)registered;
    // The wait after a frame is the next frame's delay: a -1 there leaves the frame before it shown.
    const struct
    {
        const char* name;
        // In the first row the bytes mean delays of -1 and 30 ms, so play() has nothing to start.
        // In the second they mean 30, -1 and 30: one tick shows frame 0, and the -1 of frame 1
        // then stops the timer.
        std::string delays;
        bool playsAtFirst;
        int shown;  // after one tick, -1: none
    } cases[] = {
        {"the first frame stays", std::string("\xFF\x03", 2), false, -1},
        {"the second frame stays", std::string("\x03\xFF\x03", 3), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory stream reads from this string without copying it, so the string must outlive
        // the stream.
        const std::string bytes = "QZSTAY" + c.delays;
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        ASSERT_TRUE(animation->loadStream(stream, true));
        // Both rows use the same control, so each has to begin again at the first frame.
        animation->getDecoder()->setCurrentFrame(0);
        animation->play();
        EXPECT_EQ(c.playsAtFirst, animation->isPlaying());
        if (c.playsAtFirst)
            tick();
        EXPECT_EQ(c.shown, frameIndexOf(animation->GetBitmap()));
        EXPECT_FALSE(animation->isPlaying()) << "the timer stops before the frame that stays";
        // Waits ten times the 30 ms delay to show that no late tick changes the picture.
        EXPECT_FALSE(qztest::waitForPumping([&] { return frameIndexOf(animation->GetBitmap()) != c.shown; }, 300));
    }
}

TEST_F(AnimationTest, StreamsLoadLikeFiles)
{
    // Reads the whole file into memory, so that loadStream is given the same bytes as a file load
    // but neither name nor path.
    const auto bytesOf = [](const wxString& path) {
        wxFileInputStream in(path);
        std::string bytes(in.GetLength(), '\0');
        in.Read(&bytes[0], bytes.size());
        return bytes;
    };
    const struct
    {
        const char* name;
        wxString path;
        bool animated;  // the caller's word for it
        bool loads;
        bool playsFrames;
    } cases[] = {
        {"animation", files.gif(wxT("s3.gif"), 3), true, true, true},
        {"one-frame animation is a still", files.gif(wxT("s1.gif"), 1), true, true, false},
        {"still", files.png(wxT("s.png")), false, true, false},
        {"broken animation", files.bytes(wxT("sbad.gif"), "GIF89a broken"), true, false, false},
        {"broken still", files.bytes(wxT("sbad.png"), "not a picture"), false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qzAnimationBitmap* control = new qzAnimationBitmap(top, true, top, wxID_ANY, wxPoint(10, 10), wxSize(40, 30));
        const std::string bytes = bytesOf(c.path);
        wxMemoryInputStream stream(bytes.data(), bytes.size());
        LogCapture log;
        EXPECT_EQ(c.loads, control->loadStream(stream, c.animated));
        EXPECT_EQ(c.playsFrames, control->getDecoder()->animation().IsOk());
        EXPECT_EQ(c.loads && !c.playsFrames, control->GetBitmap().IsOk()) << "a still shows at once";
        // A bitmap that is merely valid is not enough: it must show a test colour, red for the
        // one-frame GIF and green for the PNG.
        if (c.loads && !c.playsFrames)
            EXPECT_NE(-1, frameIndexOf(control->GetBitmap()));
        if (!c.loads)
            EXPECT_NE(std::string::npos, log.text().find("Cannot load a picture")) << "not logged";
        control->Destroy();
        runPendingEvents();
    }
}

TEST_F(AnimationTest, RealTimerAdvancesFramesOnlyWhileVisible)
{
    ASSERT_TRUE(animation->loadFile(files.gif(wxT("timer.gif"), 3, 20), true));
    animation->play();
    EXPECT_TRUE(qztest::waitForPumping([&] { return frameIndexOf(animation->GetBitmap()) == 2; }, 5000))
        << "the timer reaches the third frame";
    // The window is only 200 by 150, so at (500, 500) the control is clipped completely although
    // it is still marked as shown.
    animation->Move(wxPoint(500, 500));  // scrolled out of its parent
    const unsigned int frame = animation->getDecoder()->currentFrame();
    // Five steps through three frames would end two frames further on, so a control that did
    // advance could not land on the same number by chance.
    for (int i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(frame, animation->getDecoder()->currentFrame()) << "a clipped animation does not advance";
}

TEST_F(AnimationTest, ScaledFramesAreCachedOncePerFrame)
{
    // Set before loading, so the frames are already scaled and cached in this mode from the first
    // tick.
    animation->setScaleMode(true, true);
    ASSERT_TRUE(animation->loadFile(files.gif(wxT("cache.gif"), 3), true));
    animation->play();
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(3u, animation->getCachedFrameCount());
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_EQ(3u, animation->getCachedFrameCount()) << "later loops only reuse the cache";

    const struct
    {
        bool scale, keepAspect;
        size_t cached;
    } changes[] = {{true, true, 3}, {true, false, 0}};
    // The rows run in order on one control. The first repeats the mode already set and must keep
    // all three cached frames; the second changes only the aspect flag, which makes the scaled
    // frames useless, and must empty the cache.
    for (const auto& c : changes) {
        animation->setScaleMode(c.scale, c.keepAspect);
        EXPECT_EQ(c.cached, animation->getCachedFrameCount()) << c.scale << c.keepAspect;
    }
}

TEST_F(AnimationTest, BitmapListShowsEachFrameForItsDelayThenLoops)
{
    qzVectorAnimationBitmap* list = new qzVectorAnimationBitmap(top, true, top, wxID_ANY, wxPoint(60, 10), wxSize(40, 30));
    std::vector<wxBitmap> frames;
    for (const wxColour& colour : kFrameColours)
        frames.push_back(wxBitmap(flatImage(colour)));
    const struct
    {
        const char* name;
        // May be shorter than the list of frames. With {100, 200}, frame 2 has no delay of its own
        // and takes the last one, so the ticks give 100, 200, 200 and, back at frame 0, 100 again.
        std::vector<int> delays;
        std::vector<int> expected;
    } cases[] = {
        {"two delays, the last repeats", {100, 200}, {100, 200, 200, 100}},
        {"no delays: once a second", {}, {1000, 1000, 1000, 1000}},
        {"one delay for all", {300}, {300, 300, 300, 300}},
    };
    for (const auto& c : cases) {
        list->setFrames(frames, c.delays);
        // The list control is shared by the rows, so the index must go back to 0 for the expected
        // order 0, 1, 2, 0 to hold.
        list->setFrameIndex(0);
        std::vector<int> delays;
        std::vector<int> shownIndex;
        for (int i = 0; i < 4; ++i) {
            wxTimerEvent event;
            list->onTimer(event);
            delays.push_back(list->getCurrentDelay());
            shownIndex.push_back(frameIndexOf(list->GetBitmap()));
        }
        EXPECT_EQ(c.expected, delays) << c.name;
        EXPECT_EQ((std::vector<int>{0, 1, 2, 0}), shownIndex) << c.name;
    }
    list->stop();
}

TEST_F(AnimationTest, HidingABitmapListStopsItAndShowingDoesNotRestartIt)
{
    qzVectorAnimationBitmap* list = new qzVectorAnimationBitmap(top, true, top, wxID_ANY, wxPoint(60, 10), wxSize(86, 36));
    list->setFrames({skinBitmap(wxT("loading1.png")), skinBitmap(wxT("loading2.png"))}, {30});
    list->play();
    // There are only two pictures, so an index of 2 means that the index counts on past the list,
    // and that the first loop is over.
    EXPECT_TRUE(qztest::waitForPumping([&] { return list->getFrameIndex() >= 2; }, 5000)) << "it plays";
    list->Hide();
    // Hide alone does not have to stop the timer; the next tick does, so the test waits here and
    // does not check at once.
    EXPECT_TRUE(qztest::waitForPumping([&] { return !list->isPlaying(); }, 2000)) << "the first hidden tick stops it";
    // Read after the stop, so that the last tick cannot change it between this line and the wait
    // below.
    const int index = list->getFrameIndex();
    list->Show();
    EXPECT_FALSE(qztest::waitForPumping([&] { return list->getFrameIndex() != index; }, 300));
    list->play();
    EXPECT_TRUE(qztest::waitForPumping([&] { return list->getFrameIndex() != index; }, 5000)) << "play starts it again";
    list->stop();
}

// Starts from frames a, b with the single delay 10. Inserting c at 1 gives a, c, b and delays 10,
// 30; position 9 lies past the end, so the next insert appends: a, c, b, c with 10, 30, 50. The
// delays may stay fewer than the frames.
TEST_F(AnimationTest, InsertedFramesTakeTheirDelayAlong)
{
    qzVectorAnimationBitmap* list = new qzVectorAnimationBitmap(top, true, top);
    const wxBitmap a(flatImage(kFrameColours[0])), b(flatImage(kFrameColours[1])), c(flatImage(kFrameColours[2]));
    list->setFrames({a, b}, {10});
    list->insertFrame(1, c, 30);
    list->insertFrame(9, c, 50);
    EXPECT_EQ((std::vector<int>{10, 30, 50}), list->getDelays());
    ASSERT_EQ(4u, list->getFrames().size());
    EXPECT_TRUE(list->getFrames()[1].IsSameAs(c));
    EXPECT_TRUE(list->getFrames()[3].IsSameAs(c));
}
