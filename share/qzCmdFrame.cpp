/*
 * Turns a command frame into header and payload bytes and back, and builds and reads the channel's
 * own hello and bye frames. Encoding writes the fields in a fixed order through the little-endian
 * helpers, and decoding reads them at the matching offsets. A decoded frame has passed checks of
 * size, magic and flags, but its kind is not examined here.
 */
#include "share/qzCmdFrame.h"
#include "share/qzCmdMsg.h"

#include <cstring>

const size_t qzCmdFrame::MaxFrameBytes = qzCmdFrame::HeaderBytes + qzCmdMsg::MaxPayloadBytes;

namespace {

const char Magic[4] = {'Q', 'Z', 'C', '1'};

void putU16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

void putU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

uint16_t getU16(const char* p)
{
    // Through a signed char, bytes of 0x80 and above would be sign-extended and spoil the higher
    // bits.
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(u[0] | (u[1] << 8));
}

uint32_t getU32(const char* p)
{
    const unsigned char* u = reinterpret_cast<const unsigned char*>(p);
    return static_cast<uint32_t>(u[0]) | (static_cast<uint32_t>(u[1]) << 8) | (static_cast<uint32_t>(u[2]) << 16) |
           (static_cast<uint32_t>(u[3]) << 24);
}

}  // namespace

std::string qzCmdFrame::encode() const
{
    std::string out;
    out.reserve(HeaderBytes + payload.size());
    out.append(Magic, sizeof Magic);
    putU16(out, kind);
    putU16(out, flags);
    putU32(out, static_cast<uint32_t>(number));
    putU32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
    return out;
}

qzCmdFrame::DecodeResult qzCmdFrame::decode(const char* bytes, size_t length, qzCmdFrame& out)
{
    // Must come first: the reads below reach up to offset 15.
    if (length < HeaderBytes)
        return BadLength;
    if (std::memcmp(bytes, Magic, sizeof Magic) != 0)
        return BadMagic;
    uint32_t payloadBytes = getU32(bytes + 12);
    if (payloadBytes > qzCmdMsg::MaxPayloadBytes || length > MaxFrameBytes)
        return TooLarge;
    // One message is one frame, so surplus bytes are refused as well as missing ones.
    if (length != HeaderBytes + payloadBytes)
        return BadLength;
    uint16_t flags = getU16(bytes + 6);
    // The flag with zero bytes is accepted, which keeps an empty string distinct from no payload.
    if ((flags & ~FlagPayload) != 0 || (payloadBytes > 0 && !(flags & FlagPayload)))
        return BadFlags;
    // Written only after every check has passed, so a refused frame leaves out unchanged.
    out.kind = getU16(bytes + 4);
    out.flags = flags;
    out.number = static_cast<int32_t>(getU32(bytes + 8));
    out.payload.assign(bytes + HeaderBytes, payloadBytes);
    return Decoded;
}

qzCmdFrame qzCmdFrame::makeHello(uint32_t role, uint32_t pid)
{
    qzCmdFrame frame;
    frame.kind = KindHello;
    frame.flags = FlagPayload;
    frame.number = static_cast<int32_t>(pid);
    putU32(frame.payload, role);
    putU32(frame.payload, ProtocolVersion);
    return frame;
}

bool qzCmdFrame::readHello(uint32_t& role, uint32_t& version) const
{
    // Exactly two 32-bit values are expected; on false, role and version keep what the caller had
    // in them.
    if (kind != KindHello || payload.size() != 8)
        return false;
    role = getU32(payload.data());
    version = getU32(payload.data() + 4);
    return true;
}

qzCmdFrame qzCmdFrame::makeBye()
{
    qzCmdFrame frame;
    frame.kind = KindBye;
    return frame;
}
