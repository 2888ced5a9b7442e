/*
 * Carries out web requests through Qt's network manager and reports progress and the result by
 * callbacks on the main thread's queue. A Call checks the request, optionally resolves and checks
 * the host itself, and then opens the reply, whose signals collect the body. Success, failure and
 * abort all end in Finish, which stores the response once. The callbacks are posted rather than
 * called in place, so they run neither inside a Qt signal nor before SendWebRequest has returned
 * to a caller on the main thread.
 */
#include "engine/services/web_request.hpp"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>
#include <atomic>

#include "engine/platform/main_thread.hpp"
#include "engine/qt/application.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel::engine {
namespace {

constexpr int kFirstErrorStatus = 400;

/// Requests that are under way when the run ends die with it, unheard.
struct Network {
    QNetworkAccessManager Manager;
};

QByteArray ToBytes(std::string_view text) {
    return {text.data(), std::ssize(text)};
}

std::optional<std::string> FaultOf(const WebRequest& request, const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "http" && url.scheme() != "https")) {
        return "Not a web address";
    }
    // The method is checked as if it were a header's name, since HTTP has both follow the same
    // token grammar. A cookie list that cannot be written as a header is refused here, which lets
    // ToQt dereference CookieHeader's result.
    if (!IsValidHeader({request.Method}) || !std::ranges::all_of(request.Headers, IsValidHeader) ||
        !CookieHeader(request.Cookies)) {
        return "The request has an invalid method, header or cookie";
    }
    return std::nullopt;
}

QNetworkRequest ToQt(const WebRequest& request, const QUrl& url) {
    QNetworkRequest result(url);
    result.setTransferTimeout(static_cast<int>(request.Timeout.count()));
    // Manual keeps the manager's cookie jar out of it: only the request's own cookies are sent,
    // and those received go to the response alone.
    result.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    result.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const WebField& header : request.Headers) {
        result.setRawHeader(ToBytes(header.Name), ToBytes(header.Value));
    }
    if (!request.Cookies.empty()) {
        result.setRawHeader("Cookie", ToBytes(*CookieHeader(request.Cookies)));
    }
    // A raw Cookie header would travel along with a redirect, so a request that has one may only
    // be redirected within its origin. Asking the finished request also catches a Cookie given
    // among the plain headers. Others may change host, but not go from https to http.
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, result.hasRawHeader("Cookie")
                                                                      ? QNetworkRequest::SameOriginRedirectPolicy
                                                                      : QNetworkRequest::NoLessSafeRedirectPolicy);
    return result;
}

std::optional<std::string> ErrorOf(const QNetworkReply& reply, int status) {
    // The status is tested first because Qt also reports such responses as errors, with a wordier
    // text. A 404 with the reason "Not Found" gives "HTTP 404 Not Found"; without a reason,
    // trimming leaves "HTTP 404".
    if (status >= kFirstErrorStatus) {
        const QString reason = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        return QString("HTTP %1 %2").arg(status).arg(reason).trimmed().toStdString();
    }
    // Our own aborts never get here, so a cancelled request is one that timed out.
    if (reply.error() == QNetworkReply::OperationCanceledError) {
        return "Request timed out";
    }
    if (reply.error() == QNetworkReply::SslHandshakeFailedError) {
        return "SSL cert error: " + reply.errorString().toStdString();
    }
    if (reply.error() != QNetworkReply::NoError) {
        return reply.errorString().remove(reply.url().toString()).toStdString();
    }
    return std::nullopt;
}

// Must be owned by a shared_ptr, even before Start, because every path takes shared_from_this() to
// stay alive until its callback has run.
class Call final : public WebCall, public std::enable_shared_from_this<Call> {
public:
    Call(std::function<void(const WebResponse&)> onDone, std::function<void(float)> onProgress)
        : _onDone(std::move(onDone)), _onProgress(std::move(onProgress)) {}

    void Start(const WebRequest& request) {
        const QUrl url(qt::ToQt(request.Url));
        if (auto fault = FaultOf(request, url)) {
            // A refused request also reports through onDone, so the caller has one place to handle
            // errors.
            Finish({.Error = std::move(fault)});
            return;
        }
        _maxBytes = request.MaxResponseBytes;
        if (request.AllowAddress) {
            Resolve(request, url);
            return;
        }
        Open(ToQt(request, url), request);
    }

    const WebResponse* Response() const override { return _response ? &*_response : nullptr; }
    float Progress() const override { return _progress; }
    std::size_t BytesReceived() const override { return _received; }

    // Clearing the callbacks also silences results that are already queued, since the posted work
    // reads these members only when it runs.
    void Abort() override {
        _onDone = nullptr;
        _onProgress = nullptr;
        Finish({.Error = "Request aborted"});
    }

private:
    /// The host is looked up here rather than by the connection, so that what is connected to is what was checked.
    void Resolve(const WebRequest& request, const QUrl& url) {
        const auto self = shared_from_this();
        // The manager is the context object, so the answer is dropped if the run's network state
        // is gone by then.
        QHostInfo::lookupHost(url.host(), &RunState<Network>().Manager, [self, request, url](const QHostInfo& info) {
            // The call may have been aborted during the lookup.
            if (self->IsDone()) {
                return;
            }
            if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
                self->Finish({.Error = "The host could not be found"});
                return;
            }
            // One refused address is enough to fail the whole host, even if its other addresses
            // are acceptable.
            for (const QHostAddress& address : info.addresses()) {
                if (!request.AllowAddress(BytesOf(address))) {
                    self->Finish({.Error = "The host is not on the public internet"});
                    return;
                }
            }
            // Of two kinds of address, the older is the one that every network still routes.
            const QList<QHostAddress> addresses = info.addresses();
            const auto v4 = std::ranges::find_if(addresses, [](const QHostAddress& address) {
                return address.protocol() == QAbstractSocket::IPv4Protocol;
            });
            QUrl pinned = url;
            pinned.setHost((v4 != addresses.end() ? *v4 : addresses.front()).toString());
            QNetworkRequest head = ToQt(request, pinned);
            // The URL now holds a bare address, so the server needs the original name to pick its
            // site. For the host example.com with port 8443 the header is "example.com:8443".
            head.setRawHeader("Host", url.adjusted(QUrl::RemoveUserInfo).authority().toUtf8());
            // The certificate is issued for the name, not for the address that the URL now holds.
            head.setPeerVerifyName(url.host());
            // A redirect could lead to a host whose addresses were never checked, so it is not
            // followed and the caller receives the redirect response itself.
            head.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
            self->Open(head, request);
        });
    }

    static std::vector<std::uint8_t> BytesOf(const QHostAddress& address) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            const quint32 v4 = address.toIPv4Address();
            return {static_cast<std::uint8_t>(v4 >> 24), static_cast<std::uint8_t>(v4 >> 16),
                    static_cast<std::uint8_t>(v4 >> 8), static_cast<std::uint8_t>(v4)};
        }
        if (address.protocol() == QAbstractSocket::IPv6Protocol) {
            const Q_IPV6ADDR v6 = address.toIPv6Address();
            return {std::begin(v6.c), std::end(v6.c)};
        }
        return {};
    }

    void Open(const QNetworkRequest& head, const WebRequest& request) {
        _reply = Send(RunState<Network>().Manager, head, request);

        // The connections keep this alive until the reply is gone.
        const auto self = shared_from_this();
        QObject::connect(_reply, &QNetworkReply::readyRead, [self] { self->Receive(); });
        QObject::connect(_reply, &QNetworkReply::finished, [self] { self->Complete(); });
        QObject::connect(_reply, &QNetworkReply::downloadProgress,
                         [self](qint64 received, qint64 total) { self->Advance(received, total); });
    }

    static QNetworkReply* Send(QNetworkAccessManager& manager, const QNetworkRequest& head, const WebRequest& request) {
        const QByteArray body(reinterpret_cast<const char*>(request.Body.data()), std::ssize(request.Body));
        if (request.Method == "GET") {
            return manager.get(head);
        }
        return request.Method == "POST" ? manager.post(head, body)
                                        : manager.sendCustomRequest(head, ToBytes(request.Method), body);
    }

    void Receive() {
        // Complete calls this too, when a failed reply may already be closed for reading.
        if (IsDone() || !_reply->isOpen()) {
            return;
        }
        const QByteArray chunk = _reply->readAll();
        _body.insert(_body.end(), chunk.begin(), chunk.end());
        _received = _body.size();
        // The limit is tested after each chunk and may be met exactly: with a limit of 100, chunks
        // of 60 and 40 pass, while 60 and 50 end the call.
        if (_body.size() > _maxBytes) {
            Finish({.Error = "The response is too large"});
        }
    }

    void Advance(qint64 received, qint64 total) {
        // Qt gives a total of -1 when the length is unknown; progress then stays at 0 until the
        // call completes.
        if (!IsDone() && total > 0) {
            _progress = std::min(1.f, static_cast<float>(received) / total);
            MainThread::Post([self = shared_from_this(), progress = _progress] {
                // Copied, because the callback may call Abort, which clears the member while the
                // function is still running.
                if (const auto onProgress = self->_onProgress) {
                    onProgress(progress);
                }
            });
        }
    }

    void Complete() {
        // Collects what is left of the body, which can itself end the call by exceeding the limit;
        // hence the check that follows.
        Receive();
        if (IsDone()) {
            return;
        }
        const int status = _reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        WebResponse response{.Status = status, .Error = ErrorOf(*_reply, status), .Body = std::move(_body)};
        for (const auto& [name, value] : _reply->rawHeaderPairs()) {
            response.Headers.push_back({name.toStdString(), value.toStdString()});
        }
        for (const QNetworkCookie& cookie : QNetworkCookie::parseCookies(_reply->rawHeader("Set-Cookie"))) {
            // Only the name and value are kept, not attributes such as path or expiry.
            response.Cookies.push_back({cookie.name().toStdString(), cookie.value().toStdString()});
        }
        // Success counts as complete even if no length was ever known; a failed request keeps the
        // progress it had reached.
        _progress = response.Error ? _progress : 1;
        Finish(std::move(response));
    }

    // The first outcome stands and later ones are ignored, such as an Abort after completion.
    void Finish(WebResponse response) {
        if (IsDone()) {
            return;
        }
        _response = std::move(response);
        if (_reply) {
            // Deleting the reply drops its connection; abort() here could pull it from under its own signal.
            _reply->deleteLater();
        }
        // The queue runs in order, so progress posted earlier is heard before onDone and none
        // after it. Taking onDone out of the member also frees what it captured once it has been
        // called.
        MainThread::Post([self = shared_from_this()] {
            self->_onProgress = nullptr;
            if (const auto onDone = std::exchange(self->_onDone, nullptr)) {
                onDone(*self->_response);
            }
        });
    }

    std::function<void(const WebResponse&)> _onDone;
    std::function<void(float)> _onProgress;
    // Does not own the reply, and becomes null when the manager or deleteLater() destroys it.
    QPointer<QNetworkReply> _reply;
    std::size_t _maxBytes = 0;
    Bytes _body;
    float _progress = 0;
    /// The body's size, which stays when the body moves into the response. Read by whoever watches the download
    /// while the network's thread adds to it.
    std::atomic<std::size_t> _received = 0;
    std::optional<WebResponse> _response;
};

}  // namespace

// The returned pointer may be dropped without cancelling the request: the pending lookup, the
// reply's connections and the posted work each hold the call.
std::shared_ptr<WebCall> SendWebRequest(const WebRequest& request, std::function<void(const WebResponse&)> onDone,
                                        std::function<void(float)> onProgress) {
    qt::EnsureStarted();
    const auto call = std::make_shared<Call>(std::move(onDone), std::move(onProgress));
    call->Start(request);
    return call;
}

}  // namespace quorvel::engine
