#include "server/net/socket_connection.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include <boost/asio/bind_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "server/net/push_versions.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_packets.hpp"
#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/messaging/message_frame.hpp"

namespace quorvel::server {
namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

constexpr std::string_view kMessage = "3:::";
/// U+FFFD, which stands before each packet's length and before the packet in a payload of several. Lengths count
/// characters, which are bytes in the packets that are joined.
constexpr std::string_view kPayloadMark = "\xEF\xBF\xBD";

bool IsAscii(std::string_view packet) {
    return std::ranges::all_of(packet, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
/// The answer to a heartbeat names the socket's player from this version on.
constexpr std::uint8_t kHeartbeatVersion = 2;
/// What the answer names for a socket that nobody signed in on.
constexpr PlayerIDType kNobody{-600};
/// Socket.IO's error packet for a session that the server does not know: "client not handshaken", "reconnect".
constexpr std::string_view kUnknownSession = "7:::1+0";
/// What is queued has this long to go, and the closing handshake after it, before a closing socket is dropped.
constexpr std::chrono::seconds kClosingTimeout{5};

}  // namespace

SocketConnection::SocketConnection(ServerCore& core, beast::tcp_stream stream, std::string address,
                                   ConnectionLimits::Slot place, std::string session,
                                   std::optional<PlayerIDType> player)
    : _core(core),
      _ws(Stream(std::move(stream).release_socket())),
      _heartbeat(_ws.get_executor()),
      _place(std::move(place)),
      _session(std::move(session)),
      _player(player),
      _address(std::move(address)) {}

void SocketConnection::Start(Upgrade upgrade) {
    beast::get_lowest_layer(_ws).expires_never();
    beast::get_lowest_layer(_ws).rate_policy().read_limit(_core.Options.SocketReadBytesPerSecond);
    _framesCounted = std::chrono::steady_clock::now();
    _framesLeft = _core.Options.SocketFrameBurst;
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // A payload goes as one frame, in one write, however long: split into frames of a few kilobytes, a burst of
    // pushes would cost a socket a system call for each.
    _ws.auto_fragment(false);
    // Beyond it the socket closes, so that no socket holds more than this of a message being read.
    _ws.read_message_max(kLargestMessage);
    _ws.async_accept(upgrade, [self = shared_from_this()](beast::error_code error) {
        if (error) {
            return self->Ended();
        }
        self->_accepted = true;
        self->_lastHeard = std::chrono::steady_clock::now();
        if (!self->_core.Sockets.Attach(self->_session, self)) {
            self->Send(std::string(kUnknownSession));
            self->Close();
            return;
        }
        self->Note("opened");
        self->Send("1::");
        self->Beat();
        self->ReadNext();
    });
}

std::vector<std::string> SocketConnection::Log() const {
    const std::scoped_lock lock(_logMutex);
    std::vector<std::string> lines;
    for (const Noted& noted : _log) {
        std::string line = fmt::format("{} {}", ToString(noted.At), noted.What);
        if (noted.Type) {
            line += " " + ToString(*noted.Type);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Kept as it happened and put in words only when asked for, since every push to every socket is noted.
constexpr std::size_t kLongestLog = 200;
/// A socket's writes queued for the commit together at most, as many as one commit on PostgreSQL takes.
constexpr std::size_t kMostWritesAnsweredTogether = 32;

void SocketConnection::Note(std::string_view what, ByteSpan frame) {
    Noted noted{.At = TimeZk::UtcNow(), .What = what};
    if (!frame.empty()) {
        noted.Type = ZkUtility::MessageTypeFromByteArray(frame);
    }
    const std::scoped_lock lock(_logMutex);
    _log.push_back(noted);
    if (_log.size() > kLongestLog) {
        _log.pop_front();
    }
}

void SocketConnection::NoteSent(std::span<const EncodedFrame> frames) {
    const DateTime now = TimeZk::UtcNow();
    const std::scoped_lock lock(_logMutex);
    for (const EncodedFrame& frame : frames.last(std::min(frames.size(), kLongestLog))) {
        _log.push_back(Noted{.At = now, .What = "sent", .Type = frame.Type});
    }
    while (_log.size() > kLongestLog) {
        _log.pop_front();
    }
}

EncodedFrame SocketConnection::Encode(const Bytes& frame) {
    // Replies and pushes alike: what the client reads.
    FuzzSeeds::Keep("client_wire", AsText(frame));
    std::string text;
    text.reserve(kMessage.size() + 2 * frame.size());
    text += kMessage;
    SocketPackets::AppendHex(text, frame);
    return {std::make_shared<const std::string>(std::move(text)), ZkUtility::MessageTypeFromByteArray(frame)};
}

void SocketConnection::SendFrame(const Bytes& frame) {
    const EncodedFrame encoded = Encode(frame);
    SendFrames({&encoded, 1});
}

void SocketConnection::SendFrames(std::span<const EncodedFrame> frames) {
    QueueFrames(frames, false);
}

void SocketConnection::QueueFrames(std::span<const EncodedFrame> frames, bool fromItsThread) {
    NoteSent(frames);
    std::vector<Queued> packets;
    packets.reserve(frames.size());
    for (const EncodedFrame& frame : frames) {
        // "3:::" and hexadecimal digits.
        packets.push_back(Queued{frame.Packet, true});
    }
    Queue(packets, fromItsThread);
}

void SocketConnection::Send(std::string packet) {
    const bool ascii = IsAscii(packet);
    const Queued queued{std::make_shared<const std::string>(std::move(packet)), ascii};
    Queue({&queued, 1}, false);
}

void SocketConnection::Queue(std::span<const Queued> packets, bool fromItsThread) {
    std::size_t bytes = 0;
    for (const Queued& packet : packets) {
        bytes += packet.Text->size();
    }
    const std::size_t queued = _queuedBytes.fetch_add(bytes) + bytes;
    if (queued > kMostQueuedBytes || (queued > kFreeQueuedBytes && !_holdsBehind && !HoldBehindRoom())) {
        _queuedBytes -= bytes;
        if (!_fellBehind.exchange(true)) {
            boost::asio::post(_ws.get_executor(), [self = shared_from_this()] { self->FellBehind(); });
        }
        return;
    }
    // Packets from other threads wait here, so that a burst of them costs the socket's thread one task, not one each.
    // A reply that reached the socket's thread in a task of its own is written at once unless packets of others wait
    // before it: a second task would wake another network thread for nothing and hold the reply back by a turn of the
    // reactor.
    {
        const std::scoped_lock lock(_pendingMutex);
        const bool taskPosted = !_pending.empty();
        if (!fromItsThread || taskPosted) {
            _pending.insert(_pending.end(), packets.begin(), packets.end());
            if (taskPosted) {
                return;
            }
        }
    }
    if (fromItsThread) {
        return Take({packets.begin(), packets.end()});
    }
    boost::asio::post(_ws.get_executor(), [self = shared_from_this()] {
        std::vector<Queued> arrived;
        {
            const std::scoped_lock lock(self->_pendingMutex);
            arrived.swap(self->_pending);
        }
        self->Take(std::move(arrived));
    });
}

bool SocketConnection::HoldBehindRoom() {
    const std::scoped_lock lock(_behindMutex);
    if (!_behind) {
        _behind = _core.Connections.ReserveReply(_address, kMostQueuedBytes);
    }
    _holdsBehind = _behind.has_value();
    return _holdsBehind;
}

void SocketConnection::Take(std::vector<Queued> arrived) {
    if (_ended || !_accepted || _closing) {
        for (const Queued& packet : arrived) {
            _queuedBytes -= packet.Text->size();
        }
        return;
    }
    std::ranges::move(arrived, std::back_inserter(_outbox));
    if (!_writing) {
        WriteNext();
    }
}

void SocketConnection::WriteNext() {
    // What queued while the last write was under way goes together, as one payload of the protocol in one frame, so
    // that a room's burst of messages costs a socket one write for each wake rather than one for each message.
    if (_outbox.size() > 1 && std::ranges::all_of(_outbox, &Queued::Ascii)) {
        std::size_t size = 0;
        for (const Queued& packet : _outbox) {
            size += packet.Text->size() + 2 * kPayloadMark.size() + 10;
        }
        auto payload = std::make_shared<std::string>();
        payload->reserve(size);
        _writingBytes = 0;
        for (const Queued& packet : _outbox) {
            fmt::format_to(std::back_inserter(*payload), "{}{}{}", kPayloadMark, packet.Text->size(), kPayloadMark);
            payload->append(*packet.Text);
            _writingBytes += packet.Text->size();
        }
        _outbox.clear();
        _writing = std::move(payload);
    } else {
        _writing = std::move(_outbox.front().Text);
        _writingBytes = _writing->size();
        _outbox.pop_front();
    }
    _ws.text(true);
    _ws.async_write(boost::asio::buffer(*_writing), [self = shared_from_this()](beast::error_code error, std::size_t) {
        self->_writing.reset();
        self->_queuedBytes -= std::exchange(self->_writingBytes, 0);
        if (self->_holdsBehind && self->_queuedBytes == 0) {
            const std::scoped_lock lock(self->_behindMutex);
            self->_behind.reset();
            self->_holdsBehind = false;
        }
        if (error) {
            return self->Ended();
        }
        if (!self->_outbox.empty()) {
            self->WriteNext();
        } else if (self->_closing) {
            self->CloseNow();
        }
    });
}

void SocketConnection::ReadNext() {
    _ws.async_read(_buffer, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error) {
            return self->Ended();
        }
        const std::string packet = beast::buffers_to_string(self->_buffer.data());
        self->_buffer.consume(self->_buffer.size());
        self->_lastHeard = std::chrono::steady_clock::now();
        self->Received(packet);
        if (self->_ended) {
            return;
        }
        if (self->_unanswered >= kMostUnanswered) {
            self->_readingStopped = true;
            // An answer may have come between the test and the flag, and seen no flag.
            if (self->_unanswered >= kMostUnanswered || !self->_readingStopped.exchange(false)) {
                return;
            }
        }
        self->ReadNext();
    });
}

void SocketConnection::Answered() {
    const int unanswered = --_unanswered;
    if (unanswered == 0 && _finishing) {
        // Its answer was queued before.
        Close();
    }
    if (unanswered < kMostUnanswered && _readingStopped.exchange(false)) {
        boost::asio::post(_ws.get_executor(), [self = shared_from_this()] {
            if (!self->_ended) {
                self->ReadNext();
            }
        });
    }
}

void SocketConnection::Received(const std::string& packet) {
    FuzzSeeds::Keep("socket_io", packet);
    const auto [type, data] = SocketPackets::Parse(packet);
    switch (type) {
        case '0': Close(); break;
        case '3': ReceivedData(std::string(data)); break;
        default:
            // Heartbeats ('2') have done their work by being heard; connects, events and no-ops need nothing.
            break;
    }
}

void SocketConnection::ReceivedData(const std::string& data) {
    if (!MaySendFrame()) {
        // Refused from its header, the only part of it that is decoded; a heartbeat's question goes unanswered.
        try {
            const Bytes header =
                SharedUtility::HexStringToByteArray(std::string_view(data).substr(0, 2 * FrameHeader::kSize));
            if (!data.starts_with(SocketPackets::kHeartbeatAsk) && header.size() == FrameHeader::kSize &&
                OpenedFrame(header).Header.Number != FrameHeader::kOneWayNumber) {
                // In the words of every other limit, which the client shows as they are.
                const double wait = (1 - _framesLeft) / std::max(_core.Options.SocketFramesPerSecond, 1e-9);
                if (const auto refusal =
                        _core.Refuse(header, ErrorTypes::DenialOfService,
                                     ServerRefusals::TooManyAttempts(static_cast<int>(std::ceil(wait))))) {
                    SendFrame(*refusal);
                }
            }
        } catch (const std::exception&) {
            // A header that cannot be read gets no answer, as for a frame that was decoded whole.
        }
        return;
    }
    if (data.starts_with(SocketPackets::kHeartbeatAsk)) {
        AnswerHeartbeat(data);
        return;
    }
    std::optional<Bytes> decoded = SocketPackets::FrameOfHex(data);
    if (!decoded) {
        _core.Log("Socket from {} sent {} characters that are no frame", _address, data.size());
        return;
    }
    Bytes frame = std::move(*decoded);
    if (_version.load(std::memory_order_acquire) == 0) {
        Spoke(FrameVersion(frame));
    }
    const MessageType type = ZkUtility::MessageTypeFromByteArray(frame);
    ++_unanswered;
    if (_core.Handlers.HashesSometimes(type)) {
        // Tried first on the workers, beside the socket's other frames; only one that hashes waits for the hashers.
        boost::asio::post(_core.Workers, [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->Note("received", frame);
            try {
                if (const auto answer = self->_core.AnswerWithoutHashing(frame, self->Here())) {
                    if (*answer) {
                        self->SendFrame(**answer);
                    }
                    return self->Answered();
                }
            } catch (const std::exception& error) {
                self->_core.Log("Socket from {} sent an unreadable frame: {}", self->_address, error.what());
                return self->Answered();
            }
            self->Hash(std::move(frame));
        });
        return;
    }
    if (_core.Handlers.IsSlow(type)) {
        // A password is hashed apart, beside the socket's other frames.
        Note("received", frame);
        Hash(std::move(frame));
        return;
    }
    _frames.push_back(std::move(frame));
    AnswerInOrder();
}

std::uint16_t SocketConnection::PushVersion() const {
    if (const std::uint16_t version = _version.load(std::memory_order_acquire)) {
        return version;
    }
    // A device says its version with its first frame, and one that only listens may never send one: until it does,
    // it hears what every process of the farm reads, which the device of the oldest release served reads too.
    return _core.Db.Records().Writes();
}

void SocketConnection::Spoke(std::uint16_t version) {
    if (version == 0 || version > _core.Db.Records().Reads()) {
        // A device that this server does not serve is refused its frame, and is told nothing that it cannot read.
        return;
    }
    _version.store(version, std::memory_order_release);
}

bool SocketConnection::MaySendFrame() {
    const auto now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> since = now - _framesCounted;
    _framesCounted = now;
    _framesLeft =
        std::min(_core.Options.SocketFrameBurst, _framesLeft + since.count() * _core.Options.SocketFramesPerSecond);
    if (_framesLeft < 1) {
        return false;
    }
    _framesLeft -= 1;
    return true;
}

void SocketConnection::AnswerInOrder() {
    while (_run.empty() && !_frames.empty() && AnswerFromKept()) {
    }
    if (!_run.empty() || _frames.empty()) {
        return;
    }
    // A write of a turn is worked out ahead on the turns' threads and reaches the commit when it is done, so it is
    // answered alone: a write queued beside it could reach the commit first.
    const auto batchable = [this](const Bytes& frame) {
        const MessageType type = ZkUtility::MessageTypeFromByteArray(frame);
        return _core.Handlers.Writes(type) && !_core.Handlers.PlaysTurn(type);
    };
    std::vector<Bytes> run;
    run.push_back(std::move(_frames.front()));
    _frames.pop_front();
    if (batchable(run.front())) {
        while (!_frames.empty() && run.size() < kMostWritesAnsweredTogether && batchable(_frames.front())) {
            run.push_back(std::move(_frames.front()));
            _frames.pop_front();
        }
    }
    _run.assign(run.size(), std::nullopt);
    _runSent = 0;
    for (std::size_t place = 0; place < run.size(); ++place) {
        Bytes& frame = run[place];
        Note("received", frame);
        // Back on the socket's thread, which sends the answers in their order and takes the next frame once they are
        // all sent.
        auto answered = [weak = weak_from_this(), place](std::optional<Bytes> answer) {
            const auto self = weak.lock();
            if (!self) {
                return;
            }
            boost::asio::post(self->_ws.get_executor(), [self, place, answer = std::move(answer)]() mutable {
                self->AnswerOfRun(place, std::move(answer));
            });
        };
        if (!_core.Handlers.Writes(ZkUtility::MessageTypeFromByteArray(frame))) {
            boost::asio::post(_core.Workers, [self = shared_from_this(), frame = std::move(frame),
                                              answered = std::move(answered)] { answered(self->AnswerNow(frame)); });
            continue;
        }
        // A write waits for no worker here: one that plays a turn is worked out on threads apart from the reads, and
        // the others are queued for the store's next commit at once. The frames after them wait for their commits,
        // so that they see what those changed.
        _core.AnswerInNextCommit(std::move(frame), Here(), std::move(answered));
    }
}

bool SocketConnection::AnswerFromKept() {
    const Bytes& frame = _frames.front();
    if (!_core.Handlers.IsOftenKept(ZkUtility::MessageTypeFromByteArray(frame))) {
        return false;
    }
    std::optional<std::optional<Bytes>> answer;
    try {
        answer = _core.AnswerFromKept(frame, Here());
    } catch (const std::exception&) {
        // Told as the worker meets it.
    }
    if (!answer) {
        return false;
    }
    Note("received", frame);
    _frames.pop_front();
    if (*answer) {
        SendFrame(**answer);
    }
    Answered();
    return true;
}

void SocketConnection::AnswerOfRun(std::size_t place, std::optional<Bytes> answer) {
    if (place >= _run.size()) {
        return;
    }
    _run[place].emplace(std::move(answer));
    while (_runSent < _run.size() && _run[_runSent]) {
        if (*_run[_runSent]) {
            const EncodedFrame encoded = Encode(**_run[_runSent]);
            QueueFrames({&encoded, 1}, true);
        }
        Answered();
        ++_runSent;
    }
    if (_runSent == _run.size()) {
        _run.clear();
        _runSent = 0;
        AnswerInOrder();
    }
}

void SocketConnection::Hash(Bytes frame) {
    const auto shared = std::make_shared<const Bytes>(std::move(frame));
    if (const auto refused = _core.PostHashing(*shared, _address, [self = shared_from_this(), shared] {
            if (const auto answer = self->AnswerNow(*shared)) {
                self->SendFrame(*answer);
            }
            self->Answered();
        })) {
        if (!refused->empty()) {
            SendFrame(*refused);
        }
        Answered();
    }
}

std::optional<Bytes> SocketConnection::AnswerNow(ByteSpan frame) {
    try {
        return _core.Answer(frame, Here());
    } catch (const std::exception& error) {
        _core.Log("Socket from {} sent an unreadable frame: {}", _address, error.what());
        return std::nullopt;
    }
}

void SocketConnection::AnswerHeartbeat(const std::string& data) {
    const std::optional<std::string> id = SocketPackets::HeartbeatID(data);
    if (!id) {
        return;
    }
    Note("heartbeat");
    BinaryIO writer = BinaryIO::Writer();
    writer.Write(kHeartbeatVersion);
    std::vector<std::string> channels = _core.Sockets.ChannelsOf(*this);
    writer.Write(static_cast<std::int32_t>(channels.size()));
    for (std::string& channel : channels) {
        writer.Bare(channel);
    }
    writer.Write(_player.value_or(kNobody));
    Send(std::string(kMessage) + std::string(SocketPackets::kHeartbeatAnswer) + *id +
         SharedUtility::ByteArrayToHexString(writer.TakeBytes()));
}

void SocketConnection::Beat() {
    _heartbeat.expires_after(_core.Options.HeartbeatInterval);
    _heartbeat.async_wait([self = shared_from_this()](beast::error_code error) {
        // A closing socket's timer waits for the end of its closing instead.
        if (error || self->_ended || self->_closing) {
            return;
        }
        if (std::chrono::steady_clock::now() - self->_lastHeard > self->_core.Options.HeartbeatTimeout) {
            self->_core.Log("Socket from {} went silent", self->_address);
            self->Close();
            return;
        }
        self->Send("2::");
        self->Beat();
    });
}

void SocketConnection::Close() {
    boost::asio::post(_ws.get_executor(), [self = shared_from_this()] {
        if (self->_ended || !self->_accepted || std::exchange(self->_closing, true)) {
            return;
        }
        self->_heartbeat.expires_after(kClosingTimeout);
        self->_heartbeat.async_wait([self](beast::error_code error) {
            if (!error) {
                self->Ended();
            }
        });
        // What is still queued goes first, so that a refusal reaches the client before the socket closes.
        if (!self->_writing && self->_outbox.empty()) {
            self->CloseNow();
        }
    });
}

void SocketConnection::Finish() {
    _finishing = true;
    boost::asio::post(_ws.get_executor(), [self = shared_from_this()] {
        // On the socket's thread, where frames are counted as they come.
        if (self->_unanswered == 0) {
            self->Close();
        }
    });
}

void SocketConnection::CloseNow() {
    _ws.async_close(websocket::close_code::normal, [self = shared_from_this()](beast::error_code) { self->Ended(); });
}

void SocketConnection::FellBehind() {
    _core.Log("Socket from {} was dropped with {} bytes that it had not read", _address, _queuedBytes.load());
    // Reset rather than closed, so that the system drops what it still holds for the peer too.
    beast::error_code ignored;
    beast::get_lowest_layer(_ws).socket().set_option(boost::asio::socket_base::linger(true, 0), ignored);
    Ended();
}

void SocketConnection::Ended() {
    if (std::exchange(_ended, true)) {
        return;
    }
    _heartbeat.cancel();
    _core.Sockets.Detach(_session, *this);
    beast::error_code ignored;
    beast::get_lowest_layer(_ws).socket().close(ignored);
}

}  // namespace quorvel::server
