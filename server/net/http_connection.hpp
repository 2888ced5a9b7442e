#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>

#include "server/net/connection_limits.hpp"

namespace quorvel::server {

class ServerCore;

/// One TCP connection: posted frames, the socket's handshake and upgrade, and files. Requests are answered one
/// after another, as HTTP/1.1 has them.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(ServerCore& core, boost::asio::ip::tcp::socket socket);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    /// Reads the first request, or, for an address that has its share of connections or a server that is full,
    /// answers that it is busy and closes. A connection from a trusted balancer first says whose it is.
    void Start();

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    /// Reads the PROXY header of a trusted balancer's connection and takes the client's address from it; a
    /// connection that sends none, or a broken one, closes.
    void ReadProxyHeader();
    /// Takes the connection's place among its address's, or refuses it.
    void Admit();
    void Close();

    void ReadNext();
    void ReadHeader();
    /// Reads the next piece of a header as it comes.
    void ReadHeaderPiece();
    /// Takes what came of a header that trickles once a pause is over, each pause twice the last, and meanwhile
    /// asks the system to wake nobody for its bytes.
    void PauseHeader();
    /// How many bytes the system waits for before it says that the connection has something to read.
    void WakeFor(int bytes);
    void ReadBody();
    /// Reads what comes of the body, holding memory for each piece only once the piece before it has come.
    void ReadBodyPiece();
    /// Says "503 Service Unavailable" with the reason, and closes.
    void Busy(std::string reason, std::chrono::seconds retryAfter);
    void Route(Request request);
    /// The request's answer is written, or the connection passed to a socket.
    void Answered();
    /// A file below the file roots, made first by the maker that claims it where it is not there yet and `mayMake`.
    void ServeFile(Request request, bool mayMake);
    /// Makes the file on a worker, then serves it; `make` is one of the core's file makers, which live as long as it.
    void MakeFile(Request request, const std::function<bool(const std::filesystem::path&)>& make,
                  std::filesystem::path relative);
    void AnswerSocketReport(const Request& request);
    void AnswerFrame(Request request);
    /// Makes the page on a worker; `make` is one of the core's pages, which live as long as it.
    void AnswerPage(
        Request request,
        const std::function<std::optional<std::string>(std::string_view, std::string_view, std::string_view)>& make);
    /// Answers the posted form on a worker; `answer` is one of the core's forms, which live as long as it.
    void AnswerForm(Request request, const std::function<std::optional<std::string>(std::string_view)>& answer);
    void Upgrade(Request request);
    template <class Response>
    void Write(Response response);

    ServerCore& _core;
    boost::beast::tcp_stream _stream;
    boost::beast::flat_buffer _buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> _parser;
    /// The reads that the header being read took so far, the PROXY header's included.
    int _headerReads = 0;
    /// When the first piece of the header being read came, and when it must be whole.
    std::chrono::steady_clock::time_point _headerBegan;
    std::chrono::steady_clock::time_point _headerDeadline;
    /// The last pause of a header that trickles, and its timer.
    std::chrono::milliseconds _headerPause{0};
    boost::asio::steady_timer _pause;
    /// Whether the system is waking nobody for the connection's bytes.
    bool _paused = false;
    std::string _address;
    /// The connection's place among the address's, the memory that the body being read may hold, and that of the
    /// reply being written.
    ConnectionLimits::Slot _place;
    std::optional<ConnectionLimits::Slot> _body;
    /// Whether a request is counted in `ServerCore::RequestsUnderway`.
    bool _underway = false;
    std::optional<ConnectionLimits::Slot> _reply;
    /// What the body being read declared, or may be at most, and when it must be whole.
    std::size_t _bodyLength = 0;
    std::chrono::steady_clock::time_point _bodyDeadline;
};

}  // namespace quorvel::server
