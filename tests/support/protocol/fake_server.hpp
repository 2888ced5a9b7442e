#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/messaging/request.hpp"

namespace quorvel::test {

class FakeServer;

/// A request that has reached the fake server. Until the test answers it, the client keeps waiting.
class RawCall {
public:
    RawCall(FakeServer& server, Bytes frame, std::optional<std::string> lbFlag, ConnectionFailureCallback onFailure);

    Bytes Frame;
    FrameHeader Header;
    Bytes Body;  ///< The arguments: what follows the header and the extras.
    std::optional<std::string> LBFlag;

    void Fail(ErrorTypes type, std::optional<std::string> extraInfo = std::nullopt) const;
    void Disconnect(const std::string& reason = "Connection lost") const { _onFailure(reason); }
    /// Answers with these bytes from the status byte on.
    void AnswerRaw(ByteSpan body) const;

private:
    FakeServer* _server;
    ConnectionFailureCallback _onFailure;
};

/// The same with its arguments decoded.
template <class Declaration>
class Call : public RawCall {
public:
    explicit Call(RawCall raw) : RawCall(std::move(raw)), Arguments(Decode(Body)) {}

    typename Declaration::Arguments Arguments;

    template <class... Value>
    void Answer(Value&&... result) const {
        BinaryIO writer = BinaryIO::Writer();
        Declaration::WriteResult(writer, typename Declaration::ResultType(std::forward<Value>(result))...);
        AnswerRaw(writer.TakeBytes());
    }

private:
    static auto Decode(ByteSpan body) {
        BinaryIO reader = BinaryIO::Reader(body);
        return Declaration::ReadArguments(reader);
    }
};

/// Stands in for the game server for as long as it lives. Requests travel through the real pump as real frames, and
/// nothing is answered until the test says so:
///
///     viewModel.Commit();
///     server.Take(Message::SendOrdersAsync).Answer(false);
class FakeServer {
public:
    FakeServer();

    /// Rides on the next reply.
    std::optional<MessageExtrasDown> NextExtras;
    /// While set, every send fails at once with this reason.
    std::optional<std::string> Offline;

    ClientMessageHandler& Client() { return _client; }
    /// The requests not yet taken, oldest first.
    std::vector<MessageType> Pending() const;

    /// The oldest request of the kind; throws when there is none.
    RawCall Take(MessageType type);
    template <class Declaration>
    Call<Declaration> Take(const Declaration& request) {
        return Call<Declaration>(Take(request.Type));
    }

    /// A standing answer for `AnswerAll`. The handler takes the request's arguments and returns its result or throws
    /// a `ServerException`.
    template <class Declaration, class Handler>
    void On(const Declaration& request, Handler handler) {
        _handlers[request.Type] = [handler](RawCall raw) mutable { Serve(Call<Declaration>(std::move(raw)), handler); };
    }
    /// Answers every request that has a standing answer, including those that the answers give rise to.
    void AnswerAll();

    template <class Declaration, class... Args>
    void Push(const Declaration& message, const Args&... args) {
        _client.Pump().OnReceiveMessage(message.Frame(args...));
    }

private:
    template <class Declaration, class Handler>
    static void Serve(Call<Declaration> call, Handler& handler) {
        BinaryIO writer = BinaryIO::Writer();
        try {
            if constexpr (!requires { typename Declaration::ResultType; }) {
                return std::apply(handler, call.Arguments);
            } else if constexpr (std::is_void_v<typename Declaration::ResultType>) {
                std::apply(handler, call.Arguments);
                Declaration::WriteResult(writer);
            } else {
                Declaration::WriteResult(writer, typename Declaration::ResultType(std::apply(handler, call.Arguments)));
            }
        } catch (const ServerException& error) {
            return call.Fail(error.ErrorType, error.ExtraInfo);
        }
        call.AnswerRaw(writer.TakeBytes());
    }

    ClientMessageHandler _client;
    std::deque<RawCall> _pending;
    std::map<MessageType, std::function<void(RawCall)>> _handlers;
};

}  // namespace quorvel::test
