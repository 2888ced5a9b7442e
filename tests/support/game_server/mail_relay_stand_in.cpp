#include "tests/support/game_server/mail_relay_stand_in.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include "shared/foundation/bytes/bytes.hpp"

namespace quorvel::test {

struct MailRelayStandIn::Keys {
    EVP_PKEY* Key = nullptr;
    X509* Certificate = nullptr;
    SSL_CTX* Context = nullptr;
    ~Keys() {
        SSL_CTX_free(Context);
        X509_free(Certificate);
        EVP_PKEY_free(Key);
    }
};

namespace {

void AddExtension(X509* certificate, int id, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, id, value);
    if (extension == nullptr) {
        throw std::runtime_error("the relay's certificate takes no extension");
    }
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

/// One connection, plain until it turns to TLS.
class Line {
public:
    explicit Line(int socket) : _socket(socket) {}
    ~Line() { SSL_free(_ssl); }

    bool StartTls(SSL_CTX* context) {
        _ssl = SSL_new(context);
        SSL_set_fd(_ssl, _socket);
        return SSL_accept(_ssl) == 1;
    }
    bool OverTls() const { return _ssl != nullptr; }

    bool Write(const std::string& text) {
        const std::string line = text + "\r\n";
        if (_ssl != nullptr) {
            return SSL_write(_ssl, line.data(), static_cast<int>(line.size())) == static_cast<int>(line.size());
        }
        return ::send(_socket, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
    }
    /// The next line without its CRLF; false once the peer is gone.
    bool Read(std::string& line) {
        line.clear();
        char c = 0;
        while (true) {
            const long n = _ssl != nullptr ? SSL_read(_ssl, &c, 1) : ::recv(_socket, &c, 1, 0);
            if (n <= 0) {
                return false;
            }
            if (c == '\n') {
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                return true;
            }
            line += c;
            if (line.size() > 1'000'000) {
                return false;
            }
        }
    }

private:
    int _socket;
    SSL* _ssl = nullptr;
};

std::string Upper(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

std::string Decoded(const std::string& base64) {
    const Bytes bytes = SharedUtility::FromBase64String(base64);
    return {bytes.begin(), bytes.end()};
}

/// The subject and the body of a message as the server composes it: its body in Base64, its subject plain or as
/// one encoded word.
void Read(MailRelayStandIn::Received& message) {
    const std::size_t end = message.Data.find("\r\n\r\n");
    const std::string header = message.Data.substr(0, end);
    const std::size_t subject = header.find("Subject: ");
    if (subject != std::string::npos) {
        const std::size_t eol = header.find("\r\n", subject);
        std::string text = header.substr(subject + 9, eol == std::string::npos ? std::string::npos : eol - subject - 9);
        if (text.starts_with("=?UTF-8?B?") && text.ends_with("?=")) {
            text = Decoded(text.substr(10, text.size() - 12));
        }
        message.Subject = text;
    }
    if (end != std::string::npos && header.find("Content-Transfer-Encoding: base64") != std::string::npos) {
        std::string body = Decoded(message.Data.substr(end + 4));
        std::string plain;
        for (const char c : body) {
            if (c != '\r') {
                plain += c;
            }
        }
        message.Body = plain;
    }
}

}  // namespace

MailRelayStandIn::MailRelayStandIn(Tls tls, std::string user, std::string password)
    : _tls(tls), _user(std::move(user)), _password(std::move(password)), _keys(std::make_unique<Keys>()) {
    _keys->Key = EVP_EC_gen("P-256");
    _keys->Certificate = X509_new();
    X509* certificate = _keys->Certificate;
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 86'400);
    X509_set_pubkey(certificate, _keys->Key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    AddExtension(certificate, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    X509_sign(certificate, _keys->Key, EVP_sha256());
    if (FILE* file = std::fopen(Authorities().c_str(), "w")) {
        PEM_write_X509(file, certificate);
        std::fclose(file);
    }
    _keys->Context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(_keys->Context, certificate);
    SSL_CTX_use_PrivateKey(_keys->Context, _keys->Key);

    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 16) != 0) {
        throw std::runtime_error("the relay stand-in found no port");
    }
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    _thread = std::thread([this] { Serve(); });
}

MailRelayStandIn::~MailRelayStandIn() {
    {
        const std::lock_guard lock(_mutex);
        _stopping = true;
    }
    ::shutdown(_listener, SHUT_RDWR);
    _thread.join();
    ::close(_listener);
}

std::string MailRelayStandIn::Url() const {
    return fmt::format("{}://127.0.0.1:{}", _tls == Tls::Implicit ? "smtps" : "smtp", _port);
}

server::MailRelayOptions MailRelayStandIn::Options() const {
    return {.Url = Url(),
            .User = _user,
            .Password = _password,
            .From = "game@example.org",
            .AuthoritiesFile = Authorities(),
            .Site = "https://play.example.org/",
            .Attempts = 3,
            .FirstRetry = std::chrono::milliseconds(50)};
}

std::vector<MailRelayStandIn::Received> MailRelayStandIn::WaitFor(std::size_t count, std::chrono::milliseconds wait) {
    std::unique_lock lock(_mutex);
    _came.wait_for(lock, wait, [&] { return _received.size() >= count; });
    return _received;
}

std::vector<MailRelayStandIn::Received> MailRelayStandIn::Messages() const {
    const std::lock_guard lock(_mutex);
    return _received;
}

void MailRelayStandIn::RefuseNext(int count) {
    const std::lock_guard lock(_mutex);
    _refuse = count;
}

int MailRelayStandIn::Connections() const {
    const std::lock_guard lock(_mutex);
    return _connections;
}

void MailRelayStandIn::Serve() {
    while (true) {
        const int socket = ::accept(_listener, nullptr, nullptr);
        if (socket < 0) {
            return;
        }
        {
            const std::lock_guard lock(_mutex);
            if (_stopping) {
                ::close(socket);
                return;
            }
            ++_connections;
        }
        // One client at a time is all that the server's one sending thread makes.
        timeval timeout{.tv_sec = 10, .tv_usec = 0};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        Talk(socket);
        ::close(socket);
    }
}

void MailRelayStandIn::Talk(int socket) {
    Line line(socket);
    if (_tls == Tls::Implicit && !line.StartTls(_keys->Context)) {
        return;
    }
    if (!line.Write("220 relay.test ESMTP")) {
        return;
    }
    Received message;
    std::string signedIn;
    std::string text;
    while (line.Read(text)) {
        const std::string verb = Upper(text.substr(0, text.find(' ')));
        if (verb == "EHLO" || verb == "HELO") {
            if (_tls == Tls::StartTls && !line.OverTls()) {
                line.Write("250-relay.test");
                line.Write("250 STARTTLS");
            } else {
                line.Write("250-relay.test");
                line.Write("250 AUTH PLAIN");
            }
        } else if (verb == "STARTTLS" && _tls == Tls::StartTls && !line.OverTls()) {
            line.Write("220 Go ahead");
            if (!line.StartTls(_keys->Context)) {
                return;
            }
        } else if (verb == "AUTH") {
            std::string response = text.size() > 11 ? text.substr(11) : std::string();
            if (response.empty()) {
                line.Write("334 ");
                if (!line.Read(response)) {
                    return;
                }
            }
            const std::string plain = Decoded(response);
            const std::string expected = std::string(1, '\0') + _user + std::string(1, '\0') + _password;
            if (plain == expected) {
                signedIn = _user;
                line.Write("235 Authenticated");
            } else {
                line.Write("535 Authentication failed");
            }
        } else if (verb == "MAIL") {
            if (!_user.empty() && signedIn.empty()) {
                line.Write("530 Authentication required");
                continue;
            }
            message =
                Received{.From = text.substr(text.find(':') + 1), .OverTls = line.OverTls(), .SignedInAs = signedIn};
            line.Write("250 OK");
        } else if (verb == "RCPT") {
            message.To.push_back(text.substr(text.find(':') + 1));
            line.Write("250 OK");
        } else if (verb == "DATA") {
            line.Write("354 End data with <CR><LF>.<CR><LF>");
            std::string data;
            while (line.Read(text) && text != ".") {
                data += (text.starts_with("..") ? text.substr(1) : text) + "\r\n";
            }
            message.Data = data;
            Read(message);
            std::unique_lock lock(_mutex);
            if (_refuse > 0) {
                --_refuse;
                lock.unlock();
                line.Write("451 Try again later");
                continue;
            }
            _received.push_back(message);
            lock.unlock();
            _came.notify_all();
            line.Write("250 Queued");
        } else if (verb == "RSET" || verb == "NOOP") {
            line.Write("250 OK");
        } else if (verb == "QUIT") {
            line.Write("221 Bye");
            return;
        } else {
            line.Write("502 Not here");
        }
    }
}

}  // namespace quorvel::test
