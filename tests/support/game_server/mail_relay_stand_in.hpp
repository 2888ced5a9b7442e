#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/net/server_options.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::test {

/// A mail relay on a free port of this machine that speaks enough SMTP for the server's mail: TLS from the start or
/// after STARTTLS, on a key and certificate made as it starts, and AUTH PLAIN with the one user it is given. It keeps
/// what it is sent.
class MailRelayStandIn {
public:
    enum class Tls { Implicit, StartTls, None };
    MailRelayStandIn(Tls tls, std::string user, std::string password);
    ~MailRelayStandIn();

    /// The address for `MailRelayOptions::Url`, and the certificate to trust (`MailRelayOptions::AuthoritiesFile`).
    std::string Url() const;
    std::string Authorities() const { return (_folder.Path() / "relay.pem").string(); }
    /// What a server names to send through it, as its user, with links to https://play.example.org/ and quick
    /// retries.
    server::MailRelayOptions Options() const;

    struct Received {
        std::string From;
        std::vector<std::string> To;
        std::string Data;
        /// The "Subject" header and the body as their reader sees them, decoded.
        std::string Subject;
        std::string Body;
        /// Whether the message came over TLS, and who signed in to send it.
        bool OverTls = false;
        std::string SignedInAs;
    };
    /// Waits up to `wait` until `count` messages came; all that came.
    std::vector<Received> WaitFor(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(10));
    std::vector<Received> Messages() const;
    /// Answers the next `count` messages' data with a temporary failure.
    void RefuseNext(int count);
    /// Connections that were opened to it.
    int Connections() const;

private:
    void Serve();
    void Talk(int socket);

    const Tls _tls;
    const std::string _user;
    const std::string _password;
    TempDir _folder;
    struct Keys;
    std::unique_ptr<Keys> _keys;
    int _listener = -1;
    int _port = 0;
    mutable std::mutex _mutex;
    std::condition_variable _came;
    std::vector<Received> _received;
    int _refuse = 0;
    int _connections = 0;
    bool _stopping = false;
    std::thread _thread;
};

}  // namespace quorvel::test
