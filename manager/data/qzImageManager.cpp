#include "manager/data/qzImageManager.h"
#include "manager/data/ManagerLog.h"
#include "share/Utf8StringRet.h"
#include "share/qzIWidget.h"
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <algorithm>

wxBitmap qzImageManager::findThumbnail(int id) const
{
    const auto found = m_bitmaps.find(id);
    return found == m_bitmaps.end() ? wxNullBitmap : found->second;
}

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
    const wxBitmap bitmap = widget ? load(widget->getThumbnailPath().str(), scale, maxSize, save) : wxNullBitmap;
    if (bitmap.IsOk()) {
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
        const wxBitmap& bitmap = entry->second;
        // Reference count 1: nothing but the cache shows it any more.
        const bool unused = !bitmap.IsOk() || !bitmap.GetRefData() || bitmap.GetRefData()->GetRefCount() == 1;
        entry = unused ? m_bitmaps.erase(entry) : std::next(entry);
    }
}

wxSize qzImageManager::scaledSize(const wxSize& image, const wxSize& box)
{
    const float widthRatio = static_cast<float>(image.x) / box.x;
    const float heightRatio = static_cast<float>(image.y) / box.y;
    wxSize size;
    if (heightRatio < widthRatio)
        size = wxSize(box.x, static_cast<int>(static_cast<long double>(box.x) * image.y / image.x));
    else
        size = wxSize(static_cast<int>(static_cast<long double>(box.y) * image.x / image.y), box.y);
    return wxSize(std::max(size.x, 1), std::max(size.y, 1));
}

wxBitmap qzImageManager::load(const std::string& utf8Path, bool scale, const wxSize& maxSize, bool save)
{
    if (utf8Path.empty())
        return wxNullBitmap;
    const wxString path = wxString::FromUTF8(utf8Path.c_str());
    const wxULongLong bytes = wxFileName::GetSize(path);
    if (bytes == wxInvalidSize || bytes.GetValue() > static_cast<unsigned long long>(MaxFileBytes)) {
        QZ_MANAGER_LOG("thumbnail missing or too large: " + utf8Path);
        return wxNullBitmap;
    }
    wxLogNull quiet;
    wxImage image;
    if (!image.LoadFile(path, wxBITMAP_TYPE_ANY) || !image.IsOk())
        return wxNullBitmap;
    if (static_cast<long long>(image.GetWidth()) * image.GetHeight() > MaxPixels) {
        QZ_MANAGER_LOG("thumbnail of too many pixels: " + utf8Path);
        return wxNullBitmap;
    }
    if (scale && (image.GetWidth() > maxSize.x || image.GetHeight() > maxSize.y)) {
        const wxSize size = scaledSize(image.GetSize(), maxSize);
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
        // A GIF may be animated: its file keeps every frame.
        if (save && !path.Lower().Contains(".gif") && !image.SaveFile(path))
            QZ_MANAGER_LOG("the scaled thumbnail could not be written back: " + utf8Path);
    }
    return wxBitmap(image);
}
