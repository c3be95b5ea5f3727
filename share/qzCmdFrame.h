#pragma once
// The wire form of one message on a command channel: a 16-byte header ("QZC1", kind, flags, number,
// payload length, little-endian) and the payload. One pipe message carries exactly one frame.
#include <cstddef>
#include <cstdint>
#include <string>

struct qzCmdFrame
{
    // Kinds of the channel's own frames, outside the command numbering.
    static constexpr uint16_t KindHello = 0x7F01;
    static constexpr uint16_t KindBye = 0x7F02;
    static constexpr uint16_t FlagPayload = 1;
    static constexpr size_t HeaderBytes = 16;
    // Header plus the largest payload.
    static const size_t MaxFrameBytes;
    static constexpr uint32_t ProtocolVersion = 1;

    uint16_t kind = 0;
    uint16_t flags = 0;
    int32_t number = 0;
    std::string payload;

    bool hasPayload() const { return (flags & FlagPayload) != 0; }

    enum DecodeResult { Decoded, BadMagic, BadLength, TooLarge, BadFlags };
    std::string encode() const;
    static DecodeResult decode(const char* bytes, size_t length, qzCmdFrame& out);

    // The hello: number = the sender's process id, payload = role and protocol version.
    static qzCmdFrame makeHello(uint32_t role, uint32_t pid);
    bool readHello(uint32_t& role, uint32_t& version) const;
    static qzCmdFrame makeBye();
};
