// The wire form of frames and the pipe names: pure functions, no second process.
#include "share/CShareInfo.h"
#include "share/qzCmdFrame.h"
#include "share/qzCmdMsg.h"
#include "share/qzCmdMsgDuplexChannel.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds a frame from parts that need not agree. encode() writes what it is given, so the tests
// below can get a payload without its flag, or one over the limit, as real bytes for decode() to
// refuse.
std::string frameBytes(uint16_t kind, int number, const std::string& payload, bool flagged)
{
    qzCmdFrame frame;
    frame.kind = kind;
    frame.number = number;
    frame.payload = payload;
    frame.flags = flagged ? qzCmdFrame::FlagPayload : 0;
    return frame.encode();
}

TEST(ChannelFrame, DecodesWhatWasEncoded)
{
    // The empty payload is sent with its flag set, so "has an empty payload" must stay distinct
    // from "has none". The last entry is one character of three bytes, which shows that lengths
    // are counted in bytes.
    const std::string payloads[] = {"", "QZ://12345/", std::string(qzCmdMsg::MaxPayloadBytes, 'x'),
                                    std::string("\xE6\xBE\x84", 3)};
    for (const std::string& payload : payloads) {
        std::string bytes = frameBytes(QZCMD_ADD_WIDGET_BY_LINK, -7, payload, true);
        qzCmdFrame out;
        ASSERT_EQ(qzCmdFrame::Decoded, qzCmdFrame::decode(bytes.data(), bytes.size(), out)) << payload.size();
        EXPECT_EQ(QZCMD_ADD_WIDGET_BY_LINK, out.kind);
        EXPECT_EQ(-7, out.number);
        EXPECT_TRUE(out.hasPayload());
        EXPECT_EQ(payload, out.payload);
    }
}

TEST(ChannelFrame, RefusesMalformedBytes)
{
    std::string good = frameBytes(QZCMD_EXIT, 1, "abc", true);
    std::string badMagic = good;
    badMagic[3] = '2';
    std::string lengthTooBig = good;
    // Offset 12 holds the lowest byte of the payload length. The good frame has 3 there for "abc";
    // with 4 the announced size runs one byte past the end.
    lengthTooBig[12] = 4;  // says four payload bytes, three follow
    std::string trailing = good + "z";
    std::string unknownFlag = frameBytes(QZCMD_EXIT, 1, "", false);
    unknownFlag[6] = 2;
    std::string payloadWithoutFlag = frameBytes(QZCMD_EXIT, 1, "abc", false);
    // Flag and length agree with the payload here, so the size limit is the one thing left that
    // can refuse this frame.
    std::string oversized = frameBytes(QZCMD_EXIT, 1, std::string(qzCmdMsg::MaxPayloadBytes + 1, 'x'), true);

    // Each row breaks one rule and names the result it must give. The header cut at 15 bytes ends
    // inside the length field, which occupies offsets 12 to 15.
    struct Case
    {
        const char* what;
        std::string bytes;
        qzCmdFrame::DecodeResult expected;
    } cases[] = {
        {"empty", std::string(), qzCmdFrame::BadLength},
        {"header cut", good.substr(0, 15), qzCmdFrame::BadLength},
        {"bad magic", badMagic, qzCmdFrame::BadMagic},
        {"payload shorter than announced", lengthTooBig, qzCmdFrame::BadLength},
        {"bytes after the payload", trailing, qzCmdFrame::BadLength},
        {"unknown flag", unknownFlag, qzCmdFrame::BadFlags},
        {"payload without its flag", payloadWithoutFlag, qzCmdFrame::BadFlags},
        {"payload over the limit", oversized, qzCmdFrame::TooLarge},
    };
    for (const Case& c : cases) {
        qzCmdFrame out;
        EXPECT_EQ(c.expected, qzCmdFrame::decode(c.bytes.data(), c.bytes.size(), out)) << c.what;
    }
}

// Every cut and every changed header byte of a real frame: the decoder never reads past what it was given
// and never accepts bytes that do not encode exactly the frame it returns.
TEST(ChannelFrame, CutOrChangedFramesAreRefusedOrDecodeExactly)
{
    // The last two payload bytes are not valid UTF-8, yet the unchanged frame must decode at the
    // end of this test: the decoder checks the frame, not the text in it.
    const std::string good = frameBytes(QZCMD_ADD_WIDGET_BY_LINK, 77, "QZ://\xE6\xBE\x84/\xff\xfe", true);
    std::vector<std::pair<std::string, std::string>> inputs;
    for (size_t cut = 0; cut < good.size(); ++cut)
        inputs.emplace_back("cut to " + std::to_string(cut), good.substr(0, cut));
    for (size_t at = 0; at < qzCmdFrame::HeaderBytes; ++at) {
        // Some of these values leave the frame as it was. The payload is 11 bytes long, so offsets
        // 13 to 15 are already 0 and writing 0x00 there changes nothing. For this reason the loop
        // below accepts Decoded as a result and checks what came out.
        for (unsigned char value : {0x00, 0xFF, 0x80, 0x01}) {
            std::string changed = good;
            changed[at] = static_cast<char>(value);
            inputs.emplace_back("byte " + std::to_string(at) + " = " + std::to_string(value), changed);
        }
    }
    for (uint32_t announced : {0xFFFFFFFFu, 0x80000000u, static_cast<uint32_t>(qzCmdMsg::MaxPayloadBytes + 1)}) {
        std::string changed = good;
        // The length is written lowest byte first: 0x80000000 puts 0x80 at offset 15 and zeros at
        // 12 to 14.
        for (int i = 0; i < 4; ++i)
            changed[12 + i] = static_cast<char>((announced >> (8 * i)) & 0xFF);
        inputs.emplace_back("announces " + std::to_string(announced) + " bytes", changed);
    }
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.first);
        // A copy of exactly the given size, so a read past the end would touch memory nobody wrote.
        std::vector<char> bytes(input.second.begin(), input.second.end());
        qzCmdFrame out;
        qzCmdFrame::DecodeResult result = qzCmdFrame::decode(bytes.data(), bytes.size(), out);
        // A changed byte in the command number still gives a valid frame, only a different one.
        // Encoding the result again must return the input byte for byte, so nothing was ignored or
        // corrected silently.
        if (result == qzCmdFrame::Decoded) {
            EXPECT_EQ(input.second, out.encode());
            EXPECT_LE(out.payload.size(), qzCmdMsg::MaxPayloadBytes);
        }
        uint32_t role = 0, version = 0;
        // A changed header can turn the frame into another kind. If it reads as a hello, its
        // payload must have been exactly two 32-bit values, role and version.
        if (result == qzCmdFrame::Decoded && out.readHello(role, version))
            EXPECT_EQ(8u, out.payload.size());
    }
    qzCmdFrame out;
    // Without this check, a base frame that was itself broken would make the refusals above
    // meaningless.
    EXPECT_EQ(qzCmdFrame::Decoded, qzCmdFrame::decode(good.data(), good.size(), out));
}

TEST(ChannelFrame, HelloCarriesRolePidAndVersion)
{
    // The process id travels in the frame's command number, while role and version are in the
    // payload. A bye must not be readable as a hello.
    qzCmdFrame hello = qzCmdFrame::makeHello(QZCR_HOST, 4242);
    std::string bytes = hello.encode();
    qzCmdFrame out;
    ASSERT_EQ(qzCmdFrame::Decoded, qzCmdFrame::decode(bytes.data(), bytes.size(), out));
    uint32_t role = 0, version = 0;
    ASSERT_TRUE(out.readHello(role, version));
    EXPECT_EQ(static_cast<uint32_t>(QZCR_HOST), role);
    EXPECT_EQ(qzCmdFrame::ProtocolVersion, version);
    EXPECT_EQ(4242, out.number);
    EXPECT_FALSE(qzCmdFrame::makeBye().readHello(role, version));
}

TEST(ChannelName, PathHoldsUserSessionInstanceAndName)
{
    qztest::TestEnvironment env;
    std::wstring path = qzCmdMsgDuplexChannel::pipePathForName(DESKTOP_TO_MANAGER_CHANNEL_NAME);
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    std::wstring expected = L"\\\\.\\pipe\\qz." + CShareInfo::GetUserSidString() + L"." + std::to_wstring(session) +
                            L"." + env.instance() + L".qzDesktopToManager";
    EXPECT_EQ(expected, path);

    // The instance is read from the environment at each call, not remembered from the first one:
    // the same channel name gives another path as soon as the variable changes.
    qztest::ScopedEnvVar other(L"QZSHARE_INSTANCE", std::wstring(L"another"));
    EXPECT_NE(path, qzCmdMsgDuplexChannel::pipePathForName(DESKTOP_TO_MANAGER_CHANNEL_NAME));
}

TEST(ChannelName, RefusesNamesThatCouldLeaveTheirPlace)
{
    qztest::TestEnvironment env;
    const std::string longest(qzCmdMsgDuplexChannel::MaxNameLength, 'n');
    struct Case
    {
        const char* what;
        const char* name;
        bool valid;
    } cases[] = {
        {"host channel", "DesktopCommunWidgetExe00A41F281a3", true},
        {"longest", longest.c_str(), true},
        {"null", nullptr, false},
        {"empty", "", false},
        {"backslash", "a\\b", false},
        {"slash", "a/b", false},
        {"control character", "a\tb", false},
        {"invalid UTF-8", "a\xC3(", false},
    };
    // An empty path is how a refusal is reported. In the last row 0xC3 opens a two-byte sequence,
    // but "(" cannot continue it, so the name does not convert.
    for (const Case& c : cases)
        EXPECT_EQ(c.valid, !qzCmdMsgDuplexChannel::pipePathForName(c.name).empty()) << c.what;
    const std::string tooLong(qzCmdMsgDuplexChannel::MaxNameLength + 1, 'n');
    EXPECT_TRUE(qzCmdMsgDuplexChannel::pipePathForName(tooLong.c_str()).empty());
    // The refused name must also stop the factory: it returns null instead of a channel without a
    // usable path.
    EXPECT_EQ(nullptr, qzCmdMsgDuplexChannel::createServer("a\\b", QZCR_DESKTOP, QZCR_HOST));
}

}  // namespace
