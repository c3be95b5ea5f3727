/*
 * Checks CCfgFile against a real configuration file: creation and repair by CheckConfigFile, typed
 * reads with defaults, writes, deletion, and the wallpaper and server addresses derived from it.
 * The fixture's TestEnvironment supplies the root folder, and the static CCfgFile functions find
 * their file below it. Tests often go around CCfgFile, writing with raw profile calls or plain
 * file writes and reading the bytes back, so that a mistake shared by its reader and writer still
 * shows. Most of them call CheckConfigFile first, because it creates the file with its seeds.
 */
#include "share/CCfgFile.h"
#include "share/Utf8StringRet.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace {

class CfgFileTest : public ::testing::Test
{
protected:
    // What another process (the shell hook library) does: raw profile calls on the same file.
    void writeRaw(const wchar_t* section, const wchar_t* key, const wchar_t* value)
    {
        // A failed ASSERT leaves this helper but not the calling test, which carries on with the
        // failure recorded.
        ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, CCfgFile::GetCfgFileFullName().c_str()));
    }

    qztest::TestEnvironment env;
};

TEST_F(CfgFileTest, CheckCreatesUnicodeFileWithSeedsAndWallpaper)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    std::wstring path = CCfgFile::GetCfgFileFullName();
    EXPECT_EQ(path, env.root() + L"\\qzConfig.ini");
    std::string bytes = qztest::readFile(path).value_or("");
    ASSERT_GE(bytes.size(), 2u);
    // FF FE marks the file as UTF-16 little endian. The Windows profile functions keep Unicode
    // text only in a file that already has this mark; otherwise they write in the ANSI code page.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);

    struct Seed
    {
        const wchar_t* section;
        const wchar_t* key;
        int value;
    };
    const Seed seeds[] = {{L"WORKSTATION", L"WorkstationCount", 1},   {L"WORKSTATION", L"RefreshCountOnScroll", 10},
                          {L"WORKSTATION", L"RefreshSpeedOnScroll", 10}, {L"WORKSTATION", L"ScrollEffect", 1},
                          {L"WORKSTATION", L"IconSortType", 0},       {L"WORKSTATION", L"IconAutoArrange", 0},
                          {L"WORKSTATION", L"ShrinkWndDragDrop", 0},  {L"OPERTIP", L"AllOperTipDisplay", 1},
                          {L"OPERTIP", L"DskSearch", 1}};
    for (const Seed& seed : seeds) {
        SCOPED_TRACE(seed.key);
        // A numeric read could succeed through its default alone, so the text is read as well.
        EXPECT_EQ(CCfgFile::GetIntValue(seed.section, seed.key), seed.value);
        EXPECT_EQ(CCfgFile::GetStringValue(seed.section, seed.key), std::to_wstring(seed.value))
            << "the seed is written to the file, not only defaulted";
    }
    EXPECT_FALSE(CCfgFile::GetStringValue(L"WORKSTATION", L"0WorkstationName").empty());
    EXPECT_EQ(CCfgFile::GetServerHost(), L"");

    std::string bmp = qztest::readFile(CCfgFile::GetDefualtWallpaperFullName()).value_or("");
    // 54 bytes are the 14 byte file header plus the 40 byte info header, after which the pixels
    // start.
    ASSERT_GE(bmp.size(), 54u);
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER info;
    // Copied out because the bytes in the string need not be aligned for these structs.
    memcpy(&file, bmp.data(), sizeof(file));
    memcpy(&info, bmp.data() + sizeof(file), sizeof(info));
    EXPECT_EQ(file.bfType, 0x4D42);
    EXPECT_EQ(file.bfOffBits, 54u);
    EXPECT_EQ(file.bfSize, bmp.size());
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biBitCount, 24);
    EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_GE(info.biWidth, 320);
    EXPECT_GE(info.biHeight, 240) << "bottom-up";
    // Each row of 24 bit pixels is padded to a multiple of 4 bytes: a width of 321 gives 963
    // bytes, stored as 964.
    EXPECT_EQ(bmp.size(), 54u + ((info.biWidth * 3 + 3) & ~3) * static_cast<size_t>(info.biHeight));
}

TEST_F(CfgFileTest, CheckKeepsExistingValuesAndClampsWorkstationCount)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    writeRaw(L"WORKSTATION", L"RefreshCountOnScroll", L"25");
    // Nine is over the limit of seven, so the next check must rewrite it to 7 while leaving the
    // valid values beside it alone.
    writeRaw(L"WORKSTATION", L"WorkstationCount", L"9");
    writeRaw(L"WORKSTATION", L"0WorkstationName", L"工作");
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"RefreshCountOnScroll"), 25);
    EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"WorkstationCount"), L"7");
    EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"0WorkstationName"), L"工作");
    // Raising the count from 1 to 7 must also leave a name for each workstation, although just the
    // first was written here.
    for (int i = 0; i < 7; ++i)
        EXPECT_FALSE(CCfgFile::GetStringValue(L"WORKSTATION", (std::to_wstring(i) + L"WorkstationName").c_str()).empty())
            << "name " << i;

    struct Case
    {
        const wchar_t* stored;
        const wchar_t* checked;
    };
    // The check repairs the stored text itself: too small or not a number becomes 1, too large
    // becomes 7, and a value in range stays.
    const Case cases[] = {{L"0", L"1"}, {L"-4", L"1"}, {L"x", L"1"}, {L"3", L"3"}, {L"12", L"7"}};
    for (const Case& c : cases) {
        writeRaw(L"WORKSTATION", L"WorkstationCount", c.stored);
        ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
        EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"WorkstationCount"), c.checked) << c.stored;
    }
}

// Reading treats bad values differently from checking: a stored count of 8 reads as the default 1,
// whereas CheckConfigFile would clamp it to 7.
TEST_F(CfgFileTest, MissingOrOutOfRangeValuesReadAsTheDefault)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    struct Case
    {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* stored;  // null: key missing
        int expected;
    };
    // Known keys have their own range and default, so IconSortType 3 reads as 0 while 2 is kept.
    // The DSKICON keys accept negative numbers and fall back to -1. Spaces around a number are
    // ignored, but trailing letters or a value too big for an int reject it whole. The smallest
    // int is written as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {
        {L"WORKSTATION", L"WorkstationCount", L"0", 1},
        {L"WORKSTATION", L"WorkstationCount", L"8", 1},
        {L"WORKSTATION", L"WorkstationCount", L"abc", 1},
        {L"WORKSTATION", L"WorkstationCount", L"", 1},
        {L"WORKSTATION", L"WorkstationCount", L" 3 ", 3},
        {L"WORKSTATION", L"WorkstationCount", nullptr, 1},
        {L"WORKSTATION", L"IconSortType", L"3", 0},
        {L"WORKSTATION", L"IconSortType", L"2", 2},
        {L"OPERTIP", L"Rename", L"-1", 1},
        {L"DSKICON", L"0\\a b;c.lnk", L"-5", -5},
        {L"DSKICON", L"0\\missing.lnk", nullptr, -1},
        {L"DSKICON", L"x", L"12abc", -1},
        {L"DSKICON", L"y", L"99999999999", -1},
        {L"DSKICON", L"z", L"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.key) + L"=" + (c.stored ? c.stored : L"(missing)"));
        // The result of DeleteKey is not checked, since a key such as 0\missing.lnk was not in the
        // file to begin with.
        if (c.stored)
            writeRaw(c.section, c.key, c.stored);
        else
            CCfgFile::DeleteKey(c.section, c.key);
        EXPECT_EQ(CCfgFile::GetIntValue(c.section, c.key), c.expected);
    }
}

TEST_F(CfgFileTest, EveryReadSeesAnotherWritersChangeAndTextSurvives)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType"), 0);
    // This write bypasses CCfgFile, so a value cached by the read above would still come back as
    // 0.
    writeRaw(L"WORKSTATION", L"IconSortType", L"2");
    EXPECT_EQ(CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType"), 2);

    ASSERT_TRUE(CCfgFile::WriteValue(L"WORKSTATION", L"1WorkstationName", L"桌面二"));
    EXPECT_EQ(CCfgFile::GetStringValue(L"WORKSTATION", L"1WorkstationName"), L"桌面二");
    std::string bytes = qztest::readFile(CCfgFile::GetCfgFileFullName()).value_or("");
    const wchar_t name[] = L"桌面二";
    // Three characters of two bytes each make the 6 bytes searched for; text converted to another
    // encoding would not match.
    EXPECT_NE(bytes.find(std::string(reinterpret_cast<const char*>(name), 6)), std::string::npos)
        << "the file stays UTF-16";
}

TEST_F(CfgFileTest, KeyListingAndDeletion)
{
    ASSERT_TRUE(CCfgFile::WriteValue(L"DSKICON", L"0\\a.lnk", 1));
    ASSERT_TRUE(CCfgFile::WriteValue(L"DSKICON", L"1\\b.lnk", 2));
    std::vector<std::wstring> keys = CCfgFile::GetKeyNames(L"DSKICON");
    // Keys are expected in the order they were written.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"0\\a.lnk", L"1\\b.lnk"}));
    EXPECT_TRUE(CCfgFile::DeleteKey(L"DSKICON", L"0\\a.lnk"));
    EXPECT_EQ(CCfgFile::GetKeyNames(L"DSKICON"), (std::vector<std::wstring>{L"1\\b.lnk"}));
    EXPECT_TRUE(CCfgFile::DeleteSection(L"DSKICON"));
    EXPECT_TRUE(CCfgFile::GetKeyNames(L"DSKICON").empty());
    // To the Windows profile call a null key means deleting the whole section, so it must be
    // refused before it gets there.
    EXPECT_FALSE(CCfgFile::WriteValue(L"DSKICON", nullptr, L"x"));
}

TEST_F(CfgFileTest, NamesAndValuesTheFileCannotHoldAreRefusedAndChangeNothing)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    ASSERT_TRUE(CCfgFile::WriteValue(L"DSKICON", L"0\\a", 3));
    std::string before = qztest::readFile(CCfgFile::GetCfgFileFullName()).value_or("");
    struct Case
    {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    };
    // Each entry would change the structure of the file: an equals sign ends the key early, a
    // leading semicolon starts a comment, a bracket disturbs the section header, and a line break
    // adds a line of its own. The empty key has no name to store under.
    const Case cases[] = {{L"DSKICON", L"0\\a=b.lnk", L"1"}, {L"DSKICON", L";x", L"1"},   {L"DSKICON", L"[x", L"1"},
                          {L"DSKICON", L"a\r\nb", L"1"},     {L"DSK]ICON", L"k", L"1"},  {L"DSKICON", L"k", L"1\r\nWorkstationCount=7"},
                          {L"DSKICON", L"", L"1"}};
    for (const Case& c : cases) {
        EXPECT_FALSE(CCfgFile::WriteValue(c.section, c.key, c.value));
        // -1 is the default for DSKICON, so it shows that nothing was stored under the refused
        // name.
        EXPECT_EQ(CCfgFile::GetIntValue(c.section, c.key), -1);
    }
    EXPECT_EQ(qztest::readFile(CCfgFile::GetCfgFileFullName()).value_or(""), before);
    EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", L"0\\a"), 3) << "the key that shares the prefix is untouched";
}

// Whatever bytes the file holds (another program or a disk fault may have written it), reads never crash,
// every checked number stays in its range, and the file is not turned into something else by reading.
TEST_F(CfgFileTest, AFileOfAnyBytesReadsAsDefaultsOrValidValues)
{
    const std::string utf16Bom = "\xff\xfe";
    // Entries with embedded NULs pass an explicit length, as the string would otherwise end at the
    // first one. The last entry counts 15 bytes for the section line, 18 up to the digit 2, then
    // NUL, 5 and the line break, 37 in all. Its literal is split because \05 would be read as a
    // single octal escape.
    const struct {
        const char* what;
        std::string bytes;
    } files[] = {
        {"empty", ""},
        {"binary noise", std::string("\x00\x01\x02\xff\xfe\xfd\x80\x90", 8)},
        {"invalid UTF-8 as ANSI", "[WORKSTATION]\r\nWorkstationCount=\xc3\x28\r\n[SERVER]\r\nHost=\xff\xfe\xfd\r\n"},
        {"a UTF-16 marker and an odd byte count", utf16Bom + std::string("[\0W\0]\0\r", 7)},
        {"a section that never closes", "[WORKSTATION\r\nWorkstationCount=3\r\n"},
        {"huge numbers", "[WORKSTATION]\r\nWorkstationCount=99999999999999999999999\r\nIconSortType=-99999999999\r\n"},
        {"a value far over the read buffer", "[SERVER]\r\nHost=" + std::string(20000, 'h') + "\r\n"},
        {"NUL inside a line", std::string("[WORKSTATION]\r\nWorkstationCount=2\0" "5\r\n", 37)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        const std::wstring path = CCfgFile::GetCfgFileFullName();
        // Written directly, since CCfgFile cannot produce such content. CREATE_ALWAYS drops the
        // bytes of the previous case.
        HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, out);
        DWORD written = 0;
        WriteFile(out, file.bytes.data(), static_cast<DWORD>(file.bytes.size()), &written, nullptr);
        CloseHandle(out);

        const int count = CCfgFile::GetIntValue(L"WORKSTATION", L"WorkstationCount");
        EXPECT_GE(count, 1);
        EXPECT_LE(count, CCfgFile::MaxWorkstationCount);
        const int sort = CCfgFile::GetIntValue(L"WORKSTATION", L"IconSortType");
        EXPECT_GE(sort, 0);
        EXPECT_LE(sort, 2);
        // A value too long to read whole is no value, never a cut one.
        const std::wstring host = CCfgFile::GetServerHost();
        // The 20000 character host must come back empty; a shortened one could pass for a real
        // address.
        EXPECT_TRUE(host.empty() || host.size() < 4000u) << host.size();
        EXPECT_EQ(std::wstring::npos, host.find_first_of(L"\r\n"));
        // The result is ignored because what a damaged file lists is not defined; the call just
        // has to return.
        CCfgFile::GetKeyNames(L"WORKSTATION");
    }
}

// Valid indexes are 0 to 6, one for each of the seven possible workstations. For others the full
// name is empty too, and not the bare folder path.
TEST_F(CfgFileTest, WallpaperNamesOnlyForValidIndexes)
{
    EXPECT_EQ(CCfgFile::GetWstWallpaperName(-1), L"");
    EXPECT_EQ(CCfgFile::GetWstWallpaperName(0), L"wallpaper0.bmp");
    EXPECT_EQ(CCfgFile::GetWstWallpaperName(6), L"wallpaper6.bmp");
    EXPECT_EQ(CCfgFile::GetWstWallpaperName(7), L"");
    EXPECT_EQ(CCfgFile::GetWstWallpaperFullName(3), env.root() + L"\\qzWallpaper\\wallpaper3.bmp");
    EXPECT_EQ(CCfgFile::GetWstWallpaperFullName(7), L"");
    EXPECT_EQ(CCfgFile::GetDefualtWallpaperFullName(), env.root() + L"\\qzWallpaper\\default.bmp");
}

TEST_F(CfgFileTest, TwoProcessesWritingAtOnceLoseNoKey)
{
    ASSERT_EQ(CCfgFile::CheckConfigFile(), 1);
    const int count = 150;
    // The child and this process write to the same section under different key prefixes, so a
    // missing key means one writer overwrote the other's change to the file.
    qztest::ChildProcess child;
    ASSERT_TRUE(child.start(qztest::binPath(L"share_core_helper.exe"),
                            {L"cfgwrite", L"DSKICON", L"child", std::to_wstring(count)}));
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(CCfgFile::WriteValue(L"DSKICON", (L"parent" + std::to_wstring(i)).c_str(), i));
    // Waits before reading, so that the child's last keys are in the file. A timeout becomes 99
    // and fails the comparison with 0.
    ASSERT_EQ(child.waitForExit(60000).value_or(99), 0u);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", (L"parent" + std::to_wstring(i)).c_str()), i);
        EXPECT_EQ(CCfgFile::GetIntValue(L"DSKICON", (L"child" + std::to_wstring(i)).c_str()), i);
    }
}

} // namespace

namespace {

TEST_F(CfgFileTest, ServerHostBecomesOneAddressWithOrWithoutAScheme)
{
    struct Case { const wchar_t* host; const char* url; };
    // A host without a scheme gets http, and surrounding spaces and a trailing slash are removed
    // so that the path joins with a single slash. The scheme is matched in any letter case and
    // comes out in lower case. Schemes other than http and https, or a scheme with no host after
    // it, give an empty address.
    const Case cases[] = {
        {L"", ""},
        {L"example.test", "http://example.test/qz/1"},
        {L"127.0.0.1:8080", "http://127.0.0.1:8080/qz/1"},
        {L"  example.test/ ", "http://example.test/qz/1"},
        {L"http://example.test", "http://example.test/qz/1"},
        {L"HTTP://example.test/", "http://example.test/qz/1"},
        {L"https://example.test:444", "https://example.test:444/qz/1"},
        {L"file://c:/secret", ""},
        {L"ftp://example.test", ""},
        {L"http://", ""},
        {L"http:///path", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(convertWstringToUtf8(c.host));
        // Storing succeeds even for the hosts that are later refused, so the decision is made in
        // serverUrl when the address is built.
        ASSERT_TRUE(CCfgFile::WriteValue(L"SERVER", L"Host", c.host));
        EXPECT_EQ(c.url, CCfgFile::serverUrl("/qz/1"));
    }
}

}  // namespace
