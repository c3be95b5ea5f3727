// Thumbnails of a widget window: the page rendered into a picture, saved as PNG in the thumbnail folder
// under a name of its own, recorded in the widget and told to the manager.
#include "tilehost/qzWidgetBrowser.h"

#include "tilehost/HostLog.h"
#include "tilehost/HostMessageBox.h"
#include "tilehost/HostPictures.h"
#include "tilehost/HostSkin.h"
#include "tilehost/HostText.h"

#include "share/GlobalPath.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "share/qzLibrary.h"
#include "share/qzWidget.h"

#include <gdiplus.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {
const wchar_t kSource[] = L".\\qzWidgetBrowser";
const int kNameAttempts = 64;

// A thumbnail is made for a widget with the default picture, and at the user's request for one whose
// picture did not come from the server.
bool wantsThumbnail(qzWidget& widget, bool force)
{
    // The default picture is replaced even without force. Any other picture needs force, and one
    // downloaded from the server is kept even then.
    if (widget.isDefaultThumbnail())
        return true;
    return force && !widget.isDownloadedThumbnail();
}

void reloadNow(qzWidget& widget)
{
    widget.reload();  // the previous state is released at once
}
}  // namespace

// The result is a success only together with a document. A call that succeeds but leaves the
// pointer null is turned into E_NOINTERFACE, so callers may rely on FAILED alone.
HRESULT qzWidgetBrowser::pageDocument(AutoCleanComInterface<IUnknown>& document)
{
    IWebBrowser2* browser = getControl();
    AutoCleanComInterface<IDispatch> dispatch;
    HRESULT result = browser ? browser->get_Document(reinterpret_cast<IDispatch**>(&dispatch)) : E_NOINTERFACE;
    if (FAILED(result) || !dispatch) {
        hostLog(kSource, __LINE__, L"qzWidgetBrowser::saveThumbnail::get_Document " + std::to_wstring(result));
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    // Asking for IHTMLDocument2 makes anything but an HTML document fail here; the caller still
    // gets it as plain IUnknown, which is what OleDraw takes.
    AutoCleanComInterface<IHTMLDocument2> html;
    result = dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&html));
    if (FAILED(result) || !html) {
        hostLog(kSource, __LINE__,
                L"qzWidgetBrowser::saveThumbnail::qzQueryInterface<IHTMLDocument2> " + std::to_wstring(result));
        return FAILED(result) ? result : E_NOINTERFACE;
    }
    return html->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&document));
}

HRESULT qzWidgetBrowser::drawDocument(IUnknown* document, HDC dc, const RECT& bounds)
{
    return OleDraw(document, DVASPECT_CONTENT, dc, &bounds);
}

// Draws into an off-screen DIB section and copies that into a GDI+ bitmap, which the caller has to
// delete. Each failing step leaves the picture null while the GDI objects are still released in
// order.
Gdiplus::Bitmap* qzWidgetBrowser::renderPage(IUnknown* document, const RECT& capture, const RECT& bounds)
{
    const int width = capture.right - capture.left;
    const int height = capture.bottom - capture.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = memory ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    Gdiplus::Bitmap* picture = nullptr;
    if (dib) {
        HGDIOBJ old = SelectObject(memory, dib);
        IntersectClipRect(memory, 0, 0, width, height);
        const HRESULT drawn = drawDocument(document, memory, bounds);
        // The DIB must leave the device context before FromHBITMAP reads it, and DeleteObject
        // fails on a bitmap that is still selected.
        SelectObject(memory, old);
        // A page that did not draw gives no picture: an empty one is never saved as the widget's.
        if (SUCCEEDED(drawn))
            picture = Gdiplus::Bitmap::FromHBITMAP(dib, nullptr);
        // FromHBITMAP can hand back an object in a failed state, so a non-null pointer alone does
        // not prove a usable picture.
        if (picture && picture->GetLastStatus() != Gdiplus::Ok) {
            delete picture;
            picture = nullptr;
        }
        DeleteObject(dib);
    }
    if (memory)
        DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// The name is the time in hex followed by eight hex digits, so a value of 0x0012F0A0 ends in
// 0012F0A0.png and, if that is taken, the next try ends in 0012F0A1.png. CREATE_NEW makes the test
// and the taking one step, so two processes cannot both get the same name.
std::wstring qzWidgetBrowser::reserveThumbnailName(const std::wstring& folder)
{
    wchar_t time[32];
    swprintf(time, 32, L"%llx", static_cast<unsigned long long>(_time64(nullptr)));
    // The control's address tells this process's windows apart; a name another window or host already
    // took moves on to the next value.
    DWORD value = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(getControl() ? static_cast<void*>(getControl()) : this));
    for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++value) {
        wchar_t name[64];
        swprintf(name, 64, L"%ls%08X.png", time, static_cast<unsigned>(value));
        HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return name;
        }
        // Only a taken name is worth another try; an error such as a missing folder would meet the
        // next name as well.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
            hostLog(kSource, __LINE__, L"CreateFileW failed: " + std::to_wstring(GetLastError()) + L" " + folder + name);
            return std::wstring();
        }
    }
    return std::wstring();
}

std::wstring qzWidgetBrowser::thumbnailFolder()
{
    AutoCleanComInterface<qzWidget> widget = getWidget();
    return utf8ToWide(widget ? widget->getThumbnailFolder().str() : GlobalPath::getPath(EGP_THUMBNAILS).str());
}

// Works in two ways. With a bitmap the page is drawn straight into it and no file is touched, so
// name and fallback play no part. Without one, a file name is reserved, the PNG is written over
// the empty file, and name is set only on success.
bool qzWidgetBrowser::saveThumbnail(std::wstring* name, bool wholePage, bool fallback, wxBitmap* bitmap)
{
    RECT capture, bounds;
    getCaptureRects(wholePage, capture, bounds);
    const int width = capture.right - capture.left;
    const int height = capture.bottom - capture.top;
    AutoCleanComInterface<IUnknown> document;
    // Checked before a name is reserved, so this early return leaves no empty file behind.
    if (FAILED(pageDocument(document)) || !document || width <= 0 || height <= 0)
        return false;
    if (bitmap) {
        bitmap->Create(width, height, 32);
        wxMemoryDC dc(*bitmap);
        HDC target = static_cast<HDC>(dc.GetHDC());
        IntersectClipRect(target, 0, 0, width, height);
        const bool drawn = SUCCEEDED(drawDocument(document, target, bounds));
        dc.SelectObject(wxNullBitmap);
        return drawn;
    }
    // A null picture does not end the call here, because the screen copy below may still fill the
    // reserved file.
    std::unique_ptr<Gdiplus::Bitmap> picture(renderPage(document, capture, bounds));
    const std::wstring folder = thumbnailFolder();
    const std::wstring fileName = reserveThumbnailName(folder);
    if (fileName.empty())
        return false;
    const std::wstring path = folder + fileName;
    SetCurrentDirectoryW(GlobalPath::getProgramFolder().c_str());
    CLSID png;
    bool saved = picture && getEncoderClsid(L"image/png", &png) >= 0 && picture->Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
    if (!saved && fallback) {
        wxBitmap screen;
        saved = captureWindow(m_hwnd, screen) && screen.IsOk() && screen.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    if (!saved) {
        // The reserved file exists even when nothing was written to it, so each failure has to
        // remove it.
        DeleteFileW(path.c_str());
        hostLog(kSource, __LINE__, L"The thumbnail could not be made: " + path);
        // The user asked for it (only then is the screen copy allowed): tell them; automatic tries retry.
        if (fallback)
            hostMessageBox(L"\u4FDD\u5B58Thumbnail\u5931\u8D25!\n\u8BF7\u7A0D\u5019\u5728\u8BD5\u3002", L"Warning",
                           MB_OK | MB_ICONWARNING);
        return false;
    }
    if (name)
        *name = fileName;
    return true;
}

// Renders first and records afterwards, checking before and after whether a thumbnail is still
// wanted. True also means that none was needed; false means there is no widget, or the picture
// could not be made or stored.
bool qzWidgetBrowser::updateThumbnail(bool force, bool fallback)
{
    AutoCleanComInterface<qzWidget> widget = getWidget();
    if (!widget)
        return false;
    reloadNow(*widget);
    if (!wantsThumbnail(*widget, force))
        return true;
    std::wstring name;
    if (!saveThumbnail(&name, true, fallback, nullptr))
        return false;
    const std::wstring written = thumbnailFolder() + name;
    qzLibrary* library = getLibrary();
    if (library)
        library->beginDatabase();
    // Rendering takes time, so the state read before it may be out of date. It is read again after
    // beginDatabase, and the decision is made on that.
    reloadNow(*widget);
    if (!wantsThumbnail(*widget, force)) {
        // A picture arrived meanwhile (from the server): it stays.
        if (library)
            library->commitDatabase();
        DeleteFileW(written.c_str());
        return true;
    }
    // The old picture goes only once the record names the new one: a refused save keeps both as they were.
    const std::wstring old = widget->isDefaultThumbnail() ? std::wstring() : utf8ToWide(widget->getThumbnailPath().str());
    // Kept so that the widget object can be put back if the record is refused.
    const std::string oldName = widget->getThumbnail().str();
    AutoCleanComInterface<qzIWidget> previous;
    // save is not reached when setThumbnail refuses the name.
    bool stored = widget->setThumbnail(wideToUtf8(name).c_str()) && widget->save(previous, false);
    // The commit runs even when stored is already false, so that the begun database work is always
    // ended; a failed commit counts as not stored.
    if (library && !library->commitDatabase())
        stored = false;
    if (!stored) {
        hostLog(kSource, __LINE__, L"The new thumbnail could not be stored: " + written);
        widget->setThumbnail(oldName.c_str());
        DeleteFileW(written.c_str());
        return false;
    }
    // The comparison keeps the file just written from being deleted if the record already pointed
    // to it.
    if (!old.empty() && old != written)
        DeleteFileW(old.c_str());
    // The manager is told only after the commit, so it can find the new name in the database.
    // Without a connected channel the update still counts as done.
    qzCmdMsgDuplexChannel* manager = library ? library->getChannel(1) : nullptr;
    if (manager && manager->isConnected())
        qzSendCmdMsg(manager, QZCMD_THUMBNAIL_UPDATED, widget->getDatabaseID(), false);
    return true;
}
