// The pictures built into Manager.exe, read from the program file as Windows reads them: the windows' icon in
// each size and the page buttons' pointing cursors.
#include "tests/support/TestEnvironment.h"
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

namespace {

struct ModuleRelease
{
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using ModulePtr = std::unique_ptr<std::remove_pointer<HMODULE>::type, ModuleRelease>;

struct IconRelease
{
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
using IconPtr = std::unique_ptr<std::remove_pointer<HICON>::type, IconRelease>;

// The bytes of a resource of the program file; empty when it has none of that name.
std::vector<unsigned char> resourceBytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
    return data ? std::vector<unsigned char>(data, data + SizeofResource(module, found)) : std::vector<unsigned char>();
}

template <typename T> T readAt(const std::vector<unsigned char>& bytes, size_t offset)
{
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// A 32-bit image of an icon or cursor resource (BITMAPINFOHEADER, bottom-up colours with alpha, AND mask), read
// top-down.
class DibImage
{
public:
    explicit DibImage(std::vector<unsigned char> bytes) : m_bytes(std::move(bytes))
    {
        const BITMAPINFOHEADER header = readAt<BITMAPINFOHEADER>(m_bytes, 0);
        if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biBitCount != 32 || header.biCompression != BI_RGB)
            return;
        m_width = header.biWidth;
        m_height = header.biHeight / 2;  // colours and mask
        const size_t maskStride = (m_width + 31) / 32 * 4;
        if (m_bytes.size() < sizeof(BITMAPINFOHEADER) + size_t(m_width) * m_height * 4 + maskStride * m_height)
            m_width = m_height = 0;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }
    uint32_t bgra(int x, int y) const
    {
        return readAt<uint32_t>(m_bytes, sizeof(BITMAPINFOHEADER) + (size_t(m_height - 1 - y) * m_width + x) * 4);
    }
    int alpha(int x, int y) const { return bgra(x, y) >> 24; }
    // The AND mask's bit: set where the screen shows through.
    bool masked(int x, int y) const
    {
        const size_t maskStride = (m_width + 31) / 32 * 4;
        const size_t maskStart = sizeof(BITMAPINFOHEADER) + size_t(m_width) * m_height * 4;
        const unsigned char bits = m_bytes[maskStart + size_t(m_height - 1 - y) * maskStride + x / 8];
        return bits & (0x80 >> (x % 8));
    }

private:
    std::vector<unsigned char> m_bytes;
    int m_width = 0;
    int m_height = 0;
};

class ManagerResources : public ::testing::Test
{
protected:
    void SetUp() override
    {
        program.reset(LoadLibraryExW(qztest::binPath(L"Manager.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        ASSERT_TRUE(program) << "Manager.exe: error " << GetLastError();
    }
    ModulePtr program;
};

// A picture of our own has see-through and opaque parts and more than a couple of colours; a stand-in fill has not.
void expectDrawnPicture(const DibImage& image, const std::string& what)
{
    int seeThrough = 0, opaque = 0, maskMismatch = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = image.alpha(x, y);
            seeThrough += a < 255;
            opaque += a == 255;
            maskMismatch += image.masked(x, y) != (a == 0);
            if (a == 255)
                colours.insert(image.bgra(x, y));
        }
    }
    EXPECT_GT(seeThrough, 0) << what;
    EXPECT_GT(opaque, image.width() * image.height() / 4) << what;
    EXPECT_GE(colours.size(), 3u) << what;
    EXPECT_EQ(0, maskMismatch) << what << ": the AND mask is what a display without alpha shows";
}

TEST_F(ManagerResources, TheIconGroupHoldsEachSizeAsA32BitImageThatWindowsLoads)
{
    const std::vector<unsigned char> group = resourceBytes(program.get(), L"AMAIN", RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u) << "no icon group AMAIN";
    ASSERT_EQ(1, readAt<WORD>(group, 2)) << "an icon group";
    const int count = readAt<WORD>(group, 4);
    std::set<int> sizes;
    for (int i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 14;  // GRPICONDIRENTRY, packed
        const int width = readAt<BYTE>(group, entry);
        const int height = readAt<BYTE>(group, entry + 1);
        const std::string what = std::to_string(width) + " px image";
        EXPECT_EQ(width, height) << what;
        EXPECT_EQ(32, readAt<WORD>(group, entry + 6)) << what;
        const std::vector<unsigned char> bytes =
            resourceBytes(program.get(), MAKEINTRESOURCEW(readAt<WORD>(group, entry + 12)), RT_ICON);
        const DibImage image(bytes);
        ASSERT_EQ(width, image.width()) << what;
        ASSERT_EQ(height, image.height()) << what;
        expectDrawnPicture(image, what);
        // The path XP takes for a 32-bit image.
        IconPtr icon(CreateIconFromResourceEx(const_cast<PBYTE>(bytes.data()), DWORD(bytes.size()), TRUE, 0x00030000,
                                              width, height, LR_DEFAULTCOLOR));
        EXPECT_TRUE(icon) << what << ": error " << GetLastError();
        sizes.insert(width);
    }
    EXPECT_EQ((std::set<int>{16, 32, 48}), sizes);
}

TEST_F(ManagerResources, EachPageCursorHasItsHotSpotAtTheFingertipOnItsSide)
{
    struct Case
    {
        LPCWSTR name;
        bool pointsRight;
    };
    for (const Case& c : {Case{L"WXCURSOR_PLEFT", false}, Case{L"WXCURSOR_PRIGHT", true}}) {
        SCOPED_TRACE(testing::Message() << (c.pointsRight ? "right" : "left"));
        const std::vector<unsigned char> group = resourceBytes(program.get(), c.name, RT_GROUP_CURSOR);
        ASSERT_EQ(6u + 14u, group.size()) << "one cursor image";
        ASSERT_EQ(2, readAt<WORD>(group, 2));
        // A cursor resource: the hot spot (two WORDs), then the image.
        std::vector<unsigned char> bytes =
            resourceBytes(program.get(), MAKEINTRESOURCEW(readAt<WORD>(group, 6 + 12)), RT_CURSOR);
        ASSERT_GT(bytes.size(), 4u);
        const int hotX = readAt<WORD>(bytes, 0);
        const int hotY = readAt<WORD>(bytes, 2);
        const DibImage image(std::vector<unsigned char>(bytes.begin() + 4, bytes.end()));
        ASSERT_EQ(32, image.width());
        ASSERT_EQ(32, image.height());
        expectDrawnPicture(image, "cursor");

        // The fingertip: the drawn column farthest to the side the hand points to.
        int tipX = c.pointsRight ? -1 : image.width();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.alpha(x, y) > 128)
                    tipX = c.pointsRight ? std::max(tipX, x) : std::min(tipX, x);
        EXPECT_LE(std::abs(hotX - tipX), 1) << "hot spot " << hotX << ", tip at column " << tipX;
        EXPECT_GT(image.alpha(hotX, hotY), 128) << "the hot spot lies on the finger";

        // And Windows loads it as a cursor with that hot spot.
        HCURSOR cursor = static_cast<HCURSOR>(LoadImageW(program.get(), c.name, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
        ASSERT_TRUE(cursor) << "error " << GetLastError();
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(cursor, &info));
        EXPECT_FALSE(info.fIcon);
        EXPECT_EQ(DWORD(hotX), info.xHotspot);
        EXPECT_EQ(DWORD(hotY), info.yHotspot);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyCursor(cursor);
    }
}

}  // namespace
