#include "upgrader/UpdateReply.h"

#include <gtest/gtest.h>

namespace {

using Kind = UpdateReply::Kind;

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
            EXPECT_NE(std::string::npos, reply.problem.find(c.problem)) << reply.problem;
        }
    }
}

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, UpdateReply::isAcceptedDownloadAddress(c.address)) << c.address;
}

}  // namespace
