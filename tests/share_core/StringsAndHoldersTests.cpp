#include "share/AutoCleanComInterface.h"
#include "share/ScopeAutoCleanup.h"
#include "share/Utf8StringRet.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case
{
    const char* name;
    std::string bytes;
    std::wstring wide;
    bool valid;
};

TEST(Utf8Conversion, DecodesWellFormedTextAndReplacesEveryMalformedSequence)
{
    const Utf8Case cases[] = {
        {"ascii", "abc", L"abc", true},
        {"chinese", "\xE6\xBE\x84\xE5\xB1\xBF", L"\x6F84\x5C7F", true},
        {"outside the basic plane", "\xF0\x9F\x98\x80", L"\xD83D\xDE00", true},
        {"real replacement character", "\xEF\xBF\xBD", L"\xFFFD", true},
        {"lone continuation byte", "a\x80z", L"a\xFFFDz", false},
        {"overlong slash", "\xC0\xAF", L"\xFFFD\xFFFD", false},
        {"truncated at end", "ab\xE4\xB8", L"ab\xFFFD\xFFFD", false},
        {"encoded surrogate", "\xED\xA0\x80", L"\xFFFD\xFFFD\xFFFD", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD", false},
        {"invalid lead byte", "\xFF", L"\xFFFD", false},
        {"empty", "", L"", true},
    };
    for (const Utf8Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convertUtf8ToWstring(c.bytes), c.wide);
        EXPECT_EQ(convertUtf8ToWstring(c.bytes.c_str()), c.wide);
        EXPECT_EQ(isValidUtf8(c.bytes.data(), c.bytes.size()), c.valid);
        if (c.valid)
            EXPECT_EQ(convertWstringToUtf8(c.wide), c.bytes);
    }
}

TEST(Utf8Conversion, NullAndUnpairedSurrogatesNeverThrow)
{
    EXPECT_EQ(convertUtf8ToWstring(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(convertWstringToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(convertWstringToUtf8(std::wstring(L"a\xD800z")), "a\xEF\xBF\xBDz");
    EXPECT_EQ(convertWstringToUtf8(std::wstring(L"\xDC00")), "\xEF\xBF\xBD");
}

TEST(Utf8StringRetHolder, ComparesAndExposesText)
{
    Utf8StringRet empty;
    Utf8StringRet name("widget");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(name.size(), 6u);
    EXPECT_STREQ(name.c_str(), "widget");
    EXPECT_TRUE(name == "widget");
    EXPECT_TRUE(name != Utf8StringRet("other"));
    EXPECT_TRUE(Utf8StringRet(static_cast<const char*>(nullptr)).empty());
}

// A counted object in both spellings callers have: AddRef/Release and addRef/release.
struct Counted
{
    int refs = 1;
    void AddRef() { ++refs; }
    void Release() { --refs; }
};
struct LowerCounted
{
    int refs = 1;
    void addRef() { ++refs; }
    void release() { --refs; }
};

TEST(AutoCleanComInterfaceHolder, CountsReferencesThroughCopyMoveAttachAndDetach)
{
    Counted object;
    {
        AutoCleanComInterface<Counted> first(&object);  // takes the caller's reference
        EXPECT_EQ(object.refs, 1);
        {
            AutoCleanComInterface<Counted> copy(first);
            EXPECT_EQ(object.refs, 2);
            AutoCleanComInterface<Counted> moved(std::move(copy));
            EXPECT_EQ(object.refs, 2);
            EXPECT_EQ(copy.get(), nullptr);
        }
        EXPECT_EQ(object.refs, 1);
        AutoCleanComInterface<Counted> other;
        other = first;
        EXPECT_EQ(object.refs, 2);
        other.attach(&object, true);  // re-attaching the same object keeps the count right
        EXPECT_EQ(object.refs, 2);
        Counted* raw = other.detach();
        EXPECT_EQ(raw, &object);
        EXPECT_EQ(object.refs, 2);
        raw->Release();
    }
    EXPECT_EQ(object.refs, 0);
}

TEST(AutoCleanComInterfaceHolder, FillsAsOutParameterAndUsesLowerCaseRelease)
{
    LowerCounted object;
    {
        AutoCleanComInterface<LowerCounted> holder;
        LowerCounted** slot = &holder;
        *slot = &object;
        EXPECT_EQ(holder.get(), &object);
        EXPECT_EQ(holder->refs, 1);
    }
    EXPECT_EQ(object.refs, 0);
}

TEST(ScopeAutoCleanupHolder, ResetsFlagUnlessDismissedAndReleasesWithComRelease)
{
    bool busy = true;
    { ScopeAutoCleanup<bool*, setBoolFalseCleanup> guard(&busy); }
    EXPECT_FALSE(busy);

    busy = true;
    {
        ScopeAutoCleanup<bool*, setBoolFalseCleanup> guard(&busy);
        guard.dismiss();
    }
    EXPECT_TRUE(busy);

    Counted object;
    { ScopeAutoCleanup<Counted*, COMRelease> guard(&object); }
    EXPECT_EQ(object.refs, 0);
}

} // namespace
