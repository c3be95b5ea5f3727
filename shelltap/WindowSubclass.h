#pragma once
// One replaced window procedure of a shell window: installs our procedure in place of the window's own, keeps the
// previous one for chaining, and puts it back. The shell's windows must get their own procedures back whenever the
// library stops, so every subclass of this library goes through here.
#include <windows.h>

class WindowSubclass
{
public:
    // logSource names the unit in log lines; checkFramePos false ignores a failing frame-changed SetWindowPos.
    explicit WindowSubclass(const wchar_t* logSource, bool checkFramePos = true);

    // Replaces the procedure of `window`; a second install while installed does nothing and succeeds.
    bool install(HWND window, WNDPROC procedure);
    // Puts the previous procedure back; succeeds at once when nothing is installed. While another procedure has
    // replaced ours, nothing changes: it fails and the subclass stays installed.
    bool remove();

    bool installed() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    // Chains to the previous procedure. It stays known after remove(), for a message already on its way to us.
    LRESULT callPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    bool applyFrameChange(HWND window) const;

    const wchar_t* logSource_;
    bool checkFramePos_;
    HWND window_ = nullptr;
    WNDPROC previous_ = nullptr;
    WNDPROC procedure_ = nullptr;
};
