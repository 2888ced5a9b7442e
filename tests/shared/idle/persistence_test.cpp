#include <gmock/gmock.h>

#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/saves/kelv_player_xml.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/sync/kelv_persistence.hpp"
#include "shared/idle/sync/kelv_revision_tracker.hpp"
#include "tests/support/idle/sample_level.hpp"

// When the Idle data is uploaded, what the upload holds, and what its reply sets going.

namespace quorvel {
namespace {

namespace P = KelvPersistence;
using testing::HasSubstr;

class IdlePersistence : public testing::Test {
protected:
    void SetUp() override {
        player->PlayerID = PlayerIDType(1);
        P::SetHooks({.Read = [this](std::string_view key) -> std::optional<std::string> {
                         const auto found = Storage.find(std::string(key));
                         return found == Storage.end() ? std::nullopt : std::optional(found->second);
                     },
                     .Write = [this](std::string_view key,
                                     const std::string& value) { Storage[std::string(key)] = value, ++Writes; },
                     .Remove = [this](std::string_view key) { Storage.erase(std::string(key)); },
                     .SignedInPlayer = [this] { return SignedIn; },
                     .ServerTimeKnown = [this] { return ServerTimeKnown; },
                     .CurrentPlayer = [this]() -> const KelvPlayer& { return *player; },
                     .PresentIndexes = [this] { return Present; },
                     .TryLoadSessionOnly = [this](int index) { return Stored.at(index); },
                     .DeleteStore = [this] { Stored.clear(), Present.clear(); },
                     .Send =
                         [this](P::Upload upload, MessageReply<std::optional<KelvUpdateReturn>> reply) {
                             Sent.push_back(std::move(upload));
                             Replies.push_back(std::move(reply));
                         },
                     .ForceRetrieve = [this] { ++Retrievals; },
                     .RevTokenIncorrect = [this] { ++RevisionChecks; },
                     .SilentReport = [this](const std::string& message,
                                            const std::string& extra) { Reports.push_back(message + " " + extra); }});
        KelvRevisionTracker::SetHooks({});
    }
    void TearDown() override {
        P::SetHooks({});
        KelvRevisionTracker::Reset(true);
    }

    std::shared_ptr<KelvSession> Session(int index) {
        std::shared_ptr<KelvSession> session = level.Start(*player);
        session->PlayerID = PlayerIDType(1);
        Stored[index] = session;
        Present.push_back({index, session->LevelID});
        return session;
    }

    void Succeed(KelvUpdateReturn result = {}) {
        Reply<std::optional<KelvUpdateReturn>> reply;
        reply.Value = std::move(result);
        Replies.back()(std::move(reply));
    }
    void Fail(ErrorTypes type) {
        Reply<std::optional<KelvUpdateReturn>> reply;
        reply.Error = ServerException(type);
        Replies.back()(std::move(reply));
    }

    ManualClock clock{DateTime::Utc({2026, 5, 1})};
    std::unique_ptr<KelvPlayer> player = KelvPlayer::Create(PlayerIDType(1));
    test::BuiltIdleLevel level = test::SampleLevel(30);
    Dictionary<std::string, std::string> Storage;
    int Writes = 0;
    std::optional<PlayerIDType> SignedIn = PlayerIDType(1);
    bool ServerTimeKnown = true;
    std::vector<P::PresentIndex> Present;
    std::map<int, std::shared_ptr<KelvSession>> Stored;
    std::vector<P::Upload> Sent;
    std::vector<MessageReply<std::optional<KelvUpdateReturn>>> Replies;
    int Retrievals = 0, RevisionChecks = 0;
    std::vector<std::string> Reports;
};

TEST_F(IdlePersistence, ADirtyDeviceUploadsEveryFiveMinutesAndACleanOneEveryTwoHours) {
    const auto session = Session(0);
    const auto periodic = [&] { return P::CheckPeriodicSave(session, 0, {}, {}, {}, "Tick"); };
    P::SetLastSaved(TimeZk::Now());
    P::MarkDirty("Conquered");
    clock.Advance(TimeSpan::FromSeconds(299));
    EXPECT_FALSE(periodic());
    clock.Advance(TimeSpan::FromSeconds(1));
    ServerTimeKnown = false;
    EXPECT_FALSE(periodic()) << "not while the server's time is unknown";
    ServerTimeKnown = true;
    EXPECT_TRUE(periodic());
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent.back().Source, "Periodic-Tick");
    EXPECT_FALSE(P::IsDirty());

    clock.Advance(TimeSpan::FromMinutes(119));
    EXPECT_FALSE(periodic());
    clock.Advance(TimeSpan::FromMinutes(1));
    EXPECT_TRUE(periodic());

    // The clock set back after an upload waits until it has passed the upload again.
    P::MarkDirty("Upgraded");
    P::SetLastSaved(TimeZk::Now() + TimeSpan::FromMinutes(10));
    clock.Advance(TimeSpan::FromMinutes(14));
    EXPECT_FALSE(periodic());
    clock.Advance(TimeSpan::FromMinutes(1));
    EXPECT_TRUE(periodic());
}

TEST_F(IdlePersistence, TheDirtyFlagKeepsItsFirstReasonAndLivesInStorage) {
    const int before = Writes;
    P::MarkDirty("first");
    P::MarkDirty("second");
    EXPECT_EQ(P::LastMadeDirtyReason(), "first");
    EXPECT_EQ(Writes - before, 1);
    EXPECT_EQ(Storage.at(std::string(P::DirtyKey)), "1");
    P::Reset();
    EXPECT_TRUE(P::IsDirty()) << "read again from storage";
    P::SetLastSaved(DateTime::Utc({2026, 1, 2}));
    EXPECT_EQ(Storage.at(std::string(P::Key)),
              std::to_string(SharedUtility::MillisecondsSinceEpoch(DateTime::Utc({2026, 1, 2}))));
    Storage[std::string(P::Key)] = "not a number";
    P::Reset();
    EXPECT_EQ(P::LastSaved(), TimeZk::Now());
}

TEST_F(IdlePersistence, AnUploadHoldsThePlayerAndEverySessionTheCallersInItsPlace) {
    const auto stored = Session(3);
    const std::shared_ptr<KelvSession> held = level.Start(*player);
    held->PlayerID = PlayerIDType(1);
    held->ID = stored->ID;
    held->Age = 1234;
    Session(5);
    P::ForceSave(held, 3, {"old"}, "Victory", [](const auto&) {}, {});
    ASSERT_EQ(Sent.size(), 1u);
    const P::Upload& upload = Sent.back();
    EXPECT_EQ(CompressionUtility::DecompressString(upload.KelvPlayerCompressed),
              KelvPlayerSerialization::Serialize(*player));
    ASSERT_EQ(upload.Sessions.size(), 2u);
    EXPECT_EQ(upload.Sessions[0].Age, 1234);
    EXPECT_EQ(upload.Sessions[1].SessionID, Stored.at(5)->ID);
    EXPECT_EQ(upload.Sessions[0].NumTerrsConquered, 1);
    EXPECT_EQ(upload.Source, "Victory");
    EXPECT_TRUE(upload.CheckGifts);
    EXPECT_FALSE(upload.CheckBattle);
    EXPECT_EQ(upload.CurrentRevTokens, (HashSet<std::string>{"old"}));
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(upload.NewRevToken));

    // An index that is not stored sends nothing, yet puts off the next upload.
    clock.Advance(TimeSpan::FromMinutes(1));
    P::ForceSave(held, 9, {}, "Victory");
    EXPECT_EQ(Sent.size(), 1u);
    EXPECT_EQ(P::LastSaved(), TimeZk::Now());
    // Signed out, nothing happens at all.
    SignedIn = std::nullopt;
    P::ForceSave(nullptr, std::nullopt, {}, "Sync");
    EXPECT_EQ(Sent.size(), 1u);
}

TEST_F(IdlePersistence, ARefusedUploadIsMarkedAgainUnlessTheServersCopyWillReplaceIt) {
    Session(0);
    P::MarkDirty("change");
    P::ForceSave(nullptr, std::nullopt, {}, "Sync");
    const std::string lost = Sent.back().NewRevToken;
    Fail(ErrorTypes::CouldNotConnect);
    EXPECT_TRUE(P::IsDirty());
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(lost)) << "the server may have had it";

    // A busy server is asked again later, and the change waits for it.
    for (ErrorTypes busy : {ErrorTypes::ServerTimeout, ErrorTypes::TransactionRetryTimeout, ErrorTypes::OutOfMemory}) {
        P::ForceSave(nullptr, std::nullopt, {}, "Sync");
        const std::string kept = Sent.back().NewRevToken;
        EXPECT_FALSE(P::IsDirty()) << "handed over";
        Fail(busy);
        EXPECT_TRUE(P::IsDirty()) << static_cast<int>(busy);
        EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(kept));
    }

    P::ForceSave(nullptr, std::nullopt, {}, "Sync");
    const std::string refused = Sent.back().NewRevToken;
    Fail(ErrorTypes::RevTokenIncorrect);
    EXPECT_FALSE(P::IsDirty());
    EXPECT_FALSE(KelvRevisionTracker::KnownRevToken(refused));
    EXPECT_EQ(RevisionChecks, 1);

    P::ForceSave(nullptr, std::nullopt, {}, "Sync");
    EXPECT_THROW(Fail(ErrorTypes::PermissionDenied), ServerException);
    EXPECT_TRUE(P::IsDirty());
}

TEST_F(IdlePersistence, ASuccessConfirmsItsTokenAndReconcilesFinishedSessions) {
    const auto finished = Session(0);
    finished->FinishedDateOpt = finished->StartDate;
    const auto open = Session(1);
    P::ForceSave(nullptr, std::nullopt, {}, "Sync");
    const std::string token = Sent.back().NewRevToken;
    KelvUpdateReturn result;
    result.FinishedSessions = {finished->ID};
    result.RequestSilentReport = "why";
    Succeed(result);
    EXPECT_EQ(Retrievals, 0) << "finished on both sides";
    EXPECT_EQ(Reports, std::vector<std::string>{"RequestSilentReport Token=why"});
    EXPECT_TRUE(KelvRevisionTracker::KnownRevToken(token));

    EXPECT_TRUE(P::HandleFinishedSessions({finished, open}, {open->ID}));
    EXPECT_TRUE(P::HandleFinishedSessions({finished}, {KelvSessionIDTypeNew("elsewhere")}));
    EXPECT_EQ(Retrievals, 2);
}

TEST_F(IdlePersistence, TwoSessionsWithOneIDAreRefusedAndTheStoreIsCleared) {
    const auto first = Session(0);
    Session(1)->ID = first->ID;
    try {
        P::ForceSave(nullptr, std::nullopt, {}, "Sync");
        FAIL() << "uploaded";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), HasSubstr("Detected 2 dupe sessions with ID " + first->ID.GetValue()));
    }
    EXPECT_TRUE(Sent.empty());
    EXPECT_TRUE(Stored.empty());
}

TEST_F(IdlePersistence, ASessionOfAnotherPlayerIsNeverUploaded) {
    Session(0)->PlayerID = PlayerIDType(2);
    EXPECT_THROW(P::ForceSave(nullptr, std::nullopt, {}, "Sync"), std::runtime_error);
    EXPECT_TRUE(Sent.empty());
}

}  // namespace
}  // namespace quorvel
