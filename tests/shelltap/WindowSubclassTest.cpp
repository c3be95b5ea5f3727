// Giving a window its procedure back: only while ours is the one installed, so a later subclasser is never cut out.
#include <gtest/gtest.h>

#include <optional>

#include "shelltap/WindowSubclass.h"

namespace {

WindowSubclass subclass(L"test", false);
WNDPROC ourPrevious = nullptr;

// Our procedure answers one message of its own, as the shell side swallows the list view's erasing.
constexpr UINT OwnMessage = WM_APP + 7;
constexpr LRESULT OwnAnswer = 42;

LRESULT CALLBACK ours(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return subclass.handle(window, message, wParam, lParam, [&] {
        return message == OwnMessage ? std::optional<LRESULT>(OwnAnswer) : std::nullopt;
    });
}

LRESULT CALLBACK theirs(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcW(ourPrevious, window, message, wParam, lParam);
}

LONG_PTR procedureOf(HWND window)
{
    return GetWindowLongPtrW(window, GWLP_WNDPROC);
}

TEST(WindowSubclass, RestoresOnlyWhileOursIsInstalled)
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const LONG_PTR original = procedureOf(window);

    ASSERT_TRUE(subclass.install(window, ours));
    EXPECT_EQ(SendMessageW(window, OwnMessage, 0, 0), OwnAnswer);
    // Another module subclasses after us and chains to our procedure.
    ourPrevious = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(theirs)));
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(ourPrevious), reinterpret_cast<LONG_PTR>(ours));
    EXPECT_FALSE(subclass.remove());
    EXPECT_EQ(procedureOf(window), reinterpret_cast<LONG_PTR>(theirs)) << "the later subclass stays in place";
    EXPECT_TRUE(subclass.installed()) << "and so does ours, in its chain";
    EXPECT_EQ(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0), 0) << "the chain still reaches the window's own";
    // Stopped, ours only passes messages on: what it would act on is gone.
    EXPECT_FALSE(subclass.acting());
    EXPECT_EQ(SendMessageW(window, OwnMessage, 0, 0), 0) << "answered by the window's own procedure";
    // Started again while still in the chain: ours acts once more without a second install.
    EXPECT_TRUE(subclass.install(window, ours));
    EXPECT_EQ(SendMessageW(window, OwnMessage, 0, 0), OwnAnswer);
    EXPECT_FALSE(subclass.remove());

    // Once the other one has gone, ours comes off and the window has its own procedure again.
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ourPrevious));
    EXPECT_TRUE(subclass.remove());
    EXPECT_FALSE(subclass.installed());
    EXPECT_EQ(procedureOf(window), original);
    EXPECT_TRUE(subclass.remove()) << "nothing left to remove";
    DestroyWindow(window);
}

}  // namespace
