/*
 * Runs a WebSocket over Qt's QWebSocket and passes its news to the owner's listeners through the
 * main thread's queue. WebSocket checks the state before it connects or sends, and Connection does
 * the work: Open builds a fresh socket, whose signals lead to Enter, Report, Fail or Drop, and
 * Drop returns the state to Closed. One timer limits both connecting and closing. The state
 * changes at once while listeners hear of it later, so State() can be ahead of the last
 * OnStateChanged.
 */
#include "engine/services/web_socket.hpp"

#include <QNetworkRequest>
#include <QTimer>
#include <QWebSocket>

#include "engine/platform/main_thread.hpp"
#include "engine/qt/application.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/lifetime.hpp"

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;

constexpr auto kConnectTimeout = 30s;
constexpr auto kCloseTimeout = 2s;
constexpr quint64 kMaxMessageBytes = 128 << 20;

}  // namespace

class WebSocket::Connection {
public:
    Connection(WebSocket& owner, std::string_view url, std::span<const WebField> cookies)
        : _owner(owner), _url(qt::ToQt(url)), _cookies(CookieHeader(cookies)) {
        _deadline.setSingleShot(true);
        // The state tells which wait ran out: 30 seconds of connecting is an error, while a close
        // unanswered for 2 seconds just ends.
        _deadline.callOnTimeout(
            [this] { _state == WebSocketState::Connecting ? Fail("Connecting timed out") : Drop(); });
    }

    ~Connection() {
        if (_socket) {
            // Cut first, because the socket may still signal while it is destroyed, when
            // _lifetime, declared after it, is already gone.
            _socket->disconnect(&_deadline);
        }
    }

    WebSocketState State() const { return _state; }

    void Open() {
        Enter(WebSocketState::Connecting);
        // A bad address still lets Connect return true: Connecting, the error and Closed are
        // posted in turn, and State() is Closed again on return.
        if (!_cookies || !_url.isValid() || (_url.scheme() != "ws" && _url.scheme() != "wss")) {
            Fail("The address or a cookie is not valid");
            return;
        }
        QNetworkRequest request(_url);
        if (!_cookies->empty()) {
            request.setRawHeader("Cookie", QByteArray::fromStdString(*_cookies));
        }
        // A new socket for each attempt, so that nothing of the last one can be taken for news of this one.
        _socket = std::make_unique<QWebSocket>();
        _socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        Listen();
        _deadline.start(kConnectTimeout);
        _socket->open(request);
    }

    // Needs a socket, which the Open state guarantees; WebSocket::Send checks that state first.
    void Send(std::string_view text) { _socket->sendTextMessage(qt::ToQt(text)); }

    void Close() {
        if (_state == WebSocketState::Connecting) {
            Drop();
        } else if (_state == WebSocketState::Open) {
            Enter(WebSocketState::Closing);
            _deadline.start(kCloseTimeout);
            _socket->close();
        }
    }

private:
    /// The timer is the connections' context, by which they are cut.
    void Listen() {
        QObject::connect(_socket.get(), &QWebSocket::connected, &_deadline, [this] {
            _deadline.stop();
            Enter(WebSocketState::Open);
        });
        QObject::connect(_socket.get(), &QWebSocket::textMessageReceived, &_deadline,
                         [this](const QString& text) { Report(&WebSocket::OnMessage, text.toStdString()); });
        QObject::connect(_socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), &_deadline,
                         [this] { Fail(_socket->errorString().toStdString()); });
        // A disconnect while still connecting is a failure; later it is a plain end, whichever
        // side closed.
        QObject::connect(_socket.get(), &QWebSocket::disconnected, &_deadline, [this] {
            _state == WebSocketState::Connecting ? Fail(_socket->errorString().toStdString()) : Drop();
        });
    }

    void Fail(std::string reason) {
        // While closing, errors stay quiet because the end was asked for.
        if (_state != WebSocketState::Closing) {
            Report(&WebSocket::OnError, std::move(reason));
        }
        Drop();
    }

    void Drop() {
        _deadline.stop();
        if (_socket) {
            _socket->disconnect(&_deadline);
            // Drop may run inside a signal of this very socket, so its deletion waits for the
            // event loop.
            _socket.release()->deleteLater();
        }
        Enter(WebSocketState::Closed);
    }

    void Enter(WebSocketState state) {
        if (std::exchange(_state, state) != state) {
            Report(&WebSocket::OnStateChanged, state);
        }
    }

    template <class Listener, class Value>
    void Report(Listener WebSocket::*member, Value value) {
        // The listener is looked up on delivery, so one set after the post is still called. Bind
        // drops the call once the connection is gone.
        MainThread::Post(_lifetime.Bind([this, member, value = std::move(value)] {
            // A copy, since the listener may destroy the socket.
            if (const Listener listener = _owner.*member) {
                listener(value);
            }
        }));
    }

    WebSocket& _owner;
    QUrl _url;
    std::optional<std::string> _cookies;
    WebSocketState _state = WebSocketState::Closed;
    QTimer _deadline;
    std::unique_ptr<QWebSocket> _socket;
    Lifetime _lifetime;
};

WebSocket::WebSocket(std::string url, std::vector<WebField> cookies) {
    // Qt has to be up before Connection creates its timer.
    qt::EnsureStarted();
    _connection = std::make_unique<Connection>(*this, url, cookies);
}

WebSocket::~WebSocket() = default;

WebSocketState WebSocket::State() const {
    return _connection->State();
}

bool WebSocket::Connect() {
    if (State() != WebSocketState::Closed) {
        return false;
    }
    _connection->Open();
    return true;
}

void WebSocket::Send(std::string_view text) {
    if (State() != WebSocketState::Open) {
        throw NetworkException("The socket is not open");
    }
    _connection->Send(text);
}

void WebSocket::Close() {
    _connection->Close();
}

}  // namespace quorvel::engine
