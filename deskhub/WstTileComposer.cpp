/*
 * Draws tiles on a canvas that is itself loaded from the background picture. Prepare creates the
 * canvas and its Graphics on demand, and Compose then redraws the whole tile or single bands,
 * taking clean pixels from a freshly loaded background. The returned bitmap still belongs to the
 * composer and the next Compose draws over it, so a caller copies it at once and never deletes it.
 */
#include "deskhub/WstTileComposer.h"

#include <memory>

#include "deskhub/ExitErrorCode.h"
#include "deskhub/ImageItem.h"
#include "share/CErrLog.h"

namespace {

const wchar_t* const Source = L".\\ShrinkWstWnd";

// Returns null for a file that is missing, unreadable or of zero width. GDI+ keeps the file open
// as long as the bitmap exists, so callers hold the result only briefly.
std::unique_ptr<Gdiplus::Bitmap> loadBitmap(const std::wstring& path)
{
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromFile(path.c_str()));
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok || bitmap->GetWidth() == 0)
        return nullptr;
    return bitmap;
}

}  // namespace

CWstTileComposer& CWstTileComposer::Instance()
{
    static CWstTileComposer composer;
    return composer;
}

int CWstTileComposer::Width() const { return canvas ? static_cast<int>(canvas->GetWidth()) : 0; }
int CWstTileComposer::Height() const { return canvas ? static_cast<int>(canvas->GetHeight()) : 0; }

// Canvas and Graphics exist together or not at all: each failure releases both, so the next call
// starts over from the file.
bool CWstTileComposer::Prepare()
{
    if (canvas && graphics)
        return true;
    Release();
    if (!loadPicture(backgroundPath.c_str(), canvas)) {
        Release();
        setExitErrorCode(111);
        return false;
    }
    graphics = Gdiplus::Graphics::FromImage(canvas);
    if (!graphics || graphics->GetLastStatus() != Gdiplus::Ok) {
        Release();
        setExitErrorCode(111);
        return false;
    }
    graphics->SetPageUnit(Gdiplus::UnitPixel);
    return true;
}

void CWstTileComposer::Release()
{
    // The Graphics draws into the canvas and therefore goes first. Nulling both pointers makes
    // repeated calls harmless and lets Prepare load again. GDI+ must still be running here.
    delete graphics;
    graphics = nullptr;
    delete canvas;
    canvas = nullptr;
}

void CWstTileComposer::clearBand(int x, int y, int width, int height)
{
    const Gdiplus::CompositingMode previous = graphics->GetCompositingMode();
    // Source copy overwrites the pixels with transparency; under normal blending a fully
    // transparent brush would change nothing. The former mode is put back for the drawing that
    // follows.
    graphics->SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    Gdiplus::SolidBrush transparent(Gdiplus::Color(0, 0, 0, 0));
    graphics->FillRectangle(&transparent, x, y, width, height);
    graphics->SetCompositingMode(previous);
}

Gdiplus::Bitmap* CWstTileComposer::Compose(const wchar_t* wallpaperPath, const wchar_t* name, bool fullReset)
{
    if (!Prepare())
        return nullptr;
    // Loaded separately because the canvas has already been painted over and can no longer supply
    // clean background pixels.
    std::unique_ptr<Gdiplus::Bitmap> background = loadBitmap(backgroundPath);
    if (!background)
        return nullptr;
    const int width = Width();
    const int height = Height();
    HighQualitySmoothing smoothing(*graphics);
    if (fullReset) {
        clearBand(0, 0, width, height);
        graphics->DrawImage(background.get(), Gdiplus::Rect(0, 0, width, height), 0, 0, width, height,
                            Gdiplus::UnitPixel);
    }
    if (wallpaperPath && *wallpaperPath) {
        // Restores rows 7 to 9 around the wallpaper's upper edge. The wallpaper then covers rows 8
        // to 81, ending right above the name band at 82.
        clearBand(0, 7, width, 3);
        graphics->DrawImage(background.get(), Gdiplus::Rect(0, 7, width, 3), 0, 7, width, 3, Gdiplus::UnitPixel);
        // The entire picture is stretched into the band, without regard to its proportions.
        if (std::unique_ptr<Gdiplus::Bitmap> wallpaper = loadBitmap(wallpaperPath))
            graphics->DrawImage(wallpaper.get(), Gdiplus::Rect(0, WallpaperTop, width - 1, WallpaperHeight), 0, 0,
                                static_cast<INT>(wallpaper->GetWidth()), static_cast<INT>(wallpaper->GetHeight()),
                                Gdiplus::UnitPixel);
        else
            CErrLog::Write(Source, __LINE__, L"The wallpaper could not be read: " + std::wstring(wallpaperPath));
    }
    // A null name leaves the band as it is, while an empty one erases the old name, since drawName
    // restores the background before it looks at the text.
    if (name)
        drawName(name, *background);
    return canvas;
}

void CWstTileComposer::drawName(const std::wstring& name, const Gdiplus::Bitmap& background)
{
    const int width = Width();
    clearBand(0, NameTop, width - 1, NameHeight);
    // The cast is needed because DrawImage takes a non-const image; the bitmap serves only as the
    // source.
    graphics->DrawImage(const_cast<Gdiplus::Bitmap*>(&background), Gdiplus::Rect(0, NameTop, width - 1, NameHeight), 0,
                        NameTop, width - 1, NameHeight, Gdiplus::UnitPixel);
    const std::wstring shown = ShownName(name);
    if (shown.empty())
        return;
    Gdiplus::FontFamily arial(L"Arial");
    // Falls back to the generic sans-serif family where Arial is not installed.
    const Gdiplus::FontFamily* family = arial.IsAvailable() ? &arial : Gdiplus::FontFamily::GenericSansSerif();
    Gdiplus::Font font(family, 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    if (font.GetLastStatus() != Gdiplus::Ok)
        return;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFF));
    const Gdiplus::RectF band(0, NameTop, static_cast<Gdiplus::REAL>(width - 1), NameHeight);
    graphics->DrawString(shown.c_str(), static_cast<INT>(shown.size()), &font, band, &format, &white);
}
