#pragma once

#include <cstdint>
#include <limits>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/messages/message_type_fwd.hpp"

// A request or one-way message is:  header, `MessageExtrasUp`, arguments.
// A reply is:                       header, flag and `MessageExtrasDown`, status byte, result or error.

namespace quorvel {

inline constexpr std::uint8_t kSuccessStatus = 0;
/// Every other status is a success.
inline constexpr std::uint8_t kErrorStatus = 5;

/// The ten bytes that open every frame.
struct FrameHeader {
    static constexpr std::size_t kSize = 10;
    /// The number of every message that expects no reply.
    static constexpr std::int32_t kOneWayNumber = std::numeric_limits<std::int32_t>::min();

    MessageType Type{};
    std::int32_t Number = kOneWayNumber;  ///< A reply repeats the type and number of its request.
    std::uint16_t Version = Serializer::CurrentVersion;
    bool IsReply = false;

    /// A writer for a new frame, with this header already in it.
    BinaryIO StartFrame() const;
    FrameHeader ForReply() const { return {Type, Number, Version, true}; }

    void Fields(BinaryIO& io);
};

/// A received frame. Its bytes must outlive it.
struct OpenedFrame {
    explicit OpenedFrame(ByteSpan frame);

    FrameHeader Header;
    BinaryIO Reader;  ///< Stands just after the header and reads at the header's version.
};

namespace ZkUtility {

/// The type in a frame's header; -1 when the bytes are too few to hold one.
MessageType MessageTypeFromByteArray(ByteSpan frame);

}  // namespace ZkUtility
}  // namespace quorvel
