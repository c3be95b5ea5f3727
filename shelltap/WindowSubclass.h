#pragma once
// One replaced window procedure of a shell window: installs our procedure in place of the window's own, keeps the
// previous one for chaining, and puts it back. The shell's windows must get their own procedures back whenever the
// library stops, so every subclass of this library goes through here.
#include <windows.h>

#include <optional>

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
    // From install() until remove() was asked, whatever remove() gave: a procedure left in another module's chain
    // after we stopped must pass everything on, as the state it would act on is gone.
    bool acting() const { return acting_; }
    // The window procedure's body: `answer` (giving an optional LRESULT) decides while acting; without an answer,
    // or once stopped, the message goes on to the previous procedure.
    template <typename Answer>
    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Answer answer) const
    {
        if (acting_) {
            const std::optional<LRESULT> ours = answer();
            if (ours)
                return *ours;
        }
        return callPrevious(window, message, wParam, lParam);
    }
    HWND window() const { return window_; }
    // Chains to the previous procedure. It stays known after remove(), for a message already on its way to us.
    LRESULT callPrevious(HWND window, UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    bool applyFrameChange(HWND window) const;

    const wchar_t* logSource_;
    bool checkFramePos_;
    HWND window_ = nullptr;
    bool acting_ = false;
    WNDPROC previous_ = nullptr;
    WNDPROC procedure_ = nullptr;
};
