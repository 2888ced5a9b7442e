#include "server/net/push_versions.hpp"

#include <tuple>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {
namespace {

/// Every message that the server pushes.
constexpr auto kPushed =
    std::tuple(&Message::HandlePubTest, &Message::HandleGameUpdated, &Message::HandleChatRoomNewMessage,
               &Message::HandleGenericDown, &Message::HandleKelvBattleUpdated, &Message::HandleKelvBattleAttacked,
               &Message::HandlePing, &Message::HandleClanWarTimeslotUpdate);

template <class... Args>
Bytes Reframed(const PushedMessage<void(Args...)>& message, OpenedFrame& opened, std::uint16_t version) {
    MessageExtrasUp extras;
    opened.Reader.Bare(extras);
    const typename PushedMessage<void(Args...)>::Arguments arguments = message.ReadArguments(opened.Reader);
    if (!opened.Reader.Unread().empty()) {
        throw FormatError(fmt::format("A push of {} bytes more than its arguments", opened.Reader.Unread().size()));
    }
    FrameHeader header = opened.Header;
    header.Version = version;
    BinaryIO writer = header.StartFrame();
    writer.Bare(extras);
    std::apply([&](const auto&... each) { writer.Write(each...); }, arguments);
    return writer.TakeBytes();
}

}  // namespace

std::uint16_t FrameVersion(ByteSpan frame) {
    return frame.size() < 2 ? 0 : static_cast<std::uint16_t>((frame[0] | frame[1] << 8) & 0x7FFF);
}

Bytes PushAtVersion(ByteSpan frame, std::uint16_t version, std::uint16_t newest) {
    OpenedFrame opened(frame);
    if (opened.Header.Version == version) {
        return {frame.begin(), frame.end()};
    }
    if (opened.Header.Version > newest || version > newest) {
        throw FormatError(fmt::format("A push of version {} cannot be framed at {} by a server that reads up to {}",
                                      opened.Header.Version, version, newest));
    }
    std::optional<Bytes> framed;
    std::apply(
        [&](const auto*... message) {
            ((!framed&& message->Type == opened.Header.Type ? framed = Reframed(*message, opened, version) : framed),
             ...);
        },
        kPushed);
    if (!framed) {
        throw FormatError(fmt::format("{} is no message that the server pushes", ToString(opened.Header.Type)));
    }
    return std::move(*framed);
}

}  // namespace quorvel::server
