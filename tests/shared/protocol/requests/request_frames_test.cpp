#include <gmock/gmock.h>

#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/level_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace Message;
using std::nullopt;
using test::Hex;
using testing::ElementsAre;
using testing::Optional;
using testing::Pair;

constexpr GameIDType kGame(5);
constexpr PlayerIDType kPlayer(7);
constexpr TemplateIDType kTemplate(9);
constexpr auto kIgnore = [](auto) {};

class RequestFrames : public testing::Test {
protected:
    RequestFrames() {
        Server.Client().LBFlagForGame = [](GameIDType game) { return game.ToString(); };
    }

    void ExpectSent(int type, std::string_view body, std::optional<std::string> lbFlag = nullopt) {
        const auto call = Server.Take(MessageType(type));
        EXPECT_EQ(call.Body, Hex(body)) << type;
        EXPECT_EQ(call.LBFlag, lbFlag) << type;
    }

    template <class Result, class... Args>
    Result ResultOf(const Request<Result(Args...)>& request, std::string_view body) {
        Reply<Result> reply;
        request(Args()..., [&](Reply<Result> received) { reply = std::move(received); });
        Server.Take(request.Type).AnswerRaw(Hex(body));
        reply.ThrowIfError();
        return reply.Value;
    }

    test::FakeServer Server;
    const Auth Session = SessionAuth{"s"};
};

TEST_F(RequestFrames, NoLoginByteDiffersFromNoLogin) {
    GetServerTimeAsync(kIgnore);
    ExpectSent(225, "");
    UpdateClanWarAsync(kIgnore);
    ExpectSent(296, "");
    RequestPasswordResetEmailAsync("a@b", kIgnore);
    ExpectSent(25, "01 'a@b'");
    GetAchievementsAsync(PlayerIDType(42), kIgnore);
    ExpectSent(179, "2A000000");
    ReportBugAsync(nullopt, nullopt, Platform::Tests, "pc", "", nullopt, kIgnore);
    ExpectSent(173, "00 00 #13 01 'pc' 01 00 00");
    GetCommunityTabAsync(nullopt, kIgnore);
    ExpectSent(271, "00");
    SignUpSilentThirdPartyAsync(AppleRepeatAuth{"id", "t"}, Session, "e", "n", GameColor{3}, kIgnore);
    ExpectSent(6, "01 09 01 't' 01 'id'  01 04 01 's'  01 'e' 01 'n' 01 #3");
}

TEST_F(RequestFrames, AbsentDiffersFromEmpty) {
    CreateSilentAccountAsync(nullopt, nullopt, Platform::Unknown, nullopt, nullopt, nullopt, kIgnore);
    ExpectSent(4, "00 00 #3 00 00 00");
    CreateSilentAccountAsync("", GameColor{5}, Platform::Unknown, "x", "y", Bytes{}, kIgnore);
    ExpectSent(4, "01 00 01 #5 #3 01 'x' 01 'y' 01 #0");
    SignInAsync(Session, false, true, true, Platform::Unknown, kPlayer, kIgnore);
    ExpectSent(63, "01 04 01 's' 00 01 01 #3 01 #7");
    StoreProfileImageAsync(nullopt, Bytes{1, 2, 3}, kIgnore);
    ExpectSent(124, "00 01 #3 01 02 03");
    GetSPEDataAsync(nullopt, nullopt, kIgnore);
    ExpectSent(141, "00 00");
    GetFullLevelsAsync({}, kIgnore);
    ExpectSent(133, "01 #0");
    FindReviewHelpfulAsync(nullopt, MapFamilyIDType(2), kPlayer, false, kIgnore);
    ExpectSent(167, "00 #2 #7 01 00");
}

TEST_F(RequestFrames, EachEnumerationHasItsOwnWidth) {
    GetLevelsAsync(nullopt, LevelsSort::Newest, 50, 25, kIgnore);
    ExpectSent(149, "00 #1 #50 #25");
    RecordSPEAsync(nullopt, kTemplate, 12, RecordSPEType::Loss, nullopt, kIgnore);
    ExpectSent(143, "00 #9 #12 03 00");
    SetNotificationSettingsAsync(nullopt, "n", true, false, EmailSetting::Off, nullopt, kIgnore);
    ExpectSent(22, "00 01 'n' 01 00 #-1 00");
    GetMyGamesAsync(nullopt, {MyGamesFilterType::Finished, 100, MyGamesSort::EndedDate}, false, 30, true, false,
                    kIgnore);
    ExpectSent(46, "00 01 08 #100 03 00 #30 01 00");
    GetVisionRevisionAsync(MapIDType(2), MapVisionType::ThreeD, kIgnore);
    ExpectSent(106, "#2 08");
    ChangeMapModeAsync(nullopt, MapIDType(2), MapState::Retired, kIgnore);
    ExpectSent(103, "00 #2 04");
    GetTemplatesAsync(nullopt, GetTemplatesType::Templates, kIgnore);
    ExpectSent(128, "00 02");
    ForumVoteAsync(nullopt, DiscussionIDType(4), 6, DiscussionVote::Down, kIgnore);
    ExpectSent(191, "00 #4 #6 #2");
    ChangeModStateAsync(nullopt, ModIDType(4), ModApprovedStatus::PendingApproval, nullopt, kIgnore);
    ExpectSent(237, "00 #4 #1 00");
    ClientSideAchievementAsync(nullopt, {AchievementEnum::KelvSuperAscended}, kIgnore);
    ExpectSent(279, "00 01 #1 6D010000");
    SetQuickmatchSettingsAsync(nullopt, 1, 2, 3, {{kTemplate, QuickmatchPlayerTemplateSetting::MultiDayOnly}}, kIgnore);
    ExpectSent(250, "00 #1 #2 #3 01 #1 #9 04");
    RatingAskAsync(nullopt, Platform::Tests, RatingAskResult::ClosedOnFirstPage, nullopt);
    ExpectSent(262, "00 #13 01 00");
    KelvBattleAttackAsync(nullopt, 3, KelvBattleAttack::Mines, kPlayer);
    ExpectSent(286, "00 #3 08 #7");
}

TEST_F(RequestFrames, LongIDsTravelAsText) {
    SendChatAsync(nullopt, kGame, "hi", NoTeam, kPlayer, 1234, -1, PrivateChatViews{{kPlayer, 56}}, kIgnore);
    ExpectSent(38, "00 #5 01 'hi' FFFFFFFF 01 #7 01 04 31323334 01 02 2D31 01 #1 #7 01 '56'", "5");
    AcknowledgeToastAsync(nullopt, {7, 12}, kIgnore);
    ExpectSent(178, "00 01 #2 01 01 37 01 02 3132");
    KelvFulfillClanRequestAsync(nullopt, std::int64_t{1} << 40, kIgnore);
    ExpectSent(315, "00 01 '1099511627776'");
    GetTournamentDetailsAsync(nullopt, 3, nullopt, kIgnore);
    ExpectSent(99, "00 #3 00");
    GetTournamentDetailsAsync(nullopt, 3, 5, kIgnore);
    ExpectSent(99, "00 #3 01 01 '5'");
}

TEST_F(RequestFrames, RecordElementsCarryAFlagAndOthersNone) {
    ChangePlayersFromLobbyAsync(nullopt, kGame, {PlayerInvite{.InviteString = "12"}}, true, kIgnore);
    ExpectSent(32, "00 #5 01 #1 01 01 '12' 00 #-1 01", "5");
    ClanWarClaimAsync(nullopt, {4}, {{4, {TerritoryIDType(8), TerritoryIDType(9)}}}, true, kIgnore);
    ExpectSent(297, "00 01 #1 #4 01 #1 #4 01 #2 #8 #9 01");
    SubscribeAsync({"Game.5", "Game.12"}, kIgnore);
    ExpectSent(226, "01 #2 01 'Game.5' 01 'Game.12'");

    const KelvSessionCompressed session{.Age = 1.5,
                                        .DateCreated = SharedUtility::BaseDateTime,
                                        .LevelID = KelvLevelIDType(2),
                                        .NumTerrsConquered = 3,
                                        .SessionCompressed = {0xBB}};
    KelvUpdateAsync(nullopt, {"old"}, "new", {0xAA}, {session}, kPlayer, 2.5, "Sync", true, nullopt, false, kIgnore);
    ExpectSent(274,
               "00 01 #1 01 'old' 01 'new' 01 #1 AA  01 #1 01 ~1.5 ~0 00 01 #2 #3 01 #1 BB 00"
               "  01 #7 ~2.5 01 'Sync' 01 00 00");
}

TEST_F(RequestFrames, TimesAndAmountsAreDoubles) {
    ChatRoomTimeoutAsync(nullopt, 1, kPlayer, TimeSpan::FromMinutes(15), kIgnore);
    ExpectSent(269, "00 #1 #7 ~900000");
    KelvCreateClanRequestAsync(nullopt, KelvSessionIDTypeNew("s1"), 10, 20, "pls", kIgnore);
    ExpectSent(314, "00 01 's1' ~10 ~20 01 'pls'");

    CreateTournamentAsync(nullopt, {kPlayer}, {}, TournamentType::RoundRobin, 1, 2, 8, true, 3, false, nullopt,
                          TimeSpan::FromSeconds(2), kIgnore);
    const Bytes body = Server.Take(MessageType(89)).Body;
    const Bytes head = Hex("00 01 #1 #7 01 02");  // The settings start with their own kind.
    const Bytes tail = Hex("02 #1 #2 #8 01 #3 00 00 ~2000");
    EXPECT_THAT(ByteSpan(body).first(head.size()), testing::ElementsAreArray(head));
    EXPECT_THAT(ByteSpan(body).last(tail.size()), testing::ElementsAreArray(tail));
}

TEST_F(RequestFrames, OnlyRequestsBoundToAGameAreRoutedByIt) {
    NudgeAsync(nullopt, kPlayer, kGame, 2, kIgnore);
    ExpectSent(8, "00 #7 #5 #2", "5");
    GetGameSettingsAsync(GameIDType(1000), kIgnore);
    ExpectSent(44, "E8030000", "1000");
    AcceptOpenSeatAsync(nullopt, kGame, nullopt, NoTeam, SlotType(0), true, kIgnore);
    ExpectSent(58, "00 #5 00 #-1 01 #0 01", "5");
    RegisterTurnWatchedAsync(nullopt, kGame, 3);
    ExpectSent(37, "00 #5 #3", "5");
    ReportModFailureAsync(nullopt, kGame, ModIDType(4), "m", "", kIgnore);
    ExpectSent(85, "00 01 #5 #4 01 'm' 01 00");
    AnalyticsAnonAsync.SendTo({.LBFlag = "mine"}, "c", "p", kIgnore);
    ExpectSent(264, "01 'c' 01 'p'", "mine");
}

TEST_F(RequestFrames, PlainResults) {
    EXPECT_EQ(ResultOf(GetCoinsAvailableAsync, "04 #1500"), 1500);
    EXPECT_EQ(ResultOf(DuplicateMapAsync, "00 #77"), MapIDType(77));
    EXPECT_EQ(ResultOf(GetRandomLevelAsync, "00 00"), nullopt);
    EXPECT_EQ(ResultOf(QuickmatchRTCancelAsync, "00 01 #5"), kGame);
    EXPECT_EQ(ResultOf(ChangePasswordAsync, "00 01 'token'"), "token");
    EXPECT_EQ(ResultOf(GameCustomMessageAsync, "00 00"), nullopt);
    EXPECT_EQ(ResultOf(SendChatRoomMessageAsync, "00 01 06 E2808E 313233"), 123);
    EXPECT_ANY_THROW(ResultOf(KelvCreateClanRequestAsync, "00 00"));
    EXPECT_EQ(ResultOf(GetLastModifiedAsync, "00 ~60000").ToUniversalTime(), DateTime::Utc({2000, 1, 1, 0, 1}));
    EXPECT_EQ(ResultOf(GetServerTimeAsync, "00 ~3e14"), DateTime::MaxValue);
}

TEST_F(RequestFrames, CollectionResults) {
    EXPECT_THAT(ResultOf(GetRTGamesOnTemplateAsync, "00 01 #0"), Optional(ElementsAre()));
    EXPECT_EQ(ResultOf(GetRTGamesOnTemplateAsync, "00 01 #-1"), nullopt);
    EXPECT_THAT(ResultOf(GetMapUnlockLevelCountsAsync, "00 01 #3 #4 #0 #6"), Optional(ElementsAre(4, 0, 6)));
    EXPECT_THAT(ResultOf(GetMapBackgroundImageAsync, "00 01 #3 00 01 #-1 01 #2 AABB"),
                Optional(ElementsAre(Bytes{}, Bytes{}, Bytes{0xAA, 0xBB})));
    EXPECT_THAT(ResultOf(SubscribeAsync, "00 01 #1 01 'Game.5' #5"),
                Optional(ElementsAre(Pair("Game.5", ErrorTypes::PermissionDenied))));
    EXPECT_ANY_THROW(ResultOf(SubscribeAsync, "00 01 #2 01 'a' #5 01 'a' #5"));
    EXPECT_ANY_THROW(ResultOf(GetMapsAsync, "00 01 FFFFFF7F"));

    const auto seasons = ResultOf(GetCoinLeaderboardStatsAsync, "00 01 #2 00 01 #3 #250 00 01 #8 #7 01").value();
    ASSERT_EQ(seasons.size(), 1U);
    EXPECT_EQ(seasons[0].DescriptorText(), "Season 3.\nRanked 8.\nWon 250 coins.");
}

TEST_F(RequestFrames, RecordResults) {
    EXPECT_FALSE(ResultOf(SignInAsync, "00 00"));
    EXPECT_EQ(ResultOf(SpinWheelAsync, "00 01 #20 01 #4").value().Power, KelvPowerType::FreeCache);

    const auto awarded = ResultOf(ClientSideAchievementAsync, "00 01 01 #1 #247 01 00").value();
    EXPECT_THAT(awarded.Awarded, ElementsAre(Pair(AchievementEnum::KelvAllLevelsWonTwice, true)));
    EXPECT_FALSE(awarded.Toasts);

    Bytes wrongKind = SerializeBinaryHelper(GameStartSettings());
    wrongKind.insert(wrongKind.begin(), {0, 1});
    GetGameSettingsAsync(kGame, [](auto reply) { EXPECT_TRUE(reply.Error); });
    EXPECT_ANY_THROW(Server.Take(GetGameSettingsAsync).AnswerRaw(wrongKind));
}

}  // namespace
}  // namespace quorvel
