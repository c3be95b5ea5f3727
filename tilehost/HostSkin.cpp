/*
 * Holds the process's one HostSkin and fills its two lists of image paths from fixed name tables.
 * The order of the tables becomes the order of the lists, so moving a name moves its index.
 */
#include "tilehost/HostSkin.h"

namespace {
const size_t kMaxPath = 1024;
const wchar_t* const kHandleBarImages[] = {
    L"wgtBar-bg.png", L"wgtBarCaptureThumBtnup.png", L"wgtBarCaptureThumBtnHover.png",
    L"wgtBarCaptureThumBtnDown.png", L"wgtBarShowWgtCodeBtnup.png", L"wgtBarShowWgtCodeBtnHover.png",
    L"wgtBarShowWgtCodeBtnDown.png", L"wgtBar_close_up.png", L"wgtBar_close_hover.png", L"wgtBar_close_down.png"};
const wchar_t* const kGripImages[] = {L"widgetWindowResize_normal.png", L"widgetWindowResize_hover.png",
                                      L"widgetWindowResize_down.png"};
}  // namespace

HostSkin& hostSkin()
{
    static HostSkin skin;
    return skin;
}

std::wstring skinImagePath(const std::wstring& folder, const wchar_t* name)
{
    // The limit leaves room for a terminator: 1023 characters pass, 1024 give an empty path.
    std::wstring path = folder + L"\\Image\\" + name;
    return path.size() < kMaxPath ? path : std::wstring();
}

void fillHostSkinPaths(HostSkin& skin, const std::wstring& folder)
{
    // Clearing first lets a second fill replace the lists; a path that is too long still takes its
    // place as an empty string.
    skin.handleBarImages.clear();
    skin.gripImages.clear();
    for (const wchar_t* name : kHandleBarImages)
        skin.handleBarImages.push_back(skinImagePath(folder, name));
    for (const wchar_t* name : kGripImages)
        skin.gripImages.push_back(skinImagePath(folder, name));
}
