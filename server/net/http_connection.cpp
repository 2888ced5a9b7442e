#include "server/net/http_connection.hpp"

#include <algorithm>
#include <cerrno>
#include <type_traits>

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <sys/socket.h>

#include "server/net/cookies.hpp"
#include "server/net/proxy_header.hpp"
#include "server/net/server_core.hpp"
#include "server/net/socket_connection.hpp"
#include "server/net/static_files.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;

// Each deadline (the header's is `ServerOptions::RequestHeaderTimeout`) is set once for the whole of what it covers, so
// that a request sent a byte at a time cannot stretch it, as it could a deadline for each read.
/// A body has this long, and one second more for each `kSlowestBody` bytes: a 12 MiB upload may take over three
/// minutes, on a line of half a megabit.
constexpr std::chrono::seconds kBodyTimeout{10};
constexpr std::size_t kSlowestBody = 64 * 1024;
/// A body of which nothing comes for this long is given up, and the memory that it held with it.
constexpr std::chrono::seconds kBodyPause{10};
constexpr std::string_view kTooManyUploads = "The server is receiving too many uploads; try again in a minute";
/// A response, files included, is written within this, or the connection closes.
constexpr std::chrono::seconds kWriteTimeout{60};
/// A header still unfinished this long after its first piece trickles: a client writes its header at once, and
/// even one whose pieces a lost packet holds back has them all within this. From then on it is read after pauses
/// of `kFirstHeaderPause`, twice as long each time, until its deadline, so that a header sent a byte at a time wakes
/// the network threads a few times rather than for each byte.
constexpr std::chrono::seconds kTricklingAfter{1};
constexpr std::chrono::milliseconds kFirstHeaderPause{1000};
/// More than a header may be (Beast's parser takes 8 KiB): in a pause, the system wakes nobody for fewer bytes.
constexpr int kPausedWakeBytes = 8 * 1024 + 1;
/// What one read of a header takes at most.
constexpr std::size_t kHeaderPiece = 4096;
/// What a client that was refused for being too many is told to wait.
constexpr std::chrono::seconds kBusyRetry{10};
constexpr std::string_view kServices = "/Services";
/// What a load balancer asks to learn whether this process may take players.
constexpr std::string_view kHealth = "/health";
constexpr std::string_view kHandshake = "/socket.io/1/";
/// Where a device reports that its socket dropped, with the session and a number of its own to find the report by.
constexpr std::string_view kSocketReport = "/WsInfo";
constexpr std::string_view kSocketReportQuery = "ReportSocketDisconnect=";
/// The longest session and request number, and a little more, that a report may name.
constexpr std::size_t kLongestSocketReport = 200;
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
    : _core(core), _stream(std::move(socket)), _pause(_stream.get_executor()) {
    beast::error_code ignored;
    _address = _stream.socket().remote_endpoint(ignored).address().to_string();
}

HttpConnection::~HttpConnection() {
    Answered();
}

void HttpConnection::Answered() {
    if (std::exchange(_underway, false)) {
        _core.RequestsUnderway.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void HttpConnection::Start() {
    if (_core.Proxies.Trusts(_address)) {
        _stream.expires_after(_core.Options.RequestHeaderTimeout);
        return ReadProxyHeader();
    }
    Admit();
}

void HttpConnection::ReadProxyHeader() {
    constexpr int kMostReads = 16;
    const auto received = _buffer.cdata();
    const ProxyHeader header =
        ProxyHeader::Read(ByteSpan(static_cast<const std::uint8_t*>(received.data()), received.size()));
    switch (header.Of) {
        case ProxyHeader::Outcome::Read:
            _buffer.consume(header.Length);
            if (header.Client) {
                _address = *header.Client;
            }
            _headerReads = 0;
            return Admit();
        case ProxyHeader::Outcome::Invalid:
            _core.Log("A connection from the balancer {} began with no PROXY header", _address);
            return Close();
        case ProxyHeader::Outcome::NeedMore: break;
    }
    if (_headerReads++ >= kMostReads) {
        return Close();
    }
    // What comes after the header stays in the buffer, where the first request's header is read from.
    constexpr std::size_t kPiece = 4096;
    _stream.async_read_some(_buffer.prepare(kPiece),
                            [self = shared_from_this()](beast::error_code failed, std::size_t read) {
                                if (failed) {
                                    return self->Close();
                                }
                                self->_buffer.commit(read);
                                self->ReadProxyHeader();
                            });
}

void HttpConnection::Close() {
    beast::error_code ignored;
    _stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

void HttpConnection::Admit() {
    ConnectionLimits::Admission admitted = _core.Connections.Admit(_address);
    if (!admitted.Place) {
        return Busy(admitted.Full ? "The server is full; try again in a few seconds"
                                  : "Too many connections from your address; try again in a few seconds",
                    kBusyRetry);
    }
    _place = std::move(*admitted.Place);
    ReadNext();
}

void HttpConnection::ReadNext() {
    _parser.emplace();
    _parser->body_limit(kLargestPost);
    _headerReads = 0;
    _headerBegan = {};
    _headerPause = std::chrono::milliseconds(0);
    _headerDeadline = std::chrono::steady_clock::now() + _core.Options.RequestHeaderTimeout;
    _stream.expires_at(_headerDeadline);
    ReadHeader();
}

void HttpConnection::ReadHeader() {
    // A client writes a request's header at once, which arrives in a read or two; one that comes in more pieces
    // than this is a stranger's way to keep the network threads busy, and the connection closes. The parser takes
    // a header only whole, so each piece is read here and the parser tried again.
    constexpr int kMostHeaderReads = 16;
    beast::error_code error;
    _buffer.consume(_parser->put(_buffer.data(), error));
    if (!error && _parser->is_header_done()) {
        if (_paused) {
            WakeFor(1);
        }
        return ReadBody();
    }
    if ((error && error != http::error::need_more) || _headerReads++ >= kMostHeaderReads) {
        return Close();
    }
    if (_headerReads > 1 && std::chrono::steady_clock::now() - _headerBegan >= kTricklingAfter) {
        return PauseHeader();
    }
    ReadHeaderPiece();
}

void HttpConnection::ReadHeaderPiece() {
    _stream.async_read_some(_buffer.prepare(kHeaderPiece),
                            [self = shared_from_this()](beast::error_code failed, std::size_t read) {
                                if (failed) {
                                    return self->Close();
                                }
                                if (self->_headerReads == 1) {
                                    self->_headerBegan = std::chrono::steady_clock::now();
                                }
                                self->_buffer.commit(read);
                                self->ReadHeader();
                            });
}

void HttpConnection::PauseHeader() {
    if (!_paused) {
        WakeFor(kPausedWakeBytes);
    }
    _headerPause = std::max(kFirstHeaderPause, 2 * _headerPause);
    // No read waits in the pause, so the stream's deadline is kept here.
    _pause.expires_at(std::min(std::chrono::steady_clock::now() + _headerPause, _headerDeadline));
    _pause.async_wait([self = shared_from_this()](beast::error_code failed) {
        if (failed || std::chrono::steady_clock::now() >= self->_headerDeadline) {
            return self->Close();
        }
        const auto piece = self->_buffer.prepare(kHeaderPiece);
        const ssize_t read = ::recv(self->_stream.socket().native_handle(), piece.data(), piece.size(), MSG_DONTWAIT);
        if (read > 0) {
            self->_buffer.commit(static_cast<std::size_t>(read));
            return self->ReadHeader();
        }
        if (read == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            return self->Close();
        }
        // Nothing came in the pause: the next byte wakes the connection, and the pauses go on after it.
        self->WakeFor(1);
        self->ReadHeaderPiece();
    });
}

void HttpConnection::WakeFor(int bytes) {
    beast::error_code ignored;
    _stream.socket().set_option(boost::asio::socket_base::receive_low_watermark(bytes), ignored);
    _paused = bytes > 1;
}

void HttpConnection::ReadBody() {
    // A large body is counted as it comes, so that one that is declared and never sent holds little memory, and
    // gives that back once nothing of it has come for a while.
    _bodyLength = _parser->content_length() ? static_cast<std::size_t>(*_parser->content_length())
                  : _parser->chunked()      ? kLargestPost
                                            : 0;
    if (_bodyLength > ConnectionLimits::kSmallBody && _bodyLength <= kLargestPost) {
        _body = _core.Connections.ReserveBody(_address, ConnectionLimits::kSmallBody);
        if (!_body) {
            return Busy(std::string(kTooManyUploads), 6 * kBusyRetry);
        }
    }
    _bodyDeadline = std::chrono::steady_clock::now() + kBodyTimeout +
                    std::chrono::seconds(std::min(_bodyLength, kLargestPost) / kSlowestBody);
    ReadBodyPiece();
}

void HttpConnection::ReadBodyPiece() {
    if (_parser->is_done()) {
        return Route(_parser->release());
    }
    if (_body) {
        // Room for what has come and for the next read, of at most `kSmallBody`.
        const std::size_t arrived = _parser->get().body().size() + _buffer.size();
        const std::size_t wanted = std::min(arrived + ConnectionLimits::kSmallBody, _bodyLength);
        if (wanted > _body->Bytes() && !_body->Grow(wanted - _body->Bytes())) {
            return Busy(std::string(kTooManyUploads), 6 * kBusyRetry);
        }
    }
    _stream.expires_at(std::min(_bodyDeadline, std::chrono::steady_clock::now() + kBodyPause));
    http::async_read_some(
        _stream, _buffer, *_parser, [self = shared_from_this()](beast::error_code error, std::size_t) {
            if (error == http::error::body_limit) {
                auto response = TextResponse(self->_parser->get(), http::status::payload_too_large, "Too large");
                response.keep_alive(false);
                return self->Write(std::move(response));
            }
            if (error) {
                self->_body.reset();
                beast::error_code ignored;
                self->_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
                return;
            }
            self->ReadBodyPiece();
        });
}

void HttpConnection::Busy(std::string reason, std::chrono::seconds retryAfter) {
    http::response<http::string_body> response{http::status::service_unavailable, 11};
    response.set(http::field::content_type, "text/plain; charset=utf-8");
    response.set(http::field::retry_after, std::to_string(retryAfter.count()));
    response.keep_alive(false);
    response.body() = std::move(reason);
    response.prepare_payload();
    Write(std::move(response));
}

void HttpConnection::Route(Request request) {
    _core.RequestsUnderway.fetch_add(1, std::memory_order_acq_rel);
    _underway = true;
    const std::string_view path = PathOf(request.target());
    if (_core.Stopping() && path != kHealth) {
        // Not begun, and never to be: the balancer sends it to another process (`retry-on 503`), as a client would.
        return Busy("The server is stopping; try again", std::chrono::seconds(1));
    }
    if (beast::websocket::is_upgrade(request)) {
        return Upgrade(std::move(request));
    }
    if (path == kServices) {
        if (request.method() != http::verb::post) {
            return Write(TextResponse(request, http::status::method_not_allowed, "Post a frame"));
        }
        return AnswerFrame(std::move(request));
    }
    if (const auto form = _core.Forms.find(path); form != _core.Forms.end()) {
        if (request.method() != http::verb::post) {
            return Write(TextResponse(request, http::status::method_not_allowed, "Post the form"));
        }
        return AnswerForm(std::move(request), form->second);
    }
    if (request.method() != http::verb::get && request.method() != http::verb::head) {
        return Write(TextResponse(request, http::status::method_not_allowed, "Not allowed"));
    }
    if (path == kHandshake || path == kHandshake.substr(0, kHandshake.size() - 1)) {
        const auto seconds = [](std::chrono::milliseconds span) {
            return std::chrono::ceil<std::chrono::seconds>(span).count();
        };
        const std::optional<std::string> session = _core.Sockets.Handshake(_address);
        if (!session) {
            return Busy("Too many connections from your address; try again in a few seconds", kBusyRetry);
        }
        return Write(TextResponse(request, http::status::ok,
                                  fmt::format("{}:{}:{}:websocket", *session, seconds(_core.Options.HeartbeatTimeout),
                                              seconds(_core.Options.SessionTimeout))));
    }
    if (path == kSocketReport) {
        return AnswerSocketReport(request);
    }
    if (path == kHealth) {
        const std::optional<std::string> problem = _core.HealthProblem();
        return problem ? Write(TextResponse(request, http::status::service_unavailable, *problem))
                       : Write(TextResponse(request, http::status::ok, "Serving"));
    }
    if (const auto page = _core.Pages.find(path); page != _core.Pages.end()) {
        return AnswerPage(std::move(request), page->second);
    }
    ServeFile(std::move(request), true);
}

void HttpConnection::ServeFile(Request request, bool mayMake) {
    const auto file = FindStaticFile(_core.Options.FileRoots, Std(request.target()));
    if (!file && mayMake) {
        const std::optional<std::filesystem::path> relative = StaticFilePath(Std(request.target()));
        if (const ServerCore::FileMaker* maker = relative ? _core.MakerOf(*relative) : nullptr) {
            return MakeFile(std::move(request), maker->Make, *relative);
        }
    }
    beast::error_code error;
    http::file_body::value_type body;
    if (file) {
        body.open(file->c_str(), beast::file_mode::scan, error);
    }
    bool mayServe = false;
    try {
        // Some files are served only to those whom the database names.
        mayServe = file && !error && _core.MayServe(*file, Std(request[http::field::cookie]));
    } catch (const std::exception& failure) {
        _core.LogWarning("File {} could not be served: {}", Std(request.target()), failure.what());
        return Busy("The server cannot serve this file now; try again in a few seconds", kBusyRetry);
    }
    if (!mayServe) {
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

void HttpConnection::MakeFile(Request request, const std::function<bool(const std::filesystem::path&)>& make,
                              std::filesystem::path relative) {
    boost::asio::post(_core.Workers, [self = shared_from_this(), request = std::move(request), &make,
                                      relative = std::move(relative)]() mutable {
        try {
            make(relative);
        } catch (const std::exception& error) {
            self->_core.LogError("File {} could not be made: {}", relative.string(), error.what());
        }
        boost::asio::dispatch(self->_stream.get_executor(), [self, request = std::move(request)]() mutable {
            self->ServeFile(std::move(request), false);
        });
    });
}

void HttpConnection::AnswerSocketReport(const Request& request) {
    const std::string_view target = Std(request.target());
    const std::size_t at = target.find(kSocketReportQuery);
    const std::string_view given =
        at == std::string_view::npos ? std::string_view() : target.substr(at + kSocketReportQuery.size());
    const std::string report = UrlDecode(given.substr(0, given.find('&')));
    const std::size_t bar = report.find('|');
    if (bar == std::string::npos || report.size() > kLongestSocketReport) {
        return Write(TextResponse(request, http::status::bad_request, "Name the session and the report"));
    }
    const std::string session = report.substr(0, bar);
    // The number is the device's own, for finding this line again; it goes to the log as it came, on one line.
    std::string number = report.substr(bar + 1);
    std::erase_if(number, [](unsigned char c) { return c < ' ' || c == 0x7f; });
    // Only a session that this process knows is logged, so that made-up ones write nothing.
    const std::optional<std::string> known = _core.Sockets.Describe(session);
    if (known) {
        _core.Log("A device reports that its socket dropped (report {}): {}", number, *known);
    }
    Write(TextResponse(request, http::status::ok,
                       fmt::format("ReportSocketDisconnectSuccess {}",
                                   known.value_or("the session is unknown to this process, or has expired"))));
}

void HttpConnection::AnswerFrame(Request request) {
    // The frame is answered on a worker, since it may wait for the database, or in the hashers' queue.
    const auto held = std::make_shared<Request>(std::move(request));
    const std::string& body = held->body();
    const ByteSpan frame(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    const auto answer = [self = shared_from_this(), held, frame](std::optional<std::optional<Bytes>> given) {
        http::response<http::vector_body<std::uint8_t>> response{http::status::ok, held->version()};
        // A frame too short to be refused gets no reply.
        const bool unreadable = given && *given && (*given)->empty();
        try {
            const Origin from{self->_address, nullptr, std::string(Std((*held)[http::field::cookie]))};
            if (auto reply = given ? std::move(*given) : self->_core.Answer(frame, from)) {
                response.body() = std::move(*reply);
            }
            response.set(http::field::content_type, "application/octet-stream");
        } catch (const std::exception& error) {
            self->_core.Log("Post from {} held no frame: {}", self->_address, error.what());
            response.result(http::status::bad_request);
        }
        if (unreadable) {
            response.result(http::status::bad_request);
        }
        const std::string& cookieName = self->_core.Options.LBCookieName;
        if (!cookieName.empty() && !CookieValue(Std((*held)[http::field::cookie]), cookieName)) {
            response.set(http::field::set_cookie,
                         fmt::format("{}={}; Path=/; HttpOnly", cookieName, self->_core.Options.InstanceName));
        }
        response.keep_alive(held->keep_alive());
        response.prepare_payload();
        boost::asio::dispatch(self->_stream.get_executor(),
                              [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
    };
    const MessageType type = ZkUtility::MessageTypeFromByteArray(frame);
    if (_core.Handlers.PlaysTurn(type)) {
        // Worked out ahead of its commit, as a socket's is, and answered once the commit is on the disk.
        _core.AnswerInNextCommit(Bytes(frame.begin(), frame.end()),
                                 Origin{_address, nullptr, std::string(Std((*held)[http::field::cookie]))},
                                 [answer](std::optional<Bytes> reply) { answer(std::optional(std::move(reply))); });
        return;
    }
    if (!_core.Handlers.IsSlow(type)) {
        boost::asio::post(_core.Workers, [answer] { answer(std::nullopt); });
        return;
    }
    if (auto refused = _core.PostHashing(frame, _address, [answer] { answer(std::nullopt); })) {
        boost::asio::post(_core.Workers, [answer, refused = std::move(*refused)]() mutable {
            answer(std::optional<Bytes>(std::move(refused)));
        });
    }
}

void HttpConnection::AnswerPage(
    Request request,
    const std::function<std::optional<std::string>(std::string_view, std::string_view, std::string_view)>& make) {
    boost::asio::post(_core.Workers, [self = shared_from_this(), request = std::move(request), &make]() mutable {
        const beast::string_view target = request.target();
        const std::size_t mark = target.find('?');
        std::optional<std::string> page;
        std::optional<std::string> failed;
        try {
            page = make(mark == beast::string_view::npos ? std::string_view() : Std(target.substr(mark + 1)),
                        Std(request[http::field::cookie]), self->_address);
        } catch (const std::exception&) {
            // A fault of the server's, such as the database out of reach: not a page that is not there.
            failed = self->_core.UnexpectedInPage(Std(target), self->_address, std::current_exception());
        }
        http::response<http::string_body> response =
            page     ? TextResponse(request, http::status::ok, std::move(*page))
            : failed ? TextResponse(request, http::status::internal_server_error, std::move(*failed))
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

void HttpConnection::AnswerForm(Request request,
                                const std::function<std::optional<std::string>(std::string_view)>& answer) {
    boost::asio::post(_core.Workers, [self = shared_from_this(), request = std::move(request), &answer]() mutable {
        std::optional<std::string> json;
        bool failed = false;
        try {
            json = answer(request.body());
        } catch (const std::exception& error) {
            // Such as the database out of reach: not a refusal, and the poster may ask again.
            self->_core.LogError("Form {} failed: {}", Std(request.target()), error.what());
            failed = true;
        }
        http::response<http::string_body> response =
            json     ? TextResponse(request, http::status::ok, std::move(*json))
            : failed ? TextResponse(request, http::status::service_unavailable, "Try again in a minute")
                     : TextResponse(request, http::status::forbidden, "Not allowed");
        if (json) {
            response.set(http::field::content_type, "application/json; charset=utf-8");
        }
        boost::asio::dispatch(self->_stream.get_executor(),
                              [self, response = std::move(response)]() mutable { self->Write(std::move(response)); });
    });
}

void HttpConnection::Upgrade(Request request) {
    const std::string_view path = PathOf(request.target());
    if (!path.starts_with(kSocket)) {
        return Write(TextResponse(request, http::status::not_found, "Not found"));
    }
    std::string session(path.substr(kSocket.size()));
    // Read on this connection's thread, which nothing above catches on: while the database is out of reach, as when
    // it restarts and every client opens its socket again, the socket is refused for a moment rather than ending
    // the process.
    std::optional<PlayerIDType> player;
    try {
        player = SocketPlayer(_core, Std(request[http::field::cookie]));
    } catch (const std::exception& error) {
        _core.Log("A socket from {} could not be opened: {}", _address, error.what());
        return Busy("The server cannot open sockets now; try again in a few seconds", kBusyRetry);
    }
    _stream.expires_never();
    Answered();
    std::make_shared<SocketConnection>(_core, std::move(_stream), _address, std::move(_place), std::move(session),
                                       player)
        ->Start(std::move(request));
}

template <class Response>
void HttpConnection::Write(Response response) {
    // A reply in memory is held until its reader has read it: a large one counts against its address, so that
    // readers that never read hold no more than their share. A file is read from the disk as it is written.
    if constexpr (!std::is_same_v<typename Response::body_type, http::file_body>) {
        const std::size_t bytes = response.payload_size().value_or(0);
        if (bytes > ConnectionLimits::kSmallBody) {
            _reply = _core.Connections.ReserveReply(_address, bytes);
            if (!_reply) {
                return Busy("Too many replies to your address wait to be read; try again in a few seconds", kBusyRetry);
            }
        }
    }
    auto held = std::make_shared<Response>(std::move(response));
    if (_core.Stopping()) {
        // The balancer sends what comes next on another connection, which another process takes.
        held->keep_alive(false);
    }
    _stream.expires_after(kWriteTimeout);
    http::async_write(_stream, *held, [self = shared_from_this(), held](beast::error_code error, std::size_t) {
        self->_body.reset();
        self->Answered();
        self->_reply.reset();
        if (error || !held->keep_alive()) {
            beast::error_code ignored;
            self->_stream.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
            return;
        }
        self->ReadNext();
    });
}

}  // namespace quorvel::server
