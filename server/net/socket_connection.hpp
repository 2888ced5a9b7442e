#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/rate_policy.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include "server/accounts/login_check.hpp"
#include "server/net/call.hpp"
#include "server/net/connection_limits.hpp"
#include "server/net/encoded_frame.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/time/date_time.hpp"

// Socket.IO, version 1, over a WebSocket: packets are "type:id:endpoint:data". The game's frames travel as messages
// ("3:::" and the frame in hexadecimal), and "F00D" with a number asks for the channels that the socket hears.

namespace quorvel::server {

class ServerCore;

class SocketConnection : public std::enable_shared_from_this<SocketConnection> {
public:
    using Upgrade = boost::beast::http::request<boost::beast::http::string_body>;

    using Stream = boost::beast::basic_stream<boost::asio::ip::tcp, boost::asio::any_io_executor,
                                              boost::beast::simple_rate_policy>;

    /// `address` is the client's: the peer's, or the one that a trusted balancer named.
    SocketConnection(ServerCore& core, boost::beast::tcp_stream stream, std::string address,
                     ConnectionLimits::Slot place, std::string session, std::optional<PlayerIDType> player);

    /// What waits to be written to one socket at most. A socket whose reader falls this far behind is dropped, and
    /// the client connects again and catches up as after any outage; a normal reader is far from it even in a
    /// burst, since its bytes leave as fast as they come.
    static constexpr std::size_t kMostQueuedBytes = 4 * 1024 * 1024;
    /// What waits for one socket before it counts against its address's replies (`ConnectionLimits`): past it, the
    /// socket holds room for `kMostQueuedBytes` until its queue is empty again, or is dropped when its address has
    /// no room left.
    static constexpr std::size_t kFreeQueuedBytes = 256 * 1024;
    /// The largest WebSocket message that is read. The client posts frames of 15,000 bytes and more, and sends
    /// smaller ones over its socket, as hexadecimal text of twice their length.
    static constexpr std::size_t kLargestMessage = 64 * 1024;
    /// Frames of one socket being answered or waiting to be, at most; past it the socket is not read until one is
    /// answered, and what it sends waits in its own connection's buffers rather than in the server's memory or
    /// queues. The client waits for a reply before most of its next requests.
    static constexpr int kMostUnanswered = 32;

    static EncodedFrame Encode(const Bytes& frame);

    /// Takes the upgrade request and says hello, or refuses the session.
    void Start(Upgrade upgrade);
    /// Safe from any thread.
    void SendFrame(const Bytes& frame);
    /// Frames already in the form that travels, in order: they cost the socket's thread one task between them.
    void SendFrames(std::span<const EncodedFrame> frames);
    void Close();
    /// Closes once every frame that the device sent is answered, those that it sends meanwhile included: for a server
    /// that stops, whose client then opens its socket on another process. Safe from any thread.
    void Finish();

    /// The protocol version at which the socket's device hears pushes: the one that its first frame says, and until
    /// then the oldest that the farm's processes read. Safe from any thread.
    std::uint16_t PushVersion() const;

    /// The player whose sign-in the socket carried when it opened.
    std::optional<PlayerIDType> Player() const { return _player; }

    /// What went through the socket lately, by message type and time; never what a frame held.
    std::vector<std::string> Log() const;

private:
    /// A packet waiting to be written. Packets that are all ASCII may share a payload, whose lengths count bytes.
    struct Queued {
        std::shared_ptr<const std::string> Text;
        bool Ascii = true;
    };

    void Send(std::string packet);
    /// `fromItsThread` only from a task of the socket's own thread.
    void QueueFrames(std::span<const EncodedFrame> frames, bool fromItsThread);
    void Queue(std::span<const Queued> packets, bool fromItsThread);
    /// On the socket's thread: takes packets into `_outbox`, and writes unless a write is under way.
    void Take(std::vector<Queued> arrived);
    void WriteNext();
    void ReadNext();
    /// One frame of those counted in `_unanswered` is answered; reading goes on if it had stopped for them.
    void Answered();
    void Received(const std::string& packet);
    void ReceivedData(const std::string& data);
    /// Takes the version of the device's frame as its own, if it is the first.
    void Spoke(std::uint16_t version);
    /// Takes one of the frames that the socket may send now, if it has one left.
    bool MaySendFrame();
    /// On the socket's thread: answers the frame that waits first unless one is being answered, a read from what is
    /// kept at once or on the workers, and a write in the store's next commit, and the next once it is answered. Writes
    /// that wait one after another, other than turns, are queued for the commit together, in their order, so that a
    /// socket that sends writes faster than one commit a write catches up in one commit; each is still answered, in its
    /// order, only once its own commit is done, and the frames after them wait for all of them.
    void AnswerInOrder();
    /// On the socket's thread: answers the frame that waits first at once, when it is a read that the process keeps
    /// the answer of (`ServerCore::AnswerFromKept`), so that it waits for no worker. False when it is to be answered
    /// as the others are.
    bool AnswerFromKept();
    /// On the socket's thread: the answer of the frame at `place` among those answered together, sent once those
    /// before it are.
    void AnswerOfRun(std::size_t place, std::optional<Bytes> answer);
    std::optional<Bytes> AnswerNow(ByteSpan frame);
    /// Where the socket's frames come from, for their calls.
    Origin Here() { return Origin{.Address = _address, .Socket = shared_from_this(), .Logins = &_logins}; }
    /// Answers a frame that hashes a password in the hashers' queue, or refuses it when its address has its share.
    void Hash(Bytes frame);
    void AnswerHeartbeat(const std::string& data);
    void Beat();
    void Note(std::string_view what, ByteSpan frame = {});
    void NoteSent(std::span<const EncodedFrame> frames);
    void CloseNow();
    /// Drops a socket whose reader fell too far behind, at once: its queue could never be written.
    void FellBehind();
    /// Takes room for a queue past `kFreeQueuedBytes`, or says that the address has none.
    bool HoldBehindRoom();
    void Ended();

    ServerCore& _core;
    boost::beast::websocket::stream<Stream> _ws;
    /// On the socket's thread: the frames not answered yet, which wait while the one before them is answered, a read
    /// on the workers or a write until its commit.
    std::deque<Bytes> _frames;
    /// The answers of the frames being answered together, each set once it is back, and how many were sent.
    std::vector<std::optional<std::optional<Bytes>>> _run;
    std::size_t _runSent = 0;
    boost::asio::steady_timer _heartbeat;
    boost::beast::flat_buffer _buffer;
    /// On the socket's thread: what waits to be written, and what is being written.
    std::deque<Queued> _outbox;
    std::shared_ptr<const std::string> _writing;
    /// The bytes of the packets in `_writing`.
    std::size_t _writingBytes = 0;
    /// What waits, in `_pending`, `_outbox` and `_writing`; packets that would take it over `kMostQueuedBytes` are
    /// not taken, and the socket is dropped.
    std::atomic<std::size_t> _queuedBytes = 0;
    std::atomic<bool> _fellBehind = false;
    /// The room among its address's replies of a socket whose queue passed `kFreeQueuedBytes`.
    std::mutex _behindMutex;
    std::optional<ConnectionLimits::Slot> _behind;
    std::atomic<bool> _holdsBehind = false;
    std::atomic<int> _unanswered = 0;
    /// On the socket's thread: the frames it may still send at once, as of `_framesCounted`.
    double _framesLeft = 0;
    std::chrono::steady_clock::time_point _framesCounted;
    std::atomic<bool> _readingStopped = false;
    std::atomic<bool> _finishing = false;
    ConnectionLimits::Slot _place;
    bool _accepted = false;
    bool _ended = false;
    bool _closing = false;
    std::chrono::steady_clock::time_point _lastHeard;
    const std::string _session;
    const std::optional<PlayerIDType> _player;
    std::string _address;
    LoginMemo _logins;
    mutable std::mutex _logMutex;
    /// What other threads have sent and the socket's thread has not yet taken into `_outbox`.
    std::mutex _pendingMutex;
    std::vector<Queued> _pending;
    struct Noted {
        DateTime At;
        /// One of the words that the calls name.
        std::string_view What;
        std::optional<MessageType> Type;
    };
    std::deque<Noted> _log;
    /// The device's version, 0 until its first frame.
    std::atomic<std::uint16_t> _version = 0;
};

}  // namespace quorvel::server
