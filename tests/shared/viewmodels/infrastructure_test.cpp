/*
 * Exercises the services beneath the view models: waits, local storage, server time, the message
 * blocker, reply extras, error reports and random numbers. Many are reached through static calls,
 * so one call leaves state for the next. The tests move time with Advance, look into
 * Storage.Buckets, and use Restart to see what outlives a run. The last three tests do without the
 * fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/random_lcg.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "shared/viewmodels/storage/turn_watch_manager.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct Infrastructure : testing::Test, test::FakeClient {
    // The stopwatch starts before the clock moves, so the reply appears roundTripMs old when it is
    // handed over.
    void MeasureOffset(double offsetMs, int roundTripMs = 50) {
        const Stopwatch sent;
        Advance(roundTripMs);
        ServerTimeVM::GotServerTime(TimeZk::UtcNow() + TimeSpan::FromMilliseconds(offsetMs), sent);
    }
};

TEST_F(Infrastructure, AWaitStopsEvenWhenItsScreenOrItsTabHasClosed) {
    bool called = false;
    Lifetime screen;
    auto reply = WaitDialogVM::During(Stack, "Saving...", "Save", screen.Bind([&](int) { called = true; }));
    EXPECT_THAT(Waits, ElementsAre("Saving..."));
    // Reset disables the bound callback but not the wrapper that During returned, which still has
    // to close the wait. Below, the stack itself is gone, and the callback must run without
    // touching it.
    screen.Reset();
    reply(1);
    EXPECT_THAT(Waits, IsEmpty());
    EXPECT_FALSE(called);

    auto tab = std::make_unique<SceneStackVM>();
    auto late = WaitDialogVM::During(*tab, "Saving...", "Save", [&] { called = true; });
    tab.reset();
    late();
    EXPECT_TRUE(called);
}

TEST_F(Infrastructure, RoomIsMadeFromTheLeastMissedKeyOn) {
    const auto bucket = LocalStorageVM::SharedBucket();
    for (const char* key :
         {"Keep", "SavedGame_1", "LocalColor_1", "x_pendingWrite_", "Persister_1", "SP_1", "MapVision_1"}) {
        bucket->SetValue(key, true);
    }
    // Writing a MapDetails key frees nothing, although six keys could go. For another key, one
    // goes per call, ordered by kind and not by age or name. Keep is never given up, and nullopt
    // then ends the loop.
    EXPECT_EQ(LocalStorageVM::OutOfDiskSpace(*bucket, "MapDetails_2"), std::nullopt);

    std::vector<std::string> deleted;
    while (const auto key = LocalStorageVM::OutOfDiskSpace(*bucket, "Other")) {
        deleted.push_back(*key);
    }
    EXPECT_THAT(deleted,
                ElementsAre("MapVision_1", "Persister_1", "SP_1", "x_pendingWrite_", "LocalColor_1", "SavedGame_1"));
}

TEST_F(Infrastructure, ThePreviousVersionsDownloadsAreClearedOnce) {
    Storage.Buckets["Ver207"]["old"] = 1;
    EXPECT_EQ(LocalStorageVM::VersionSpecificBucket()->BucketName(), "Ver208");
    EXPECT_THAT(Storage.Buckets["Ver207"], IsEmpty());

    Storage.Buckets["Ver207"]["old"] = 1;
    LocalStorageVM::VersionSpecificBucket();
    EXPECT_EQ(Storage.Buckets["Ver207"].size(), 1u);
}

TEST_F(Infrastructure, OnePlayersOptionsAndViewedTurnsDoNotShowThroughToTheNext) {
    const GameIDType game(5'000'000);
    SignInAs(77);
    ConfigurationVM::KelvFadeBalloons.Set(false);
    ConfigurationVM::GroupDeployments.Set(false);
    TurnWatchManager::RecordTurnViewed(game, 5);

    SignInAs(78);
    EXPECT_TRUE(ConfigurationVM::KelvFadeBalloons.Get());
    // This option is shared between players, so 78 sees the false that 77 set; KelvFadeBalloons is
    // kept per player.
    EXPECT_FALSE(ConfigurationVM::GroupDeployments.Get());
    EXPECT_FALSE(TurnWatchManager::HasViewedTurn(game, 1));

    Restart();
    SignInAs(77);
    EXPECT_FALSE(ConfigurationVM::KelvFadeBalloons.Get());
    EXPECT_TRUE(TurnWatchManager::HasViewedTurn(game, 5));
    EXPECT_FALSE(TurnWatchManager::HasViewedTurn(game, 6));
    EXPECT_EQ(Storage.Buckets["Player_77"].at("TurnWatchManager_5000000"), StoredValue(5));
}

TEST_F(Infrastructure, ASlowReplyCountsForTheServerTimeOnlyWhenThereIsNothingBetter) {
    // Date applies the offset when it is asked, so this value, taken before a measurement, later
    // reads five seconds past the device time.
    const ServerTime early = ServerTimeVM::UtcNowST();
    const DateTime deviceTime = TimeZk::UtcNow();
    EXPECT_THROW(ServerTimeVM::Now(), AssertFailedException);

    // After a 3000 ms trip, a reply 10 s ahead counts as only 5 s, and a second slow one changes
    // nothing. The 50 ms reply then replaces it in full.
    MeasureOffset(10'000, 3000);
    EXPECT_EQ(ServerTimeVM::OffsetMS(), 5000);
    EXPECT_EQ(early.Date(), deviceTime + TimeSpan::FromSeconds(5));
    MeasureOffset(80'000, 3000);
    EXPECT_EQ(ServerTimeVM::OffsetMS(), 5000);
    MeasureOffset(700);
    Restart();
    EXPECT_EQ(ServerTimeVM::OffsetMS(), 700);
}

TEST_F(Infrastructure, OffsetsMoreThanFourHoursApartMeanThatTheClockWasMoved) {
    // The word is skipped, leaving nine values. The smallest is 3, so 14'400'003 lies exactly four
    // hours away and passes, while 14'400'004 is one millisecond too far. The history keeps ten
    // values, so the second addition pushes out 100.
    Storage.Buckets["Shared"]["STHist2"] = "100 word 200 3 4 5 6 7 8 9";
    MeasureOffset(14'400'003);
    EXPECT_FALSE(ServerTimeVM::MaliciousTimeManipulation());
    MeasureOffset(14'400'004);
    EXPECT_TRUE(ServerTimeVM::MaliciousTimeManipulation());
    EXPECT_EQ(Storage.Buckets["Shared"].at("STHist2"), StoredValue("200 3 4 5 6 7 8 9 14400003 14400004"));
}

TEST_F(Infrastructure, TheBlockerLetsOneMessageOutAndHoldsTheRestUntilItIsFree) {
    int released = 0;
    MessageBlocker::SetDisableCallback([&] { ++released; });
    // Passing true lets a single message out during the hold; the second CanSendMessage finds it
    // used up.
    ASSERT_TRUE(MessageBlocker::Start("first", true));
    EXPECT_FALSE(MessageBlocker::Start("second", false));
    EXPECT_TRUE(MessageBlocker::CanSendMessage());
    EXPECT_FALSE(MessageBlocker::CanSendMessage());

    MessageBlocker::Stop();
    ASSERT_TRUE(MessageBlocker::Start("again", false));
    // The hold outlasts 30'000 ms and lapses one millisecond later. The callback is only required
    // within the 50 ms after that.
    Advance(30'000);
    EXPECT_EQ(released, 0);
    Advance(1);
    EXPECT_TRUE(MessageBlocker::CanSendMessage());
    Advance(50);
    EXPECT_GT(released, 0);
}

TEST_F(Infrastructure, GamesAreSpreadOverTheInstancesByWeight) {
    ServerInfoVM& server = ServerInfoVM::Get();
    EXPECT_EQ(server.LBFlagForGame(GameIDType(10)), std::nullopt);

    // Weights lay out five slots: a1 has 0 to 2, b2 has 3, and c3, without a weight, counts as one
    // and has 4. The entry with a line break is dropped along with its 9. The absolute game ID
    // modulo 5 picks the slot, so 13 and -13 both give 3. INT_MIN needs a type wider than int for
    // this: 2147483648 modulo 5 is 3.
    MessageExtrasVM::Get().ExtrasReceived(
        {.ServerInfo = ServerInfoForClient{.LBFlags = "a1,3;x\r\nHost: evil,9;b2,1;c3", .LBRevision = 4}});
    EXPECT_EQ(MessageExtrasVM::Up().LBRevision, 4);
    for (const auto& [game, flag] : {std::pair{10, "a1"}, {13, "b2"}, {14, "c3"}, {-13, "b2"}, {INT_MIN, "b2"}}) {
        EXPECT_EQ(server.LBFlagForGame(GameIDType(game)), flag) << game;
    }
}

TEST_F(Infrastructure, UnreadChatRaisesOnlyAMarkThatIsBeingFollowed) {
    MessageExtrasVM& extras = MessageExtrasVM::Get();
    int heard = 0;
    extras.ClanChatRoomMessagesReceivedOpt = extras.GlobalChatRoomMessagesReceivedOpt = [&](const auto&) { ++heard; };
    // Only this mark has a value, so it rises to 9, the largest unread ID and not the last. The
    // global mark stays empty, though its handler is called too.
    MessageExtrasVM::Up().HighestKnownClanChatRoomMessageID = 6;

    const std::vector<std::int64_t> unread = {5, 9, 7};
    extras.ExtrasReceived({.UnreadClanChatOpt = unread, .UnreadGlobalChatOpt = unread});
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(MessageExtrasVM::Up().HighestKnownClanChatRoomMessageID, 9);
    EXPECT_EQ(MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID, std::nullopt);
}

TEST_F(Infrastructure, ARefusalForNotBeingInAClanMakesTheDeviceForgetTheClan) {
    int left = 0;
    MessageExtrasVM::Get().ClanLeftOpt = [&] { ++left; };
    Player& player = SignInAs(5);
    player.ClanID = ClanIDType(3);
    std::vector<ErrorTypes> heard;
    const auto refuse = [&](ErrorTypes type) {
        Message::RemoveFromClanAsync(SignIn::AuthOpt(), PlayerIDType(5),
                                     [&](const Reply<>& reply) { heard.push_back(reply.Error->ErrorType); });
        Server.Take(Message::RemoveFromClanAsync).Fail(type);
    };
    refuse(ErrorTypes::MustBeClanManager);
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, ClanIDType(3));
    refuse(ErrorTypes::NotInClan);
    EXPECT_EQ(SignIn::CurrentPlayer().ClanID, std::nullopt);
    refuse(ErrorTypes::NotInClan);
    // The caller still hears every refusal; the clan is forgotten once.
    EXPECT_THAT(heard, ElementsAre(ErrorTypes::MustBeClanManager, ErrorTypes::NotInClan, ErrorTypes::NotInClan));
    EXPECT_EQ(left, 1);
}

TEST_F(Infrastructure, AnErrorThatKeepsRepeatingIsReportedOnlyFiveTimes) {
    for (int i = 0; i < 8; ++i) {
        // Reports are made from 0 to 70 s, and three of the eight are held back. Nothing answers
        // them, so the pending count is the number sent. At 90.001 s the same message goes out
        // again.
        ErrorHandlerVM::ReportError({.ErrorMsg = "Boom"});
        Advance(10'000);
    }
    EXPECT_EQ(Server.Pending().size(), 5u);
    Advance(10'001);
    ErrorHandlerVM::ReportError({.ErrorMsg = "Boom"});
    EXPECT_EQ(Server.Pending().size(), 6u);
}

TEST_F(Infrastructure, AReportNamesThePlayerAndTheGameAndEndsWithTheLatestTrail) {
    SignInAs(77);
    // More than the trail can hold. It is cut at its old end to 5000 characters, which leaves the
    // later entry whole.
    ErrorHandlerVM::RecordDebugString("first" + std::string(5000, '.'));
    ErrorHandlerVM::RecordDebugString("last");
    const std::string report = ErrorHandlerVM::DebugInfo(ErrorHandlerVM::OpenGame{.SinglePlayer = true}, "OnClick");

    EXPECT_THAT(report, testing::HasSubstr("PlayerID=77\nName=Ada\nSPE=Yes\nActive game has no details\n"));
    EXPECT_THAT(report, testing::EndsWith(": last\n\n"));
    EXPECT_EQ(ErrorHandlerVM::GetDebugString().size(), 5000u);
}

TEST(ErrorReport, BeforeTheClientIsConfiguredItNamesNeitherPlayerNorGame) {
    // EndRun on both sides separates this test from its neighbours' state. The game passed in has
    // details, yet the report omits them.
    EndRun();
    const std::string report = ErrorHandlerVM::DebugInfo(
        ErrorHandlerVM::OpenGame{.SinglePlayer = true, .DetailsOpt = {{GameIDType(5), 3}}}, "Start");
    EXPECT_THAT(report, testing::HasSubstr("Marker1: Start\n"));
    EXPECT_THAT(report, testing::Not(testing::HasSubstr("SPE=")));
    EXPECT_THAT(report, testing::Not(testing::HasSubstr("GameID=")));
    EndRun();
}

TEST(RandomLCG, KeepsTheSequenceOfTheChallenges) {
    RandomLCG random(1234567);
    for (const int expected : {1, 4, 5, 4, 0, 5, 8, 9, 8, 4, 9, 2}) {
        EXPECT_EQ(random.Next(10), expected);
    }
    // A negative seed gives a negative fraction, so callers cannot count on a range of 0 to 1.
    EXPECT_EQ(RandomLCG(-10).NextDouble(), -0.72);
}

TEST(RandomLCG, DrivesTheDrawsOfAGeneratorMadeFromIt) {
    Rng random(RandomLCG(1234567));
    EXPECT_EQ(random.NextDouble(), 0.16);
    EXPECT_EQ(random.Next(10), 4);
    const std::vector<std::string> names{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"};
    // Draws are used up in order, so an extra one would shift the rest. Here 0.52 times ten gives
    // index 5; BellRandom then averages the next two, 0.4 and 0.08, to 0.24.
    EXPECT_EQ(RandomUtility::Random(names, random), "f") << "0.52 of ten names";
    EXPECT_DOUBLE_EQ(RandomUtility::BellRandom(0, 1, random), (0.4 + 0.08) / 2);
}

}  // namespace
}  // namespace quorvel
