// Thumbnails: the 89x89 box, loading, writing back and the cache, and the download of a server picture.
#define PSAPI_VERSION 2  // the process's memory figures from kernel32
#include "manager/data/ManagerEventSink.h"
#include "manager/download/qzDownloadManager.h"
#include "manager/download/qzDownloadPictureTask.h"
#include "manager/data/qzImageManager.h"
#include "manager/data/qzShowWidgetListEvent.h"
#include "share/Utf8StringRet.h"
#include "share/qzEmbedWidget.h"
#include "share/qzLibrary.h"
#include "tests/support/HttpServer.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/WaitFor.h"
#include "tests/support_wx/WxEnvironment.h"
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <windows.h>
#include <psapi.h>
#include <zlib.h>
#include <fstream>
#include <vector>

namespace {

::testing::Environment* const wxEnvironment = ::testing::AddGlobalTestEnvironment(new qztest::WxEnvironment);

const wxSize Box(89, 89);

// The larger of the two ratios divides both sides, and fractions are cut off: 178x89 has ratios 2
// and 1, so it becomes 89 by 44.5, stored as 44. A side that would fall to 0 is held at 1, as with
// 2000x1. One pixel too many is enough to scale: 90x89 gives 89x88.
TEST(Thumbnail, ImagesAreScaledIntoTheBoxByTheirLongerRatio)
{
    struct Case { wxSize image; wxSize scaled; };
    const std::vector<Case> cases = {
        {{178, 89}, {89, 44}}, {{100, 200}, {44, 89}}, {{178, 178}, {89, 89}},
        {{2000, 1}, {89, 1}},  {{1, 2000}, {1, 89}},   {{90, 89}, {89, 88}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.scaled, qzImageManager::scaledSize(c.image, Box)) << c.image.x << "x" << c.image.y;
}

// An extension is taken from the address when it is a known picture type, with its letter case
// kept. Everything else becomes .png, including .jpeg and an address that goes on with a query
// after the extension.
TEST(Thumbnail, FileNamesStayPlainNamesInTheFolder)
{
    struct Case { const char* url; const char* extension; };
    const std::vector<Case> cases = {
        {"http://s/a.jpg", ".jpg"}, {"http://s/a.GIF", ".GIF"}, {"http://s/a.jpeg", ".png"},
        {"http://s/a", ".png"},     {"http://s/a.", ".png"},    {"http://s/a.a:b", ".png"},
        {"http://s/a.p/\\", ".png"}, {"http://s/a.png?x=1", ".png"}, {"http://s/b.Bmp", ".Bmp"},
        {"http://s/a.b c", ".png"}, {"http://s/a.\xC3\xA9", ".png"},
        // Kinds of file that are not pictures never come from the server's name.
        {"http://s/x.exe", ".png"}, {"http://s/x.bat", ".png"}, {"http://s/x.lnk", ".png"}, {"http://s/x.scr", ".png"},
        {"http://s/x.hta", ".png"}, {"http://s/x.js", ".png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.extension, qzDownloadPictureTask::extensionOf(c.url)) << c.url;
    // The name is the number in hexadecimal, then the pointer in hexadecimal, then the extension,
    // with no separator or padding.
    EXPECT_EQ("5f5e1000abcdef.jpg",
              qzDownloadPictureTask::fileNameFor(0x5f5e1000, reinterpret_cast<void*>(0xabcdef), "http://s/t.jpg"));
}

class ThumbnailFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // wxImage can read and write just the formats whose handlers are registered, so this comes
        // before any picture is saved or loaded.
        wxInitAllImageHandlers();
        ASSERT_TRUE(library.initialize(ELR_DESKTOP));
        widget.attach(library.createNewEmbedWidget());
        ASSERT_TRUE(widget);
        widget->setName("pictured");
        widget->setEmbedCode("<embed src=\"x\">");
        widget->save(false);
    }
    // Writes a picture of the given size as the widget's thumbnail; its path.
    std::string picture(const char* name, int width, int height)
    {
        // The path is derived from the thumbnail name, so the name must be set before the path is
        // asked for.
        EXPECT_TRUE(widget->setThumbnail(name));
        const std::string path = widget->getThumbnailPath().str();
        wxImage image(width, height);
        image.SetRGB(wxRect(0, 0, width, height), 10, 120, 200);
        // The format is fixed to PNG whatever the name says, so "anim.gif" holds PNG data.
        EXPECT_TRUE(image.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG));
        return path;
    }
    std::string bytes(const std::string& path)
    {
        // A file that cannot be read counts as empty, so compare against content known not to be
        // empty.
        return qztest::readFile(convertUtf8ToWstring(path)).value_or("");
    }
    std::string writeBytes(const char* name, const std::string& content)
    {
        EXPECT_TRUE(widget->setThumbnail(name));
        const std::string path = widget->getThumbnailPath().str();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // when the path is returned. Binary mode keeps line ends inside picture data unchanged.
        std::ofstream(convertUtf8ToWstring(path).c_str(), std::ios::binary) << content;
        return path;
    }

    qztest::TestEnvironment env;
    qzLibrary library;
    AutoCleanComInterface<qzEmbedWidget> widget;
    qzImageManager images;
};

TEST_F(ThumbnailFiles, LargePicturesAreScaledAndWrittenBackExceptGifs)
{
    const std::string large = picture("large.png", 178, 89);
    // The scaled size is checked twice, in the returned bitmap and in the file read back from
    // disk.
    EXPECT_EQ(wxSize(89, 44), images.getThumbnail(1, widget.get(), true, true, Box, true).GetSize());
    wxImage written(wxString::FromUTF8(large.c_str()));
    EXPECT_EQ(wxSize(89, 44), written.GetSize());

    const std::string small = picture("small.png", 89, 60);
    // A picture that already fits must not be saved again. Comparing bytes shows this, where
    // comparing sizes could not tell a rewritten file from an untouched one.
    const std::string before = bytes(small);
    EXPECT_EQ(wxSize(89, 60), images.getThumbnail(2, widget.get(), true, true, Box, true).GetSize());
    EXPECT_EQ(before, bytes(small));

    // Pictures load by content; the name alone keeps a GIF's file as it is.
    const std::string gif = picture("anim.gif", 200, 100);
    const std::string gifBefore = bytes(gif);
    EXPECT_EQ(wxSize(89, 44), images.getThumbnail(3, widget.get(), true, true, Box, true).GetSize());
    EXPECT_EQ(gifBefore, bytes(gif));
}

// Id 7 has a good picture in the cache and id 8 has none, so each bad file is tried both ways:
// with id 7 the old 40x40 bitmap is returned although loaded is false, and with id 8 there is
// nothing to fall back on and the bitmap is not valid.
TEST_F(ThumbnailFiles, BrokenOrOversizedFilesGiveNoPictureAndTheCacheKeepsItsOld)
{
    picture("good.png", 40, 40);
    bool loaded = false;
    ASSERT_TRUE(images.getThumbnail(7, widget.get(), true, true, Box, true, &loaded).IsOk());
    EXPECT_TRUE(loaded);

    // The first file has a PNG signature but no usable content behind it, and the last is one byte
    // over the size limit.
    const std::vector<std::pair<const char*, std::string>> bad = {
        {"broken.png", "\x89PNG\r\n\x1a\n truncated"},
        {"text.png", "<html>not found</html>"},
        {"empty.png", ""},
        {"huge.png", std::string(qzImageManager::MaxFileBytes + 1, 'x')},
    };
    for (const auto& file : bad) {
        writeBytes(file.first, file.second);
        const wxBitmap shown = images.getThumbnail(7, widget.get(), true, true, Box, true, &loaded);
        EXPECT_FALSE(loaded) << file.first;
        EXPECT_EQ(wxSize(40, 40), shown.GetSize()) << file.first;  // the old picture stays on display
        EXPECT_FALSE(images.getThumbnail(8, widget.get(), true, true, Box, true, &loaded).IsOk()) << file.first;
    }
    widget->setThumbnail("missing.png");
    EXPECT_FALSE(qzImageManager::load(widget->getThumbnailPath().str(), true, Box, true).IsOk());
}

std::string bigEndian32(unsigned value)
{
    // PNG stores numbers with the most significant byte first. The casts keep the low eight bits
    // of each shifted value, so 321, which is 0x141, becomes 00 00 01 41.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

std::string pngChunk(const char* type, const std::string& data)
{
    // The checksum of a PNG chunk covers its type and data but not its length, so these two are
    // joined before crc32 and the length is put in front afterwards.
    const std::string typed = type + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    return bigEndian32(static_cast<unsigned>(data.size())) + typed + bigEndian32(static_cast<unsigned>(crc));
}

// A grey PNG whose pixels are all black: a small file that unpacks into width x height pixels.
std::string blankPng(unsigned width, unsigned height)
{
    // deflateInit reads the allocator fields of the stream, and zeroed ones select zlib's own
    // allocator.
    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // One byte per pixel is enough for 8-bit grey. The same row is fed in again for each line, so
    // the unpacked picture is never held in memory here.
    std::string row(width + 1, '\0');  // the filter byte, then the pixels
    std::string packed;
    char out[65536];
    // The loop runs once more than there are rows: the extra round has no input and tells deflate
    // to finish the stream.
    for (unsigned y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : &row[0]);
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int result;
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            result = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            // What was written is the buffer size less the space left over. A full buffer may mean
            // that more output is waiting, so the loop repeats, and in the last round it goes on
            // until zlib reports the end of the stream.
            packed.append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0 || (last && result != Z_STREAM_END));
    }
    deflateEnd(&z);
    // After the two sizes come the bit depth 8 and four zero bytes, which select grey, the
    // standard compression and filtering, and no interlacing. The explicit length is needed
    // because the text would otherwise end at its first zero byte.
    const std::string header = bigEndian32(width) + bigEndian32(height) + std::string("\x08\0\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed) +
           pngChunk("IEND", "");
}

size_t peakMemoryBytes()
{
    PROCESS_MEMORY_COUNTERS counters{};
    // Windows needs the size of the structure filled in before the call.
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    // The peak can rise but does not fall during the life of the process, so memory taken and
    // freed between two readings still counts.
    return counters.PeakWorkingSetSize;
}

// A small file whose header asks for more pixels than a thumbnail may have is refused before it is
// decoded: the process never takes the memory that the picture would unpack into.
TEST_F(ThumbnailFiles, APictureOfTooManyPixelsIsRefusedFromItsHeaderWithoutDecoding)
{
    // That is 25 million pixels, or about 75 MB at the three bytes per pixel of a wxImage, well
    // above the 40 MB allowed below. The file itself packs small, and the next check makes sure
    // that its size is not what gets it refused.
    const std::string png = blankPng(5000, 5000);
    ASSERT_LT(png.size(), static_cast<size_t>(qzImageManager::MaxFileBytes));
    const std::string path = writeBytes("many.png", png);
    // Read after the PNG has been built and written, so the memory used for that is not charged to
    // load.
    const size_t before = peakMemoryBytes();
    EXPECT_FALSE(qzImageManager::load(path, true, Box, true).IsOk());
    EXPECT_LT(peakMemoryBytes() - before, 40u * 1024 * 1024) << "the picture was decoded";
    // A refused picture must also leave its file as it was.
    EXPECT_EQ(png, bytes(path));
}

TEST(Thumbnail, TheHeaderGivesThePictureSizeOfEachKnownType)
{
    // The leading segment has to be stepped over by its stored length, 4, which counts its own two
    // bytes and the two dots. In the frame that follows the height comes before the width: 0x012C
    // is 300 and 0x0258 is 600.
    std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04..", 8) +  // an application segment first
                       std::string("\xFF\xC0\x00\x11\x08\x01\x2C\x02\x58\x03", 10);
    struct Case { const char* kind; std::string bytes; wxSize size; bool known; };
    // GIF stores the low byte first, so 40 01 is 320. The BMP height is stored as -8 and reported
    // as 8. A PNG has its height in bytes 20 to 23, so a cut after 20 bytes keeps the width but
    // loses the height. A width of 0 is refused even though the header is complete.
    const std::vector<Case> cases = {
        {"png", blankPng(321, 123), {321, 123}, true},
        {"gif", std::string("GIF89a\x40\x01\xF0\x00\x00\x00\x00", 13), {320, 240}, true},
        {"bottom-up bmp", std::string("BM") + std::string(16, '\0') + std::string("\x10\0\0\0\xF8\xFF\xFF\xFF", 8),
         {16, 8}, true},
        {"jpeg", jpeg, {600, 300}, true},
        {"jpeg without a frame", jpeg.substr(0, 8), {}, false},
        {"png cut in its header", blankPng(9, 9).substr(0, 20), {}, false},
        {"png of width 0", blankPng(0, 9), {}, false},
        {"text", "<html>not found</html>", {}, false},
        {"nothing", "", {}, false},
    };
    for (const Case& c : cases) {
        wxSize size;
        EXPECT_EQ(c.known, qzImageManager::sizeFromHeader(c.bytes, size)) << c.kind;
        if (c.known)
            EXPECT_EQ(c.size, size) << c.kind;
    }
}

TEST_F(ThumbnailFiles, CleanupDropsWhatOnlyTheCacheHolds)
{
    picture("a.png", 20, 20);
    // A wxBitmap shares its data by reference count, so keeping this copy makes the picture of id
    // 1 count as in use. The result for id 2 is thrown away on the next line, which leaves the
    // cache as its sole holder.
    wxBitmap shown = images.getThumbnail(1, widget.get(), true, true, Box, true);
    images.getThumbnail(2, widget.get(), true, true, Box, true);
    images.cleanup();
    EXPECT_TRUE(images.findThumbnail(1).IsOk());
    EXPECT_FALSE(images.findThumbnail(2).IsOk());
    // Letting go of the last outside copy makes the entry for id 1 removable in the next cleanup.
    shown = wxNullBitmap;
    images.cleanup();
    EXPECT_FALSE(images.findThumbnail(1).IsOk());
}

class PictureDownload : public ThumbnailFiles
{
protected:
    PictureDownload()
    {
        // The event is cloned because the dispatched object does not outlive the handler. This
        // calls the fixture's own Bind, which passes the handler on to the sink member.
        Bind(qzEVT_PICTURE_DOWNLOADED, [this](qzShowWidgetListEvent& e) { events.emplace_back(e.Clone()); });
    }
    void SetUp() override
    {
        // The base step creates the library and the widget that the download tests work on.
        ThumbnailFiles::SetUp();
        ASSERT_TRUE(server.started()) << server.error();
        ManagerEventSink::setTarget(&sink);
    }
    // The target is cleared while the sink member still exists, since the fixture is destroyed
    // after this step.
    void TearDown() override { ManagerEventSink::setTarget(nullptr); }
    template <class F> void Bind(const wxEventTypeTag<qzShowWidgetListEvent>& type, F handler)
    {
        sink.Bind(type, handler);
    }
    qzDownloadPictureTask* taskFor(qzIWidget* target)
    {
        qzDownloadPictureTask* task = new qzDownloadPictureTask();
        // The task gets a reference of its own, taken before the pointer is handed over, so the
        // caller's holder keeps the one it has.
        target->AddRef();
        task->setWidget(target);
        return task;
    }
    std::string url(const char* path) { return "http://127.0.0.1:" + std::to_string(server.port()) + path; }

    qztest::HttpServer server;
    wxEvtHandler sink;
    std::vector<std::unique_ptr<wxEvent>> events;
};

TEST_F(PictureDownload, OnlyImageRepliesBecomeAFileInTheThumbnailFolder)
{
    // The type is in capitals to show that its letter case does not matter. The body cannot be
    // decoded as a picture, so the reply is accepted by its type and not by its content.
    qztest::HttpReply png = qztest::HttpReply::text(200, "\x89PNG picture bytes", "IMAGE/PNG");
    server.route("GET", "/t/a.jpg", png);
    server.route("GET", "/t/page.png", qztest::HttpReply::text(200, "<html/>", "text/html"));
    qzDownloadManager manager(1);
    widget->setThumbnailURL(url("/t/page.png").c_str());
    manager.addTask(-1, taskFor(widget.get()), false);
    // The HTML page is requested first, so its refusal is already under way when the good picture
    // is queued.
    ASSERT_TRUE(server.waitForRequests(1, 30000));
    AutoCleanComInterface<qzEmbedWidget> other(library.createNewEmbedWidget());
    other->setThumbnailURL(url("/t/a.jpg").c_str());
    manager.addTask(-1, taskFor(other.get()), false);
    ASSERT_TRUE(qztest::waitForPumping([&] {
        wxTheApp->ProcessPendingEvents();
        return !events.empty();
    }, 30000));
    // The first event does not prove that no other will come. Waiting until nothing runs or is
    // pending gives a wrongly accepted page time to show itself.
    ASSERT_TRUE(qztest::waitForPumping([&] {
        wxTheApp->ProcessPendingEvents();
        return manager.getRunningCount() == 0 && manager.getPendingCount() == 0;
    }, 30000));
    // An event may have been posted after the last round of the wait, so the queue is emptied once
    // more before the events are counted.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(1u, events.size());
    const qzShowWidgetListEvent& event = static_cast<const qzShowWidgetListEvent&>(*events[0]);
    EXPECT_EQ(other.get(), event.getWidget().get());
    const std::string name = event.getFileName();
    // The extension comes from the address, not from the reply's type, which was PNG.
    EXPECT_EQ(".jpg", name.substr(name.size() - 4));
    // Without a slash, backslash or colon the name cannot lead out of the thumbnail folder it is
    // appended to below.
    EXPECT_EQ(std::string::npos, name.find_first_of("/\\:"));
    EXPECT_EQ("\x89PNG picture bytes",
              bytes(other->getThumbnailFolder().str() + name));
}

// Both widgets have the same address, so the comparison cannot rest on it: two tasks for one
// widget object are equal, and a task for another object is not.
TEST_F(PictureDownload, TasksAreEqualForTheSameWidgetObjectOnly)
{
    AutoCleanComInterface<qzEmbedWidget> other(library.createNewEmbedWidget());
    widget->setThumbnailURL("http://s/same.png");
    other->setThumbnailURL("http://s/same.png");
    qzDownloadPictureTask* a = taskFor(widget.get());
    qzDownloadPictureTask* b = taskFor(widget.get());
    qzDownloadPictureTask* c = taskFor(other.get());
    EXPECT_TRUE(a->isSameAs(b));
    EXPECT_FALSE(a->isSameAs(c));
    // The address is changed after the task was made and getURL follows the change, so it is read
    // from the widget when asked for. A scheme such as file gives an empty address.
    other->setThumbnailURL("file:///c:/windows/win.ini");
    EXPECT_EQ("", c->getURL());
    // These tasks were not given to a manager, so the test releases each of them itself.
    for (qzDownloadPictureTask* task : {a, b, c})
        task->release();
}

}  // namespace
