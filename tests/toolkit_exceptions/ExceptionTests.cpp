/*
 * Checks the text that the toolkit's exceptions build from a message, a file name and a line
 * number, two small text helpers, and what becomes of a fault inside a guarded call. Tables of
 * cases feed the formatting and logging tests. The guarded call is judged by its log: the faults
 * are thrown first, then the file is read back and searched.
 */
#include "toolkit/ToBeImplementedException.h"
#include "toolkit/qzGuardedCall.h"

#include "share/CErrLog.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <ios>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

struct MessageCase
{
    const char* name;
    bool toBeImplemented;
    std::wstring message;
    std::wstring file;
    int line;
    std::wstring expected;
};

// Both types come back as a base pointer, so getMessage has to find the derived prefix by a
// virtual call.
std::unique_ptr<qzException> makeException(const MessageCase& c)
{
    if (c.toBeImplemented)
        return std::make_unique<ToBeImplementedException>(c.message, c.file, c.line);
    return std::make_unique<qzException>(c.message, c.file, c.line);
}

TEST(ToolkitExceptions, GetMessageFormatsMessageFileAndLine)
{
    // The separators stay even around empty texts, which gives the double spaces in that case, and
    // the derived prefix replaces the base one.
    const MessageCase cases[] = {
        {"base", false, L"x", L"f", 7, L"Error: x At: f lineNo: 7"},
        {"derived prefix without separator", true, L"x", L"f", 7, L"ToBeImplementedError: x At: f lineNo: 7"},
        {"negative line", false, L"m", L".\\a.cpp", -12, L"Error: m At: .\\a.cpp lineNo: -12"},
        {"negative line, derived", true, L"m", L"f", -1, L"ToBeImplementedError: m At: f lineNo: -1"},
        {"empty texts", false, L"", L"", 0, L"Error:  At:  lineNo: 0"},
        {"wide characters kept", true, L"宋体 missing", L"f", 2147483647,
         L"ToBeImplementedError: 宋体 missing At: f lineNo: 2147483647"},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, makeException(c)->getMessage());
    }
}

TEST(ToolkitExceptions, WhatNeverCarriesTheMessage)
{
    const qzException base(L"secret text", L"f", 1);
    const ToBeImplementedException derived(L"secret text", L"f", 1);
    for (const std::exception* e : {static_cast<const std::exception*>(&base),
                                    static_cast<const std::exception*>(&derived)}) {
        // Some text has to be there, but not the message: code that logs what() alone loses it and
        // needs getMessage.
        ASSERT_NE(nullptr, e->what());
        EXPECT_EQ(std::string::npos, std::string(e->what()).find("secret"));
    }
}

TEST(ToolkitExceptions, ThrownByValueCaughtAsBaseKeepsDerivedTextAndCopies)
{
    const std::wstring expected = L"ToBeImplementedError: not yet At: .\\x.cpp lineNo: 3";
    try {
        throw ToBeImplementedException(L"not yet", L".\\x.cpp", 3);
    } catch (const qzException& caught) {
        EXPECT_EQ(expected, caught.getMessage());
        // The cast throws if the derived type was lost on the way. Copying into a plain
        // qzException slices it off, and the prefix falls back to "Error".
        const ToBeImplementedException copy(dynamic_cast<const ToBeImplementedException&>(caught));
        EXPECT_EQ(expected, copy.getMessage());
        qzException sliced(caught);
        EXPECT_EQ(L"Error: not yet At: .\\x.cpp lineNo: 3", sliced.getMessage());
        return;
    }
    FAIL() << "the exception was not caught as qzException";
}

TEST(ToolkitExceptions, ToWStringAppliesTheManipulator)
{
    EXPECT_EQ(L"42", toWString(42, std::dec));
    EXPECT_EQ(L"-42", toWString(-42, std::dec));
    EXPECT_EQ(L"ff", toWString(255, std::hex));
    EXPECT_EQ(L"17", toWString(15, std::oct));
}

TEST(ToolkitExceptions, SourceFileNameKeepsOnlyTheFileName)
{
    // Slashes and backslashes both separate folders, and the prefix is added even to a bare name.
    // The last check depends on the name of this very file, so renaming it means changing the
    // text.
    EXPECT_EQ(L".\\qzLayoutFormat.cpp", qzSourceFileName("/work/main/toolkit/qzLayoutFormat.cpp"));
    EXPECT_EQ(L".\\a.cpp", qzSourceFileName("C:\\src\\toolkit\\a.cpp"));
    EXPECT_EQ(L".\\plain.cpp", qzSourceFileName("plain.cpp"));
    EXPECT_EQ(L".\\ExceptionTests.cpp", QZ_SOURCE_FILE);
}

struct GuardedCase
{
    const wchar_t* what;
    std::function<void()> body;
    std::string logged;  // the end of the line the fault leaves
};

TEST(ToolkitGuardedCall, LogsWhatFailedWithTheFaultsOwnTextAndGoesOn)
{
    qztest::TestEnvironment environment;
    CErrLog::AutoGenRandomFileName(nullptr);
    // One case for each way a fault is told: a qzException by its getMessage, another
    // std::exception by what(), and a thrown int, which has no text, by the bare "failed".
    const GuardedCase cases[] = {
        {L"Painting", [] { throw qzException(L"no buffer", L".\\p.cpp", 7); },
         "Painting failed: Error: no buffer At: .\\p.cpp lineNo: 7"},
        {L"Restoring", [] { throw std::runtime_error("disk full"); }, "Restoring failed: disk full"},
        {L"Dropping", [] { throw 3; }, "Dropping failed"},
    };
    for (const GuardedCase& c : cases)
        qzGuardedCall(c.what, c.body);
    bool ran = false;
    qzGuardedCall(L"Quiet", [&] { ran = true; });
    EXPECT_TRUE(ran);

    // A log that cannot be read counts as empty, so it fails at the first search below.
    const std::string log = qztest::readFile(CErrLog::GetLogFileName()).value_or(std::string());
    for (const GuardedCase& c : cases) {
        const size_t found = log.find(c.logged);
        ASSERT_NE(found, std::string::npos) << c.logged << "\n" << log;
        // The text has to end its line or the file: for the thrown int, anything added after
        // "failed" would be caught here.
        const size_t end = found + c.logged.size();
        EXPECT_TRUE(end == log.size() || log[end] == '\r' || log[end] == '\n') << c.logged << "\n" << log;
    }
    EXPECT_EQ(log.find("Quiet"), std::string::npos) << "a call that does not fail leaves no line";
}

} // namespace
