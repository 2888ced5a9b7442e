#include "server/net/http_connection.hpp"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include "server/net/cookies.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"
#include "server/net/static_files.hpp"
#include "shared/foundation/text/strings.hpp"

namespace quorvel::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

constexpr std::chrono::seconds kReadTimeout{60};
constexpr std::string_view kServices = "/Services";
constexpr std::string_view kHandshake = "/socket.io/1/";
constexpr std::string_view kSocket = "/socket.io/1/websocket/";
/// A post up to this is read, and one over the frame limit answered with an error; beyond it the connection closes.
constexpr std::size_t kLargestPost = kLargestFrame + kLargestFrame / 2;

std::string_view Std(beast::string_view text) {
    return {text.data(), text.size()};
}

std::string_view PathOf(beast::string_view target) {
    return Std(target.substr(0, target.find('?')));
}

http::response<http::string_body> TextResponse(const http::request<http::string_body>& request, http::status status,
                                               std::string body) {
    http::response<http::string_body> response{status, request.version()};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.keep_alive(request.keep_alive());
    response.body() = std::move(body);
    response.prepare_payload();
    return response;
}

}  // namespace

HttpConnection::HttpConnection(ServerCore& core, boost::asio::ip::tcp::socket socket)
    : _core(core), _stream(std::move(socket)) {
    beast::error_code ignored;
    _address = _stream.socket().remote_endpoint(ignored).address().to_string();
}

void HttpConnection::ReadNext() {
    _parser.emplace();
    _parser->body_limit(kLargestPost);
    _stream.expires_after(kReadTimeout);
    http::async_read(_stream, _buffer, *_parser, [self = shared_from_this()](beast::error_code error, std::size_t) {
        if (error == http::error::body_limit) {
            auto response = TextResponse(self->_parser->get(), http::status::payload_too_large, "Too large");
            response.keep_alive(false);
            return self->Write(std::move(response));
        }
        if (error) {
            beast::error_code ignored;
            self->_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            return;
        }
        self->Route(self->_parser->release());
    });
}

void HttpConnection::Route(Request request) {
    const std::string_view path = PathOf(request.target());
    if (beast::websocket::is_upgrade(request)) {
        return Upgrade(std::move(request));
    }
    if (path == kServices) {
        if (request.method() != http::verb::post) {
            return Write(TextResponse(request, http::status::method_not_allowed, "Post a frame"));
        }
        return AnswerFrame(std::move(request));
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        return Write(TextResponse(request, http::status::method_not_allowed, "Not allowed"));
    }
    if (path == kHandshake || path == kHandshake.substr(0, kHandshake.size() - 1)) {
        const auto seconds = [](std::chrono::milliseconds span) {
            return std::chrono::ceil<std::chrono::seconds>(span).count();
        };
        return Write(
            TextResponse(request, http::status::ok,
                         fmt::format("{}:{}:{}:websocket", _core.Sockets.Handshake(),
                                     seconds(_core.Options.HeartbeatTimeout), seconds(_core.Options.SessionTimeout))));
    }
    if (const auto page = _core.Pages.find(path); page != _core.Pages.end()) {
        return AnswerPage(std::move(request), page->second);
    }
    const auto file = FindStaticFile(_core.Options.FileRoots, Std(request.target()));
    beast::error_code error;
    http::file_body::value_type body;
    if (file) {
        body.open(file->c_str(), beast::file_mode::scan, error);
    }
    if (!file || error || !_core.MayServe(*file, Std(request[http::field::cookie]))) {
        return Write(TextResponse(request, http::status::not_found, "Not found"));
    }
    http::response<http::file_body> response{http::status::ok, request.version()};
    response.set(http::field::content_type, std::string(ContentTypeOf(*file)));
    response.keep_alive(request.keep_alive());
    if (request.method() == http::verb::head) {
        response.content_length(body.size());
        http::response<http::empty_body> head{response.base()};
        return Write(std::move(head));
    }
    response.body() = std::move(body);
    response.prepare_payload();
    Write(std::move(response));
}

void HttpConnection::AnswerFrame(Request request) {
    // The frame is answered on a worker, since it may wait for the database or hash a password.
    const MessageType type = ZkUtility::MessageTypeFromByteArray(AsBytes(request.body()));
    _core.Post(type, _core.Workers, [self = shared_from_this(), request = std::move(request)]() mutable {
        http::response<http::vector_body<std::uint8_t>> response{http::status::ok, request.version()};
        try {
            const std::string& body = request.body();
            const ByteSpan frame(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
            if (auto answer = self->_core.Answer(frame, Origin{self->_address, nullptr})) {
                response.body() = std::move(*answer);
            }
            response.set(http::field::content_type, "application/octet-stream");
        } catch (const std::exception& error) {
            self->_core.Log("Post from {} held no frame: {}", self->_address, error.what());
            response.result(http::status::bad_request);
        }
        const std::string& cookieName = self->_core.Options.LBCookieName;
        if (!cookieName.empty() && !CookieValue(Std(request[http::field::cookie]), cookieName)) {
            response.set(http::field::set_cookie,
                         fmt::format("{}={}; Path=/; HttpOnly", cookieName, self->_core.Options.InstanceName));
        }
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        boost::asio::dispatch(self->_stream.get_executor(),
                              [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
    });
}

void HttpConnection::AnswerPage(Request request,
                                const std::function<std::optional<std::string>(std::string_view)>& make) {
    boost::asio::post(_core.Workers, [self = shared_from_this(), request = std::move(request), &make]() mutable {
        const beast::string_view target = request.target();
        const std::size_t mark = target.find('?');
        std::optional<std::string> page;
        try {
            page = make(mark == beast::string_view::npos ? std::string_view() : Std(target.substr(mark + 1)));
        } catch (const std::exception& error) {
            self->_core.Log("Page {} failed: {}", Std(target), error.what());
        }
        http::response<http::string_body> response = page ? TextResponse(request, http::status::ok, std::move(*page))
                                                          : TextResponse(request, http::status::not_found, "Not found");
        if (page) {
            response.set(http::field::content_type, "text/html; charset=utf-8");
        }
        boost::asio::dispatch(self->_stream.get_executor(), [self, head = request.method() == http::verb::head,
                                                             response = std::move(response)]() mutable {
            if (head) {
                return self->Write(http::response<http::empty_body>{response.base()});
            }
            self->Write(std::move(response));
        });
    });
}

void HttpConnection::Upgrade(Request request) {
    const std::string_view path = PathOf(request.target());
    if (!path.starts_with(kSocket)) {
        return Write(TextResponse(request, http::status::not_found, "Not found"));
    }
    std::string session(path.substr(kSocket.size()));
    const std::optional<PlayerIDType> player = SocketPlayer(_core, Std(request[http::field::cookie]));
    _stream.expires_never();
    std::make_shared<SocketConnection>(_core, std::move(_stream), std::move(session), player)
        ->Start(std::move(request));
}

template <class Response>
void HttpConnection::Write(Response response) {
    auto held = std::make_shared<Response>(std::move(response));
    http::async_write(_stream, *held, [self = shared_from_this(), held](beast::error_code error, std::size_t) {
        if (error || !held->keep_alive()) {
            beast::error_code ignored;
            self->_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            return;
        }
        self->ReadNext();
    });
}

}  // namespace quorvel::server
