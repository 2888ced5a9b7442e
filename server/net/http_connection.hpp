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

namespace quorvel::server {

class ServerCore;

/// One TCP connection: posted frames, the socket's handshake and upgrade, and files. Requests are answered one
/// after another, as HTTP/1.1 has them.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
public:
    HttpConnection(ServerCore& core, boost::asio::ip::tcp::socket socket);

    void Start() { ReadNext(); }

private:
    using Request = boost::beast::http::request<boost::beast::http::string_body>;

    void ReadNext();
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
    std::string _address;
};

}  // namespace quorvel::server
