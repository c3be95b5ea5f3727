/*
 * Loads a bitmap file into a header and a pixel buffer, refusing whatever does not fit the narrow
 * format it accepts. loadBmpFile opens the file, reads both headers, has checkLayout test them
 * against the real file size, applies the caller's byte limit, and only then allocates and reads
 * the pixels. The helpers log their own failures and return false, which the loader turns into an
 * error code. The read helpers share the file position, so the order of seeks and reads matters.
 */
#include "shelltap/BmpFile.h"

#include <new>

#include "share/CErrLog.h"
#include "share/DeskMessages.h"

namespace {
const wchar_t* const Source = L"dllmain";
// This bound keeps the sizes within 32 bits. The largest row is 32767 * 4 = 131068 bytes, and
// 32767 such rows take 4294705156 bytes, just under 2^32, so the later casts to DWORD lose
// nothing.
constexpr LONG MaxSide = 32767;
constexpr ULONGLONG ScreensPerWallpaper = 4;
constexpr ULONGLONG BytesPerPixel = 4;
constexpr DWORD FileHeaderBytes = sizeof(BITMAPFILEHEADER);
constexpr DWORD InfoHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr DWORD MaskBytes = 3 * sizeof(DWORD);

// Owns the handle and closes it on every return path. Copying is deleted because two owners would
// close it twice.
class FileHandle
{
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle()
    {
        if (valid())
            CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

bool readExactly(HANDLE file, void* buffer, DWORD bytes)
{
    DWORD read = 0;
    if (!ReadFile(file, buffer, bytes, &read, nullptr)) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"ReadFile");
        return false;
    }
    // ReadFile also succeeds when the file ends early, so the count has to be compared as well.
    if (read != bytes) {
        CErrLog::Write(Source, __LINE__, ERROR_HANDLE_EOF, L"ReadFile: wallpaper file shorter than its header says");
        return false;
    }
    return true;
}

bool seekTo(HANDLE file, DWORD offset)
{
    LARGE_INTEGER to{};
    to.QuadPart = offset;
    if (SetFilePointerEx(file, to, nullptr, FILE_BEGIN))
        return true;
    CErrLog::Write(Source, __LINE__, GetLastError(), L"SetFilePointer");
    return false;
}

// Always returns false, so a failed check can log and leave in one statement. The caller passes
// its own __LINE__ so that the log points at that check.
bool refuse(int line, const wchar_t* what)
{
    CErrLog::Write(Source, line, ERROR_INVALID_DATA, what);
    return false;
}

// The standard masks of 32-bit pixels, the only bit fields a plain bitmap can stand for.
bool hasStandardMasks(const DWORD (&masks)[3])
{
    return masks[0] == 0x00FF0000 && masks[1] == 0x0000FF00 && masks[2] == 0x000000FF;
}

// Checks the headers against the file's size; gives the offset and size of the pixels.
bool checkLayout(HANDLE file, const BITMAPFILEHEADER& fileHeader, const BITMAPINFOHEADER& info, ULONGLONG fileSize,
                 ULONGLONG& imageBytes)
{
    // The letters B and M, read as a little-endian word.
    if (fileHeader.bfType != 0x4D42)
        return refuse(__LINE__, L"wallpaper is no bitmap file");
    if (info.biSize < InfoHeaderBytes || info.biSize > fileSize)
        return refuse(__LINE__, L"wallpaper header size");
    if (info.biPlanes != 1 || (info.biBitCount != 24 && info.biBitCount != 32))
        return refuse(__LINE__, L"wallpaper bit count");
    // A negative height would mean rows stored top-down; it is refused along with zero, so callers
    // can count on the bottom row coming first.
    if (info.biWidth <= 0 || info.biWidth > MaxSide || info.biHeight <= 0 || info.biHeight > MaxSide)
        return refuse(__LINE__, L"wallpaper dimensions");
    // 14 + 40 = 54 for a plain header. Separate masks push this to 66, the earliest offset at
    // which pixels may then start.
    ULONGLONG headerEnd = ULONGLONG(FileHeaderBytes) + info.biSize;
    if (info.biCompression == BI_BITFIELDS) {
        if (info.biBitCount != 32)
            return refuse(__LINE__, L"wallpaper bit fields");
        // A plain info header is followed by the masks; the larger headers hold them right after its 40 bytes.
        DWORD masks[3] = {};
        if (!seekTo(file, FileHeaderBytes + InfoHeaderBytes) || !readExactly(file, masks, MaskBytes))
            return false;
        if (!hasStandardMasks(masks))
            return refuse(__LINE__, L"wallpaper bit fields");
        // Larger headers already count the masks in biSize, so adding them again would refuse
        // valid files.
        if (info.biSize == InfoHeaderBytes)
            headerEnd += MaskBytes;
    } else if (info.biCompression != BI_RGB) {
        return refuse(__LINE__, L"wallpaper compression");
    }
    const ULONGLONG image = ULONGLONG(bmpRowBytes(info.biWidth, info.biBitCount)) * ULONGLONG(info.biHeight);
    // Pixels may neither overlap the headers nor run past the end. The sum is made in 64 bits, so
    // a huge offset cannot wrap round and pass.
    if (fileHeader.bfOffBits < headerEnd || ULONGLONG(fileHeader.bfOffBits) + image > fileSize)
        return refuse(__LINE__, L"wallpaper pixel offset or size past the end of the file");
    imageBytes = image;
    return true;
}
}  // namespace

DWORD bmpRowBytes(LONG width, WORD bitCount)
{
    if (width <= 0 || width > MaxSide || (bitCount != 24 && bitCount != 32))
        return 0;
    // Rounds up to a multiple of 4: 5 pixels of 24 bits take 15 bytes, and (15 + 3) / 4 * 4 gives
    // 16.
    return ((DWORD(width) * bitCount / 8) + 3) / 4 * 4;
}

ULONGLONG wallpaperByteCap()
{
    const ULONGLONG width = static_cast<ULONGLONG>(GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const ULONGLONG height = static_cast<ULONGLONG>(GetSystemMetrics(SM_CYVIRTUALSCREEN));
    const ULONGLONG primary = ULONGLONG(GetSystemMetrics(SM_CXSCREEN)) * ULONGLONG(GetSystemMetrics(SM_CYSCREEN));
    // The larger of the virtual and the primary screen counts. For a single 1920 x 1080 screen the
    // result is 2073600 * 4 * 4 = 33177600 bytes.
    const ULONGLONG area = width * height > primary ? width * height : primary;
    return area * BytesPerPixel * ScreensPerWallpaper;
}

// The caller's image is written only after every step has succeeded, so on failure it keeps what
// it held.
int loadBmpFile(const std::wstring& path, BmpImage& image, ULONGLONG maxImageBytes)
{
    // Sharing for reading only keeps others from opening the file for writing while its size and
    // headers are being relied on.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"CreateFileW");
        return DESK_ERR_WALLPAPER_FILE;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        CErrLog::Write(Source, __LINE__, GetLastError(), L"GetFileSizeEx");
        return DESK_ERR_WALLPAPER_FILE;
    }
    BITMAPFILEHEADER fileHeader{};
    BITMAPINFOHEADER info{};
    ULONGLONG imageBytes = 0;
    if (!readExactly(file.get(), &fileHeader, FileHeaderBytes) || !readExactly(file.get(), &info, InfoHeaderBytes)
        || !checkLayout(file.get(), fileHeader, info, static_cast<ULONGLONG>(size.QuadPart), imageBytes))
        return DESK_ERR_WALLPAPER_FILE;
    // Tested before the allocation, so an oversized file costs no memory.
    if (imageBytes > maxImageBytes) {
        CErrLog::Write(Source, __LINE__, ERROR_NOT_ENOUGH_MEMORY, L"wallpaper larger than the shell may hold");
        return DESK_ERR_OUT_OF_MEMORY;
    }
    // Needed because reading the headers, and perhaps the masks, left the position somewhere else.
    if (!seekTo(file.get(), fileHeader.bfOffBits))
        return DESK_ERR_WALLPAPER_FILE;
    std::vector<BYTE> pixels;
    try {
        pixels.resize(static_cast<size_t>(imageBytes));
    } catch (const std::bad_alloc&) {
        return DESK_ERR_OUT_OF_MEMORY;
    }
    if (!readExactly(file.get(), pixels.data(), static_cast<DWORD>(imageBytes)))
        return DESK_ERR_WALLPAPER_FILE;
    // The header is rebuilt instead of copied. BI_BITFIELDS can become BI_RGB because only the
    // standard masks were let through, and they describe the same 32-bit layout.
    image.header = BITMAPINFOHEADER{};
    image.header.biSize = InfoHeaderBytes;
    image.header.biWidth = info.biWidth;
    image.header.biHeight = info.biHeight;
    image.header.biPlanes = 1;
    image.header.biBitCount = info.biBitCount;
    image.header.biCompression = BI_RGB;
    image.header.biSizeImage = static_cast<DWORD>(imageBytes);
    image.pixels = std::move(pixels);
    return 0;
}
