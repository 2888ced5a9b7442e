#pragma once

#include <functional>
#include <memory>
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
//     inline constexpr Request<bool(Auth, GameIDType gameID, int turn)> FooAsync{MessageTypes::Foo, Routing::ByGame};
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

// There are hundreds of signatures, so what depends on one is kept small: no `std::function` is made for it.

/// Writes the arguments through a lambda that it only borrows.
class ArgumentWriter {
public:
    template <class Write>
    explicit ArgumentWriter(const Write& write)
        : _write(&write),
          _call([](const void* self, BinaryIO& writer) { (*static_cast<const Write*>(self))(writer); }) {}

    void operator()(BinaryIO& writer) const { _call(_write, writer); }

private:
    const void* _write;
    void (*_call)(const void*, BinaryIO&);
};

/// A callback that waits for its reply.
class ResultHandler {
public:
    virtual ~ResultHandler() = default;

    virtual void ReadResult(BinaryIO& body) = 0;
    /// Calls back with the error, or else with the result that was read.
    virtual void Deliver(std::optional<ServerException> error) = 0;
};

template <class Result>
class CallbackHandler final : public ResultHandler {
public:
    explicit CallbackHandler(MessageReply<Result> callback) : _callback(std::move(callback)) {}

    void ReadResult([[maybe_unused]] BinaryIO& body) override {
        if constexpr (!std::is_void_v<Result>) {
            body(_reply.Value);
        }
    }

    void Deliver(std::optional<ServerException> error) override {
        if (error) {
            Reply<Result> failure;
            failure.Error = std::move(error);
            _callback(std::move(failure));
        } else {
            _callback(std::move(_reply));
        }
    }

private:
    MessageReply<Result> _callback;
    Reply<Result> _reply;
};

void Send(MessageType type, const Destination& destination, ArgumentWriter arguments,
          std::unique_ptr<ResultHandler> handler);
void SendOneWay(MessageType type, const Destination& destination, ArgumentWriter arguments);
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
            this->Type, destination, requests::ArgumentWriter([&](BinaryIO& writer) { writer.Write(args...); }),
            std::unique_ptr<requests::ResultHandler>(new requests::CallbackHandler<Result>(std::move(callback))));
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
        requests::SendOneWay(this->Type, destination,
                             requests::ArgumentWriter([&](BinaryIO& writer) { writer.Write(args...); }));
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
