#include "client/platform/logging/error_handler.hpp"

#include <thread>

#include "client/platform/openers/account.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/scheduling/routines.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/platform/storage/stored_form.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_refusals.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "tests/client/platform/online_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

struct Errors : OnlineFixture {
    Lifetime Dialogs;
    std::vector<ErrorHandler::Crash> Crashes;

    Errors() {
        ErrorHandler::Installed().ShowCrashDialog = [this](StackRef, const ErrorHandler::Crash& crash) {
            Crashes.push_back(crash);
            return Dialogs.Token();
        };
        ErrorHandler::Installed().ShowNoticeDialog = [this](StackRef, const auto&, const std::string& message) {
            Popups.push_back(message);
            return Dialogs.Token();
        };
    }

    void Raise(const auto& error) {
        Stage.Guard([&] { throw error; });
        Advance(10);
    }
};

Routine Refusing() {
    co_yield NextFrame();
    throw UserConsumeableException("Not now");
}

TEST_F(Errors, TheLogKeepsItsNewestLinesAndCutsLongOnes) {
    Clock.SetWallClock(DateTime::Local({2026, 12, 18, 11, 5, 7, 45}));
    LoggingVM::Log("Sockets", "Hello");
    EXPECT_THAT(Logging::GetBufferLines().back(),
                testing::MatchesRegex("T[0-9]+ 12/18/2026 11:05:07 7.045 LoggingVM Sockets: Hello"));

    Logging::OnEngineLogMessage(std::string(3000, 'x'), "", Logging::Level::Warning);
    EXPECT_EQ(Logging::GetBufferLines().back(), std::string(2497, 'x') + "... (Warning)");
    Logging::Log("Test", "-NoTruncate-" + std::string(3000, 'x'));
    EXPECT_GT(Logging::GetBufferLines().back().size(), 3000u);

    for (int i = 0; i <= 6000; ++i) {
        Logging::Log("Test", "line {}", i);
    }
    EXPECT_THAT(Logging::GetBufferLines().front(), testing::EndsWith("line 1"));
}

/// A frame of its own, so that the trace can be seen to name it.
[[gnu::noinline]] void LogFromAFunctionOfOurOwn() {
    Logging::Log("Test", "traced");
    asm volatile("");
}

TEST_F(Errors, PlainLinesCarryTheirCallsOnlyWhileAskedTo) {
    LogFromAFunctionOfOurOwn();
    EXPECT_THAT(Logging::GetBufferLines().back(), testing::EndsWith("Test: traced"));

    Logging::SetStackTracesEnabled(true);
    LogFromAFunctionOfOurOwn();
    const std::string traced = Logging::GetBufferLines().back();
    EXPECT_THAT(traced, testing::ContainsRegex("Test: traced\n  at quorvel::test::.*LogFromAFunctionOfOurOwn\\(\\)"));
    EXPECT_THAT(traced, Not(HasSubstr("CurrentStackTrace")));
    // The debug menu's filter sees only the line.
    std::vector<std::string> heard;
    Logging::SetLogHandler([&](std::string_view line) { heard.emplace_back(line); });
    Logging::LogWarning("Test", "warned");
    LogFromAFunctionOfOurOwn();
    Logging::SetLogHandler({});
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_THAT(heard[1], testing::EndsWith("Test: traced"));
    EXPECT_THAT(Logging::GetBufferLines().end()[-2], testing::EndsWith("WARNING: warned (Warning)"));

    Logging::SetStackTracesEnabled(false);
    LogFromAFunctionOfOurOwn();
    EXPECT_THAT(Logging::GetBufferLines().back(), testing::EndsWith("Test: traced"));
}

TEST_F(Errors, KnownErrorsAreExplainedAndNotReported) {
    Open::Suspended.Fill([this](StackRef) { Popups.push_back("Suspension"); });
    Open::ServerModError.Fill([this](StackRef, const std::string& details) { Popups.push_back("Mod " + details); });
    const auto expect = [this](const auto& error, const char* words) {
        Raise(error);
        EXPECT_THAT(std::exchange(Popups, {}), ElementsAre(HasSubstr(words)));
        Dialogs.Reset();
    };
    using enum ErrorTypes;
    expect(ServerException(YouAreSuspended), "Suspension");
    expect(UserConsumeableException("Name <b>too long"), "<noparse>Name <b>too long</noparse>");
    expect(ServerException(ModFailed, "line 3"), "Mod ");
    expect(ScriptError("nil value"), "Mod ScriptRuntimeException: nil value");
    expect(ServerException(AuthFailed), "Could not authenticate");
    expect(ServerException(CouldNotConnect), "could not connect");
    expect(ServerException(ClientOutOfDate), "Please update");
    expect(ServerException(OutOfMemory), "hard time keeping up");
    expect(CorruptMessageException("x"), "trouble communicating");
    expect(std::runtime_error("Arg_InsufficientSpace writing the map"), "run out of space");
    expect(UnauthorizedAccessException("Access to the path x is denied"), "could not save its data");
    expect(ServerException(VisionMissing, "HTTP 404 Not Found"), "hasn't been processed");
    expect(ServerException(VisionMissing, "HTTP 500"), "Map download failed");
    // The server's own words of a limit and of an error it did not expect, as it sends them, and nothing more.
    expect(ServerException(DenialOfService, "DenialOfService: Too many attempts; try again in 30 s"),
           "<noparse>Too many attempts; try again in 30 s</noparse>");
    expect(ServerException(ServerError, "ServerError: " + ServerRefusals::Unexpected("1a2b3c4d")),
           "tell the server's operator the ticket 1a2b3c4d.");
    LocalStorage::SetSaveMapsOnDisk(true);
    expect(std::bad_alloc(), "We have disabled map caching");
    EXPECT_FALSE(ConfigurationVM::SaveMapsOnDisk());

    MyCoroutines::StartCo(Refusing());
    Advance();
    Advance(10);
    EXPECT_THAT(Popups, ElementsAre("<noparse>Not now</noparse>"));
    EXPECT_THAT(Server->Pending(), IsEmpty());
    EXPECT_THAT(Crashes, IsEmpty());
}

TEST_F(Errors, ARefusalThatNothingExplainsIsShownWithTheServersReason) {
    using enum ErrorTypes;
    const std::pair<ServerException, const char*> cases[] = {
        {ServerException(NotInClan), "<noparse>You are not a member of this clan any more.</noparse>"},
        {ServerException(NotInGame),
         "<noparse>Only the players of this game can open it while it is under way.</noparse>"},
        {ServerException(ArgumentError), "<noparse>The server could not accept that request.</noparse>"},
        {ServerException(ArgumentError, "Unknown <b>sort"), "<noparse>Unknown <b>sort</noparse>"},
        {ServerException(CannotLikeYourOwnLevel), "<noparse>The server refused: Cannot like your own level.</noparse>"},
        {ServerException(static_cast<ErrorTypes>(9999)), "<noparse>The server refused: 9999.</noparse>"},
    };
    for (const auto& [error, words] : cases) {
        Raise(error);
        EXPECT_THAT(std::exchange(Popups, {}), ElementsAre(words)) << error.what();
        Dialogs.Reset();
    }
    EXPECT_THAT(Crashes, IsEmpty());
    EXPECT_THAT(Server->Pending(), IsEmpty());

    // What is no refusal stays a crash: an error the server did not expect, and a reply that could not be read.
    Raise(ServerException(ServerError, "NullReference"));
    Dialogs.Reset();
    Raise(ServerException(IncompleteMessage, "Unreadable reply"));
    EXPECT_EQ(Crashes.size(), 2u);
    EXPECT_THAT(Popups, IsEmpty());
}

TEST_F(Errors, ACrashIsReportedEachTimeButShownOnce) {
    SignInAs(5);
    WaitDialogVM::Start(Stack, "Loading...");
    Raise(SilentException("Quiet"));
    EXPECT_EQ(Waits.size(), 1u);
    EXPECT_EQ(std::get<1>(Server->Take(Message::ReportClientExceptionAsync).Arguments),
              "(silent) SilentException: Quiet");

    ErrorHandlerVM::SetMarker1("The step");
    Raise(std::out_of_range("First"));
    std::thread([] { Logging::LogError("Worker", "Second"); }).join();
    Advance(10);
    EXPECT_THAT(Waits, IsEmpty());
    ASSERT_EQ(Crashes.size(), 1u);
    EXPECT_EQ(Crashes[0].Marker1, "The step");
    EXPECT_EQ(Server->Pending().size(), 2u);
    EXPECT_THAT(
        std::get<4>(Server->Take(Message::ReportClientExceptionAsync).Arguments),
        testing::AllOf(HasSubstr("deviceUniqueIdentifier="), HasSubstr(" screen="), HasSubstr("Client log: \n")));

    bool closed = false;
    Crashes[0].SubmitReport(Stack, "I clicked", [&] { closed = true; });
    const auto report = Server->Take(Message::ReportBugAsync);
    EXPECT_THAT(std::get<4>(report.Arguments), testing::StartsWith("I clicked\n\nout_of_range: First\n"));
    report.Answer();
    EXPECT_TRUE(closed && Waits.empty());
}

TEST_F(Errors, ThePlatformsHarmlessMessagesAreDroppedAndItsQuietOnesOnlyReported) {
    SignInAs(5);
    Logging::LogError("Audio", "Failed to create device file");
    Logging::LogError("Input", "Out of free touches");
    Advance(10);
    EXPECT_THAT(Server->Pending(), IsEmpty());

    Raise(std::runtime_error("Unable to acquire context: EGL_BAD_SURFACE"));
    EXPECT_THAT(std::get<1>(Server->Take(Message::ReportClientExceptionAsync).Arguments),
                testing::StartsWith("(silent) "));
    EXPECT_THAT(Crashes, IsEmpty());
    EXPECT_THAT(Popups, IsEmpty());

    // A logged error carries no calls of its own: it is given those of the place that handles it.
    Logging::LogError("Worker", "Lost the thread");
    Advance(10);
    ASSERT_EQ(Crashes.size(), 1u);
    EXPECT_THAT(Crashes[0].Details, HasSubstr("Lost the thread\nFromDiag: "));
}

TEST_F(Errors, WithoutAServerNothingIsSentAndThePlayerIsToldWhy) {
    ConfigurationVM::Settings().HttpRoot.clear();
    Raise(std::out_of_range("Crash"));
    Raise(ServerException(ErrorTypes::CouldNotConnect));
    Raise(ServerException(ErrorTypes::CouldNotConnect));
    EXPECT_EQ(Crashes.size(), 1u);
    EXPECT_THAT(Server->Pending(), IsEmpty());
    EXPECT_THAT(Popups, ElementsAre(HasSubstr("none has been set up")));
}

}  // namespace
}  // namespace quorvel::test
