#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
    void ReadBody();
    /// Says "503 Service Unavailable" with the reason, and closes.
    void Busy(std::string reason, std::chrono::seconds retryAfter);
    void Route(Request request);
    void AnswerFrame(Request request);
    /// Makes the page on a worker; `make` is one of the core's pages, which live as long as it.
    void AnswerPage(Request request, const std::function<std::optional<std::string>(std::string_view)>& make);
    void Upgrade(Request request);
    template <class Response>
    void Write(Response response);

    ServerCore& _core;
    boost::beast::tcp_stream _stream;
    boost::beast::flat_buffer _buffer;
    std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> _parser;
    /// The reads that the header being read took so far, the PROXY header's included.
    int _headerReads = 0;
    std::string _address;
    /// The connection's place among the address's, and the memory that the body being read may hold.
    ConnectionLimits::Slot _place;
    std::optional<ConnectionLimits::Slot> _body;
};

}  // namespace quorvel::server
