// DSKICON keys: every file name gives a key the INI format holds, and reads back as the same item.
#include <gtest/gtest.h>

#include "share/DeskIconKey.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(DeskIconKey, NamesThatCannotBeKeysAreEscapedAndReadBack)
{
    struct Case
    {
        int folder;
        const wchar_t* name;
        const wchar_t* key;
    };
    const Case cases[] = {
        {0, L"notes.txt", L"0\\notes.txt"},
        {1, L"Shared.lnk", L"1\\Shared.lnk"},
        {0, L"a=3", L"0\\a%3D3"},
        {0, L"100%.txt", L"0\\100%25.txt"},
        {0, L"%3D", L"0\\%253D"},  // an escape in the name itself stays that name
        {0, L"=", L"0\\%3D"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qztest::narrow(c.name));
        const std::wstring key = deskIconKey(c.folder, c.name);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(key.find(L'='), std::wstring::npos);
        int folder = -1;
        std::wstring name;
        ASSERT_TRUE(parseDeskIconKey(key, folder, name));
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
    }
    EXPECT_NE(deskIconKey(0, L"a=3"), deskIconKey(0, L"a")) << "\"a=3\" cannot steer the item \"a\"";
    int folder = 0;
    std::wstring name;
    for (const wchar_t* key : {L"", L"0\\", L"2\\x", L"0x", L"x\\y"})
        EXPECT_FALSE(parseDeskIconKey(key, folder, name)) << qztest::narrow(key);
}

}  // namespace
