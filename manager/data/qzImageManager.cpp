/*
 * Keeps thumbnails in a map by id and reads missing ones from the widget's picture file.
 * getThumbnail answers from the map or calls load, which checks the file's size and the header's
 * dimensions before decoding, then scales the picture and may write it back. Bitmaps are reference
 * counted, so the returned ones share their pixels with the map, and cleanup uses that count to
 * find those no longer shown. The map is used without a lock.
 */
#include "manager/data/qzImageManager.h"
#include "manager/data/Utf8Text.h"
#include "manager/data/ManagerLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzIWidget.h"
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

wxBitmap qzImageManager::findThumbnail(int id) const
{
    const auto found = m_bitmaps.find(id);
    return found == m_bitmaps.end() ? wxNullBitmap : found->second;
}

// With reload the cache is skipped, but a failed read still returns the old cached picture. loaded
// stays false in that case, so a caller can tell the old picture from a fresh one. Without reload
// a failure returns a null bitmap.
wxBitmap qzImageManager::getThumbnail(int id, qzIWidget* widget, bool reload, bool scale, const wxSize& maxSize,
                                      bool save, bool* loaded)
{
    if (loaded)
        *loaded = false;
    if (!reload) {
        const auto cached = m_bitmaps.find(id);
        if (cached != m_bitmaps.end() && cached->second.IsOk()) {
            if (loaded)
                *loaded = true;
            return cached->second;
        }
    }
    // A null widget is handled like a file that gives no picture.
    const wxBitmap bitmap = widget ? load(widget->getThumbnailPath().str(), scale, maxSize, save) : wxNullBitmap;
    if (bitmap.IsOk()) {
        // Only good bitmaps are stored, so a failed read is tried again at the next call and never
        // replaces a good entry.
        m_bitmaps[id] = bitmap;
        if (loaded)
            *loaded = true;
        return bitmap;
    }
    return reload ? findThumbnail(id) : bitmap;
}

void qzImageManager::cleanup()
{
    for (auto entry = m_bitmaps.begin(); entry != m_bitmaps.end();) {
        // Must stay a reference: a copy would raise the count to at least 2, and no good bitmap
        // would ever be dropped.
        const wxBitmap& bitmap = entry->second;
        // Reference count 1: nothing but the cache shows it any more.
        const bool unused = !bitmap.IsOk() || !bitmap.GetRefData() || bitmap.GetRefData()->GetRefCount() == 1;
        // erase returns the entry after the removed one, which keeps the loop valid while it
        // deletes.
        entry = unused ? m_bitmaps.erase(entry) : std::next(entry);
    }
}

// Fits the image into the box and keeps its proportions; the side with the larger ratio gets the
// box's full length. 400x200 in 100x100 has the ratios 4 and 2, so the result is 100x50. Neither
// size may contain a zero, since both are divided by.
wxSize qzImageManager::scaledSize(const wxSize& image, const wxSize& box)
{
    const float widthRatio = static_cast<float>(image.x) / box.x;
    const float heightRatio = static_cast<float>(image.y) / box.y;
    wxSize size;
    if (heightRatio < widthRatio)
        size = wxSize(box.x, static_cast<int>(static_cast<long double>(box.x) * image.y / image.x));
    else
        size = wxSize(static_cast<int>(static_cast<long double>(box.y) * image.x / image.y), box.y);
    // Very flat pictures would round to 0: 1000x2 in 100x100 gives a height of 0.2, cut to 0 and
    // raised to 1.
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

namespace {

// The caller must have checked that at + count lies within bytes; count is at most 4. The bytes 01
// 2C give 1 * 256 + 44 = 300.
unsigned bigEndian(const std::string& bytes, size_t at, int count)
{
    unsigned value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Starts at the last byte, so here 2C 01 gives 300; the same bounds apply.
unsigned littleEndian(const std::string& bytes, size_t at, int count)
{
    unsigned value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A JPEG's size stands in its first start-of-frame segment, after any number of other segments.
bool jpegSize(const std::string& bytes, wxSize& size)
{
    // Starts behind the two bytes of the start marker FF D8.
    size_t at = 2;
    // Nine bytes are needed: marker 2, length 2, sample precision 1, height 2 and width 2. Height
    // stands before width.
    while (at + 9 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const unsigned marker = static_cast<unsigned char>(bytes[at + 1]);
        // C4, C8 and CC lie in the same range but mark no frame: they are Huffman tables, a
        // reserved code and arithmetic coding conditions.
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            size = wxSize(static_cast<int>(bigEndian(bytes, at + 7, 2)), static_cast<int>(bigEndian(bytes, at + 5, 2)));
            return true;
        }
        // The stored length includes its own two bytes but not the marker's, hence the 2 added.
        // That also moves at forward for a length of 0, so the loop ends.
        at += 2 + bigEndian(bytes, at + 2, 2);
    }
    return false;
}

}  // namespace

bool qzImageManager::sizeFromHeader(const std::string& bytes, wxSize& size)
{
    // Starting from an empty size makes an unknown type fail at the last line, where PNG sizes too
    // large for an int, negative after the cast, fail too.
    size = wxSize();
    if (bytes.size() >= 24 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0 && bytes.compare(12, 4, "IHDR") == 0)
        size = wxSize(static_cast<int>(bigEndian(bytes, 16, 4)), static_cast<int>(bigEndian(bytes, 20, 4)));
    else if (bytes.size() >= 10 && (bytes.compare(0, 6, "GIF87a") == 0 || bytes.compare(0, 6, "GIF89a") == 0))
        size = wxSize(static_cast<int>(littleEndian(bytes, 6, 2)), static_cast<int>(littleEndian(bytes, 8, 2)));
    else if (bytes.size() >= 26 && bytes.compare(0, 2, "BM") == 0)
        // A bottom-up bitmap has a negative height.
        size = wxSize(std::abs(static_cast<int>(littleEndian(bytes, 18, 4))),
                      std::abs(static_cast<int>(littleEndian(bytes, 22, 4))));
    else if (bytes.size() >= 4 && bigEndian(bytes, 0, 2) == 0xFFD8 && !jpegSize(bytes, size))
        return false;
    return size.x > 0 && size.y > 0;
}

wxBitmap qzImageManager::load(const std::string& utf8Path, bool scale, const wxSize& maxSize, bool save)
{
    if (utf8Path.empty())
        return wxNullBitmap;
    const wxString path = fromUtf8(utf8Path);
    // A missing file gives wxInvalidSize, so both cases are caught before anything is read.
    const wxULongLong bytes = wxFileName::GetSize(path);
    if (bytes == wxInvalidSize || bytes.GetValue() > static_cast<unsigned long long>(MaxFileBytes)) {
        QZ_MANAGER_LOG("thumbnail missing or too large: " + utf8Path);
        return wxNullBitmap;
    }
    std::string content;
    {
        // The inner block closes the file before SaveFile may write to the same path. Header check
        // and decoder then work on the same bytes in memory.
        std::ifstream file(convertUtf8ToWstring(utf8Path).c_str(), std::ios::binary);
        content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // The size is checked before decoding: a small file may unpack into hundreds of megabytes.
    wxSize size;
    if (!sizeFromHeader(content, size)) {
        QZ_MANAGER_LOG("thumbnail of no known picture type: " + utf8Path);
        return wxNullBitmap;
    }
    // The product is taken in 64 bits: 65536 x 65536 would overflow an int and could slip under
    // the limit.
    if (static_cast<long long>(size.x) * size.y > MaxPixels) {
        QZ_MANAGER_LOG("thumbnail of too many pixels: " + utf8Path);
        return wxNullBitmap;
    }
    wxLogNull quiet;
    wxImage image;
    wxMemoryInputStream stream(content.data(), content.size());
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return wxNullBitmap;
    // The decoder's size is checked again, as it need not agree with the one read from the header.
    if (static_cast<long long>(image.GetWidth()) * image.GetHeight() > MaxPixels) {
        QZ_MANAGER_LOG("thumbnail of too many pixels: " + utf8Path);
        return wxNullBitmap;
    }
    // Pictures are only ever made smaller; one that fits the box keeps its size and its file.
    // 1000x500 for a 200x200 box becomes 200x100, and once that is saved the next load skips this
    // step. A failed save is logged, and the scaled picture is returned all the same.
    if (scale && (image.GetWidth() > maxSize.x || image.GetHeight() > maxSize.y)) {
        const wxSize scaled = scaledSize(image.GetSize(), maxSize);
        image.Rescale(scaled.x, scaled.y, wxIMAGE_QUALITY_HIGH);
        // A GIF may be animated: its file keeps every frame.
        if (save && !path.Lower().Contains(".gif") && !image.SaveFile(path))
            QZ_MANAGER_LOG("the scaled thumbnail could not be written back: " + utf8Path);
    }
    return wxBitmap(image);
}
