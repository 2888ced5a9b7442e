/*
 * Exercises web requests, the address filter and web sockets against servers that listen on the
 * loopback interface inside the test process. Client and servers share the main thread, so nothing
 * moves while a test merely blocks: RunUntil alternates waiting and running posted work until a
 * condition holds. Peer plays a scripted HTTP server and records what reached it, which lets a
 * test prove that nothing was sent. Fetch turns one asynchronous request into a plain call, and
 * WebSocketTest adds an echo server with a log of the client's states.
 */
#include <QFile>
#include <QSslKey>
#include <QSslServer>
#include <QTcpSocket>
#include <QWebSocket>
#include <QWebSocketServer>
#include <cstdlib>

#include <fmt/format.h>
#include <gmock/gmock.h>

#include "engine/platform/main_thread.hpp"
#include "engine/services/web_request.hpp"
#include "engine/services/web_socket.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "tests/support/paths.hpp"

namespace quorvel::engine {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

// Waits at least one round, even if the condition already holds. It has to return void because
// ASSERT_LT leaves by a bare return; past the deadline the failure is recorded but the caller
// carries on.
void RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    do {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        MainThread::Wait(10ms);
        MainThread::RunPosted();
    } while (!done());
}

/// Answers every request with the same bytes and hangs up; with no reply it keeps silent.
template <class Listener = QTcpServer>
class Peer {
public:
    // Listens on a port the system picks, so parallel runs don't collide and Url has to ask the
    // server for the number. The handlers capture this, so a Peer must stay where it was built.
    explicit Peer(std::string reply) : _reply(std::move(reply)) {
        Server.listen(QHostAddress::LocalHost);
        QObject::connect(&Server, &QTcpServer::pendingConnectionAvailable, [this] {
            QTcpSocket* socket = Server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { Answer(*socket); });
        });
    }

    // The query holds a recognisable word so that a test can check that error texts don't repeat
    // it.
    std::string Url(std::string_view scheme = "http") const {
        return fmt::format("{}://127.0.0.1:{}/path?token=secret", scheme, Server.serverPort());
    }

    std::string Received;
    Listener Server;

private:
    // A request may arrive in several pieces, so they are gathered first. A GET is answered at its
    // first bytes; anything else has to end in "END", which marks the end of the test's POST body.
    // Received runs on across connections, so what an earlier request left there decides whether a
    // later one is answered.
    void Answer(QTcpSocket& socket) {
        Received += socket.readAll().toStdString();
        if (!_reply.empty() && (Received.starts_with("GET") || Received.ends_with("END"))) {
            socket.write(_reply.data(), std::ssize(_reply));
            // Closes after the pending bytes are written, so the reply is not cut short.
            socket.disconnectFromHost();
        }
    }

    std::string _reply;
};

// The extra headers are spliced in as they are, so each one must bring its own line ending. The
// length is counted from the body: "hello" gives 5.
std::string Reply(std::string_view status, std::string_view body, std::string_view headers = "") {
    return fmt::format("HTTP/1.1 {}\r\nConnection: close\r\n{}Content-Length: {}\r\n\r\n{}", status, headers,
                       body.size(), body);
}

class NetworkTest : public testing::Test {
protected:
    // Waiting starts Qt, which the peers need.
    NetworkTest() { MainThread::Wait(0ms); }
    ~NetworkTest() override { EndRun(); }

    // Sends a request and runs the loop until its callback has delivered the response. The
    // callback must not come from inside SendWebRequest, not even for a request that is refused
    // outright. The returned call is dropped here, so a request has to finish without its caller
    // holding on to it. If the wait runs into its deadline, value() throws and ends the test.
    static WebResponse Fetch(const WebRequest& request) {
        std::optional<WebResponse> response;
        SendWebRequest(request, [&](const WebResponse& result) { response = result; });
        EXPECT_FALSE(response) << "called back from inside the call";
        RunUntil([&] { return response.has_value(); });
        return response.value();
    }
};

TEST_F(NetworkTest, PostsWithCookiesAndReadsThoseOfTheReply) {
    // The expiry date contains a comma, so cookies joined into one line and split at commas would
    // come out wrong. Attributes after the first semicolon are not part of the value.
    Peer peer(
        Reply("200 OK", "hello", "Set-Cookie: lb=7; Expires=Wed, 21 Oct 2099 07:28:00 GMT\r\nSet-Cookie: b=2\r\n"));
    // The body begins with a zero byte, which shows that it is sent by length and not as a C
    // string.
    const WebResponse response = Fetch({.Url = peer.Url(),
                                        .Method = "POST",
                                        .Headers = {{"Content-Type", "text/plain"}},
                                        .Cookies = {{"a", "1"}, {"c", "x y"}},
                                        .Body = {0, 'E', 'N', 'D'}});
    EXPECT_THAT(peer.Received, HasSubstr("Cookie: a=1; c=x y\r\n"));
    // The length of 6 counts the line break, the zero byte and "END"; without it the string would
    // stop at the zero.
    EXPECT_TRUE(peer.Received.ends_with(std::string("\r\n\0END", 6)));
    EXPECT_EQ(response.Error, std::nullopt);
    EXPECT_EQ(response.Text(), "hello");
    // The reply spells it "Content-Length", so the lookup ignores case.
    EXPECT_EQ(response.Header("content-length"), "5");
    EXPECT_THAT(response.Cookies, ElementsAre(WebField{"lb", "7"}, WebField{"b", "2"}));

    // Needed for more than the check below: with the old POST still in front, the peer would see
    // neither a leading "GET" nor a trailing "END" and would never answer.
    peer.Received.clear();
    Fetch({peer.Url()});
    // Cookies set by the first reply are handed to the caller but not stored for later requests.
    EXPECT_THAT(peer.Received, testing::Not(HasSubstr("Cookie")));
}

TEST_F(NetworkTest, ReportsProgressAndFallsSilentWhenAborted) {
    Peer peer(Reply("200 OK", std::string(2'000'000, 'x')));
    std::vector<float> steps;
    std::vector<std::size_t> received;
    // Any callback on this call is a failure, yet its response must still carry an error after the
    // abort.
    const auto aborted = SendWebRequest({peer.Url()}, [](const WebResponse&) { ADD_FAILURE(); });
    // Declared before it is assigned because the progress callback reads it by reference. That
    // works as long as no progress is reported from inside SendWebRequest, when the pointer would
    // still be null.
    std::shared_ptr<WebCall> call;
    call = SendWebRequest({peer.Url()}, {}, [&](float progress) {
        steps.push_back(progress);
        received.push_back(call->BytesReceived());
    });
    aborted->Abort();
    RunUntil([&] { return call->IsDone(); });

    EXPECT_TRUE(aborted->Response()->Error);
    EXPECT_EQ(call->Response()->Body.size(), 2'000'000u);
    EXPECT_EQ(call->BytesReceived(), 2'000'000u);
    // Has to stop the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(steps.empty());
    EXPECT_TRUE(std::ranges::is_sorted(steps));
    EXPECT_TRUE(std::ranges::is_sorted(received));
    EXPECT_EQ(steps.back(), 1);

    // Without a length the share stays unknown, and the bytes are counted all the same.
    Peer unsized(fmt::format("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n{}", std::string(300'000, 'x')));
    const auto counted = SendWebRequest({unsized.Url()});
    RunUntil([&] { return counted->IsDone(); });
    EXPECT_EQ(counted->BytesReceived(), 300'000u);
    EXPECT_EQ(counted->Progress(), 1);
}

TEST_F(NetworkTest, FailuresEndAsErrors) {
    // The temporary Peer lives until the end of the full expression, so it is still listening
    // while Fetch runs the loop. An HTTP error status keeps its body and status line for the
    // caller.
    const WebResponse gateway = Fetch({Peer(Reply("504 Gateway Timeout", "later")).Url()});
    EXPECT_EQ(gateway.Status, 504);
    EXPECT_EQ(gateway.Error, "HTTP 504 Gateway Timeout");
    EXPECT_EQ(gateway.Text(), "later");

    // Promises 100 bytes and hangs up after 5; a cut-off body must not pass for a complete one.
    EXPECT_TRUE(Fetch({Peer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort").Url()}).Error);
    // A peer with an empty reply accepts the connection and stays silent, so the timeout is what
    // ends the request.
    EXPECT_EQ(Fetch({.Url = Peer("").Url(), .Timeout = 50ms}).Error, "Request timed out");
    // Six bytes against a bound of 5.
    EXPECT_EQ(Fetch({.Url = Peer(Reply("200 OK", "123456")).Url(), .MaxResponseBytes = 5}).Error,
              "The response is too large");

    // This Peer is gone at the end of the statement, which leaves an address whose port nobody
    // listens on. Without an HTTP answer the status stays 0, and the error text must not quote the
    // query.
    const std::string closed = Peer("").Url();
    const WebResponse refused = Fetch({closed});
    EXPECT_EQ(refused.Status, 0);
    EXPECT_THAT(refused.Error.value(), testing::Not(HasSubstr("secret")));
}

TEST_F(NetworkTest, RefusesOtherSchemesAndFieldsThatWouldSplit) {
    Peer peer(Reply("200 OK", ""));
    // Each request has one unacceptable part: a scheme other than the web's, a method carrying its
    // own request line, a header value whose line break would start a second header B, and a
    // cookie value whose semicolon would add a second cookie named admin.
    for (const WebRequest& request : std::vector<WebRequest>{{"file:///etc/passwd"},
                                                             {.Url = peer.Url(), .Method = "GET / HTTP/1.1\r\n"},
                                                             {.Url = peer.Url(), .Headers = {{"A", "1\r\nB: 2"}}},
                                                             {.Url = peer.Url(), .Cookies = {{"a", "1; admin=1"}}}}) {
        EXPECT_TRUE(Fetch(request).Error);
    }
    // The refusal comes before anything is sent, not after the peer has replied.
    EXPECT_EQ(peer.Received, "");
}

TEST_F(NetworkTest, FollowsRedirectsButNeverCarriesCookiesElsewhere) {
    Peer elsewhere(Reply("200 OK", "moved"));
    Peer first(Reply("302 Found", "", "Location: " + elsewhere.Url() + "\r\n"));
    // Both peers share a host and differ in port, and that already counts as elsewhere. With
    // cookies the redirect ends in an error; without them, below, it is followed.
    EXPECT_TRUE(Fetch({.Url = first.Url(), .Cookies = {{"auth", "1"}}}).Error);
    EXPECT_EQ(elsewhere.Received, "");
    // The first peer needs no clearing, because what it has gathered still starts with "GET".
    EXPECT_EQ(Fetch({first.Url()}).Text(), "moved");
}

TEST(PublicAddress, TellsTheInternetFromLocalPrivateAndReservedRanges) {
    using A = std::vector<std::uint8_t>;
    // Builds a 16-byte address from its first and last bytes, with zeros between them. A head of
    // two zeros and a tail of ff ff and four more bytes is an IPv4 address mapped into IPv6.
    const auto v6 = [](std::initializer_list<std::uint8_t> head, std::initializer_list<std::uint8_t> tail = {}) {
        A address(16, 0);
        std::ranges::copy(head, address.begin());
        std::ranges::copy(tail, address.end() - std::ssize(tail));
        return address;
    };
    // Several of these sit just past a reserved block: the private range under 172 ends at a
    // second byte of 31, so 32 is public, and the shared range under 100 ends at 127, so 128 is.
    // The last two wrap a public IPv4 address and are judged by it.
    for (const A& address :
         {A{8, 8, 8, 8}, A{1, 1, 1, 1}, A{172, 32, 0, 1}, A{100, 128, 0, 1}, A{192, 169, 0, 1},
          v6({0x26, 0x06, 0x47, 0x00}), v6({0, 0}, {0xff, 0xff, 8, 8, 8, 8}), v6({0x20, 0x02, 8, 8, 8, 8})}) {
        EXPECT_TRUE(IsPublicAddress(address)) << fmt::format("{}", fmt::join(address, "."));
    }
    // Covers loopback, private, link-local, shared, multicast, documentation and unspecified
    // ranges, both ends of the private block under 172, and IPv6 forms that embed a private or
    // loopback IPv4 address. Anything that is not 4 or 16 bytes long is not public either.
    for (const A& address : {A{127, 0, 0, 1},
                             A{10, 1, 2, 3},
                             A{172, 16, 0, 1},
                             A{172, 31, 255, 255},
                             A{192, 168, 1, 1},
                             A{169, 254, 169, 254},
                             A{100, 64, 0, 1},
                             A{0, 0, 0, 0},
                             A{224, 0, 0, 1},
                             A{255, 255, 255, 255},
                             A{198, 18, 0, 1},
                             A{192, 0, 2, 7},
                             v6({}, {1}),
                             v6({}),
                             v6({0xfd, 0x12}),
                             v6({0xfe, 0x80}, {1}),
                             v6({0xff, 0x02}, {1}),
                             v6({0x20, 0x01, 0x0d, 0xb8}),
                             v6({0, 0}, {0xff, 0xff, 127, 0, 0, 1}),
                             v6({0, 0x64, 0xff, 0x9b}, {10, 0, 0, 1}),
                             v6({0x20, 0x02, 192, 168, 0, 1}),
                             A{1, 2, 3},
                             A{}}) {
        EXPECT_FALSE(IsPublicAddress(address)) << fmt::format("{}", fmt::join(address, "."));
    }
}

TEST_F(NetworkTest, AHostWhoseAddressIsRefusedIsNeverConnectedTo) {
    Peer peer(Reply("200 OK", "secret"));
    // The filter has to hold for an address written in the URL as well as for one found by looking
    // up a name. The third name does not resolve, which must also end in an error.
    for (const std::string& url :
         std::vector<std::string>{peer.Url(), fmt::format("http://localhost:{}/x", peer.Server.serverPort()),
                                  "http://no-such-host.invalid/x"}) {
        const WebResponse response = Fetch({.Url = url, .AllowAddress = IsPublicAddress});
        EXPECT_TRUE(response.Error) << url;
        EXPECT_TRUE(response.Body.empty());
    }
    EXPECT_EQ(peer.Received, "");
}

TEST_F(NetworkTest, AnAllowedHostIsReachedAtTheAddressCheckedWithItsOwnNameAndNoRedirectFollowed) {
    Peer elsewhere(Reply("200 OK", "moved"));
    Peer peer(Reply("302 Found", "", "Location: " + elsewhere.Url() + "\r\n"));
    std::vector<std::vector<std::uint8_t>> asked;
    const WebResponse response = Fetch({.Url = fmt::format("http://localhost:{}/x", peer.Server.serverPort()),
                                        .AllowAddress = [&](std::span<const std::uint8_t> address) {
                                            // Copies the bytes, since a span does not own what it
                                            // points at.
                                            asked.emplace_back(address.begin(), address.end());
                                            return true;
                                        }});
    // At least one address and no exact count, because localhost may resolve to IPv4 and IPv6
    // alike.
    EXPECT_FALSE(asked.empty());
    // The Host header keeps the name and port from the URL, not the numeric address that the
    // filter was shown.
    EXPECT_THAT(peer.Received, HasSubstr(fmt::format("\r\nHost: localhost:{}\r\n", peer.Server.serverPort())));
    // With a filter in place the redirect itself is the result, and the caller gets its Location
    // to decide on.
    EXPECT_EQ(response.Status, 302);
    EXPECT_EQ(response.Header("Location"), elsewhere.Url());
    EXPECT_EQ(elsewhere.Received, "");
}

TEST_F(NetworkTest, RefusesACertificateThatNobodyVouchesFor) {
    const test::TempDir folder;
    QFile file(folder.Path() / "server.pem");
    // Needs the openssl program and a POSIX shell. Key and certificate go to the same file, so one
    // read yields both: each constructor below picks its own part out of the PEM text.
    const std::string command = fmt::format(
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '{0}' -out '{0}' 2>/dev/null",
        file.fileName().toStdString());
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pem = file.readAll();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(pem));
    tls.setPrivateKey(QSslKey(pem, QSsl::Rsa));
    // The server asks for no client certificate, so a refusal can only be the client's.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    Peer<QSslServer> peer(Reply("200 OK", ""));
    // The peer is already listening, but no client has connected yet, so the settings reach the
    // first handshake.
    peer.Server.setSslConfiguration(tls);

    EXPECT_THAT(Fetch({peer.Url("https")}).Error.value_or(""), HasSubstr("self-signed"));

    WebSocket socket(peer.Url("wss"));
    std::string error;
    socket.OnError = [&](const std::string& reason) { error = reason; };
    socket.Connect();
    RunUntil([&] { return !error.empty(); });
    EXPECT_THAT(error, HasSubstr("self-signed"));
    // Neither the request nor the socket's opening handshake got as far as sending its path and
    // token.
    EXPECT_EQ(peer.Received, "");
}

// Deriving from NetworkTest matters for the order: the base constructor starts Qt before the
// server member is built.
class WebSocketTest : public NetworkTest {
protected:
    using enum WebSocketState;

    WebSocketTest() {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] {
            QWebSocket* accepted = peer = server.nextPendingConnection();
            // The server does not own the sockets it hands out; the parent makes sure they are
            // deleted with it.
            accepted->setParent(&server);
            // Echoes through the accepted socket and not through peer, which tests reset and later
            // connections replace.
            QObject::connect(accepted, &QWebSocket::textMessageReceived,
                             [accepted](const QString& text) { accepted->sendTextMessage("echo " + text); });
        });
        // Built here and not in the initialiser because the URL contains the port, known once the
        // server listens. Being optional also lets a test destroy it early.
        socket.emplace(server.serverUrl().toString().toStdString(), std::vector<WebField>{{"auth", "42"}});
        socket->OnStateChanged = [this](WebSocketState state) { states.push_back(state); };
    }

    // Looks at the latest state alone, so a state that is passed through between two checks is
    // missed and the wait runs to its deadline.
    void Await(WebSocketState state) {
        RunUntil([&] { return !states.empty() && states.back() == state; });
    }

    QWebSocketServer server{"", QWebSocketServer::NonSecureMode};
    QWebSocket* peer = nullptr;
    std::optional<WebSocket> socket;
    std::vector<WebSocketState> states;
};

TEST_F(WebSocketTest, TalksClosesAndConnectsAgain) {
    std::vector<std::string> messages;
    socket->OnMessage = [&](const std::string& text) { messages.push_back(text); };
    EXPECT_THROW(socket->Send("early"), NetworkException);
    // True when an attempt starts, false while one is already under way.
    EXPECT_TRUE(socket->Connect());
    EXPECT_FALSE(socket->Connect());
    Await(Open);

    socket->Send("é");
    socket->Send("2");
    RunUntil([&] { return messages.size() == 2; });
    EXPECT_THAT(messages, ElementsAre("echo é", "echo 2"));
    EXPECT_EQ(peer->request().rawHeader("Cookie").toStdString(), "auth=42");

    socket->Close();
    Await(Closed);
    // Cleared so that the wait after reconnecting sees the new connection and not the old pointer;
    // the client may be open before the server has handled its side.
    peer = nullptr;
    socket->Connect();
    Await(Open);
    RunUntil([&] { return peer; });
    // Drops the connection without a closing handshake, which is why the second round has no
    // Closing state.
    peer->abort();
    Await(Closed);
    EXPECT_THAT(states, ElementsAre(Connecting, Open, Closing, Closed, Connecting, Open, Closed));
}

TEST_F(WebSocketTest, ARefusedConnectionEndsClosed) {
    // The socket keeps the URL of the port that has just been closed.
    server.close();
    socket->Connect();
    Await(Closed);
    EXPECT_THAT(states, ElementsAre(Connecting, Closed));
}

TEST_F(WebSocketTest, MayBeDestroyedByItsOwnListener) {
    int heard = 0;
    // The listener goes on after the reset and still uses its captures, so the callable has to
    // outlive the socket that called it.
    socket->OnMessage = [&](const std::string&) {
        socket.reset();
        ++heard;
    };
    socket->Connect();
    Await(Open);
    socket->Send("1");
    socket->Send("2");
    // Waiting for the server's side to disconnect gives a second echo time to show up, and it must
    // not be heard. The peer is read only once the socket is gone, which takes an echo and
    // therefore an accepted connection.
    RunUntil([&] { return !socket && peer->state() == QAbstractSocket::UnconnectedState; });
    EXPECT_EQ(heard, 1);
}

}  // namespace
}  // namespace quorvel::engine
