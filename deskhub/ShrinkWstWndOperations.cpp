// The workstation strip's operations: switching, adding, deleting, renaming, wallpapers, drops and the quit.
#include "deskhub/ShrinkWstWnd.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <vector>

#include "deskhub/DeskFolders.h"
#include "deskhub/ExitErrorCode.h"
#include "deskhub/NameWstDlg.h"
#include "deskhub/OperTipWnd.h"
#include "deskhub/SwitchingWndMnr.h"
#include "deskhub/WorkstationRules.h"
#include "deskhub/WstTileComposer.h"
#include "share/CCfgFile.h"
#include "share/CErrLog.h"
#include "share/CShareInfo.h"
#include "share/DeskMessages.h"
#include "share/DeskWindows.h"
#include "share/qzAutoHideHelper.h"

namespace {

const wchar_t* const Source = L".\\ShrinkWstWnd";
const wchar_t* const Section = L"WORKSTATION";

// The desktop list view lives in the shell's process: a hung shell must not hang this thread.
constexpr UINT ShellSendTimeoutMs = 5000;

// The list view's answer, or nothing (logged) when the shell did not answer in time.
std::optional<LRESULT> sendToShell(HWND listView, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An answer of 0 and no answer at all must stay distinct: DeleteCurrentWorkstation reads 0 as
    // "not empty" and nothing as "unknown, change nothing".
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(listView, message, wParam, lParam, SMTO_ABORTIFHUNG, ShellSendTimeoutMs, &answer))
        return static_cast<LRESULT>(answer);
    CErrLog::Write(Source, __LINE__, GetLastError(), L"SendMessageTimeoutW");
    return std::nullopt;
}

// The key follows the tile's position, so index 2 gives "2WorkstationName". Whenever positions
// shift, the names have to be written again.
std::wstring nameKey(int index) { return std::to_wstring(index) + L"WorkstationName"; }

bool fileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// `C:\a\b.bmp` gives `C:\a`, without the trailing backslash; a path with no backslash gives an
// empty string.
std::wstring folderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring fileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Looks the encoder up by MIME type among the installed ones. `clsid` is set only when the result
// is true.
bool bmpEncoder(CLSID& clsid)
{
    UINT count = 0;
    UINT bytes = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0)
        return false;
    // The size in bytes is larger than count times the record size, because GDI+ puts the strings
    // that the records point to in the same block. The buffer must therefore outlive every use of
    // `encoders`.
    std::vector<BYTE> buffer(bytes);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, bytes, encoders) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/bmp") == 0) {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

// SHFileOperationW takes lists ended by two NULs.
bool renameFile(HWND owner, const std::wstring& from, const std::wstring& to)
{
    // The appended NUL is the first terminator and the one c_str() supplies is the second.
    std::wstring source = from + L'\0';
    std::wstring target = to + L'\0';
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = owner;
    operation.wFunc = FO_RENAME;
    operation.pFrom = source.c_str();
    operation.pTo = target.c_str();
    operation.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI |
                       FOF_NORECURSION;
    const int result = SHFileOperationW(&operation);
    // The shell can return 0 and still have aborted the operation, so both results are tested.
    if (result != 0 || operation.fAnyOperationsAborted) {
        CErrLog::Write(Source, __LINE__, static_cast<DWORD>(result), L"SHFileOperation");
        return false;
    }
    return true;
}

}  // namespace

// Updates the strip first and then tells the desktop list view. The old tile is repainted while
// `current` still names it; the index changes only after that.
void CShrinkWstWnd::SwitchTo(int index, int carry)
{
    if (!switchEnabled || index == current || index < 0 || index >= TileCount())
        return;
    if (backGraphics) {
        ClearRect(tiles[current]->thumbRect);
        const RECT& thumb = tiles[current]->thumbRect;
        // The clip limits the repaint to the cleared thumbnail, so the rest of the tile keeps its
        // pixels. Gdiplus::Rect takes a width and a height, not a right and a bottom edge.
        backGraphics->SetClip(Gdiplus::Rect(thumb.left, thumb.top, thumb.right - thumb.left, thumb.bottom - thumb.top));
        drawTile(current, true);
        backGraphics->ResetClip();
    }
    current = index;
    drawCover();
    PushBuffer();
    if (!findDesktopListView())
        return;
    // The carry travels in the high word, so 1 becomes 0x10000, and the new index goes in LPARAM.
    // Once the message is posted, `switchEnabled` turns further calls away until code outside this
    // method sets it again; a failed post leaves switching enabled.
    if (postToDesktopListView(WM_DESK_SWITCH_WORKSTATION, static_cast<WPARAM>(carry) << 16, current)) {
        showTip(3);
        switchEnabled = false;
    }
    rebuildToolTips();
}

void CShrinkWstWnd::OnSwitchRequest(WPARAM wParam, LPARAM lParam)
{
    // Only 1 asks for a carry; any other value from a foreign sender is a plain switch.
    const int carry = HIWORD(wParam) == 1 ? 1 : 0;
    // A carry needs a top-level foreground window. Without one the whole request is dropped, not
    // turned into a plain switch.
    if (carry == 1) {
        HWND foreground = GetForegroundWindow();
        if (!foreground || !CShareInfo::IsTopLevelWindow(foreground))
            return;
    }
    // A negative target means that there is nothing to switch to.
    const int target = switchRequestTarget(wParam, lParam, current, TileCount());
    if (target >= 0)
        SwitchTo(target, carry);
}

void CShrinkWstWnd::OnStepWorkstation(WPARAM wParam, LPARAM lParam)
{
    if (!findDesktopListView())
        return;
    // The step message is posted even when SwitchTo refuses the target, and after any switch
    // message that SwitchTo posted.
    SwitchTo(stepTarget(wParam, current, TileCount()), 0);
    postToDesktopListView(WM_DESK_STEP_WORKSTATION, wParam, lParam);
}

// Appends a tile in memory; the configuration and the shell are left to the caller. `index` only
// says which wallpaper file to create from the default picture when `wallpaperPath` does not
// exist, and -1 skips that step.
bool CShrinkWstWnd::AddTile(const std::wstring& name, const std::wstring& wallpaperPath, int index)
{
    if (autoHide)
        autoHide->enableSavedTimer();
    if (TileCount() >= MaxTiles)
        return false;
    // The nothrow form gives null when memory runs out, which is what the test below relies on. On
    // a later failure the unique_ptr frees the tile before it ever reaches the list.
    std::unique_ptr<_wstTileData> tile(new (std::nothrow) _wstTileData());
    if (!tile) {
        setExitErrorCode(111);
        return false;
    }
    tile->name = name;
    if (!fileExists(wallpaperPath) && index != -1 &&
        !ImportWallpaper(CCfgFile::GetDefualtWallpaperFullName(), index))
        return false;
    tile->wallpaperPath = wallpaperPath;
    tiles.push_back(std::move(tile));
    return true;
}

// Keeps at least one tile and shows an error when asked to remove the last. Later tiles move down
// by one, while `current`, the wallpaper files and the stored names are left for the caller to
// adjust.
bool CShrinkWstWnd::RemoveTile(int index)
{
    if (autoHide)
        autoHide->enableSavedTimer();
    if (TileCount() <= 1) {
        CShareInfo::ErrMsg(113, 105);
        return false;
    }
    if (index < 0 || index >= TileCount())
        return false;
    tiles.erase(tiles.begin() + index);
    return true;
}

void CShrinkWstWnd::AddWorkstation()
{
    if (!findDesktopListView())
        return;
    if (TileCount() >= MaxTiles) {
        CShareInfo::ErrMsg(126, 105);
        return;
    }
    // The count before the addition is the new tile's index: with three tiles, 0 to 2, the new one
    // is 3.
    const int index = TileCount();
    const std::wstring name = CShareInfo::LoadStr(127);
    if (!AddTile(name, CCfgFile::GetWstWallpaperFullName(index), index))
        return;
    CCfgFile::WriteValue(Section, nameKey(index).c_str(), name.c_str());
    // Only the tip depends on the post; the tile and its stored name stay even when it fails.
    if (postToDesktopListView(WM_DESK_ADD_WORKSTATION, static_cast<WPARAM>(index), 0))
        showTip(7);
    Place(false);
    rebuildToolTips();
}

void CShrinkWstWnd::DeleteCurrentWorkstation()
{
    HWND listView = findDesktopListView();
    if (!listView)
        return;
    // Asked before anything changes, so a shell that does not answer leaves the workstation as it
    // was.
    const std::optional<LRESULT> empty = sendToShell(listView, WM_DESK_QUERY_WORKSTATION_EMPTY, static_cast<WPARAM>(current), 0);
    if (!empty)
        return;
    if (*empty == 0) {
        CShareInfo::ErrMsg(139, 140);
        return;
    }
    // `current` is reassigned below, but the shell still needs the old number.
    const int deleted = current;
    if (!RemoveTile(deleted))
        return;
    // The file has to go before the renames, since the next wallpaper takes over its name.
    DeleteFileW(CCfgFile::GetWstWallpaperFullName(deleted).c_str());
    CCfgFile::WriteValue(Section, L"WorkstationCount", TileCount());
    // Names are keyed by position, so every remaining one is written again after the shift.
    for (int i = 0; i < TileCount(); ++i)
        CCfgFile::WriteValue(Section, nameKey(i).c_str(), tiles[i]->name.c_str());
    renameWallpapersFrom(deleted);
    // Deleting 2 selects 1; deleting 0 selects the tile that has just moved into position 0.
    current = deleted > 0 ? deleted - 1 : 0;
    // WPARAM carries the deleted index in the old numbering, LPARAM the selected index in the new
    // one.
    if (postToDesktopListView(WM_DESK_DELETE_WORKSTATION, static_cast<WPARAM>(deleted), current)) {
        Place(false);
        rebuildToolTips();
    }
}

void CShrinkWstWnd::renameWallpapersFrom(int deleted)
{
    // A failed rename is logged and the others go on: the tiles, the count and the names have changed already,
    // and the shell side must still be told of the deletion.
    const std::wstring folder = folderOf(CCfgFile::GetWstWallpaperFullName(0));
    // The order must be ascending, because each rename frees the name the next one needs. After
    // deleting 1 of 0 to 3, tiles 1 and 2 still hold files 2 and 3: file 2 becomes 1, then file 3
    // becomes 2.
    for (int i = deleted; i < TileCount(); ++i) {
        const std::wstring target = CCfgFile::GetWstWallpaperFullName(i);
        const std::wstring source = folder + L"\\" + fileNameOf(tiles[i]->wallpaperPath);
        // When the rename fails, the tile keeps its old path and so still points to the file it
        // had.
        if (source != target && !renameFile(hwnd, source, target))
            continue;
        tiles[i]->wallpaperPath = target;
    }
}

void CShrinkWstWnd::RenameWorkstation(int index)
{
    if (index < 0 || index >= TileCount())
        return;
    // The dialog and this method exchange the text through one shared string. It is filled with
    // the present name first, so a dialog that leaves it alone ends in the equality test below
    // without a write.
    CNameWstDlg::SharedName() = tiles[index]->name;
    CNameWstDlg::Run(hwnd);
    // The dialog's loop may have run a quit that destroyed the strip and its tiles.
    if (!hwnd || index >= TileCount())
        return;
    const std::wstring& name = CNameWstDlg::SharedName();
    if (name == tiles[index]->name)
        return;
    tiles[index]->name = name;
    redrawName(index);
    CCfgFile::WriteValue(Section, nameKey(index).c_str(), name.c_str());
}

void CShrinkWstWnd::ChooseWallpaper()
{
    if (!findDesktopListView())
        return;
    showTip(6);
    // Pairs of label and pattern separated by NULs; the literal's own terminator adds the second
    // NUL that ends the list.
    static const wchar_t filter[] =
        L"支持的壁纸文件格式(*.bmp;*.gif;*.jpg;*.jpeg;*.png)\0*.bmp;*.gif;*.jpg;*.jpeg;*.png\0"
        L"BMP(*.bmp)\0*.bmp\0GIF(*.gif)\0*.gif\0JPG(*.jpg)\0*.jpg\0JPEG(*.jpeg)\0*.jpeg\0PNG(*.png)\0*.png\0";
    const std::wstring title = CShareInfo::LoadStr(124);
    // The buffer must start with a NUL, or the dialog would take its content as the initial file
    // name.
    wchar_t file[1024] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = hwnd;
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = file;
    dialog.nMaxFile = 1024;
    dialog.lpstrTitle = title.c_str();
    dialog.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_PATHMUSTEXIST;
    // False covers a cancelled dialog as well as an error, and either leaves the wallpaper
    // unchanged.
    if (!GetOpenFileNameW(&dialog))
        return;
    // `current` is read after the dialog closes, so the picture goes to the workstation that is
    // selected then.
    if (ImportWallpaper(file, current))
        ApplyWallpaper(current);
}

// Scales a picture to the screen and stores it as the BMP file of workstation `index`. It neither
// redraws the tile nor tells the shell; ApplyWallpaper does that afterwards.
bool CShrinkWstWnd::ImportWallpaper(const std::wstring& path, int index)
{
    // FromFile may return null or an object with a failed status. Both count as 0 by 0, and
    // fitWallpaper has to report an error for that size, because `picture` is dereferenced below
    // without another test.
    std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(path.c_str()));
    const bool readable = picture && picture->GetLastStatus() == Gdiplus::Ok;
    const int width = readable ? static_cast<int>(picture->GetWidth()) : 0;
    const int height = readable ? static_cast<int>(picture->GetHeight()) : 0;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const WallpaperFit fit = fitWallpaper(width, height, screenWidth, screenHeight);
    if (fit.error) {
        CShareInfo::ErrMsg(fit.error, 105);
        return false;
    }
    // 24-bit RGB and 32-bit ARGB are kept; other formats, such as indexed ones, are drawn onto a
    // 24-bit canvas.
    const Gdiplus::PixelFormat source = picture->GetPixelFormat();
    const Gdiplus::PixelFormat format =
        source == PixelFormat24bppRGB || source == PixelFormat32bppARGB ? source : PixelFormat24bppRGB;
    Gdiplus::Bitmap canvas(screenWidth, screenHeight, format);
    {
        // The inner scope ends the Graphics object before the canvas is saved.
        Gdiplus::Graphics graphics(&canvas);
        graphics.SetPageUnit(Gdiplus::UnitPixel);
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
        // Negative offsets push the surplus off the canvas. With a scaled width of 2120, an offset
        // of 100 and a screen of 1920, the picture spans -100 to 2020 and loses 100 pixels on each
        // side.
        graphics.DrawImage(picture.get(), Gdiplus::Rect(-fit.offsetX, -fit.offsetY, fit.scaledWidth, fit.scaledHeight),
                           0, 0, width, height, Gdiplus::UnitPixel);
    }
    const std::wstring target = CCfgFile::GetWstWallpaperFullName(index);
    if (target.empty() || !ensureFolder(folderOf(target).c_str()))
        return false;
    CLSID encoder;
    if (!bmpEncoder(encoder) || canvas.Save(target.c_str(), &encoder, nullptr) != Gdiplus::Ok) {
        CErrLog::Write(Source, __LINE__, L"The wallpaper could not be written: " + target);
        return false;
    }
    return true;
}

// Expects the wallpaper file to be in place already. True means that the reload message was
// posted, not that the shell has loaded the picture.
bool CShrinkWstWnd::ApplyWallpaper(int index)
{
    if (!findDesktopListView() || index < 0 || index >= TileCount())
        return false;
    _wstTileData& tile = *tiles[index];
    ClearRect(RECT{tile.origin.x, tile.origin.y, tile.origin.x + tileWidth(), tile.origin.y + tileHeight()});
    tile.wallpaperPath = CCfgFile::GetWstWallpaperFullName(index);
    drawTile(index, true);
    if (index == current)
        drawCover();
    PushBuffer();
    return postToDesktopListView(WM_DESK_RELOAD_WALLPAPER, static_cast<WPARAM>(index), 0) != 0;
}

void CShrinkWstWnd::OnDropFiles(HDROP drop)
{
    // The drop handle is the receiver's to free, on every path.
    const int count = static_cast<int>(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0));
    POINT cursor = {};
    RECT window = {};
    GetCursorPos(&cursor);
    GetWindowRect(hwnd, &window);
    // tileAt() gets window coordinates: a cursor at (500, 300) over a window at (480, 250) becomes
    // (20, 50).
    const int target = tileAt(POINT{cursor.x - window.left, cursor.y - window.top}, false);
    wchar_t first[1024] = {};
    if (count > 0)
        DragQueryFileW(drop, 0, first, 1024);
    // The count and the first name have been copied, so the handle can go before the early return
    // and the slower work.
    DragFinish(drop);
    if (count == 0 || target < 0)
        return;
    // The high bit tells whether the left Ctrl key is down at this moment.
    const bool controlDown = (GetAsyncKeyState(VK_LCONTROL) & 0x8000) != 0;
    switch (dropAction(isInDesktopFolder(first), count, first, dragDropMode, controlDown)) {
    case DropAction::MoveIcons: {
        HWND listView = findDesktopListView();
        // The icons to move are the list view's own selection, not the dropped names. A missing
        // list view counts as nothing selected and shows the error; a shell that does not answer
        // ends the drop without a message box.
        const std::optional<LRESULT> selected =
            listView ? sendToShell(listView, LVM_GETSELECTEDCOUNT, 0, 0) : std::optional<LRESULT>(0);
        if (selected && *selected != 0)
            postToDesktopListView(WM_DESK_MOVE_ICONS, static_cast<WPARAM>(target), 1);
        else if (selected)
            CShareInfo::ErrMsg(108, 105);
        break;
    }
    case DropAction::TooManyFiles: CShareInfo::ErrMsg(107, 105); break;
    case DropAction::Wallpaper:
        if (ImportWallpaper(first, target))
            ApplyWallpaper(target);
        break;
    case DropAction::Nothing: break;
    }
}

void CShrinkWstWnd::OnQuit(WPARAM wParam, LPARAM lParam)
{
    if (switchingManager && switchingManager->Window()) {
        // Posted before QuitAndWait posts the quit, so the manager starts collecting windows to
        // bring back before it is asked to end.
        PostMessageW(switchingManager->Window(), WM_DESK_SHOW_ALL, 1, 0);
        if (!switchingManager->QuitAndWait(CSwitchingWndMnr::QuitWaitMs))
            CErrLog::Write(Source, __LINE__, L"The switching-window manager's thread did not end in time.");
    }
    // The list view is told to quit only when `wParam` is 0, but it is repainted in either case.
    if (HWND listView = findDesktopListView()) {
        if (wParam == 0)
            sendToShell(listView, WM_DESK_QUIT, 0, 0);
        InvalidateRect(listView, nullptr, TRUE);
    }
    // The code names why the program ends: none for a normal quit, whatever failed earlier at run time.
    setExitErrorCode(wParam == 1 ? static_cast<unsigned int>(lParam) : 0);
    // A quit routine, when set, replaces the quit message, so it has to end the program's loop
    // itself.
    if (quitRoutine)
        quitRoutine();
    else
        PostQuitMessage(0);
}
