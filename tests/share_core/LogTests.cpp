/*
 * Checks the text that qzGetLogString builds and the file that CErrLog writes: encoding, line
 * prefix, clean-up of control characters, whole lines under many threads, and the size cap. Log
 * tests share a fixture that picks a random log file below a temporary data root before each test
 * and deletes it afterwards. The tests write through CErrLog::Write and then read the file back as
 * raw bytes, so the expected texts spell out UTF-8 and the CRLF line ends.
 */
#include "share/CErrLog.h"
#include "share/GlobalPath.h"
#include "share/Utf8StringRet.h"

#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LogString, UsesOnlyTheSourceLineFormatAndNeverReadsTextAsFormat)
{
    struct Case
    {
        const char* fmt;
        const char* expected;
    };
    // A format is used only when it holds one %s followed by one %d, with %% allowed as a plain
    // percent sign. Wrong order, a missing or extra specifier, or null falls back to the default
    // "File msg" text.
    const Case cases[] = {
        {"File msg: %s line: %d - ", "File msg: .\\Tile%s%n line: 42 - "},
        {"%s(%d): ", ".\\Tile%s%n(42): "},
        {"100%% %s at %d", "100% .\\Tile%s%n at 42"},
        {"%d %s", "File msg: .\\Tile%s%n line: 42 - "},
        {"%s %s", "File msg: .\\Tile%s%n line: 42 - "},
        {"%s %d %n", "File msg: .\\Tile%s%n line: 42 - "},
        {"%s", "File msg: .\\Tile%s%n line: 42 - "},
        {"%x %s %d", "File msg: .\\Tile%s%n line: 42 - "},
        {nullptr, "File msg: .\\Tile%s%n line: 42 - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fmt ? c.fmt : "(null)");
        // The file name itself contains %s%n. It has to come out unchanged, which fails if the
        // result is ever passed through a formatter again.
        EXPECT_EQ(qzGetLogString(c.fmt, ".\\Tile%s%n", 42), c.expected);
        std::wstring wideFmt = convertUtf8ToWstring(c.fmt);
        EXPECT_EQ(qzGetLogString(c.fmt ? wideFmt.c_str() : nullptr, L".\\Tile%s%n", 42),
                  convertUtf8ToWstring(c.expected));
    }
}

class LogFileTest : public ::testing::Test
{
protected:
    // The fixture's env member already exists when this runs, so the random name lands under its
    // root; it also outlives TearDown, so the folder is still there for the delete.
    void SetUp() override { ASSERT_TRUE(CErrLog::AutoGenRandomFileName(nullptr)); }
    void TearDown() override { CErrLog::DeleteLogFile(false); }
    std::string contents() { return qztest::readFile(CErrLog::GetLogFileName()).value_or(""); }

    qztest::TestEnvironment env;
};

TEST_F(LogFileTest, WritesUtf8LinesWithPrefixSourceAndCode)
{
    std::wstring name = CErrLog::GetLogFileName();
    EXPECT_EQ(name.find(env.root()), 0u) << "the log lies under the data root";
    EXPECT_NE(name.find(L"\\Logs\\"), std::wstring::npos);

    CErrLog::Write(qzGetLogString(L"File msg: %s line: %d - ", L".\\TLXApp", 7) + L"澄屿 wide");
    CErrLog::Write("narrow \xE6\xBE\x84 text");
    CErrLog::Write(L".\\TLXApp", 12, 103, nullptr);
    CErrLog::Write(".\\upgraderApp", 13, 5, "with text");
    // The byte 0xFF cannot occur in UTF-8, so the check of the whole file below passes only if the
    // writer replaces or drops it.
    CErrLog::Write("bad byte \xFF here");

    std::string text = contents();
    EXPECT_NE(text.find("File msg: .\\TLXApp line: 7 - \xE6\xBE\x84\xE5\xB1\xBF wide\r\n"), std::string::npos);
    EXPECT_NE(text.find("narrow \xE6\xBE\x84 text\r\n"), std::string::npos);
    EXPECT_NE(text.find("File msg: .\\TLXApp line: 12 - code: 103\r\n"), std::string::npos);
    EXPECT_NE(text.find("File msg: .\\upgraderApp line: 13 - code: 5 with text\r\n"), std::string::npos);
    EXPECT_TRUE(isValidUtf8(text.data(), text.size()));
    std::string pid = "[" + std::to_string(GetCurrentProcessId()) + ":";
    EXPECT_NE(text.find(pid), std::string::npos) << "lines carry process and thread";
}

TEST_F(LogFileTest, EachRunGetsItsOwnRandomFileAndDeleteRemovesIt)
{
    std::wstring first = CErrLog::GetLogFileName();
    CErrLog::Write("one");
    ASSERT_TRUE(CErrLog::AutoGenRandomFileName(nullptr));
    std::wstring second = CErrLog::GetLogFileName();
    EXPECT_NE(first, second);
    CErrLog::Write("two");
    EXPECT_TRUE(qztest::fileExists(first));
    // Two files exist by now and the current name is the second one; with true the first must go
    // as well.
    EXPECT_TRUE(CErrLog::DeleteLogFile(true));
    EXPECT_FALSE(qztest::fileExists(first));
    EXPECT_FALSE(qztest::fileExists(second));
}

TEST_F(LogFileTest, LinesFromManyThreadsStayWhole)
{
    const int threads = 8, lines = 150;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < lines; ++i)
                CErrLog::Write("worker " + std::to_string(t) + " line " + std::to_string(i) + " end");
        });
    for (std::thread& worker : workers)
        worker.join();
    std::string text = contents();
    int whole = 0;
    // Cuts the text at each CRLF. A line torn by another thread would lack its " end" or change
    // the count, which must be 8 * 150 = 1200.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        std::string line = text.substr(start, end - start);
        EXPECT_NE(line.find(" end"), std::string::npos) << line;
        ++whole;
        start = end + 2;
    }
    EXPECT_EQ(whole, threads * lines);
}

TEST_F(LogFileTest, ControlCharactersOfAnySourceBecomeQuestionMarks)
{
    struct Case
    {
        std::string text;
        std::string expected;
    };
    // Each control character becomes one question mark, also U+0085 and U+009B, which take two
    // bytes in UTF-8. Tab stays, U+00A0 and above stay, and a line break at the very end is
    // dropped instead of replaced. The literal is split before "del" because a hex escape would
    // swallow the d and e.
    const Case cases[] = {
        {"url http://a/\r\n2026-01-01 00:00:00.000 [1:1] forged", "url http://a/??2026-01-01 00:00:00.000 [1:1] forged"},
        {"lf\nonly", "lf?only"},
        {"tab\tesc\x1b[2Jbell\x07" "del\x7f", "tab?esc?[2Jbell?del?"},
        {"next line \xC2\x85 csi \xC2\x9B kept \xC2\xA0\xC2\xA9", "next line ? csi ? kept \xC2\xA0\xC2\xA9"},
        {"trailing break\r\n", "trailing break"},
    };
    for (const Case& c : cases)
        CErrLog::Write(c.text);
    CErrLog::Write(L"wide\x0085\r\x001b end");
    CErrLog::Write(L"page", 3, std::wstring(L"title\n\x009b" L" forged"));

    std::string text = contents();
    for (const Case& c : cases)
        EXPECT_NE(text.find("] " + c.expected + "\r\n"), std::string::npos) << c.expected;
    EXPECT_NE(text.find("] wide??? end\r\n"), std::string::npos);
    EXPECT_NE(text.find("line: 3 - title?? forged\r\n"), std::string::npos);
    size_t lines = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        ++lines;
    // Five cases and the two wide writes make seven line feeds; a break let through from a text
    // would add one.
    EXPECT_EQ(lines, std::size(cases) + 2) << "no text starts a line of its own";
}

TEST_F(LogFileTest, StopsAtTheSizeCapWithOneFullLine)
{
    // 1100 chunks of 4000 bytes are 4.4 million bytes before prefixes, meant to run past the cap.
    std::string chunk(4000, 'x');
    for (int i = 0; i < 1100; ++i)
        CErrLog::Write(chunk);
    std::string text = contents();
    EXPECT_LE(text.size(), CErrLog::MaxFileBytes);
    // The slack of 10000 bytes covers two chunk lines with their prefixes, so the log must be
    // nearly full when it stops.
    EXPECT_GT(text.size(), CErrLog::MaxFileBytes - 10000);
    size_t full = text.find("Log full");
    ASSERT_NE(full, std::string::npos);
    EXPECT_EQ(text.find("Log full", full + 1), std::string::npos);
}

} // namespace
