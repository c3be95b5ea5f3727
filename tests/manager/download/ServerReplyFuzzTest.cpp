// The server's XML replies cut, swollen, mistyped and in broken UTF-8: every parser answers without
// crashing, and a reply it refuses leaves nothing behind.
#include "manager/data/qzRecommandWidgetData.h"
#include "manager/data/qzTagWidgetDataRecord.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

// wx is started by the environment of the other reply tests in this program.

const char WidgetReply[] =
    "<qz><widget><widgetId>12</widgetId><version>3</version><width>300</width><height>200</height>"
    "<title>\xE6\x97\xB6\xE9\x92\x9F clock</title><tags>a b</tags><thumbnail>http://s/t.png</thumbnail>"
    "<embedCode><![CDATA[<embed src=\"x\">]]></embedCode></widget></qz>";
const char TagReply[] =
    "<tag_list baseHref=\"http://s/t/\"><tag><id>3</id><name>\xE6\x97\xB6</name><href>c</href>"
    "<size>12</size><fontsize>14</fontsize></tag></tag_list>";
const char RecommendReply[] =
    "<recommand_list><widget><widgetId>5</widgetId><title>One</title></widget>"
    "<widget><widgetId>6</widgetId><width>20</width></widget></recommand_list>";

// One parser under test: true when it took the reply; `empty` says whether it left nothing behind.
struct Parser
{
    const char* name;
    const char* valid;
    std::function<bool(const std::string&, bool& empty)> parse;
};

std::vector<Parser> parsers()
{
    return {
        {"widget information", WidgetReply,
         [](const std::string& body, bool& empty) {
             qzRecommandWidgetDataPtr record;
             const bool ok = parseWidgetInfoReply(body, record);
             empty = !record;
             return ok;
         }},
        {"tag cloud", TagReply,
         [](const std::string& body, bool& empty) {
             qzTagRecordList tags(2);
             const bool ok = parseTagListReply(body, "http://s/search?", tags);
             empty = tags.empty();
             return ok;
         }},
        {"recommendations", RecommendReply,
         [](const std::string& body, bool& empty) {
             std::vector<_qzRecommandWidgetData> list(1);
             const bool ok = parseRecommendListReply(body, list);
             empty = list.empty();
             return ok;
         }},
    };
}

// A reply cut anywhere before its end is broken XML: refused, nothing kept.
TEST(ServerReplyFuzz, EveryCutReplyIsRefusedAndLeavesNothing)
{
    for (const Parser& parser : parsers()) {
        const std::string valid = parser.valid;
        bool empty = false;
        ASSERT_TRUE(parser.parse(valid, empty)) << parser.name;
        ASSERT_FALSE(empty) << parser.name;
        for (std::size_t length = 0; length + 1 < valid.size(); ++length) {
            empty = false;
            EXPECT_FALSE(parser.parse(valid.substr(0, length), empty)) << parser.name << " cut at " << length;
            EXPECT_TRUE(empty) << parser.name << " cut at " << length;
        }
    }
}

// Hostile or odd bodies of every kind: the parser answers, and a refusal keeps nothing.
TEST(ServerReplyFuzz, HostileBodiesNeverCrashAndRefusalsKeepNothing)
{
    const std::vector<std::string> bodies = {
        std::string("<qz><widget><title>\xFF\xFE\xC3</title></widget></qz>"),  // invalid UTF-8
        std::string("<tag_list><tag><name>\xED\xA0\x80</name></tag></tag_list>"),  // a lone surrogate
        std::string("<recommand_list><widget><widgetId>\xC0\xAF</widgetId></widget></recommand_list>"),
        std::string("<qz>\0<widget/></qz>", 18),  // an embedded NUL
        "<recommand_list><widget><widgetId>99999999999999999999999</widgetId><width>-2147483649</width>"
        "</widget></recommand_list>",
        "<tag_list><tag><size>1e309</size><fontsize>NaN</fontsize><id>0x10</id></tag></tag_list>",
        "<qz><widget><widget><widget><title>nested</title></widget></widget></widget></qz>",
        "<!DOCTYPE qz [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><qz><widget><title>&c;</title></widget></qz>",
        "<?xml version=\"1.0\" encoding=\"x-unknown\"?><qz/>",
        "<qz><widget><title>a</title></widget></qz><trailing/>",
        std::string(1 << 20, '<'),
        "<recommand_list>" + std::string(200000, ' ') + "</recommand_list>",
        std::string(4 << 20, 'x'),
    };
    for (const Parser& parser : parsers()) {
        for (const std::string& body : bodies) {
            bool empty = false;
            if (!parser.parse(body, empty)) {
                EXPECT_TRUE(empty) << parser.name << ": " << body.substr(0, 60);
            }
        }
    }
}

// Many widgets in one large but well-formed list: all read, in order.
TEST(ServerReplyFuzz, ALargeWellFormedListIsReadWhole)
{
    std::string body = "<recommand_list>";
    for (int i = 1; i <= 5000; ++i)
        body += "<widget><widgetId>" + std::to_string(i) + "</widgetId><title>w</title></widget>";
    body += "</recommand_list>";
    std::vector<_qzRecommandWidgetData> list;
    ASSERT_TRUE(parseRecommendListReply(body, list));
    ASSERT_EQ(5000u, list.size());
    EXPECT_EQ(1u, list.front().widgetId);
    EXPECT_EQ(5000u, list.back().widgetId);
}

}  // namespace
