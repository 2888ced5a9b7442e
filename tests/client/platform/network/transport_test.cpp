#include <csignal>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/network/downloads.hpp"
#include "client/platform/network/http_request.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/network/socket_io_manager.hpp"
#include "client/platform/network/sockets.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/connection_message_types.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/messaging/client_message_handler.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/client/platform/platform_fixture.hpp"

namespace quorvel::test {
namespace {

using SharedUtility::ByteArrayToHexString;
using SharedUtility::NumOccurancesOf;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;
using TextReply = Reply<std::optional<std::string>>;

/// The client against push_server/server.js, on this machine.
class Transport : public PlatformFixture {
protected:
    ~Transport() override { KillServer(); }

    void StartServer(const std::string& pemFile = "") {
        const auto folder = SourceDir() / "tests/client/platform/network/push_server";
        Assert::Fatal(exists(folder / "node_modules"), "Run tools/scripts/install-push-server first");
        std::string program = "node", script = folder / "server.js", port = std::to_string(_port), pem = pemFile;
        char* const arguments[] = {program.data(), script.data(), port.data(), pem.data(), nullptr};
        WriteFile(Output(), "");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, Output().c_str(), O_WRONLY, 0);
        const int error = posix_spawnp(&_server, "node", &actions, nullptr, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        Assert::Fatal(error == 0, "Could not start node");
        RunUntil([this] { return Saw("listening ") == 1; });
        _port = SharedUtility::ParseInt(Regex(R"(listening (\d+);)").Match(ReadFile(Output()))->Group(1));
    }

    void Begin(const std::string& pemFile = "") {
        StartServer(pemFile);
        Settings.Server = fmt::format("{}://127.0.0.1:{}/", pemFile.empty() ? "http" : "https", _port);
        Restart();
    }

    void KillServer() {
        if (const pid_t server = std::exchange(_server, 0)) {
            kill(server, SIGKILL);
            waitpid(server, nullptr, 0);
        }
    }

    std::filesystem::path Output() const { return Data.Path() / "server.txt"; }
    int Saw(std::string_view text) const { return NumOccurancesOf(ReadFile(Output()), text); }
    static int Logged(std::string_view text) { return NumOccurancesOf(Logging::GetBuffer(), text); }

    void Tell(const std::string& command) {
        const auto call = engine::SendWebRequest({Settings.Server + command});
        RunUntil([&] { return call->IsDone(); });
    }

    template <class T>
    static std::string Result(const T& value) {
        BinaryIO writer = BinaryIO::Writer();
        writer.Write(value);
        return "result=" + ByteArrayToHexString(writer.TakeBytes());
    }

    TextReply Ask(std::optional<std::string> lbFlag = std::nullopt, const std::string& page = "page") {
        std::optional<TextReply> answer;
        Message::AnalyticsAnonAsync.SendTo({.LBFlag = lbFlag}, "id", page, [&](TextReply reply) { answer = reply; });
        EXPECT_FALSE(answer) << "answered inside the call";
        RunUntil([&] { return answer.has_value(); });
        return *answer;
    }

    std::string Download(const std::string& path, Downloads::Limits limits = {}) {
        std::optional<std::string> outcome;
        Downloads::GetHttp(
            Stack, Settings.Server + path, [&](const Bytes& bytes) { outcome = AsText(bytes); },
            [&](const std::string& reason) { outcome = "Failed: " + reason; }, limits);
        RunUntil([&] { return outcome.has_value(); }, 10);
        return *outcome;
    }

    void AwaitSubscribed(std::string_view channels, int stepMS = 0) {
        RunUntil([&] { return Sockets::DebugString().ends_with(fmt::format("SubIDsConnected={})", channels)); },
                 stepMS);
    }

    void ExpectPushToArrive(const std::string& token) {
        std::string received;
        const Lifetime lifetime;
        Message::HandlePing.Listen(lifetime, [&](const std::string& pushed) { received = pushed; });
        Tell("push?frame=" + ByteArrayToHexString(Message::HandlePing.Frame(token)));
        RunUntil([&] { return received == token; });
    }

private:
    pid_t _server = 0;
    int _port = 0;
};

TEST_F(Transport, WithoutAServerEverythingFailsAsOffline) {
    EXPECT_EQ(Ask().Error.value().ErrorType, ErrorTypes::CouldNotConnect);
    EXPECT_EQ(Download("http://127.0.0.1:1/file"), "Failed: No internet connection: no server is set");
    const SocketSubscription subscription("Game.1");
    Advance(60'000);
    EXPECT_FALSE(Sockets::IsConnecting());
    EXPECT_EQ(Logged("Negotating"), 0);
    EXPECT_THAT(Popups, IsEmpty());
}

TEST_F(Transport, LearnsTheInstanceFromTheFirstUnflaggedReply) {
    Begin();
    for (const char* words : {"", "UHttp"}) {
        DebugWords::Set(words);
        Tell("script?cookie=AWSELB=other");
        Ask("s3cret-game");
        Tell("script?cookie=AWSELB=s3cret-first;path=/&" + Result(std::string("Hello")));
        EXPECT_EQ(Ask().Value, "Hello");
        Tell("script?cookie=AWSELB=later");
        Ask();
        Ask();
    }
    EXPECT_EQ(Saw("post /Services cookie=AWSELB=s3cret-game;"), 2);
    EXPECT_EQ(Saw("cookie=;"), 2);
    EXPECT_EQ(Saw("cookie=AWSELB=s3cret-first;"), 4);
    EXPECT_TRUE(Ask("a\r\nInjected: 1").Error);
    EXPECT_EQ(Saw("post "), 8);
}

TEST_F(Transport, RetriesAGatewayTimeOutSixTimesWithGrowingWaits) {
    Begin();
    for (const int timeOuts : {6, 7}) {
        for (int i = 0; i < timeOuts; ++i) {
            Tell("script?status=504");
        }
        const int failures = Logged("retry=True");
        const int attempts = Logged("through http");
        std::optional<TextReply> answer;
        Message::AnalyticsAnonAsync("id", "page", [&](TextReply reply) { answer = reply; });
        for (int retry = 1; retry <= 6; ++retry) {
            RunUntil([&] { return Logged("retry=True") == failures + retry; });
            Advance(retry * 500 - 1);
            EXPECT_EQ(Logged("through http"), attempts + retry);
            Advance(1);
        }
        RunUntil([&] { return answer.has_value(); });
        EXPECT_EQ(answer->Error.has_value(), timeOuts == 7);
    }
    Tell("script?status=500");
    EXPECT_THAT(Ask().Error.value().what(),
                HasSubstr("GetResponse: Try later, msg=HTTP 500 Internal Server Error responseCode=500 retry=False"));
}

TEST_F(Transport, AReplyCutShortIsAFailureToConnect) {
    Begin();
    Tell("script?cut=1&" + Result(std::string(kSecret)));
    EXPECT_EQ(Ask().Error.value().ErrorType, ErrorTypes::CouldNotConnect);
    EXPECT_FALSE(Ask().Error);
}

TEST_F(Transport, RefusesAnUnknownCertificateAndSaysWhy) {
    const std::string pem = Data.Path() / "self-signed.pem";
    const std::string command = fmt::format(
        "openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout '{0}' -out '{0}' 2>/dev/null", pem);
    ASSERT_EQ(std::system(command.c_str()), 0);
    Begin(pem);
    Logging::HandleError(std::make_exception_ptr(Ask().Error.value()));
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("certificate error")));
    EXPECT_THAT(Download("file"), testing::StartsWith("Failed: SSL cert error"));
    EXPECT_EQ(Saw("post "), 0);
}

TEST_F(Transport, DownloadsTellAMissingFileFromBeingOffline) {
    Begin();
    EXPECT_EQ(Download("file"), "Content");
    EXPECT_EQ(Download("slow"), "Content");
    EXPECT_GT(Logged("Progress reported at 0 bytes=3"), 0);
    EXPECT_EQ(Download("nothing"), "Failed: HTTP 404 Not Found");
    EXPECT_EQ(Download("silence", {.TimeoutMS = 300}), "Failed: Timeout");
    EXPECT_THAT(Download("file", {.MaxBytes = 3}), HasSubstr("too large"));
    KillServer();
    EXPECT_THAT(Download("file"), HasSubstr("No internet connection"));
    NetworkSwitches::Get().InternetDisabled = true;
    EXPECT_EQ(Download("file"), "Failed: Internet Disabled");
}

TEST_F(Transport, SendsWhatWasBlockedEvenIfAnEarlierOneThrows) {
    Begin();
    MessageBlocker::Start("Test", false);
    bool answered = false;
    auto socketOnly = ClientMessageHandler::Current().Pump().StartMessage(
        MessageTypes::Subscribe, [](BinaryIO&) {}, [](const std::string&) { throw std::runtime_error("Broken"); });
    ClientMessageHandler::Current().Pump().SendMessage(std::move(socketOnly));
    Message::AnalyticsAnonAsync("id", "page", [&](const TextReply& reply) { answered = !reply.Error; });
    EXPECT_EQ(Logged("through http"), 0);

    MessageBlocker::Stop();
    RunUntil([&] { return answered && !Popups.empty(); }, 10);
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("Broken")));
}

TEST_F(Transport, SubscribesGetsPushesAndOutlivesItsServer) {
    Begin();
    SignInAs(5);
    std::vector<std::string> regained;
    const Lifetime listening;
    Sockets::ChannelRegained().Add(listening, [&](const std::string& channel) { regained.push_back(channel); });
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    EXPECT_EQ(Saw("upgrade cookie=AuthToken=ada@example.com|s3cret;"), 1);
    ExpectPushToArrive("first s3cret");
    // The server sends each of its heartbeats only once the last has been answered.
    RunUntil([this] { return Saw("got heartbeat packet") >= 3; });
    const std::string firstSession = SocketIOManager::Get().SessionID().value();

    // The new server knows nothing of the session that the client remembers.
    KillServer();
    AwaitSubscribed("");
    EXPECT_THAT(regained, IsEmpty()) << "the first subscription missed nothing";
    StartServer();
    AwaitSubscribed("Game.7", 20);
    // What the channel pushed while the server was away is lost: its holders are told to load it.
    RunUntil([&] { return !regained.empty(); });
    EXPECT_THAT(regained, ElementsAre("Game.7"));
    EXPECT_EQ(Logged("The server ended the session"), 1);
    ExpectPushToArrive("second");

    // This time it is away for a while. The waits between attempts grow, starting again from the shortest.
    const int shortestWaits = Logged("Scheduling a reconnect attempt in 500");
    ASSERT_GE(shortestWaits, 1);
    KillServer();
    RunUntil([] { return Logged("Scheduling a reconnect attempt in 1038") == 1; }, 20);
    EXPECT_EQ(Logged("Scheduling a reconnect attempt in 865"), 1);
    EXPECT_EQ(Logged("Scheduling a reconnect attempt in 500"), shortestWaits + 1);
    StartServer();
    AwaitSubscribed("Game.7", 20);
    EXPECT_EQ(Saw("message 226 Game.7;"), 1);

    // Requests that were lost with earlier connections do not bring this one down.
    Advance(66'000);
    ClientMessageHandler::Current().Pump().CancelTimedOutReplies(65);
    ExpectPushToArrive("third");
    EXPECT_TRUE(Sockets::IsConnected());
    EXPECT_EQ(Logged(firstSession), 0);
    EXPECT_THAT(Popups, IsEmpty());
}

TEST_F(Transport, TriesThatFailWhileARetryWaitsStartNoFurtherRetries) {
    Begin();
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    KillServer();
    RunUntil([] { return Logged("Scheduling a reconnect attempt in 500") == 1; });

    // Such as the idle checker's, which tries every 5 seconds during a long outage.
    const auto failures = [] {
        return Logged("Negotation error") + Logged("State of transport websocket changed to Closed");
    };
    for (int attempt = 1; attempt <= 3; ++attempt) {
        const int before = failures();
        SocketIOManager::Get().Connect();
        RunUntil([&] { return failures() > before; });
    }
    EXPECT_EQ(Logged("Scheduling a reconnect attempt"), 1);

    RunUntil([] { return Logged("Scheduling a reconnect attempt in 1038") == 1; }, 20);
    EXPECT_EQ(Logged("Scheduling a reconnect attempt"), Logged("Attempting reconnect") + 1) << "one retry waits";
    for (const std::string_view wait : {"in 500", "in 600", "in 720", "in 865"}) {
        EXPECT_EQ(Logged(fmt::format("Scheduling a reconnect attempt {}", wait)), 1) << wait;
    }
}

TEST_F(Transport, OnlySmallFramesForAnyInstanceUseTheSocket) {
    Begin();
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    Tell("script?" + Result(std::string(kSecret)));
    EXPECT_EQ(Ask().Value, kSecret);
    EXPECT_EQ(Saw("post "), 0);
    Ask("instance");
    Ask(std::nullopt, std::string(15000, 'x'));
    EXPECT_EQ(Saw("post "), 2);
}

TEST_F(Transport, CountsUsesAndAsksAgainForARefusedChannel) {
    Begin();
    Sockets::Subscribe("Game.1");
    Sockets::Subscribe("Game.1");
    Sockets::Subscribe("Game.2");
    AwaitSubscribed("Game.1,Game.2");

    // A refused channel stays wanted, and is asked for again when the player may have gained the right to it.
    Tell("script?" + Result(Dictionary<std::string, ErrorTypes>{{"Game.3", ErrorTypes::PermissionDenied}}));
    Sockets::Subscribe("Game.3");
    RunUntil([] { return Logged("Subscribing to Game.3 failed with PermissionDenied") == 1; });
    AwaitSubscribed("Game.1,Game.2");
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Game.3"));
    Sockets::Retry("Game.3");
    AwaitSubscribed("Game.1,Game.2,Game.3");
    EXPECT_EQ(Saw("message 226 Game.3;"), 2);
    Sockets::Retry("Game.3");
    Sockets::Retry("Game.8");

    // Without a word from the game, the next heartbeat asks again for what was refused.
    Tell("script?" + Result(Dictionary<std::string, ErrorTypes>{{"Game.4", ErrorTypes::PermissionDenied}}));
    Sockets::Subscribe("Game.4");
    RunUntil([] { return Logged("Subscribing to Game.4 failed with PermissionDenied") == 1; });
    Tell("script?result=01030000000647616D652E310647616D652E320647616D652E33");
    App().SinceLastInput.Restart();
    Advance(45'000);
    AwaitSubscribed("Game.1,Game.2,Game.3,Game.4");
    EXPECT_EQ(Saw("message 226 Game.4;"), 2);
    EXPECT_EQ(Saw("message 226 Game.8;"), 0);

    // Uses are counted whether or not the server refused them.
    Sockets::Unsubscribe("Game.1");
    Sockets::Unsubscribe("Game.2");
    Sockets::Unsubscribe("Game.3");
    Sockets::Unsubscribe("Game.4");
    AwaitSubscribed("Game.1");
    Sockets::Unsubscribe("Game.1");
    EXPECT_FALSE(Sockets::IsConnected());
}

TEST_F(Transport, HeartbeatsReconcileChannelsAndNoticeADeadLineOrAnotherPlayer) {
    Begin();
    SignInAs(5);
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    const auto beat = [this](const std::string& script) {
        Tell("script?" + script);
        App().SinceLastInput.Restart();
        Advance(45'000);
    };

    // Version 2, no channels, player 5.
    beat("result=020000000005000000");
    RunUntil([this] { return Saw("message 226 Game.7;") == 2; });
    EXPECT_EQ(Saw("heartbeat F00D0100"), 1);
    // Version 1, with "Game.7" and "Game.9".
    beat("result=01020000000647616D652E370647616D652E39");
    RunUntil([this] { return Saw("message 227 Game.9;") == 1; });

    beat("ignore=1");
    RunUntil([this] { return Saw("heartbeat F00D0300") == 1; });
    Advance(45'000);
    EXPECT_FALSE(Sockets::IsConnected());
    AwaitSubscribed("");
    App().SinceLastInput.Restart();
    AwaitSubscribed("Game.7", 20);

    beat("result=020000000006000000");
    RunUntil([] { return Logged("Player ID wrong, saw 6 but we are 5") == 1; });
    EXPECT_FALSE(SocketIOManager::Get().SessionID());
}

TEST_F(Transport, HangsUpWhileThePlayerIsAway) {
    Begin();
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    Advance(11 * 60'000);
    EXPECT_FALSE(Sockets::IsConnected());
    AwaitSubscribed("");
    Advance(5000);
    EXPECT_FALSE(Sockets::IsConnecting());

    App().SinceLastInput.Restart();
    AwaitSubscribed("Game.7", 100);
}

TEST_F(Transport, TheSocketFollowsTheSignIn) {
    Begin();
    const SocketSubscription subscription("Game.7");
    AwaitSubscribed("Game.7");
    Tell("script?" + Result(SignInReturn{.PlayerInstance = Player::Create(PlayerIDType(5), std::nullopt, "Ada"),
                                         .ServerTime = TimeZk::UtcNow(),
                                         .Token = "s3cret-token"}));
    SignInUtility::DoSignIn(Stack, {.Auth = ClearText{"ada@example.com", "s3cret-password"},
                                    .EmailOpt = "ada@example.com",
                                    .KeepSignedIn = true,
                                    .Success = [this](auto) { SignInUtility::PostSignInOrSignUp(Stack, false); }});
    RunUntil([this] { return Saw("message 226 Game.7;") == 2; });
    EXPECT_EQ(Saw("upgrade cookie=AuthToken=ada@example.com|s3cret-token;"), 1);

    SignInUtility::SignOut(Stack);
    RunUntil([this] { return Saw("message 226 Game.7;") == 3; });
    EXPECT_EQ(Saw("upgrade cookie=;"), 2);
}

TEST(ParseCookies, ReadsCookiesThatShareAHeader) {
    EXPECT_THAT(ParseCookies::Parse("a=1; expires=Wed, 21 Oct 2099 07:28:00 GMT; path=/, b =x%20y%2,a=2,c;d=4"),
                ElementsAre(Pair("a", "2"), Pair("b", "x y%2")));
}

}  // namespace
}  // namespace quorvel::test
