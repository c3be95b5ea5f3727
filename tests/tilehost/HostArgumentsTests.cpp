// The widget host's command line and its command processor, without a process.
#include "tilehost/HostArguments.h"
#include "tilehost/qzHostCommandTarget.h"

#include "share/qzCmdMsg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the parsing of the host's command line and the routing of its commands, with no process
// started. Parser cases pair the words after the program name with the expected result, where the
// id and flag count only if the line is valid. Command cases pass a message to the processor with
// a target that writes down each call as text, and an extra reference held by the test shows
// whether the message was released.
struct ArgumentCase
{
    std::vector<std::wstring> args;  // after the program name
    bool valid;
    long id;
    bool notify;
};

TEST(HostArguments, AcceptsOnlyTheDeskhubForm)
{
    // The id must be a whole decimal number with an optional sign, so +17 and -3 pass while 12a,
    // 0x11, a lone plus and a leading space are refused. 99999999999 is refused because a Windows
    // long ends at 2147483647.
    const ArgumentCase cases[] = {
        {{L"chan", L"17", L"true"}, true, 17, true},
        {{L"chan", L"+17", L"false"}, true, 17, false},
        {{L"chan", L"-3", L"false"}, true, -3, false},
        {{L"chan", L"17"}, true, 17, true},                 // no flag: notify
        {{L"chan", L"17", L"False"}, true, 17, true},       // only the exact "false" is false
        {{L"chan", L"17", L"FALSE"}, true, 17, true},
        {{L"chan", L"17", L"no"}, true, 17, true},
        {{}, false, 0, false},                               // program name alone
        {{L"chan"}, false, 0, false},
        {{L"chan", L""}, false, 0, false},
        {{L"chan", L"12a"}, false, 0, false},
        {{L"chan", L"0x11"}, false, 0, false},
        {{L"chan", L"+"}, false, 0, false},
        {{L"chan", L" 5"}, false, 0, false},
        {{L"chan", L"99999999999"}, false, 0, false},        // beyond a long
        {{L"chan", L"5", L"true", L"--extra"}, false, 0, false},
    };
    for (const ArgumentCase& c : cases) {
        std::vector<std::wstring> args{L"tilehost.exe"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::optional<HostArguments> parsed = parseHostArguments(args);
        std::wstring shown;
        for (const auto& a : c.args)
            shown += L"[" + a + L"]";
        // Each wide character is cut to a char, which loses nothing because the cases above are
        // plain ASCII.
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        // Has to stop the test on a mismatch, because the lines below read the parsed value.
        ASSERT_EQ(parsed.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(parsed->channelName, "chan");
        EXPECT_EQ(parsed->instanceId, c.id);
        EXPECT_EQ(parsed->notify, c.notify);
    }
}

TEST(HostArguments, ChannelNameBecomesUtf8)
{
    std::optional<HostArguments> parsed = parseHostArguments({L"tilehost.exe", L"名字", L"1"});
    ASSERT_TRUE(parsed);
    // Two characters of three UTF-8 bytes each.
    EXPECT_EQ(parsed->channelName, "\xE5\x90\x8D\xE5\xAD\x97");
}

class RecordingTarget : public qzHostCommandTarget
{
public:
    void updateWidget(int id) override { calls.push_back("updateWidget " + std::to_string(id)); }
    void updateObjectIns(int id) override { calls.push_back("updateObjectIns " + std::to_string(id)); }
    void closeAllWidgets() override { calls.push_back("closeAll"); }
    void closeInstance(int id, bool keep) override
    {
        calls.push_back("close " + std::to_string(id) + (keep ? " keep" : " remove"));
    }
    void answerPing() override { calls.push_back("ping"); }
    std::vector<std::string> calls;
};

TEST(HostCommandProcessing, EachKindReachesItsActionAndIsReleased)
{
    const struct
    {
        EnumQZCmdMsg kind;
        const char* expected;  // empty: ignored
    } cases[] = {
        {QZCMD_UPDATE_WIDGET, "updateWidget 42"},
        {QZCMD_UPDATE_OBJECT_INS, "updateObjectIns 42"},
        {QZCMD_TERMINATE_WIDGET_HOST, "closeAll"},
        {QZCMD_CLOSE_WIDGET, "close 42 keep"},
        {QZCMD_REMOVE_WIDGET, "close 42 remove"},
        {QZCMD_PING_WIDGET_HOST, "ping"},
        {QZCMD_EXIT, ""},
        {QZCMD_WIDGET_HOST_ALIVE, ""},
        {QZCMD_SHOW_WIDGET, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        RecordingTarget target;
        qzCmdMsg* msg = new qzCmdMsg();
        msg->setMsg(c.kind);
        msg->setWidgetDatabaseID(42);
        msg->AddRef();  // the test's own, to see the processor release the delivered one
        processHostCommand(msg, target);
        // The new message and the AddRef make two references. The processor gives back one, so
        // this release must reach 0; a result of 1 would mean that the processor kept its own.
        // Ignored kinds are held to the same rule.
        EXPECT_EQ(msg->Release(), 0);
        if (*c.expected)
            EXPECT_EQ(target.calls, std::vector<std::string>{c.expected});
        else
            EXPECT_TRUE(target.calls.empty());
    }
}

TEST(HostCommandProcessing, ReleasesWhenTheActionThrows)
{
    struct Throwing : RecordingTarget
    {
        void answerPing() override { throw std::runtime_error("boom"); }
    } target;
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_PING_WIDGET_HOST);
    msg->AddRef();
    // The exception has to reach the caller, and the delivered reference must be given back on the
    // way out all the same.
    EXPECT_THROW(processHostCommand(msg, target), std::runtime_error);
    EXPECT_EQ(msg->Release(), 0);
}

}  // namespace
