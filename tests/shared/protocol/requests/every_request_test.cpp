#include <set>

#include <gmock/gmock.h>

#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/account_message_types.hpp"
#include "shared/foundation/messages/clan_message_types.hpp"
#include "shared/foundation/messages/forum_message_types.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/lobby_message_types.hpp"
#include "shared/foundation/messages/map_design_message_types.hpp"
#include "shared/foundation/messages/message_type.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/messages/sign_in_message_types.hpp"
#include "shared/foundation/messages/tournament_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/achievement_requests.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/friend_requests.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/ladder_requests.hpp"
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
#include "shared/protocol/requests/turn_requests.hpp"
#include "tests/support/protocol/fake_server.hpp"

namespace quorvel {
namespace {

using namespace Message;
using testing::ElementsAre;
using testing::SizeIs;

/// What a callback was given, with the result in its wire form so that all requests look alike.
struct Outcome {
    std::optional<ErrorTypes> Error;
    Bytes Result;

    bool operator==(const Outcome&) const = default;
};

using Outcomes = std::vector<Outcome>;

/// One request with its types erased.
struct Probe {
    MessageType Type;
    void (*Send)(Outcomes&);
    bool OneWay = false;
    Bytes Sample;  ///< A result that is present.
    Bytes Empty;   ///< The result that goes with an error.
};

Bytes Wire(const auto& value) {
    BinaryIO writer = BinaryIO::Writer();
    writer.Write(value);
    return writer.TakeBytes();
}

template <class T>
T Sample() {
    if constexpr (binary::Is<T, std::optional>) {
        return Sample<typename T::value_type>();
    } else if constexpr (binary::Is<T, std::vector>) {
        T list;
        list.push_back(Sample<typename T::value_type>());
        return list;
    } else if constexpr (std::is_integral_v<T> || binary::Identifier<T>) {
        return T(1);
    } else {
        return T();
    }
}

template <class Result>
MessageReply<Result> RecordInto(Outcomes& outcomes) {
    return [&outcomes](Reply<Result> reply) {
        Outcome& outcome = outcomes.emplace_back();
        if (reply.Error) {
            outcome.Error = reply.Error->ErrorType;
        }
        if constexpr (!std::is_void_v<Result>) {
            outcome.Result = Wire(reply.Value);
        }
    };
}

template <class Result, class... Args>
void SendBlank(const Request<Result(Args...)>& request, Outcomes& outcomes) {
    request(Args()..., RecordInto<Result>(outcomes));
}

template <class... Args>
void SendBlank(const OneWayRequest<void(Args...)>& request, Outcomes&) {
    request(Args()...);
}

template <const auto& Declared>
Probe ProbeOf() {
    using Declaration = std::remove_cvref_t<decltype(Declared)>;
    Probe probe{.Type = Declared.Type, .Send = [](Outcomes& outcomes) { SendBlank(Declared, outcomes); }};
    if constexpr (binary::Is<Declaration, OneWayRequest>) {
        probe.OneWay = true;
    } else if constexpr (!std::is_void_v<typename Declaration::ResultType>) {
        using Result = typename Declaration::ResultType;
        probe.Sample = Wire(Sample<Result>());
        probe.Empty = Wire(Result());
    }
    return probe;
}

template <const auto&... Declared>
std::vector<Probe> ProbesOf() {
    return {ProbeOf<Declared>()...};
}

std::vector<Probe> EveryProbe() {
    // clang-format off
    return ProbesOf<
        GetFriendsAsync, SignUpAsync, SignUpThirdPartyAsync, CreateSilentAccountAsync, SignUpSilentAsync,
        SignUpSilentThirdPartyAsync, SilentNameAndColorAsync, NudgeAsync, ForceJoinAsync, GetOpenGamesAsync,
        ChangeEmailAsync, ChangePasswordAsync, ChangeDefaultColorAsync, ChangeTimezoneAsync,
        ChangeReceiveCardDialogAsync, ChangeUsernameAsync, DeleteAccountAsync, SetNotificationSettingsAsync,
        ChangeAdvertisementsAsync, ChangeNeverPopsUpCoinWheelAsync, RequestPasswordResetEmailAsync,
        ChangeVacationStatusAsync, ChangePushNotificationsAsync, RemovePushNotificationDeviceAsync, CreateGameAsync,
        CreateMegaGameAsync, ChangePlayersFromLobbyAsync, DeleteGameFromLobbyAsync, GetGameDetailsAsync,
        GameRefreshAsync, RegisterTurnWatchedAsync, SendChatAsync, RegisterChatViewAsync, RetrieveChatAsync,
        RetrievePrivateMessageHistoryAsync, GetLatestGameInfoAuthenticatedAsync, GetGameLinksAsync,
        GetGameSettingsAsync, GameCustomMessageAsync, GetMyGamesAsync, GetRTGamesOnTemplateAsync, GetMapsAsync,
        GetMapsAuthenticatedAsync, AddToInviteListAsync, RemoveFromInviteListAsync, AddToBlackListAsync,
        RemoveFromBlackListAsync, AcceptGameAsync, AcceptOpenSeatAsync, GetOpenAutoGameAsync, DeclineGameAsync,
        MuteChatAsync, SignInAsync, SurrenderAsync, AcceptSurrenderAsync, VoteToEndGameAsync, BootPlayerAsync,
        TakeOverForAIAsync, GetMapDetailsAsync, SendOrdersAsync, SendInProgressOrdersAsync, SendTerritoryPicksAsync,
        SendInProgressPicksAsync, BeginFirstTurnAsync, GetTerritoryPicksAsync, UnCommitAsync,
        GetTurnsAuthenticatedAsync, GetGameStandingsAuthenticatedAsync, GetEndGameWindowDataAsync,
        GetEndGameWindowDataSPEAsync, ReportClientExceptionAsync, ReportModFailureAsync, GetMyTournamentsAsync,
        CanCreateTournamentAsync, OpenTournamentsStatusAsync, CreateTournamentAsync, GetOpenTournamentsAsync,
        DeleteTournamentAsync, JoinTournamentAsync, SendTournamentChatAsync, GetTournamentChatAsync,
        DeclineTournamentAsync, InvitePlayerToTournamentAsync, StartTournamentAsync, GetTournamentDetailsAsync,
        UpdateMapDetailsAsync, UploadVisionAsync, DownloadVisionAsync, ChangeMapModeAsync, GetLastModifiedAsync,
        GetVisionRevisionAsync, DuplicateMapAsync, DeleteMapAsync, CreateMapFamilyAsync, UpdateMapFamilyAsync,
        UpdateMapFamilyUnlockLevelAsync, GetMapUnlockLevelCountsAsync, ChangeMapVersionAsync, DeleteMapFamilyAsync,
        GetMyMapFamiliesAsync, GetMapsInFamilyAsync, GetMapFamilyAsync, GetMapFamilyExtendedAsync,
        AcknowledgeMapRejectionTextAsync, GetMapDesignMetadataAsync, GetMapBackgroundImageAsync, StoreProfileDataAsync,
        StoreProfileImageAsync, GetProfileAsync, CreateTemplateAsync, UpdateTemplateAsync, GetTemplatesAsync,
        GetTemplatesByIDAsync, GetRecentlyPlayedLevelsAsync, GetLikedLevelsAsync, GetTemplateAsync, GetFullLevelsAsync,
        DeleteTemplateAsync, MakeLevelPublicAsync, RetireLevelAsync, TestMakePublicSettingsAsync, CreateLevelCopyAsync,
        GetCoinsAvailableAsync, SetDEAsync, GetSPEDataAsync, MigrateSPEDataAsync, RecordSPEAsync, RecordSPESaveAsync,
        SkipLevelAsync, LikeLevelAsync, GetSavedGameAsync, GetLevelDetailsAsync, GetLevelsAsync, GetRandomLevelAsync,
        AcceptRulesAsync, PalaAsync, RateMapAsync, SetMapReviewAsync, RespondToMapReviewAsync, SetMapFavoriteAsync,
        SetMapShowOnProfileAsync, FindReviewHelpfulAsync, StartGameAsync, GetSuspensionDataAsync, PlayerSearchAsync,
        PlayerSearchByIDAsync, ReportBugAsync, ReportPlayerAsync, AcknowledgeWarningAsync, GetFullProfileAsync, GetCommonGamesAsync,
        AcknowledgeToastAsync, GetAchievementsAsync, GetForumsAsync, CreateForumThreadAsync,
        CreatePrivateDiscussionAsync, SearchPrivateDiscussionsAsync, CreatePostAsync, EditPostAsync,
        GetDiscussionAsync, GetForumThreadsAsync, GetPrivateMessagesAsync, ForumVoteAsync, GetClansAsync,
        CanCreateClanAsync, CreateClanAsync, GetClanAsync, UpdateClanAsync, InviteToClanAsync, AcceptClanInviteAsync,
        RejectClanInviteAsync, RevokeClanInviteAsync, RemoveFromClanAsync, SetClanTitleAsync, SetClanManagerAsync,
        StoreClanImageAsync, StoreClanIconAsync, RecoverClanAsync, SetClanOpenAsync, GetOpenClansAsync,
        JoinOpenClanAsync, GetClanForumThreadsAsync, CreateClanForumThreadAsync, VoteOnMapOfTheWeekAsync,
        GetMapOfTheWeekDataAsync, GetAllMapsOfTheWeekAsync, GetServerTimeAsync, SubscribeAsync, UnsubscribeAsync,
        GetSocketLogAsync, GetSocketLogGameAsync, CreateModAsync, ChangeModStateAsync, DeleteModAsync, RenameModAsync,
        RefreshModFromGithubAsync, UploadDevelopmentModAsync, PublishModAsync, GetModInfosAsync, GetMyModDetailsAsync, GetModsByIDAsync,
        GetModReportsAsync,
        DeleteModReportAsync, DeleteAllModReportsAsync, GetProductsAsync, PurchaseWithCoinsAsync, GetQuickmatchSettingsAsync,
        SetQuickmatchSettingsAsync, GetQuickmatchTemplatesAsync, GetQuickmatchTemplateVotesAsync,
        ProposeQuickmatchTemplateAsync, SetQuickmatchTemplateVotesAsync, QuickmatchRTRequestAsync,
        KelvArenaRequestAsync, QuickmatchRTStillWaitingAsync, QuickmatchRTCancelAsync, GetQuickmatchLeaderboardsAsync,
        SpinWheelAsync, RatingAskAsync, AnalyticsAsync, AnalyticsAnonAsync, SendChatRoomMessageAsync, GetChatRoomAsync,
        ChatRoomTimeoutAsync, CompletedSurrenderTutorialAsync, GetCommunityTabAsync, CreateGameInviteCodeAsync,
        GetGameByInviteCodeAsync, KelvUpdateAsync, KelvGetRevisionsAsync, KelvRetrieveAsync, KelvAcknowledgeGiftAsync,
        ClientSideAchievementAsync, KelvBattleCheckAsync, KelvBattleJoinAsync, KelvBattleLeaveAsync,
        KelvBattleWaitingForStartAsync, KelvBattleUpdateAsync, KelvBattleAttackAsync, KelvBattleAckAttackAsync,
        PongAsync, GetClanWarAsync, GetClanWarMapAsync, GetClanWarClanAsync, GetClanWarTimeslotAsync,
        ClanWarTimeslotSignupAsync, UpdateClanWarAsync, ClanWarClaimAsync, ClanWarGetFinalRankInfoAsync,
        ClanWarGetTerritoryInfoAsync, GetClanWarsAsync, GetInAppNotificationsAsync, DeleteInAppNotificationAsync,
        AcknowledgeInAppNotificationsAsync, WatchForumThreadAsync, GetFavoriteGamesAsync, SetFavoriteGameAsync,
        GetFavoriteTournamentsAsync, SetFavoriteTournamentAsync, GetLadderStatsAsync, SetLadderShowOnProfileAsync,
        GetCoinLeaderboardStatsAsync, SetCoinLeaderboardShowOnProfileAsync, KelvCreateClanRequestAsync,
        KelvFulfillClanRequestAsync, KelvGetClanRequestsAsync, GetTagsAsync, TagVoteAsync, GetTagVotesAsync,
        SignOutAsync, GetLadderAsync, JoinLadderAsync, LeaveLadderAsync, DeletePrivateDiscussionAsync, GetPageLinkAsync,
        SendMapBackAsync>();
    // clang-format on
}

Bytes Success(ByteSpan result) {
    Bytes body(result.size() + 1, kSuccessStatus);
    std::ranges::copy(result, body.begin() + 1);
    return body;
}

class EveryRequest : public testing::Test {
protected:
    /// Runs a scenario for each request that expects an answer.
    void ForEach(const std::function<void(const Probe&)>& scenario) {
        for (const Probe& probe : EveryProbe()) {
            if (!probe.OneWay) {
                SCOPED_TRACE(ToString(probe.Type));
                scenario(probe);
            }
        }
    }

    /// Sends the request and lets the server act. Then the time runs out, the connection drops and a reply comes after
    /// all, none of which may reach a callback that has already run.
    Outcomes Play(const Probe& probe, const std::function<void(const test::RawCall&)>& act) {
        Outcomes outcomes;
        probe.Send(outcomes);
        const test::RawCall call = Server.Take(probe.Type);
        act(call);
        EXPECT_THAT(outcomes, SizeIs(1));
        Wait(66);
        call.Disconnect();
        call.AnswerRaw(Success(probe.Sample));
        return outcomes;
    }

    void Wait(double seconds) {
        Clock.Advance(TimeSpan::FromSeconds(seconds));
        Server.Client().Pump().CancelTimedOutReplies(65);
    }

    ManualClock Clock;
    test::FakeServer Server;
};

TEST_F(EveryRequest, HasItsOwnMessageType) {
    using namespace MessageTypes;
    const std::array kPushed{PubTest,     GameUpdated,          ChatRoomNewMessage,
                             GenericDown, KelvBattleUpdated,    KelvBattleAttacked,
                             Ping,        ClanWarTimeslotUpdate};
    // Never sent.
    std::multiset<MessageType> known{
        AcceptOpenAutoGame,     CheckAutoBoot,        CheckStartTournament,     GetGeneralInviteToken, ProcessToken,
        EmailVerificationBegin, EmailVerificationEnd, ChangeOpenGamePreference, ResetPassword,         CreateMap,
        EnableMapDevelopment,   CreatePrivateNotes,   GetPrivateNotes,          GetClanInvites};
    known.insert(kPushed.begin(), kPushed.end());
    for (const Probe& probe : EveryProbe()) {
        known.insert(probe.Type);
    }
    for (int number = 0; number < 400; ++number) {
        const std::string name = ToString(MessageType(number));
        EXPECT_EQ(known.count(MessageType(number)), name == std::to_string(number) ? 0U : 1U) << name;
    }
}

TEST_F(EveryRequest, DeliversItsResultOnce) {
    ForEach([&](const Probe& probe) {
        EXPECT_THAT(Play(probe, [&](const auto& call) { call.AnswerRaw(Success(probe.Sample)); }),
                    ElementsAre(Outcome{std::nullopt, probe.Sample}));
    });
}

TEST_F(EveryRequest, DeliversAServerErrorOnce) {
    ForEach([&](const Probe& probe) {
        EXPECT_THAT(Play(probe, [](const auto& call) { call.Fail(ErrorTypes::PermissionDenied); }),
                    ElementsAre(Outcome{ErrorTypes::PermissionDenied, probe.Empty}));
    });
}

TEST_F(EveryRequest, FailsOnceWithoutAConnectionOrAnAnswer) {
    ForEach([&](const Probe& probe) {
        const auto failedOnce = ElementsAre(Outcome{ErrorTypes::CouldNotConnect, probe.Empty});
        EXPECT_THAT(Play(probe, [](const auto& call) { call.Disconnect(); }), failedOnce);
        EXPECT_THAT(Play(probe, [&](const auto&) { Wait(65.1); }), failedOnce);

        Outcomes atOnce;
        Server.Offline = "No network";
        probe.Send(atOnce);
        EXPECT_THAT(atOnce, failedOnce);
        Server.Offline.reset();
        Wait(66);
        EXPECT_THAT(atOnce, failedOnce);
    });
}

TEST_F(EveryRequest, FailsOnceForAReplyCutAnywhere) {
    ForEach([&](const Probe& probe) {
        const Bytes body = Success(probe.Sample);
        for (std::size_t length = 0; length < body.size(); ++length) {
            const auto cut = [&](const auto& call) { EXPECT_ANY_THROW(call.AnswerRaw(ByteSpan(body).first(length))); };
            ASSERT_THAT(Play(probe, cut), ElementsAre(Outcome{ErrorTypes::IncompleteMessage, probe.Empty})) << length;
        }
    });
}

TEST_F(EveryRequest, CallsBackOnceForGarbage) {
    Rng rng(1);
    ForEach([&](const Probe& probe) {
        for (int round = 0; round < 10; ++round) {
            // Sound up to some point, so that the damage reaches deep into a record.
            Bytes body = Success(probe.Sample);
            body.resize(rng.Next(static_cast<int>(body.size())) + 1);
            std::generate_n(std::back_inserter(body), 64, [&] { return static_cast<std::uint8_t>(rng.Next(256)); });

            std::optional<ErrorTypes> expected;
            const Outcomes outcomes = Play(probe, [&](const auto& call) {
                try {
                    call.AnswerRaw(body);
                } catch (const std::exception&) {
                    expected = ErrorTypes::IncompleteMessage;
                }
            });
            ASSERT_THAT(outcomes, ElementsAre(testing::Field(&Outcome::Error, expected)));
        }
    });
}

TEST_F(EveryRequest, ThatIsOneWayWaitsForNothing) {
    std::vector<int> oneWay;
    for (const Probe& probe : EveryProbe()) {
        if (Outcomes outcomes; probe.OneWay) {
            probe.Send(outcomes);
            EXPECT_EQ(Server.Take(probe.Type).Header.Number, std::numeric_limits<int>::min());
            oneWay.push_back(static_cast<int>(probe.Type));
        }
    }
    EXPECT_THAT(oneWay, ElementsAre(37, 153, 262, 284, 286, 290));
    EXPECT_EQ(Server.Client().Pump().NumRepliesWaitingOn(), 0);
}

}  // namespace
}  // namespace quorvel
