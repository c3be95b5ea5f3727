#pragma once
// The thumbnails by widget database id: loaded by content, scaled into a box and written back, shared
// with the windows that show them and dropped once only the cache holds them. GUI thread only.
#include <wx/bitmap.h>
#include <wx/gdicmn.h>
#include <string>
#include <unordered_map>

class qzIWidget;

class qzImageManager
{
public:
    // Larger files are not read: a thumbnail is a small picture.
    static constexpr long long MaxFileBytes = 4ll * 1024 * 1024;
    static constexpr long long MaxPixels = 4096ll * 4096;

    virtual ~qzImageManager() {}

    // A copy of the cached bitmap, or the null bitmap.
    wxBitmap findThumbnail(int id) const;
    // reload: read the widget's file again; the cache keeps its old bitmap when the new file does not
    // load, so *loaded (when given) tells whether the file itself gave a picture.
    wxBitmap getThumbnail(int id, qzIWidget* widget, bool reload, bool scale, const wxSize& maxSize, bool save,
                          bool* loaded = nullptr);
    virtual void cleanup();

    // The size an image of this size gets inside the box; each side at least 1.
    static wxSize scaledSize(const wxSize& image, const wxSize& box);
    // The width and height that a PNG, GIF, BMP or JPEG file's header gives, read without decoding it;
    // false for any other content or a size of 0.
    static bool sizeFromHeader(const std::string& bytes, wxSize& size);
    // Null when the file is missing, too large, of too many pixels or no picture.
    static wxBitmap load(const std::string& utf8Path, bool scale, const wxSize& maxSize, bool save);

private:
    std::unordered_map<int, wxBitmap> m_bitmaps;
};
