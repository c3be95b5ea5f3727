// Commands on their own: numbers, the payload's limits, ownership of the payload block.
#include "share/qzCmdMsg.h"
#include "share/qzSharedMemory.h"
#include "tests/share_chan/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

int g_hookCalls = 0;
std::string g_hookSaw;

// The payload block is freed once it has been taken, so the hook copies the text into g_hookSaw,
// where a test can still compare it. Both globals outlive a test, which is why tests that use the
// hook set g_hookCalls back to 0 first.
void countingHook(void* payload)
{
    ++g_hookCalls;
    g_hookSaw = static_cast<const char*>(payload);
}

typedef AutoCleanComInterface<qzCmdMsg> MsgPtr;
typedef AutoCleanComInterface<qzSharedMemory> ArenaPtr;

TEST(CmdMsg, PayloadAtTheLimitIsKeptWhole)
{
    ArenaPtr arena(new qzSharedMemory());
    MsgPtr msg(new qzCmdMsg());
    const std::string text(qzCmdMsg::MaxPayloadBytes, 'a');
    ASSERT_TRUE(msg->setCustomizedStringData(arena, text.c_str()));
    // The byte count equals the text's length exactly, so the terminating zero does not show up in
    // it.
    EXPECT_EQ(text.size(), arena->getBytesInUse());
    EXPECT_EQ(text, msg->getCustomizeStringData(false).str());
    EXPECT_TRUE(msg->hasCustomizedStringData());
}

TEST(CmdMsg, PayloadOverTheLimitOrNullIsRefusedAndLeavesNone)
{
    const std::string over(qzCmdMsg::MaxPayloadBytes + 1, 'a');
    const char* refused[] = {over.c_str(), nullptr};
    for (const char* text : refused) {
        ArenaPtr arena(new qzSharedMemory());
        MsgPtr msg(new qzCmdMsg());
        // A valid payload goes in first so that the refused call has something to remove.
        // Afterwards "earlier" must be gone too: no bytes in use, and reading throws instead of
        // returning the old text.
        ASSERT_TRUE(msg->setCustomizedStringData(arena, "earlier"));
        EXPECT_FALSE(msg->setCustomizedStringData(arena, text));
        EXPECT_FALSE(msg->hasCustomizedStringData());
        EXPECT_EQ(0u, arena->getBytesInUse());
        EXPECT_THROW(msg->getCustomizeStringData(false), std::runtime_error);
    }
}

TEST(CmdMsg, TakingFreesThePayloadOnceAndRunsTheHook)
{
    g_hookCalls = 0;
    ArenaPtr arena(new qzSharedMemory());
    {
        MsgPtr msg(new qzCmdMsg());
        ASSERT_TRUE(msg->setCustomizedStringData(arena, "QZ://12345/", countingHook));
        EXPECT_EQ(3, arena->AddRef());  // ours, the holder's, and the block's
        arena->Release();
        EXPECT_EQ("QZ://12345/", msg->getCustomizeStringData(true).str());
        EXPECT_EQ(1, g_hookCalls);
        EXPECT_EQ("QZ://12345/", g_hookSaw);
        EXPECT_FALSE(msg->hasCustomizedStringData());
        EXPECT_THROW(msg->getCustomizeStringData(true), std::runtime_error);
    }
    // The command was released at the end of the block above. The count is still 1, so destroying
    // a command whose payload was already taken does not run the hook again.
    EXPECT_EQ(1, g_hookCalls);
    EXPECT_EQ(0u, arena->getBytesInUse());
    EXPECT_EQ(2, arena->AddRef());  // the block's reference went with it
    arena->Release();
}

TEST(CmdMsg, ReleasingTheCommandFreesItsPayload)
{
    g_hookCalls = 0;
    ArenaPtr arena(new qzSharedMemory());
    // A plain pointer instead of MsgPtr, because the counts returned by Release are what is
    // checked: a new command starts at 1, AddRef makes it 2, and the two releases give 1 and 0. At
    // 0 the hook runs and the arena is empty; msg must not be used from then on.
    qzCmdMsg* msg = new qzCmdMsg();
    msg->setMsg(QZCMD_ADD_WIDGET_BY_LINK);
    msg->setWidgetDatabaseID(17);
    ASSERT_TRUE(msg->setCustomizedStringData(arena, "link", countingHook));
    EXPECT_EQ(QZCMD_ADD_WIDGET_BY_LINK, msg->getMsg());
    EXPECT_EQ(17, msg->getWidgetDatabaseID());
    EXPECT_EQ(2, msg->AddRef());
    EXPECT_EQ(1, msg->Release());
    EXPECT_EQ(0, msg->Release());
    EXPECT_EQ(1, g_hookCalls);
    EXPECT_EQ(0u, arena->getBytesInUse());
}

}  // namespace
