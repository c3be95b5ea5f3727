// What the add-widget window makes of typed, pasted or dropped text: kinds, the embed comment, web clips.
#include "manager/data/WidgetCodeClassifier.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// One text with the kind expected for each value of the classifier's second argument: quick for
// false, strict for true. The numbers are the classifier's kinds: 0 embed code, 1 web address, 2
// web clip, 3 unrecognised.
struct KindCase
{
    const char* text;
    int quick;
    int strict;
};

TEST(WidgetCode, RealWorldCodesAndAddressesAreClassified)
{
    const std::vector<KindCase> cases = {
        {"<iframe width=\"560\" height=\"315\" src=\"https://video.example/embed/x1\" frameborder=\"0\" "
         "allowfullscreen></iframe>", 0, 0},
        {"<IFRAME SRC=\"http://a.example/w\"></IFRAME>", 0, 0},
        {"<object width=\"425\" height=\"344\"><param name=\"movie\" value=\"http://v.example/a.swf\"></param>"
         "<embed src=\"http://v.example/a.swf\" type=\"application/x-shockwave-flash\" width=\"425\">"
         "</embed></object>", 0, 0},
        {"<script type=\"text/javascript\" src=\"http://w.example/clock.js\"></script>", 0, 0},
        {"<script\nsrc=\"http://w.example/a.js\">\n</script>", 0, 1},  // no blank after the tag name: an address
        {"<embed src=\"x\"\n>", 0, 0},                                   // "." spans the line break
        {"<embed>", 0, 3},
        {"<b>bold</b>", 0, 3},
        {"<qzWeb><url>http://a.example/</url></qzWeb>", 2, 2},
        {"<QZWEB><url>x</url></QZWEB>", 0, 3},
        {"text <a> with qzWeb in it", 2, 3},
        {"http://www.example.com/page?x=1", 1, 1},
        {"HTTPS://EXAMPLE.COM", 1, 1},
        {"www.example", 1, 1},
        {"www.", 1, 3},
        {"ftp://files.example/x", 1, 3},
        {"example.com", 1, 3},
        {"hello", 3, 3},
        {"", 3, 3},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", 3, 3},
    };
    for (const KindCase& c : cases) {
        // FromUTF8 keeps the result independent of the system's code page; the last case is two
        // Chinese characters written as bytes.
        const wxString text = wxString::FromUTF8(c.text);
        EXPECT_EQ(c.quick, classifyWidgetCode(text, false)) << c.text;
        EXPECT_EQ(c.strict, classifyWidgetCode(text, true)) << c.text;
    }
}

TEST(WidgetCode, VeryLongInputIsClassifiedWithoutTrouble)
{
    // 524288 characters, placed inside a quoted attribute, alone and as a host name. Matching that
    // recursed or backtracked once per character would show up here as a crash or a stall.
    const wxString filler(wxUniChar('x'), 512 * 1024);
    EXPECT_EQ(EWCK_EMBED_CODE, classifyWidgetCode("<iframe src=\"" + filler + "\">", true));
    EXPECT_EQ(EWCK_UNRECOGNISED, classifyWidgetCode(filler, true));
    EXPECT_EQ(EWCK_WEB_ADDRESS, classifyWidgetCode("http://" + filler + ".example", true));
    _qzEmbedCommentData record;
    // The comment is found behind half a million other characters, so no limit on the searched
    // length may be added without breaking this.
    parseEmbedComment(record, filler + " <!--QZ qzw=300 -->");
    EXPECT_EQ(300u, record.qzw);
}

TEST(WidgetCode, EmbedCommentKeysAreReadInAnyFormUntilOneHasNoValue)
{
    struct Case
    {
        const char* code;
        _qzEmbedCommentData expected;
    };
    // Arguments follow the order id, width, height, filter status, filter colour, which is the
    // order to read the table below in.
    auto data = [](uint32_t id, uint32_t w, uint32_t h, uint32_t status, uint32_t color) {
        _qzEmbedCommentData d;
        d.qzid = id, d.qzw = w, d.qzh = h, d.qzcolorfilterstatus = status, d.qzfiltercolor = color;
        return d;
    };
    // A key takes the first number that follows it, even one behind another key: in "qzw=abc
    // qzh=4" both become 4. With no number left, as in "qzid=5 qzw=abc", the field is 0. Of a
    // repeated key the last one counts, so "qzw=1 qzw=2" gives 2. The text need not be inside a
    // comment at all, as "qzh=2 qzw=abc" shows.
    const std::vector<Case> cases = {
        {"<embed src=\"a\"><!--QZ qzid=12 qzw='300' qzh=\"200\" -->", data(12, 300, 200, 0, 0)},
        {"<!--QZ QZID = 7 QzW =  8 -->", data(7, 8, 0, 0, 0)},
        {"<!--QZ qzid=abc qzw=300 -->", data(300, 300, 0, 0, 0)},  // qzid's value is searched after it
        {"<!--QZ qzid=5 qzw=abc -->", data(5, 0, 0, 0, 0)},
        {"<!--QZ qzw=abc qzh=4 -->", data(0, 4, 4, 0, 0)},  // qzw takes the next number in the text
        {"qzh=2 qzw=abc", data(0, 0, 2, 0, 0)},
        {"<!--QZ qzcolorfilterstatus=1;qzfiltercolor=16711935 -->", data(0, 0, 0, 1, 16711935)},
        {"<!--QZ qzw=1 qzw=2 -->", data(0, 2, 0, 0, 0)},
        {"<!--QZ qzw=-5 qzw=6 -->", data(0, 6, 0, 0, 0)},
        {"<embed src=\"a\">", data(0, 0, 0, 0, 0)},
        {"", data(0, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        // Starting from 9 in each field proves that parsing resets what it does not find; a field
        // left alone would show 9 instead of 0.
        _qzEmbedCommentData record = data(9, 9, 9, 9, 9);
        parseEmbedComment(record, wxString::FromUTF8(c.code));
        EXPECT_EQ(c.expected.qzid, record.qzid) << c.code;
        EXPECT_EQ(c.expected.qzw, record.qzw) << c.code;
        EXPECT_EQ(c.expected.qzh, record.qzh) << c.code;
        EXPECT_EQ(c.expected.qzcolorfilterstatus, record.qzcolorfilterstatus) << c.code;
        EXPECT_EQ(c.expected.qzfiltercolor, record.qzfiltercolor) << c.code;
    }
}

TEST(WidgetCode, TheCommentIsCutFromTheCode)
{
    EXPECT_EQ("<embed src=\"a\">", embedCodeWithoutComment("<embed src=\"a\"><!--QZ qzw=1 -->"));
    // The marker is matched with its case, unlike the keys inside it, so "<!--qz" is an ordinary
    // comment and stays in the code.
    EXPECT_EQ("<embed src=\"a\"><!--qz -->", embedCodeWithoutComment("<embed src=\"a\"><!--qz -->"));
    EXPECT_EQ("", embedCodeWithoutComment("<!--QZ qzw=1 -->"));
}

TEST(WidgetCode, WebClipDescriptionsAreParsedWithTheirDefaults)
{
    _qzWebClipData clip;
    ASSERT_TRUE(parseWebClip("<qzWeb><url>http://a.example/p?q=1&amp;r=2</url></qzWeb>", clip));
    // The address is stored with its XML entities resolved: &amp; has become a plain ampersand.
    EXPECT_EQ("http://a.example/p?q=1&r=2", clip.url);
    EXPECT_EQ(400, clip.viewWidth);
    EXPECT_EQ(400, clip.viewHeight);

    // One description with many odd values. "word" is no number, so viewWidth keeps its default
    // 400, while -20 and +7 are accepted with their signs. The second reducedWidth wins, and the
    // offsetX inside extra is ignored because only direct children of the root count, leaving 7
    // and not 99.
    ASSERT_TRUE(parseWebClip("<?xml version=\"1.0\"?>\n<qzWeb><url><![CDATA[http://b.example/]]></url>"
                             "<viewWidth>word</viewWidth><viewHeight>-20</viewHeight><offsetX>+7</offsetX>"
                             "<offsetY></offsetY><filterColor>255</filterColor><reducedWidth>1</reducedWidth>"
                             "<reducedWidth>2</reducedWidth><extra><offsetX>99</offsetX></extra></qzWeb>",
                             clip));
    EXPECT_EQ("http://b.example/", clip.url);
    EXPECT_EQ(400, clip.viewWidth);
    EXPECT_EQ(-20, clip.viewHeight);
    EXPECT_EQ(7, clip.offsetX);
    EXPECT_EQ(0, clip.offsetY);
    EXPECT_EQ(255, clip.filterColor);
    EXPECT_EQ(2, clip.reducedWidth);

    ASSERT_TRUE(parseWebClip(wxString::FromUTF8("<qzWeb><url>http://c.example/\xE4\xBD\xA0</url></qzWeb>"), clip));
    EXPECT_EQ("http://c.example/\xE4\xBD\xA0", clip.url);

    // In turn: a wrong root element, a root that is not closed, plain text, nothing, and a root
    // name in the wrong case.
    for (const char* bad : {"<other><url>x</url></other>", "<qzWeb><url>x</url>", "http://a.example", "",
                            "<QzWeb/>"}) {
        EXPECT_FALSE(parseWebClip(bad, clip)) << bad;
        // The clip still holds the address of the last good parse when the loop starts, so this
        // shows that a failed parse clears it.
        EXPECT_EQ("", clip.url) << bad;
    }
}

}  // namespace
