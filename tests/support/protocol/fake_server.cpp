#include "tests/support/protocol/fake_server.hpp"

#include <algorithm>

#include "shared/foundation/messages/message_type.hpp"

namespace quorvel::test {

RawCall::RawCall(FakeServer& server, Bytes frame, std::optional<std::string> lbFlag,
                 ConnectionFailureCallback onFailure)
    : Frame(std::move(frame)), LBFlag(std::move(lbFlag)), _server(&server), _onFailure(std::move(onFailure)) {
    OpenedFrame opened(Frame);
    MessageExtrasUp extras;
    opened.Reader.Bare(extras);
    Header = opened.Header;
    Body.assign(opened.Reader.Unread().begin(), opened.Reader.Unread().end());
}

void RawCall::Fail(ErrorTypes type, std::optional<std::string> extraInfo) const {
    BinaryIO writer = BinaryIO::Writer();
    writer.Write(kErrorStatus);
    ServerException(type, std::move(extraInfo)).SerializeBinary(writer);
    AnswerRaw(writer.TakeBytes());
}

void RawCall::AnswerRaw(ByteSpan body) const {
    BinaryIO writer = Header.ForReply().StartFrame();
    writer.Write(std::exchange(_server->NextExtras, std::nullopt));
    Bytes reply = writer.TakeBytes();
    reply.insert(reply.end(), body.begin(), body.end());
    _server->Client().Pump().OnReceiveMessage(reply);
}

FakeServer::FakeServer()
    : _client([this](Bytes frame, std::optional<std::string> lbFlag, ConnectionFailureCallback onFailure) {
          if (Offline) {
              onFailure(*Offline);
          } else {
              _pending.emplace_back(*this, std::move(frame), std::move(lbFlag), std::move(onFailure));
          }
      }) {}

std::vector<MessageType> FakeServer::Pending() const {
    std::vector<MessageType> types;
    for (const RawCall& call : _pending) {
        types.push_back(call.Header.Type);
    }
    return types;
}

RawCall FakeServer::Take(MessageType type) {
    const auto found = std::ranges::find(_pending, type, [](const RawCall& call) { return call.Header.Type; });
    Assert::Fatal(found != _pending.end(), "The client has not sent {}", ToString(type));
    RawCall call = std::move(*found);
    _pending.erase(found);
    return call;
}

void FakeServer::AnswerAll() {
    const auto hasAnswer = [this](const RawCall& call) { return _handlers.contains(call.Header.Type); };
    for (auto next = std::ranges::find_if(_pending, hasAnswer); next != _pending.end();
         next = std::ranges::find_if(_pending, hasAnswer)) {
        const MessageType type = next->Header.Type;
        _handlers.at(type)(Take(type));
    }
}

}  // namespace quorvel::test
