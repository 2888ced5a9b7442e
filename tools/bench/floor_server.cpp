/*
 * Replays recorded replies and pushes to websocket clients on loopback. The caller fills in seats,
 * replies and pushes, and the network threads look them up in the shared `Impl`. A connection
 * answers plain HTTP requests until one asks for an upgrade, then takes its seat from its cookie
 * and answers "3:::" packets on its own strand; a post also reaches the room's other connections
 * through their `Send`. Each place's mutex guards its replies, push and socket, while cookies and
 * rooms have no lock, so the `Seat` calls must come before the clients connect.
 */
#include "tools/bench/floor_server.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <fmt/format.h>

#include "server/net/cookies.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/protocol/messaging/message_frame.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"

namespace quorvel::bench {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

/// The server's own bound on its network threads.
constexpr int kFloorMostThreads = 8;
constexpr std::size_t kFloorLargestMessage = 64 * 1024;
constexpr std::string_view kFloorPayloadMark = "\xEF\xBF\xBD";

/// Where a frame's number and type stand in its hexadecimal text: after the two bytes of its version, four of its
/// number, then four of its type.
constexpr std::size_t kFloorNumberAt = 4;
constexpr std::size_t kFloorNumberLength = 8;
constexpr std::size_t kFloorTypeAt = 12;
constexpr std::size_t kFloorTypeLength = 8;
constexpr std::size_t kFloorHeaderLength = 2 * FrameHeader::kSize;

using FloorStream = beast::basic_stream<tcp, net::any_io_executor, beast::simple_rate_policy>;

// Builds a real frame and cuts the type out of its text, so the result compares equal to a type
// cut from a request. The comparison is of text, so both must write their hexadecimal letters in
// the same case.
std::string TypeOfHex(const MessageType& type) {
    const FrameHeader header{.Type = type, .Number = 0};
    return SharedUtility::ByteArrayToHexString(header.StartFrame().TakeBytes()).substr(kFloorTypeAt, kFloorTypeLength);
}

/// A success with nothing in it, for a request of a type that the real server has not yet answered the player.
std::string EmptyReplyHex(std::string_view requestHex) {
    // Only the header is decoded, whatever the length of the body. `Answer` has already checked
    // that a whole header is there.
    const Bytes request = SharedUtility::HexStringToByteArray(requestHex.substr(0, kFloorHeaderLength));
    BinaryIO writer = OpenedFrame(request).Header.ForReply().StartFrame();
    writer.Write(std::uint8_t{0}, kSuccessStatus);
    return SharedUtility::ByteArrayToHexString(writer.TakeBytes());
}

class FloorConnection;

}  // namespace

struct FloorServer::Impl {
    struct Place {
        mutable std::mutex Mutex;
        std::map<std::string, std::string, std::less<>> Replies;  ///< By the frame's type, in hexadecimal.
        std::string Push;
        // Atomic because `Answer` and `KnowsPushOf` read it without the mutex. The text in `Push`
        // itself is read under the mutex.
        std::atomic<bool> HasPush = false;
        // Weak, so that a place does not keep a closed connection alive. A later connection with
        // the same cookie takes the place over, and pushes then go to that one.
        std::weak_ptr<FloorConnection> Socket;
        int Room = -1;
    };

    Impl(int seats, std::size_t readBytesPerSecond) : Places(seats), ReadBytesPerSecond(readBytesPerSecond) {}

    // One usable core still gives 2 threads, 4 give 4, and 32 give 8. It stands before `Context`,
    // which is built from it, as members are initialised in the order of their declaration.
    const int ThreadCount = std::clamp(server::UsableCores(), 2, kFloorMostThreads);
    net::io_context Context{ThreadCount};
    tcp::acceptor Acceptor{net::make_strand(Context)};
    // Sized once and never resized: a place holds a mutex and an atomic, which cannot be moved.
    std::vector<Place> Places;
    const std::size_t ReadBytesPerSecond;
    std::map<std::string, int, std::less<>> SeatOfCookie;
    std::map<int, std::vector<int>> Rooms;
    const std::string PostType = TypeOfHex(Message::SendChatRoomMessageAsync.Type);
    std::atomic<int> Sessions = 0;
    std::vector<std::thread> Threads;

    void Accept();
    /// The answer to the request of `hex` from `seat`, and, for a post, the others of its room hear its push.
    std::string Answer(int seat, std::string_view hex);
};

namespace {

/// One connection: the handshake's request, then, once upgraded, its socket, answered frame by frame on its strand.
class FloorConnection : public std::enable_shared_from_this<FloorConnection> {
public:
    FloorConnection(FloorServer::Impl& floor, tcp::socket socket)
        : _floor(floor), _ws(FloorStream(std::move(socket))) {}

    // The connection must already belong to a `shared_ptr`, since each step calls
    // `shared_from_this`. From here its pending handlers keep it alive, and it is destroyed,
    // closing its socket, once no handler or sender holds it.
    void Start() { ReadRequest(); }

    /// Queues a packet, from any thread.
    void Send(std::shared_ptr<const std::string> packet) {
        // Posting to the connection's strand means that `_outbox` and `_writing` are touched there
        // alone and need no lock. If a write is under way the packet just waits, because a
        // websocket stream allows one write at a time and the end of that write starts the next.
        net::post(_ws.get_executor(), [self = shared_from_this(), packet = std::move(packet)]() mutable {
            self->_outbox.push_back(std::move(packet));
            if (!self->_writing) {
                self->WriteNext();
            }
        });
    }

private:
    void ReadRequest() {
        // Each request is parsed into an empty message, but `_buffer` is kept, as a read may have
        // taken in bytes that follow the request.
        _request = {};
        http::async_read(_ws.next_layer(), _buffer, _request,
                         [self = shared_from_this()](beast::error_code error, std::size_t) {
                             if (!error) {
                                 self->Route();
                             }
                         });
    }

    void Route() {
        if (websocket::is_upgrade(_request)) {
            return Upgrade();
        }
        // The handshake, answered as the real server's is: a session, its heartbeat and close times, its transport.
        auto response = std::make_shared<http::response<http::string_body>>(http::status::ok, _request.version());
        response->set(http::field::content_type, "text/plain");
        // The first session reads as nineteen zeros and a 1, then ":60:60:websocket". The handler
        // below holds `response`, which must outlive the write.
        response->body() = fmt::format("{:020}:60:60:websocket", ++_floor.Sessions);
        response->keep_alive(_request.keep_alive());
        response->prepare_payload();
        http::async_write(_ws.next_layer(), *response,
                          [self = shared_from_this(), response](beast::error_code error, std::size_t) {
                              if (!error && response->keep_alive()) {
                                  self->ReadRequest();
                              }
                          });
    }

    void Upgrade() {
        const std::optional<std::string> cookie =
            server::CookieValue(std::string(_request[http::field::cookie]), "AuthToken");
        // Without a known cookie `_seat` stays -1: the socket is still accepted and greeted, but
        // its requests get no answer and no push finds it.
        if (const auto found = cookie ? _floor.SeatOfCookie.find(*cookie) : _floor.SeatOfCookie.end();
            found != _floor.SeatOfCookie.end()) {
            _seat = found->second;
        }
        // The websocket stream keeps its own timeouts, set below, so the one of the stream beneath
        // it is turned off. The read limit starts here too, and so does not slow the handshake.
        beast::get_lowest_layer(_ws).expires_never();
        beast::get_lowest_layer(_ws).rate_policy().read_limit(_floor.ReadBytesPerSecond);
        _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        _ws.auto_fragment(false);
        _ws.read_message_max(kFloorLargestMessage);
        _ws.text(true);
        _ws.async_accept(_request, [self = shared_from_this()](beast::error_code error) {
            if (error) {
                return;
            }
            // The socket is registered before the greeting is queued, so a client that has seen
            // "1::" can already be reached by its room's pushes. The lock is needed because other
            // connections read `Socket` from their own strands.
            if (self->_seat >= 0) {
                const std::scoped_lock lock(self->_floor.Places[self->_seat].Mutex);
                self->_floor.Places[self->_seat].Socket = self;
            }
            self->Send(std::make_shared<const std::string>("1::"));
            self->ReadFrame();
        });
    }

    void ReadFrame() {
        _ws.async_read(_message, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error) {
                return;
            }
            const std::string text = beast::buffers_to_string(self->_message.data());
            // The next read appends to this buffer, so it is emptied once its text has been copied
            // out.
            self->_message.consume(self->_message.size());
            // Packets of other kinds are read and dropped. The four characters of "3:::" are cut
            // off, leaving the frame's hexadecimal text.
            if (text.starts_with("3:::") && self->_seat >= 0) {
                self->Send(std::make_shared<const std::string>(
                    "3:::" + self->_floor.Answer(self->_seat, std::string_view(text).substr(4))));
            }
            self->ReadFrame();
        });
    }

    /// What waits goes out as one message, the packets joined as the server joins them: U+FFFD, the length, U+FFFD,
    /// the packet.
    void WriteNext() {
        if (_outbox.size() == 1) {
            _writing = std::move(_outbox.front());
        } else {
            auto payload = std::make_shared<std::string>();
            // With "1::" and "3:::ab" waiting, the message is the mark, 3, the mark, "1::", the
            // mark, 6, the mark, "3:::ab". The lengths count bytes.
            for (const auto& packet : _outbox) {
                fmt::format_to(std::back_inserter(*payload), "{}{}{}", kFloorPayloadMark, packet->size(),
                               kFloorPayloadMark);
                payload->append(*packet);
            }
            _writing = std::move(payload);
        }
        _outbox.clear();
        // `net::buffer` does not own its bytes, so `_writing` holds them until the write ends. It
        // also tells `Send` that a write is under way, and is therefore reset before the queue is
        // looked at again.
        _ws.async_write(net::buffer(*_writing), [self = shared_from_this()](beast::error_code error, std::size_t) {
            self->_writing.reset();
            if (!error && !self->_outbox.empty()) {
                self->WriteNext();
            }
        });
    }

    FloorServer::Impl& _floor;
    websocket::stream<FloorStream> _ws;
    beast::flat_buffer _buffer;
    http::request<http::string_body> _request;
    beast::flat_buffer _message;
    std::vector<std::shared_ptr<const std::string>> _outbox;
    std::shared_ptr<const std::string> _writing;
    int _seat = -1;
};

}  // namespace

void FloorServer::Impl::Accept() {
    // Each accepted socket gets a strand of its own, so one connection's handlers never overlap
    // while different connections run in parallel. An aborted accept ends the loop; after another
    // error it goes on accepting.
    Acceptor.async_accept(net::make_strand(Context), [this](beast::error_code error, tcp::socket socket) {
        if (error == net::error::operation_aborted) {
            return;
        }
        if (!error) {
            // The server's sockets send at once, and so do these.
            socket.set_option(tcp::no_delay(true));
            std::make_shared<FloorConnection>(*this, std::move(socket))->Start();
        }
        Accept();
    });
}

std::string FloorServer::Impl::Answer(int seat, std::string_view hex) {
    // A text too short for a header yields an empty answer, which the caller sends as a bare
    // "3:::".
    if (hex.size() < kFloorHeaderLength) {
        return {};
    }
    const std::string_view type = hex.substr(kFloorTypeAt, kFloorTypeLength);
    Place& place = Places[seat];
    std::string reply;
    {
        const std::scoped_lock lock(place.Mutex);
        if (const auto found = place.Replies.find(type); found != place.Replies.end()) {
            reply = found->second;
        }
    }
    // An unknown type leaves `reply` empty and so ends here, while `Answered` stores nothing
    // shorter than a header. The copy below therefore has room for the number.
    if (reply.size() < kFloorHeaderLength) {
        reply = EmptyReplyHex(hex);
    }
    // A recorded reply still carries the number it was recorded with. If that was 00000007 and the
    // request has 0000002a, characters 4 to 11 become 0000002a and the rest stays.
    std::copy_n(hex.begin() + kFloorNumberAt, kFloorNumberLength, reply.begin() + kFloorNumberAt);
    if (type == PostType && place.HasPush) {
        std::shared_ptr<const std::string> push;
        {
            const std::scoped_lock lock(place.Mutex);
            // Built once and shared by all the receivers, whose queues hold pointers to the same
            // text.
            push = std::make_shared<const std::string>("3:::" + place.Push);
        }
        const auto room = Rooms.find(place.Room);
        for (const int other : room != Rooms.end() ? room->second : std::vector<int>{}) {
            if (other == seat) {
                continue;
            }
            std::shared_ptr<FloorConnection> socket;
            {
                // No two places are locked at once, so players posting to the same room at the
                // same time cannot deadlock. The `shared_ptr` keeps the connection alive for the
                // `Send` after the lock is gone; a player who is not connected is skipped.
                const std::scoped_lock lock(Places[other].Mutex);
                socket = Places[other].Socket.lock();
            }
            if (socket) {
                socket->Send(push);
            }
        }
    }
    return reply;
}

FloorServer::FloorServer(int seats, std::size_t readBytesPerSecond)
    : _impl(std::make_unique<Impl>(seats, readBytesPerSecond)) {
    Impl& floor = *_impl;
    floor.Acceptor.open(tcp::v4());
    floor.Acceptor.set_option(net::socket_base::reuse_address(true));
    // Port 0 lets the system choose a free port, which `Port` then reads back from the acceptor.
    floor.Acceptor.bind(tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
    floor.Acceptor.listen(net::socket_base::max_listen_connections);
    // The first accept is started before the threads, because `run` returns at once when the
    // context has no work.
    floor.Accept();
    for (int i = 0; i < floor.ThreadCount; ++i) {
        floor.Threads.emplace_back([&floor] { floor.Context.run(); });
    }
}

FloorServer::~FloorServer() {
    // `stop` makes `run` return without waiting for open connections. The threads must be joined
    // before `_impl` goes, since they use it and destroying a joinable thread ends the program.
    _impl->Context.stop();
    for (std::thread& thread : _impl->Threads) {
        thread.join();
    }
}

int FloorServer::Port() const {
    return _impl->Acceptor.local_endpoint().port();
}

int FloorServer::Threads() const {
    return _impl->ThreadCount;
}

// To be called once for each seat: a second call for the same room lists the seat twice, and it
// would then hear each push twice.
void FloorServer::Seat(int seat, const std::string& cookie, int room) {
    _impl->SeatOfCookie[cookie] = seat;
    _impl->Places.at(seat).Room = room;
    _impl->Rooms[room].push_back(seat);
}

void FloorServer::Answered(int seat, std::string_view replyHex) {
    if (replyHex.size() < kFloorHeaderLength) {
        return;
    }
    Impl::Place& place = _impl->Places.at(seat);
    const std::scoped_lock lock(place.Mutex);
    // The latest reply of a type replaces the one before it.
    place.Replies[std::string(replyHex.substr(kFloorTypeAt, kFloorTypeLength))] = std::string(replyHex);
}

void FloorServer::Pushed(int sender, std::string_view pushHex) {
    Impl::Place& place = _impl->Places.at(sender);
    const std::scoped_lock lock(place.Mutex);
    // Stored without the "3:::" prefix, which `Answer` adds when it passes the push on.
    place.Push = std::string(pushHex);
    place.HasPush = true;
}

bool FloorServer::KnowsPushOf(int sender) const {
    return _impl->Places.at(sender).HasPush;
}

}  // namespace quorvel::bench
