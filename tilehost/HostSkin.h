#pragma once
// Process-wide pictures of the host: the two drag cursors and the skin image paths of the handle bar and
// the resize grip (program folder + "Image\\" + name).
#include <windows.h>
#include <string>
#include <vector>

struct HostSkin
{
    HCURSOR handUp = nullptr;
    HCURSOR handDown = nullptr;
    std::vector<std::wstring> handleBarImages;
    std::vector<std::wstring> gripImages;
};

HostSkin& hostSkin();
// Folder + "\\Image\\" + name; empty when the path would not fit the 1024-character limit.
std::wstring skinImagePath(const std::wstring& folder, const wchar_t* name);
void fillHostSkinPaths(HostSkin& skin, const std::wstring& folder);
