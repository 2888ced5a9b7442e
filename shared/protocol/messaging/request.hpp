#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <type_traits>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/messaging/reply.hpp"

// Each message is declared once, by its number and a signature whose types give the wire forms:
//
//     inline constexpr Request<bool(Auth, GameIDType gameID, int turn)> FooAsync{MessageType::Foo, Routing::ByGame};
//
// The client calls it, `Message::FooAsync(auth, gameID, 3, callback)`, and a server uses the same declaration to
// read the arguments and write the result.

namespace quorvel {

enum class Routing {
    AnyServer,
    ByGame,  ///< To the server instance that holds the game named by the first `GameIDType` argument.
};

namespace requests {

/// Where one message goes. It can also name a server instance outright.
struct Destination {
    std::optional<GameIDType> Game;
    std::optional<std::string> LBFlag;
};

using ArgumentWriter = std::function<void(BinaryIO&)>;
/// Gets the error, or else a reader that stands at the result. It is called again, with an error, when it throws
/// without having set `delivered`.
using ResultHandler = std::function<void(std::optional<ServerException> error, BinaryIO* result, bool& delivered)>;

void Send(MessageType type, const Destination& destination, const ArgumentWriter& arguments, ResultHandler handler);
void SendOneWay(MessageType type, const Destination& destination, const ArgumentWriter& arguments);
void Listen(MessageType type, const Lifetime& owner, std::function<void(BinaryIO&)> listener);
/// A writer for a frame that a server pushes, standing at the arguments.
BinaryIO StartPush(MessageType type);

/// What the three kinds of declaration share.
template <class... Args>
class Declaration {
public:
    using Arguments = std::tuple<Args...>;

    const MessageType Type;

    constexpr explicit Declaration(MessageType type, Routing routing = Routing::AnyServer)
        : Type(type), _routing(routing) {
        if (routing == Routing::ByGame && !(std::is_same_v<Args, GameIDType> || ...)) {
            throw std::logic_error("A message that is routed by game needs a GameIDType argument");
        }
    }

    static Arguments ReadArguments([[maybe_unused]] BinaryIO& reader) { return Arguments{reader.Read<Args>()...}; }

protected:
    Destination DestinationOf(const Args&... args) const {
        Destination destination;
        [[maybe_unused]] const auto consider = [&]<class T>([[maybe_unused]] const T& argument) {
            if constexpr (std::is_same_v<T, GameIDType>) {
                if (_routing == Routing::ByGame && !destination.Game) {
                    destination.Game = argument;
                }
            }
        };
        (consider(args), ...);
        return destination;
    }

private:
    Routing _routing;
};

}  // namespace requests

template <class Signature>
class Request;

/// A message to the server that is answered. A result that is a record belongs in a `std::optional`, since a success
/// may come without it.
template <class Result, class... Args>
class Request<Result(Args...)> : public requests::Declaration<Args...> {
public:
    using ResultType = Result;
    using requests::Declaration<Args...>::Declaration;

    void operator()(const Args&... args, MessageReply<Result> callback) const {
        SendTo(this->DestinationOf(args...), args..., std::move(callback));
    }

    void SendTo(const requests::Destination& destination, const Args&... args, MessageReply<Result> callback) const {
        static_assert(!binary::Record<Result>, "Declare the result as a std::optional");
        Assert::Fatal(callback, "A request needs a callback");
        requests::Send(
            this->Type, destination, [&](BinaryIO& writer) { writer.Write(args...); },
            [callback = std::move(callback)](std::optional<ServerException> error, [[maybe_unused]] BinaryIO* result,
                                             bool& delivered) {
                Reply<Result> reply;
                reply.Error = std::move(error);
                if constexpr (!std::is_void_v<Result>) {
                    if (result) {
                        (*result)(reply.Value);
                    }
                }
                delivered = true;
                callback(std::move(reply));
            });
    }

    /// For a server: the success status and the result, if the request has one.
    template <std::same_as<Result>... Value>
    requires(sizeof...(Value) == (std::is_void_v<Result> ? 0 : 1)) static void WriteResult(BinaryIO& writer,
                                                                                           const Value&... value) {
        writer.Write(kSuccessStatus, value...);
    }
};

template <class Signature>
class OneWayRequest;

/// A message to the server that gets no answer. Nobody learns when it is lost.
template <class... Args>
class OneWayRequest<void(Args...)> : public requests::Declaration<Args...> {
public:
    using requests::Declaration<Args...>::Declaration;

    void operator()(const Args&... args) const { SendTo(this->DestinationOf(args...), args...); }

    void SendTo(const requests::Destination& destination, const Args&... args) const {
        requests::SendOneWay(this->Type, destination, [&](BinaryIO& writer) { writer.Write(args...); });
    }
};

template <class Signature>
class PushedMessage;

/// A message that the server sends unasked.
template <class... Args>
class PushedMessage<void(Args...)> : public requests::Declaration<Args...> {
public:
    using requests::Declaration<Args...>::Declaration;

    /// Replaces the message's one listener. It hears nothing once `owner` has ended.
    void Listen(const Lifetime& owner, std::function<void(Args...)> listener) const {
        requests::Listen(this->Type, owner, [listener = std::move(listener)](BinaryIO& reader) {
            std::apply(listener, PushedMessage::ReadArguments(reader));
        });
    }

    /// For a server: the whole frame.
    Bytes Frame(const Args&... args) const {
        BinaryIO writer = requests::StartPush(this->Type);
        writer.Write(args...);
        return writer.TakeBytes();
    }
};

}  // namespace quorvel
