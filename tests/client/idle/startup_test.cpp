#include <gmock/gmock.h>

#include "client/idle/startup/kelv_main.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/platform/logging/logging.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/messages/idle_message_types.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_level_info.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_level_xml.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/saves/kelv_session_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/protocol/players/player_flags.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_store/idle_device.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

namespace Store = KelvLocalStoragePersistence;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class IdleStartup : public IdleDevice {
protected:
    IdleStartup() { InstallScenes(); }

    /// The screens are filled in again at each start of the program, as the application's wiring does.
    void InstallScenes() {
        KelvUtility::SetScenes({.PushSession =
                                    [this](StackRef, std::shared_ptr<KelvSession> session, std::optional<int> index) {
                                        Pushed.push_back({std::move(session), index});
                                    },
                                .PopToMainMenu = [this](StackRef) { ++PoppedToMenu; },
                                .PopSessions = [this](StackRef) { ++PoppedSessions; }});
    }

    void Startup() {
        KelvMain::KelvStartup(Stack, [this] { ++Continued; });
        Advance();
    }

    /// Quits, lets the hours pass and starts the program again; only what was stored is left.
    void QuitFor(double hours) {
        Restart();
        Forget();
        Clock.Advance(TimeSpan::FromHours(hours));
        InstallPackagedMaps();
        InstallScenes();
    }

    struct Push {
        std::shared_ptr<KelvSession> Session;
        std::optional<int> Index;
    };
    std::vector<Push> Pushed;
    int Continued = 0;
    int PoppedToMenu = 0;
    int PoppedSessions = 0;
};

TEST_F(IdleStartup, SignedOutANewPlayerStartsTheFirstLevelWithoutTheServer) {
    Startup();
    ASSERT_TRUE(KelvPlayerVM::Exists());
    EXPECT_EQ(Continued, 1);
    ASSERT_EQ(Pushed.size(), 1u);
    ASSERT_TRUE(Pushed[0].Session);
    EXPECT_EQ(Pushed[0].Index, 0);
    EXPECT_EQ(Pushed[0].Session->LevelID, KelvLevelIDType(1));
    EXPECT_EQ(Store::PresentIndexes().size(), 1u);
    EXPECT_THAT(Server.Pending(), IsEmpty());
    EXPECT_THAT(Waits, IsEmpty());
}

TEST_F(IdleStartup, AfterThreeHoursAwayTheLevelInProgressOpensWithTheTimeAwayToCatchUp) {
    Startup();
    const DateTime lastTick = Pushed.at(0).Session->LastTick.Date();
    Pushed.clear();

    QuitFor(3);
    Startup();
    ASSERT_EQ(Pushed.size(), 1u);
    EXPECT_FALSE(Pushed[0].Session) << "the session screen loads it";
    EXPECT_EQ(Pushed[0].Index, 0);
    std::shared_ptr<KelvSession> loaded;
    Store::Load(Stack, 0, [&](std::shared_ptr<KelvSession> s) { loaded = std::move(s); }, {});
    Advance();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->LastTick.Date(), lastTick);
    const double away = (TimeZk::UtcNow() - loaded->LastTick.Date()).TotalHours();
    EXPECT_NEAR(away, 3, 1e-6);
    // The player's limit on idle time cuts the catch-up: two hours of a new player's three away.
    const double caughtUp = std::min(away * 3600, KelvPlayerVM::Current().MaxIdleTime().TotalSeconds());
    EXPECT_NEAR(caughtUp, 2 * 3600, 1);
    const double moneyBefore = loaded->SP().Money;
    loaded->Tick(caughtUp);
    EXPECT_GT(loaded->SP().Money, moneyBefore);
    EXPECT_EQ(loaded->LastTick.Date(), TimeZk::UtcNow());
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(IdleStartup, SignedOutWithAPlayerTheMenuStaysAndNothingIsAskedOfTheServer) {
    Startup();
    Store::DeleteAll();
    Pushed.clear();
    Startup();
    EXPECT_THAT(Pushed, IsEmpty());
    EXPECT_EQ(Continued, 2);
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(IdleStartup, ReplacingTheLevelInProgressFetchesTheNewLevelBeforeAbandoningTheOld) {
    int abandonDialogs = 0;
    KelvUtility::Scenes scenes = KelvUtility::GetScenes();
    scenes.Abandon = [&](StackRef, const std::string&, std::shared_ptr<KelvSession>, bool, std::function<void()> ok) {
        ++abandonDialogs;
        ok();
        return true;
    };
    KelvUtility::SetScenes(scenes);
    Startup();
    ASSERT_EQ(KelvPlayerVM::Current().MaxLevelsAtOnce(), 1);
    KelvLevelInfo second = KelvLevelInfo::GetLevelByID(KelvLevelIDType(2));
    const std::string xml = *second.EmbeddedLevelXml();
    second.LevelXmlCompressed.reset();  // so that it is downloaded

    KelvUtility::StartLevel(Stack, second, false);
    ASSERT_EQ(Downloads.size(), 1u);
    EXPECT_THROW(Downloads.front().Fail("No network"), ServerException);
    Downloads.clear();
    EXPECT_EQ(abandonDialogs, 0);
    ASSERT_EQ(Store::PresentIndexes().size(), 1u);
    EXPECT_EQ(Store::PresentIndexes().front().LevelID, KelvLevelIDType(1)) << "the level in progress stays";
    EXPECT_THAT(Waits, IsEmpty());

    KelvUtility::StartLevel(Stack, second, false);
    ASSERT_EQ(Downloads.size(), 1u);
    Downloads.front().Succeed(Compressed(xml));
    Advance();
    EXPECT_EQ(abandonDialogs, 1);
    ASSERT_EQ(Store::PresentIndexes().size(), 1u);
    EXPECT_EQ(Store::PresentIndexes().front().LevelID, KelvLevelIDType(2));
    EXPECT_EQ(Pushed.back().Session->LevelID, KelvLevelIDType(2));
    EXPECT_THAT(Waits, IsEmpty());
}

class IdleRetrieve : public IdleStartup {
protected:
    IdleRetrieve() { SignInAs(1); }

    /// The server's copy: a player and one session at revision 0 of level 1, older than the app's.
    KelvRetrieveReturn ServerCopy() const { return Save.Retrieved("r1"); }
    const ServerSave Save = MakeServerSave("s1");
    const std::string& OldLevel = Save.Level;
};

TEST_F(IdleRetrieve, ALevelFileThatCannotBeFetchedKeepsTheRetrievedPlayerOnTheMenu) {
    KelvMain::KelvStartup(Stack, [this] { ++Continued; });
    Server.Take(Message::KelvRetrieveAsync).Answer(ServerCopy());
    Advance();
    ASSERT_EQ(Downloads.size(), 1u);
    EXPECT_EQ(Downloads.front().Url.ends_with("OldKelvLevels/1_0.bin"), true) << Downloads.front().Url;
    EXPECT_THROW(Downloads.front().Fail("No network"), ServerException);
    ASSERT_TRUE(KelvPlayerVM::Exists());
    EXPECT_EQ(KelvPlayerVM::Current().AvailableAP, 42);
    EXPECT_EQ(Continued, 1);
    EXPECT_THAT(Pushed, IsEmpty());
    EXPECT_THAT(Waits, IsEmpty());
}

TEST_F(IdleRetrieve, TheServersSessionsAreStoredAndTheFirstOpens) {
    KelvMain::KelvStartup(Stack, [this] { ++Continued; });
    Server.Take(Message::KelvRetrieveAsync).Answer(ServerCopy());
    Advance();
    ASSERT_EQ(Downloads.size(), 1u);
    Downloads.front().Succeed(Compressed(OldLevel));
    EXPECT_FALSE(KelvPersistence::IsDirty());
    ASSERT_EQ(Pushed.size(), 1u);
    EXPECT_EQ(Pushed[0].Index, 0);
    EXPECT_EQ(Continued, 1);
    EXPECT_EQ(Store::PresentIndexes().size(), 1u);
    EXPECT_THAT(Waits, IsEmpty());
}

// The server holds as finished a session that this device does not know finished: its copy replaces the open
// session screens, and the first of its sessions opens; with none, only the session screens go.
TEST_F(IdleRetrieve, AForceRetrieveReplacesTheOpenSessionsWithTheServersFirst) {
    KelvPlayerVM::Create();
    KelvMain::ForceRetrieve(Stack);
    Server.Take(Message::KelvRetrieveAsync).Answer(ServerCopy());
    Advance();
    ASSERT_EQ(Downloads.size(), 1u);
    Downloads.front().Succeed(Compressed(OldLevel));
    EXPECT_EQ(PoppedSessions, 1);
    ASSERT_EQ(Pushed.size(), 1u);
    EXPECT_EQ(Pushed[0].Index, 0);
    EXPECT_EQ(Pushed[0].Session, nullptr) << "the screen loads the stored session";

    KelvRetrieveReturn empty = ServerCopy();
    empty.SessionsCompressed.clear();
    KelvMain::ForceRetrieve(Stack);
    Server.Take(Message::KelvRetrieveAsync).Answer(empty);
    Advance();
    EXPECT_EQ(PoppedSessions, 2);
    EXPECT_EQ(Pushed.size(), 1u) << "nothing to open";
    EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
}

// A level in the server's copy that this app does not hold, or holds only at an older revision, cannot be played here:
// the player is told so, the device keeps no session, the screens above the Idle menu go, and nothing opens. The
// start-up still ends, or a menu waiting on it would stay covered and never show its notice to update the app.
class IdleRetrieveTooNew : public IdleRetrieve {
protected:
    void StartWithTheServersSessionOf(int levelID, int revision) {
        IdleLevelBuilder builder(MapBuilder::Line(3));
        builder.ID(levelID).Revision(revision).Start(1);
        const auto player = KelvPlayer::Create(PlayerIDType(1));
        const auto session = builder.Build().Start(*player);
        session->ID = KelvSessionIDTypeNew("s1");
        KelvRetrieveReturn copy = ServerCopy();
        copy.SessionsCompressed.clear();
        copy.SessionsCompressed.emplace(session->ID, Compressed(KelvSessionSerialization::Serialize(*session)));

        KelvMain::KelvStartup(Stack, [this] { ++Continued; });
        Server.Take(Message::KelvRetrieveAsync).Answer(copy);
        Advance();
    }

    void ExpectTooOld(const char* told) {
        EXPECT_THAT(Downloads, IsEmpty());
        ASSERT_EQ(Popups.size(), 1u);
        EXPECT_THAT(Popups.front(), HasSubstr(told));
        EXPECT_TRUE(KelvMain::IsOldApp());
        EXPECT_THAT(Store::PresentIndexes(), IsEmpty());
        EXPECT_EQ(PoppedToMenu, 1);
        EXPECT_THAT(Pushed, IsEmpty());
        EXPECT_EQ(Continued, 1) << "the start-up ends, so that the menu shows why nothing opens";
        EXPECT_THAT(Waits, IsEmpty());
    }

    ~IdleRetrieveTooNew() override { KelvMain::ResetApp(); }
};

TEST_F(IdleRetrieveTooNew, ALevelRevisionNewerThanTheAppsMarksTheAppTooOld) {
    StartWithTheServersSessionOf(1, KelvLevelInfo::GetLevelByID(KelvLevelIDType(1)).LevelRevision + 1);
    ExpectTooOld("is from a newer version of the app");
}

TEST_F(IdleRetrieveTooNew, ALevelThatTheAppLacksMarksTheAppTooOld) {
    StartWithTheServersSessionOf(987654, 0);
    ExpectTooOld("doesn't exist in this version of the app");
}

TEST_F(IdleRetrieve, SignedOutTheMenusRevisionCheckSendsNothing) {
    SignIn::DoSignOut();
    KelvMain::CheckMainMenuRevision(Stack);
    Advance();
    EXPECT_THAT(Server.Pending(), IsEmpty());
    SignInAs(1);
    KelvMain::CheckMainMenuRevision(Stack);
    Advance();
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::KelvGetRevisions));
}

TEST_F(IdleRetrieve, AChangeMarksTheStoreAndAnUploadCarriesTheLevelsInProgress) {
    KelvMain::InstallPersistence([this] { return StackRef(Stack); });
    KelvMain::KelvStartup(Stack, [this] { ++Continued; });
    Server.Take(Message::KelvRetrieveAsync).Answer(ServerCopy());
    Advance();
    Downloads.front().Succeed(Compressed(OldLevel));
    EXPECT_FALSE(Store::IsDirty());
    KelvPlayerVM::Save("Test", false);
    EXPECT_TRUE(Store::IsDirty());
    EXPECT_TRUE(KelvPersistence::IsDirty());
    KelvPersistence::ForceSave(nullptr, std::nullopt, {}, "Test");
    auto upload = Server.Take(Message::KelvUpdateAsync);
    EXPECT_EQ(std::get<4>(upload.Arguments).size(), 1u) << "the one session in progress";
    // Its reply's clock corrects the device's.
    upload.Answer(KelvUpdateReturn{.ServerTime = TimeZk::UtcNow() + TimeSpan::FromMinutes(90)});
    ASSERT_TRUE(ServerTimeVM::Available());
    EXPECT_NEAR(ServerTimeVM::OffsetMS(), 90 * 60'000, 1'000);
    KelvPersistence::SetHooks({});
}

// The token of an upload names when it was made by the server's clock once a reply has told the device the
// difference, so that it does not follow a device clock that is set wrong.
TEST_F(IdleRetrieve, AnUploadsTokenIsStampedWithTheServersClockOnceItIsKnown) {
    KelvMain::InstallPersistence([this] { return StackRef(Stack); });
    KelvPlayerVM::Create();
    const auto upload = [this](TimeSpan serverAhead) {
        KelvPlayerVM::Save("Test", false);
        KelvPersistence::ForceSave(nullptr, std::nullopt, {}, "Test");
        auto sent = Server.Take(Message::KelvUpdateAsync);
        const std::string token = std::get<2>(sent.Arguments);
        sent.Answer(KelvUpdateReturn{.ServerTime = TimeZk::UtcNow() + serverAhead});
        return token;
    };
    const auto stamp = [](DateTime utc) {
        return fmt::format("{:04}-{:02}-{:02} {:02}:", utc.Year(), utc.Month(), utc.Day(), utc.Hour());
    };
    const DateTime device = TimeZk::UtcNow();
    EXPECT_THAT(upload(TimeSpan::FromDays(3)), testing::StartsWith(stamp(device))) << "the server's clock is unknown";
    ASSERT_TRUE(ServerTimeVM::Available());
    EXPECT_THAT(upload(TimeSpan::FromDays(3)), testing::StartsWith(stamp(device + TimeSpan::FromDays(3))));
    KelvPersistence::SetHooks({});
}

TEST_F(IdleRetrieve, AnUploadCarriesTheDevicesLogOnlyForAnAccountThatAsksForIt) {
    KelvMain::InstallPersistence([this] { return StackRef(Stack); });
    KelvPlayerVM::Create();
    KelvPlayerVM::Save("Test", false);
    Logging::Log("IdleRetrieveTest", "a line that support wants to read");
    const auto uploadedLog = [this] {
        KelvPersistence::ForceSave(nullptr, std::nullopt, {}, "Test");
        auto upload = Server.Take(Message::KelvUpdateAsync);
        std::optional<Bytes> log = std::get<9>(upload.Arguments);
        upload.Answer(KelvUpdateReturn{.ServerTime = TimeZk::UtcNow()});
        return log;
    };
    EXPECT_EQ(uploadedLog(), std::nullopt);
    SignIn::CurrentPlayer().Flags.Enable(PlayerFlags::KelvIncludeLogInUpdates);
    const std::optional<Bytes> log = uploadedLog();
    ASSERT_TRUE(log);
    EXPECT_THAT(CompressionUtility::DecompressString(*log), HasSubstr("a line that support wants to read"));
    KelvPersistence::SetHooks({});
}

TEST(IdleLevelFiles, ADownloadedFileMustHoldTheLevelAskedForAndNoMore) {
    IdleLevelBuilder builder(MapBuilder::Line(3));
    builder.ID(12).Revision(3).Start(1);
    const std::string xml = KelvLevelSerialization::Serialize(*builder.Build().Level);
    EXPECT_EQ(KelvUtility::ReadOldLevelFile(Compressed(xml), 12, 3)->ID, KelvLevelIDType(12));
    EXPECT_THROW(KelvUtility::ReadOldLevelFile(Compressed(xml), 13, 3), FormatError) << "another level";
    EXPECT_THROW(KelvUtility::ReadOldLevelFile(Compressed(xml), 12, 2), FormatError) << "another revision";
    const std::string withDtd =
        "<?xml version=\"1.0\"?><!DOCTYPE h [<!ENTITY a \"aaaa\">]>" + xml.substr(xml.find("<h"));
    EXPECT_THROW(KelvUtility::ReadOldLevelFile(Compressed(withDtd), 12, 3), FormatError) << "a document type";
    EXPECT_THROW(KelvUtility::ReadOldLevelFile(Compressed(std::string(5 * 1024 * 1024, ' ')), 12, 3), FormatError)
        << "larger than any level";
    EXPECT_THROW(KelvUtility::ReadOldLevelFile(Bytes(5 * 1024 * 1024, 7), 12, 3), FormatError) << "a huge file";
}

}  // namespace
}  // namespace quorvel::test
