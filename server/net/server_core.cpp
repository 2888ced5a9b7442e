#include "server/net/server_core.hpp"

#include <thread>

#include "shared/foundation/errors/server_exception.hpp"
#include "shared/protocol/messaging/message_pump.hpp"

namespace quorvel::server {
namespace {

/// Each hash holds 64 MiB while it runs.
constexpr int kHashesAtOnce = 4;

int WorkerCount(const ServerOptions& options) {
    return options.Workers > 0 ? options.Workers : static_cast<int>(std::max(2U, std::thread::hardware_concurrency()));
}

/// The server's end of one message: every frame from the other side opens an exchange, and is answered.
class ServerMessageHandler final : public IMessageHandler {
public:
    ServerMessageHandler(ServerCore& core, const Origin& from) : _core(core), _from(from) {}

    MessagePump* Pump = nullptr;
    bool MayHash = true;
    /// Whether the message stopped before a hash that it may not do here.
    bool Deferred = false;

    void ValidateVersionIsInRange(std::uint16_t version) const override {
        if (version < Serializer::CurrentVersion) {
            throw ServerException(ErrorTypes::ClientOutOfDate);
        }
        if (version > Serializer::CurrentVersion) {
            throw ServerException(ErrorTypes::ClientVersionTooHigh);
        }
    }

    std::optional<Bytes> HandleMessage(const HandleMessageContext& context, BinaryIO& arguments) override {
        Call call{_core, _from, context};
        call.MayHash = MayHash;
        BinaryIO reply = Pump->StartReply(context);
        try {
            _core.Handlers.Handle(call, arguments, reply);
        } catch (const HashingDeferred&) {
            Deferred = true;
            return std::nullopt;
        }
        for (const auto& then : call.AfterCommit) {
            then();
        }
        if (_core.Handlers.IsOneWay(context.Header.Type)) {
            return std::nullopt;
        }
        return reply.TakeBytes();
    }

    std::optional<MessageExtrasDown> MakeExtrasDown(const HandleMessageContext& context) override {
        return _core.ExtrasDown ? _core.ExtrasDown(context) : std::nullopt;
    }

    bool MessageIsOneWay(const FrameHeader& header) const override {
        return header.Number == FrameHeader::kOneWayNumber || _core.Handlers.IsOneWay(header.Type);
    }

private:
    ServerCore& _core;
    const Origin& _from;
};

}  // namespace

ServerCore::ServerCore(ServerOptions options)
    : Options(std::move(options)),
      Db(Options.DataDir / "quorvel.db"),
      Sockets(Options.SessionTimeout),
      Workers(WorkerCount(Options)),
      Hashers(kHashesAtOnce) {}

ServerCore::~ServerCore() {
    Background.clear();
    Workers.join();
    Hashers.join();
    // What is still queued is answered while the handlers are there.
    Db.Drain();
}

std::optional<Bytes> ServerCore::Answer(ByteSpan frame, const Origin& from) {
    return *Answer(frame, from, true);
}

std::optional<std::optional<Bytes>> ServerCore::AnswerWithoutHashing(ByteSpan frame, const Origin& from) {
    return Answer(frame, from, false);
}

std::optional<std::optional<Bytes>> ServerCore::Answer(ByteSpan frame, const Origin& from, bool mayHash) {
    if (frame.size() > kLargestFrame) {
        return Refuse(frame, ErrorTypes::ArgumentError,
                      fmt::format("A frame of {} bytes is over the limit of {}", frame.size(), kLargestFrame));
    }
    ServerMessageHandler handler(*this, from);
    handler.MayHash = mayHash;
    MessagePump pump(handler, nullptr);
    handler.Pump = &pump;
    std::optional<Bytes> reply = pump.OnReceiveMessage(frame);
    if (handler.Deferred) {
        return std::nullopt;
    }
    return reply;
}

void ServerCore::AnswerInNextCommit(Bytes frame, Origin from, std::function<void(std::optional<Bytes>)> then) {
    struct Answering {
        Bytes Frame;
        Origin From;
        bool Answered = false;
        std::optional<Bytes> Reply;
    };
    auto answering = std::make_shared<Answering>(Answering{std::move(frame), std::move(from)});
    Db.WriteThen(
        [this, answering](Transaction&) {
            // The handler's own write joins this commit in a savepoint of its own.
            answering->Reply = Answer(answering->Frame, answering->From);
            answering->Answered = true;
        },
        [this, answering, then = std::move(then)](std::exception_ptr error) {
            if (error) {
                answering->Reply.reset();
                try {
                    std::rethrow_exception(error);
                } catch (const std::exception& failure) {
                    Log("A frame from {} was not answered: {}", answering->From.Address, failure.what());
                }
                if (answering->Answered) {
                    // The reply said what the handler did, and the commit that kept it failed.
                    answering->Reply = Refuse(answering->Frame, ErrorTypes::ServerError, "The change was not saved");
                }
            }
            then(std::move(answering->Reply));
        });
}

std::optional<Bytes> ServerCore::Refuse(ByteSpan frame, ErrorTypes error, const std::string& details) {
    const Origin nobody;
    ServerMessageHandler handler(*this, nobody);
    MessagePump pump(handler, nullptr);
    handler.Pump = &pump;
    return pump.BuildErrorReply(HandleMessageContext{OpenedFrame(frame).Header}, error, details);
}

}  // namespace quorvel::server
