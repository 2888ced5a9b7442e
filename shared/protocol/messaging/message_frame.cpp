#include "shared/protocol/messaging/message_frame.hpp"

#include "shared/foundation/errors/server_exception.hpp"

namespace quorvel {
namespace {

constexpr std::uint16_t kReplyBit = 0x8000;
/// Anything shorter does not even hold a message number.
constexpr std::size_t kShortestFrame = 6;

FrameHeader ReadHeader(ByteSpan frame) {
    if (frame.size() < kShortestFrame) {
        throw CorruptMessageException(fmt::format("Message length = {}", frame.size()));
    }
    return DeserializeBinaryHelper<FrameHeader>(frame);
}

}  // namespace

BinaryIO FrameHeader::StartFrame() const {
    BinaryIO writer = BinaryIO::Writer(Version);
    FrameHeader header = *this;
    writer.Bare(header);
    return writer;
}

void FrameHeader::Fields(BinaryIO& io) {
    std::uint16_t markedVersion = IsReply ? Version | kReplyBit : Version;
    io(markedVersion, Number, Type);
    if (io.IsReading()) {
        Version = markedVersion & ~kReplyBit;
        IsReply = (markedVersion & kReplyBit) != 0;
    }
}

OpenedFrame::OpenedFrame(ByteSpan frame)
    : Header(ReadHeader(frame)), Reader(BinaryIO::Reader(frame.subspan(FrameHeader::kSize), Header.Version)) {}

MessageType ZkUtility::MessageTypeFromByteArray(ByteSpan frame) {
    return frame.size() >= FrameHeader::kSize ? OpenedFrame(frame).Header.Type : MessageType{-1};
}

}  // namespace quorvel
