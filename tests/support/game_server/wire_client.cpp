#include "tests/support/game_server/wire_client.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <sys/socket.h>
#include <sys/time.h>

#include "shared/foundation/numbers/parsing.hpp"
#include "tests/support/game_server/client_socket.hpp"
#include "tests/support/game_server/hostile_clients.hpp"

namespace quorvel::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

constexpr const char* kHost = "127.0.0.1";

/// Makes the socket's blocking reads and writes fail after `wait`.
void Bound(tcp::socket& socket, std::chrono::milliseconds wait) {
    const timeval span{.tv_sec = static_cast<time_t>(wait.count() / 1000),
                       .tv_usec = static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &span, sizeof(span));
    setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &span, sizeof(span));
}

/// Sends the request on a connection of its own, from the client's own address as its posts are: a balancer that
/// keeps an address to one process then takes a socket's handshake where it takes the socket.
template <class Body>
PostClient::Answer SendAlone(const std::string& from, int port, http::request<Body>& request) {
    net::io_context context;
    beast::tcp_stream stream{context};
    tcp::socket& socket = stream.socket();
    OpenFrom(socket, from);
    socket.connect(tcp::endpoint(net::ip::make_address(kHost), static_cast<unsigned short>(port)));
    http::write(stream, request);
    beast::flat_buffer buffer;
    http::response<http::vector_body<std::uint8_t>> response;
    http::read(stream, buffer, response);
    return {static_cast<int>(response.result_int()), std::move(response.body()),
            std::string(response[http::field::set_cookie])};
}

}  // namespace

std::vector<std::string_view> SocketPackets(std::string_view message) {
    constexpr std::string_view kMark = "\xEF\xBF\xBD";
    if (!message.starts_with(kMark)) {
        return {message};
    }
    std::vector<std::string_view> packets;
    while (message.starts_with(kMark)) {
        message.remove_prefix(kMark.size());
        const std::size_t end = message.find(kMark);
        const std::size_t length = *SharedUtility::TryParseInt(message.substr(0, end));
        packets.push_back(message.substr(end + kMark.size(), length));
        message.remove_prefix(end + kMark.size() + length);
    }
    return packets;
}

Bytes AtVersion(Bytes frame, std::uint16_t version) {
    // The version leads the header, little-endian, beside the mark of a reply.
    frame.at(0) = static_cast<std::uint8_t>(version & 0xFF);
    frame.at(1) = static_cast<std::uint8_t>((frame.at(1) & 0x80) | ((version >> 8) & 0x7F));
    return frame;
}

OpenedReply OpenReply(ByteSpan frame) {
    OpenedFrame opened(frame);
    if (opened.Reader.Read<std::uint8_t>() == 1) {
        MessageExtrasDown extras;
        opened.Reader.Bare(extras);
    }
    const ByteSpan rest = opened.Reader.Unread();
    return {opened.Header, Bytes(rest.begin(), rest.end())};
}

struct PostClient::Connection {
    net::io_context Context;
    beast::tcp_stream Stream{Context};
    beast::flat_buffer Buffer;
};

PostClient::PostClient(int port, std::string from) : _port(port), _from(std::move(from)) {}
PostClient::~PostClient() = default;

PostClient::Answer PostClient::Post(ByteSpan frame, const std::string& cookie) {
    http::request<http::vector_body<std::uint8_t>> request{http::verb::post, "/Services", 11};
    request.set(http::field::host, kHost);
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    if (!cookie.empty()) {
        request.set(http::field::cookie, cookie);
    }
    request.body().assign(frame.begin(), frame.end());
    request.prepare_payload();
    for (int attempt = 0;; ++attempt) {
        try {
            if (!_connection) {
                _connection = std::make_unique<Connection>();
                tcp::socket& socket = _connection->Stream.socket();
                OpenFrom(socket, _from);
                if (_wait) {
                    Bound(socket, *_wait);
                }
                socket.connect(tcp::endpoint(net::ip::make_address(kHost), static_cast<unsigned short>(_port)));
            }
            http::write(_connection->Stream, request);
            http::response<http::vector_body<std::uint8_t>> response;
            http::read(_connection->Stream, _connection->Buffer, response);
            Answer answer{static_cast<int>(response.result_int()), std::move(response.body()),
                          std::string(response[http::field::set_cookie])};
            if (!response.keep_alive()) {
                _connection.reset();
            }
            return answer;
        } catch (const boost::system::system_error& error) {
            // A kept connection that the server closed is opened again once, unless the server may have taken
            // the request before it failed.
            _connection.reset();
            if (attempt > 0 || _wait) {
                throw;
            }
        }
    }
}

PostClient::Answer PostClient::Get(const std::string& target, const std::string& cookie) {
    http::request<http::empty_body> request{http::verb::get, target, 11};
    request.set(http::field::host, kHost);
    if (!cookie.empty()) {
        request.set(http::field::cookie, cookie);
    }
    return SendAlone(_from, _port, request);
}

PostClient::Answer PostClient::PostForm(const std::string& target, const std::string& form) {
    http::request<http::string_body> request{http::verb::post, target, 11};
    request.set(http::field::host, kHost);
    request.set(http::field::content_type, "application/x-www-form-urlencoded");
    request.body() = form;
    request.prepare_payload();
    return SendAlone(_from, _port, request);
}

struct SocketClient::Connection {
    /// A frame holds one packet, or several, each after U+FFFD, its length in characters and U+FFFD.
    void Split(std::string_view frame) {
        constexpr std::string_view kMark = "\xEF\xBF\xBD";
        if (!frame.starts_with(kMark)) {
            Inbox.emplace_back(frame);
            return;
        }
        while (frame.starts_with(kMark)) {
            frame.remove_prefix(kMark.size());
            const std::size_t end = frame.find(kMark);
            const std::size_t length = SharedUtility::ParseInt(frame.substr(0, end));
            Inbox.emplace_back(frame.substr(end + kMark.size(), length));
            frame.remove_prefix(end + kMark.size() + length);
        }
    }

    net::io_context Context;
    websocket::stream<beast::tcp_stream> Socket{Context};
    beast::flat_buffer Buffer;
    std::thread Thread;
    std::mutex Mutex;
    std::condition_variable Arrived;
    std::deque<std::string> Inbox;
    std::deque<std::string> Outbox;
    bool Closed = false;

    void ReadNext() {
        Socket.async_read(Buffer, [this](beast::error_code error, std::size_t) {
            const std::scoped_lock lock(Mutex);
            if (error) {
                Closed = true;
            } else {
                const std::string frame = beast::buffers_to_string(Buffer.data());
                Buffer.consume(Buffer.size());
                Split(frame);
            }
            Arrived.notify_all();
            if (!error) {
                ReadNext();
            }
        });
    }

    void WriteNext() {
        Socket.async_write(net::buffer(Outbox.front()), [this](beast::error_code error, std::size_t) {
            Outbox.pop_front();
            if (!error && !Outbox.empty()) {
                WriteNext();
            }
        });
    }
};

SocketClient::SocketClient(int port, const std::optional<std::string>& authCookie,
                           const std::optional<std::string>& session, const std::string& from,
                           std::optional<std::chrono::milliseconds> wait)
    : _connection(std::make_unique<Connection>()) {
    if (session) {
        _session = *session;
    } else {
        const std::optional<std::string> made = Handshake(port, from);
        if (!made) {
            throw std::runtime_error("The server refused the handshake");
        }
        _session = *made;
    }
    Connection& connection = *_connection;
    tcp::socket& socket = beast::get_lowest_layer(connection.Socket).socket();
    OpenFrom(socket, from);
    if (wait) {
        Bound(socket, *wait);
    }
    socket.connect(tcp::endpoint(net::ip::make_address(kHost), static_cast<unsigned short>(port)));
    connection.Socket.set_option(websocket::stream_base::decorator([authCookie](websocket::request_type& request) {
        if (authCookie) {
            request.set(http::field::cookie, "AuthToken=" + *authCookie);
        }
    }));
    connection.Socket.handshake(fmt::format("{}:{}", kHost, port), "/socket.io/1/websocket/" + _session);
    connection.Socket.text(true);
    connection.ReadNext();
    connection.Thread = std::thread([&connection] { connection.Context.run(); });
}

SocketClient::~SocketClient() {
    Connection& connection = *_connection;
    net::post(connection.Context, [&connection] {
        beast::error_code ignored;
        beast::get_lowest_layer(connection.Socket).socket().close(ignored);
    });
    connection.Thread.join();
}

bool SocketClient::Closed() const {
    const std::scoped_lock lock(_connection->Mutex);
    return _connection->Closed && _connection->Inbox.empty();
}

void SocketClient::Send(const std::string& packet) {
    Connection& connection = *_connection;
    net::post(connection.Context, [&connection, packet] {
        connection.Outbox.push_back(packet);
        if (connection.Outbox.size() == 1) {
            connection.WriteNext();
        }
    });
}

std::optional<std::string> SocketClient::Receive(std::chrono::milliseconds wait) {
    Connection& connection = *_connection;
    std::unique_lock lock(connection.Mutex);
    connection.Arrived.wait_for(lock, wait, [&] { return !connection.Inbox.empty() || connection.Closed; });
    if (connection.Inbox.empty()) {
        return std::nullopt;
    }
    std::string packet = std::move(connection.Inbox.front());
    connection.Inbox.pop_front();
    return packet;
}

std::optional<std::string> SocketClient::ReceiveData(std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (const auto packet = Receive(
               std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()))) {
        if (packet->starts_with("3:::")) {
            return packet->substr(4);
        }
        if (*packet == "2::") {
            Send("2::");
        }
    }
    return std::nullopt;
}

std::optional<Bytes> SocketClient::NextPush(std::chrono::milliseconds wait) {
    if (!_pushed.empty()) {
        Bytes frame = std::move(_pushed.front());
        _pushed.pop_front();
        return frame;
    }
    const auto until = std::chrono::steady_clock::now() + wait;
    while (const auto data = ReceiveData(
               std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()))) {
        if (data->starts_with("D00F")) {
            continue;
        }
        Bytes frame = SharedUtility::HexStringToByteArray(*data);
        if (OpenedFrame(frame).Header.Number == FrameHeader::kOneWayNumber) {
            return frame;
        }
    }
    return std::nullopt;
}

void SocketClient::SendFrame(ByteSpan frame) {
    Send("3:::" + SharedUtility::ByteArrayToHexString(frame));
}

SocketClient::Heartbeat SocketClient::AskHeartbeat(std::uint16_t id) {
    BinaryIO writer = BinaryIO::Writer();
    writer.Write(std::uint16_t{0x0DF0}, id);
    const std::string ask = SharedUtility::ByteArrayToHexString(writer.TakeBytes());
    Send("3:::" + ask);
    for (;;) {
        const auto data = ReceiveData();
        if (!data) {
            throw std::runtime_error("No answer to the heartbeat");
        }
        if (data->starts_with("D00F")) {
            const Bytes bytes = SharedUtility::HexStringToByteArray(data->substr(4));
            BinaryIO reader = BinaryIO::Reader(bytes);
            Heartbeat heartbeat;
            if (reader.Read<std::uint16_t>() != id) {
                throw std::runtime_error("The heartbeat's answer names another");
            }
            reader.Read<std::uint8_t>();
            for (int left = reader.Read<int>(); left > 0; --left) {
                reader.Bare(heartbeat.Channels.emplace_back());
            }
            heartbeat.PlayerID = reader.Read<int>();
            return heartbeat;
        }
    }
}

}  // namespace quorvel::test
