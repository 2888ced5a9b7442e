#pragma once

#include <functional>
#include <map>

#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/message_pump.hpp"

namespace quorvel {

/// The client's end of the connection to the game server. While one lives, every request goes through it, and it
/// hands what the server pushes to whoever listens. The client never answers a pushed message: one that fails, is
/// unknown or has no listener is logged and dropped.
class ClientMessageHandler : public IMessageHandler {
public:
    explicit ClientMessageHandler(SendRawMessage send);
    ~ClientMessageHandler() override;
    ClientMessageHandler(const ClientMessageHandler&) = delete;
    ClientMessageHandler& operator=(const ClientMessageHandler&) = delete;

    /// The newest one alive; throws when there is none.
    static ClientMessageHandler& Current();
    /// Such a request cannot go by HTTP.
    static bool IsSocketOnly(MessageType type);

    /// Sent with every request.
    MessageExtrasUp ExtrasUp;
    std::function<void(const MessageExtrasDown&)> ProcessExtrasDown;
    /// Names the server instance that holds a game.
    std::function<std::optional<std::string>(GameIDType)> LBFlagForGame;
    /// Hears every refusal before its caller does, for what a refusal says of the player's own state.
    std::function<void(const ServerException&)> RefusalReceived;

    MessagePump& Pump() { return _pump; }

    /// Replaces the type's listener. It is dropped when its owner's lifetime ends.
    void SetListener(MessageType type, LifetimeToken owner, std::function<void(BinaryIO& arguments)> listener);

    void ValidateVersionIsInRange(std::uint16_t version) const override;
    std::optional<Bytes> HandleMessage(const HandleMessageContext& context, BinaryIO& arguments) override;
    bool MessageIsOneWay(const FrameHeader&) const override { return true; }
    MessageExtrasUp MakeExtrasUp() const override { return ExtrasUp; }
    void ReceiveExtrasDown(const MessageExtrasDown& extras) override;

private:
    struct Listener {
        LifetimeToken Owner;
        std::function<void(BinaryIO&)> Callback;
    };

    MessagePump _pump;
    std::map<MessageType, Listener> _listeners;
    ClientMessageHandler* _outer;
};

}  // namespace quorvel
