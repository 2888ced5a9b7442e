// What the server sends the client: replies to every request, and pushed messages, each read by the declaration's own
// reader through the client's message pump, as the socket's and the HTTP transport's frames are.
#include <cstring>
#include <map>
#include <optional>

#include <wire_declarations.inc>  // made by the build from the declarations

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/messaging/request.hpp"
#include "tests/fuzz/fuzz_input.hpp"

using namespace quorvel;

namespace {

/// How a reader refuses bytes that are not a message of its kind.
template <class F>
void Refusing(F&& read) {
    fuzz::Refused<EndOfDataException, CorruptMessageException, ProtocolException, ServerException, FormatError>(
        std::forward<F>(read));
}

class Client {
public:
    Client() {
#define QUORVEL_ADD(declaration) Add(declaration);
        QUORVEL_EACH_DECLARATION(QUORVEL_ADD)
#undef QUORVEL_ADD
    }

    /// Sends a request of the type, with empty arguments, and returns its frame's message number, or nothing for a
    /// type that is not a request.
    std::optional<std::array<std::uint8_t, 4>> Ask(MessageType type) {
        const auto ask = _asks.find(type);
        if (ask == _asks.end()) {
            return std::nullopt;
        }
        _sent.clear();
        ask->second();
        std::array<std::uint8_t, 4> number{};
        std::memcpy(number.data(), _sent.data() + 2, number.size());
        return number;
    }

    MessagePump& Pump() {
        return _handler.Pump();
    }

private:
    template <class Result, class... Args>
    void Add(const Request<Result(Args...)>& request) {
        _asks[request.Type] = [&request] { request.SendTo({}, Args{}..., [](Reply<Result>) {}); };
    }

    template <class... Args>
    void Add(const OneWayRequest<void(Args...)>&) {}

    template <class... Args>
    void Add(const PushedMessage<void(Args...)>& message) {
        _handler.SetListener(message.Type, _lifetime.Token(), [](BinaryIO& arguments) {
            // The pump drops whatever a pushed message throws, so the refusals are sorted out here.
            Refusing([&] { PushedMessage<void(Args...)>::ReadArguments(arguments); });
        });
    }

    Bytes _sent;
    ClientMessageHandler _handler{
        [this](Bytes frame, std::optional<std::string>, ConnectionFailureCallback) { _sent = std::move(frame); }};
    std::map<MessageType, std::function<void()>> _asks;
    Lifetime _lifetime;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Client client;
    Bytes frame(data, data + size);
    if (frame.size() >= FrameHeader::kSize) {
        // A reply answers the request that waits with its number, so a request of its type is sent first.
        std::optional<FrameHeader> header;
        Refusing([&] { header = OpenedFrame(frame).Header; });
        if (header && header->IsReply) {
            if (const auto number = client.Ask(header->Type)) {
                std::memcpy(frame.data() + 2, number->data(), number->size());
            }
        }
    }
    Refusing([&] { client.Pump().OnReceiveMessage(frame); });
    // Anything that was asked and not answered is failed now, as a time-out would, so that nothing piles up.
    client.Pump().CancelTimedOutReplies(-1);
    return 0;
}
