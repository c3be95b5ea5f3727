/*
 * Checks how a server's update description is turned into an UpdateReply, and which extensions and
 * download addresses are accepted. A table of bodies pins the resulting kind together with either
 * the parsed fields or a part of the problem text. Two further tables fix the limits of the
 * extension and address checks. The last test feeds cut and malformed bodies to the parser and
 * applies those same two checks to whatever comes out as an update, so it relies on the tables
 * before it.
 */
#include "upgrader/UpdateReply.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Kind = UpdateReply::Kind;

// One body and its expected outcome. The kind decides which of the later fields are compared, so
// the unused ones are left as empty strings.
struct ReplyCase {
    const char* name;
    const char* yaml;
    Kind kind;
    const char* version;    // getStr of the parsed version, for Update
    const char* extension;  // for Update
    const char* problem;    // a part of the log text, for the others
};

const ReplyCase kReplyCases[] = {
    {"full", "version: 0.9.6.1800\ndownloadFile: http://h/p.exe\nextension: .exe\n", Kind::Update, "0.9.6.1800",
     ".exe", ""},
    {"no extension", "version: 0.9.6.1800\ndownloadFile: https://h/p\n", Kind::Update, "0.9.6.1800", ".exe", ""},
    {"empty extension", "version: 1.0\ndownloadFile: http://h/p\nextension: ''\n", Kind::Update, "1.0.0.0", ".exe",
     ""},
    {"other extension, other keys", "version: 1.2.3.4\ndownloadFile: HTTP://h/p.zip\nextension: .zip\nx: [1]\n",
     Kind::Update, "1.2.3.4", ".zip", ""},
    {"quoted text", "{version: \"2.0.0.7\", downloadFile: \"http://h:8080/u?a=1\"}", Kind::Update, "2.0.0.7", ".exe",
     ""},
    {"empty version", "version: ''\ndownloadFile: http://h/p\n", Kind::NoUpdate, "", "", "no version"},
    {"null version", "version:\ndownloadFile: http://h/p\n", Kind::NoUpdate, "", "", "no version"},
    {"version without digits", "version: none\n", Kind::NoUpdate, "", "", "empty"},
    {"missing version", "downloadFile: http://h/p\n", Kind::Invalid, "", "", "missing key version"},
    {"missing downloadFile", "version: 0.9.6.1800\nextension: .exe\n", Kind::Invalid, "", "",
     "missing key downloadFile"},
    {"malformed", "version: [0.9\ndownloadFile: {", Kind::Invalid, "", "", "Parse Update information"},
    {"not a map", "- version\n- 0.9.6\n", Kind::Invalid, "", "", "not a YAML map"},
    {"empty document", "", Kind::Invalid, "", "", "not a YAML map"},
    {"html error page", "<html><body>502</body></html>", Kind::Invalid, "", "", "not a YAML map"},
    {"version is a list", "version: [1, 2]\ndownloadFile: http://h/p\n", Kind::Invalid, "", "", "not a scalar"},
    {"extension is a map", "version: 1.0\ndownloadFile: http://h/p\nextension: {a: b}\n", Kind::Invalid, "", "",
     "not a scalar"},
    {"path in extension", "version: 1.0\ndownloadFile: http://h/p\nextension: \"\\\\..\\\\..\\\\x.exe\"\n",
     Kind::Invalid, "", "", "Refused pack extension"},
    {"local download address", "version: 1.0\ndownloadFile: file:///c:/x.exe\n", Kind::Invalid, "", "",
     "Refused download address"},
};

TEST(UpdateReplyTest, ParsesOrRejectsEveryReplyWithAReason)
{
    for (const ReplyCase& c : kReplyCases) {
        SCOPED_TRACE(c.name);
        const UpdateReply reply = UpdateReply::parse(c.yaml);
        EXPECT_EQ(c.kind, reply.kind);
        if (c.kind == Kind::Update) {
            EXPECT_EQ(c.version, reply.version.getStr());
            EXPECT_EQ(c.extension, reply.extension);
            EXPECT_FALSE(reply.downloadFile.empty());
        } else {
            // Only a fragment is compared, so the wording around it may change. A row that is not
            // an Update needs a problem text, since an empty one would be found in any string.
            EXPECT_NE(std::string::npos, reply.problem.find(c.problem)) << reply.problem;
        }
    }
}

// The accepted form is a dot followed by one to eight ASCII letters or digits: ".abcdefgh" with
// eight passes, ".abcdefghi" with nine does not. Separators, a second dot, a space, a colon and
// non-ASCII bytes are refused, because the extension becomes part of a file name.
TEST(UpdateReplyTest, AcceptsOnlyShortAlphanumericExtensions)
{
    const struct {
        const char* extension;
        bool accepted;
    } cases[] = {
        {".exe", true},       {".EXE", true},        {".7z", true},   {".abcdefgh", true}, {".abcdefghi", false},
        {".", false},         {"exe", false},        {"", false},     {"..exe", false},    {".ex e", false},
        {".e/x", false},      {".e\\x", false},      {".exe:", false}, {".\xc3\xa9", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, UpdateReply::isAcceptedExtension(c.extension)) << c.extension;
}

TEST(UpdateReplyTest, AcceptsOnlyHttpAndHttpsDownloadAddresses)
{
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {
        {"http://127.0.0.1:8080/pack", true},
        {"https://example.org/p.exe", true},
        {"HtTpS://example.org/", true},
        {"http://", false},
        {"http:///path", false},
        {"ftp://example.org/p.exe", false},
        {"file:///C:/Windows/x.exe", false},
        {"\\\\server\\share\\x.exe", false},
        {"C:\\x.exe", false},
        {"example.org/p.exe", false},
        {"http://exa mple.org/", false},
        {"http://example.org\\..\\x", false},
        {"http://ex\xc3\xa4mple.org/", false},
        {"http://example.org/\xff\xfe", false},
        {"http://example.org/\x7f", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, UpdateReply::isAcceptedDownloadAddress(c.address)) << c.address;
}

// Hostile and broken replies: nothing may throw, nothing but a complete, checked reply may lead to a
// download, and no server text may put a line break or an unbounded string into the log.
TEST(UpdateReplyTest, BrokenAndHostileRepliesNeverCrashOrLeadToADownload)
{
    const std::string valid = "version: 0.9.6.1800\ndownloadFile: http://h/p.exe\nextension: .exe\n";
    std::vector<std::pair<std::string, std::string>> bodies;
    for (size_t cut = 0; cut < valid.size(); ++cut)
        bodies.emplace_back("truncated at " + std::to_string(cut), valid.substr(0, cut));
    // Bodies holding NUL bytes are built with an explicit length, as a plain literal would end at
    // its first NUL. The lengths 17 and 40 also take in the literal's own terminator. When such a
    // text is edited, its length has to be changed with it.
    bodies.insert(bodies.end(), {
        {"nested past any sensible depth", std::string(30000, '[')},
        {"nested maps", [] { std::string b; for (int i = 0; i < 5000; ++i) b += "{a: "; return b; }()},
        {"one huge value", "version: 1.0\ndownloadFile: http://h/" + std::string(60000, 'a') + "\n"},
        {"over the size cap", std::string(UpdateReply::MaxBodyBytes + 1, ' ')},
        {"anchors and aliases", "a: &x [1, 2]\nversion: *x\ndownloadFile: *x\n"},
        {"version is a map", "version: {a: 1}\ndownloadFile: http://h/p\n"},
        {"address is a number", "version: 1.0\ndownloadFile: 12\n"},
        {"address is a list", "version: 1.0\ndownloadFile: [http://h/p]\n"},
        {"invalid UTF-8 in the address", "version: 1.0\ndownloadFile: \"http://h/\xc3\x28\"\n"},
        {"invalid UTF-8 in the version", "version: \"\xff\xfe\"\ndownloadFile: http://h/p\n"},
        {"bytes that are not text", std::string("\x00\x01\xff\xfe version: 1\n", 17)},
        {"NUL inside a value", std::string("version: 1.0\ndownloadFile: http://h/\0x\n", 40)},
        {"line breaks to forge log lines", "version: 1.0\ndownloadFile: \"ftp://h/\\r\\n2026-01-01 forged line\"\n"},
        {"duplicate keys", "version: 1.0\nversion: 2.0\ndownloadFile: http://h/p\n"},
        {"tabs and a BOM", "\xef\xbb\xbfversion:\t1.0\n"},
    });
    for (const auto& body : bodies) {
        SCOPED_TRACE(body.first);
        // Declared outside the macro, because a variable declared within ASSERT_NO_THROW would be
        // gone before the checks that follow.
        UpdateReply reply;
        ASSERT_NO_THROW(reply = UpdateReply::parse(body.second));
        if (reply.kind == Kind::Update) {
            EXPECT_FALSE(reply.version.isEmpty());
            EXPECT_TRUE(UpdateReply::isAcceptedDownloadAddress(reply.downloadFile)) << reply.downloadFile;
            EXPECT_TRUE(UpdateReply::isAcceptedExtension(reply.extension));
        }
        // Takes off at most one closing line feed: "abc\n" has size 4 and is cut to 3. For an
        // empty text the size test stops the expression before back(), which must not be called on
        // an empty string.
        const std::string problem = reply.problem.substr(0, reply.problem.size() - (reply.problem.size() &&
                                                                                    reply.problem.back() == '\n'));
        EXPECT_EQ(std::string::npos, problem.find_first_of("\r\n")) << problem;
        // A problem text that quoted the 60000 byte address in full would fail here.
        EXPECT_LT(problem.size(), 400u);
    }
    // Only the complete reply is an update among the truncations that lack the address.
    EXPECT_EQ(Kind::Invalid, UpdateReply::parse(valid.substr(0, valid.find("downloadFile"))).kind);
}

}  // namespace
