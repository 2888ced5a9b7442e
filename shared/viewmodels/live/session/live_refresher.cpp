#include "shared/viewmodels/live/session/live_refresher.hpp"

#include <utility>

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/live_texts.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/live/states/static_state.hpp"
#include "shared/viewmodels/live/states/viewing_teammate_orders_state.hpp"
#include "shared/viewmodels/live/states/watching_latest_turn_state.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_message.hpp"

namespace quorvel {
namespace {

using LoggingVM::Bool;

constexpr std::string_view kLog = "LiveVM";
/// How often news that the message blocker held back asks again; the blocker lets go within half a minute.
constexpr int kBlockedNewsRetryMS = 200;

/// The sources by which the server tells that the game has changed.
bool IsServersNewsOfTheGame(RefreshSource source) {
    return source == RefreshSource::SocketUpdate || source == RefreshSource::PushNotification;
}

bool IsPlaying(const GamePlayer* player) {
    return player && player->State == GamePlayerState::Playing;
}

/// Runs `release` and then the handler, which is dropped if the game has been closed.
auto After(Action release, auto handler) {
    return [release = std::move(release), handler = std::move(handler)](auto reply) mutable {
        release();
        handler(std::move(reply));
    };
}

}  // namespace

LiveRefresher::LiveRefresher(LiveVM& root) : _root(root), _highestSeenTurnID(root.Links.GameDetails().NumberOfTurns) {}

void LiveRefresher::RememberGame() {
    _wasFinished = _root.Links.IsFinished();
    _wasPlaying = IsPlaying(_root.Links.Us());
}

Action LiveRefresher::StartWait(const std::string& message, std::string name, bool invisible) const {
    WaitDialogVM::Start(_root.Stack, message, {.Invisible = invisible, .MessageForLog = name});
    return [stack = _root.Stack, name = std::move(name)] { WaitDialogVM::Stop(stack, name); };
}

void LiveRefresher::Refresh(RefreshSource source, bool getChat, bool getNonChat) {
    if (_refreshPending) {
        // The server tells of a change that the refresh on its way may have left before, so it is asked once more
        // when that one ends, rather than at the next tick of the timer, which for a slow game is many minutes off.
        RememberNews(source, getChat, getNonChat);
        return LoggingVM::Log(kLog, "Skipping refresh since a refresh is already pending.  source={}",
                              EnumName(source));
    }
    if (!getChat && !getNonChat) {
        return LoggingVM::Log(kLog, "Skipping refresh since both Chat and NonChat are false");
    }
    if (IsBackground(source) && !MessageBlocker::Start("LiveVM.Refresh", true)) {
        // Whatever holds the blocker, another game's refresh or a request of this one, lets go of it soon, and the
        // news is fetched then.
        if (RememberNews(source, getChat, getNonChat)) {
            TryNewsWhenUnblocked();
        }
        return LoggingVM::Log(kLog, "Skipping Refresh due to message blocker.  source={} Chat={} NonChat={}",
                              EnumName(source), Bool(getChat), Bool(getNonChat));
    }

    const GameLinks& links = _root.Links;
    Action release = IsBackground(source) ? Action(MessageBlocker::Stop)
                                          : StartWait("Refreshing...", "EndRefresh", links.Settings->SinglePlayer);
    LoggingVM::Log(kLog, "Firing refresh.  source={} Chat={} NonChat={}", EnumName(source), Bool(getChat),
                   Bool(getNonChat));
    _refreshPending = true;
    // Leaving now, it brings whatever the server had told of.
    _newsWhilePending.reset();

    const ILiveChat* chat = links.Settings->SinglePlayer ? nullptr : _root.Chat();
    const ILivePlayers* players = _root.Companions.PlayersSummary;
    auto handler = [this, source, roundTrip = Stopwatch()](Reply<std::optional<GameDetailsAndChat>> reply) {
        EndRefresh(source, roundTrip, std::move(reply));
    };
    SPEMessage::GameRefresh(links.SinglePlayerGameOpt, SignIn::AuthOpt(), links.GameID, getChat, getNonChat,
                            chat ? chat->HighestPublicChatIDSeen() : -1, chat ? chat->HighestTeamChatIDSeen() : -1,
                            false, players ? players->PrivateMessageChatViews() : std::nullopt,
                            After(std::move(release), _root.Bind(handler)));
}

void LiveRefresher::EndRefresh(RefreshSource source, const Stopwatch& roundTrip,
                               Reply<std::optional<GameDetailsAndChat>> reply) {
    Breadcrumb::Set("Live.EndRefresh");
    LoggingVM::Log(kLog, "EndRefresh source={}", EnumName(source));
    _refreshPending = false;
    if (reply.Error && reply.Error->ErrorType == ErrorTypes::CannotRefreshArchivedGame) {
        return;
    }
    if (reply.Error && reply.Error->ErrorType == ErrorTypes::ServerGameKeyNotFound) {
        return GameWasDeleted("This game has been deleted.");
    }
    if (reply.Error && reply.Error->ErrorType == ErrorTypes::CouldNotConnect && IsBackground(source)) {
        // The game's own line tells the player that the server is away, and the news comes again once it is back.
        return LoggingVM::Log(kLog, "Background refresh could not connect.  source={}", EnumName(source));
    }

    GameDetailsAndChat& news = reply.Require();
    if (news.Chat) {
        _root.GotNewChat(news.Chat, true);
    }
    if (!news.GameDetails) {
        return RefreshForNewsWhilePending();
    }

    GameLinks& links = _root.Links;
    GameLinks::FixGameDetails(*news.GameDetails);
    ServerTimeVM::GotServerTime(news.GameDetails->ServerTime, roundTrip);
    const std::shared_ptr<const GameZk> oldGame = links.SharedGameDetails();
    const GamePlayer* oldUs = links.Us();
    links.UpdateGameReference(std::move(*news.GameDetails));
    links.PlayerModDataOpt = std::move(news.PlayerModDataOpt);

    const RefreshChanges changes = Compare(source, *oldGame, oldUs);
    RememberGame();
    Announce(changes);
    if (!_root.IsDisposed()) {
        // Before the follow-up, which may take the message blocker that a background refresh needs; a follow-up
        // that this refresh keeps from the blocker is found again when its reply is compared.
        RefreshForNewsWhilePending();
        FollowUp(changes);
    }
}

bool LiveRefresher::RememberNews(RefreshSource source, bool getChat, bool getNonChat) {
    if (!IsServersNewsOfTheGame(source)) {
        return false;
    }
    _newsWhilePending = {.Source = source,
                         .Chat = getChat || (_newsWhilePending && _newsWhilePending->Chat),
                         .NonChat = getNonChat || (_newsWhilePending && _newsWhilePending->NonChat)};
    return true;
}

void LiveRefresher::TryNewsWhenUnblocked() {
    if (std::exchange(_newsRetryScheduled, true)) {
        return;
    }
    TimerVM::Delay("LiveVM.RefreshAfterBlocker", kBlockedNewsRetryMS, _root.Bind([this] {
        _newsRetryScheduled = false;
        // A refresh under way takes the news up as it ends.
        if (!_refreshPending) {
            RefreshForNewsWhilePending();
        }
    }));
}

void LiveRefresher::RefreshForNewsWhilePending() {
    if (const std::optional<MissedNews> news = std::exchange(_newsWhilePending, std::nullopt)) {
        Refresh(news->Source, news->Chat, news->NonChat);
    }
}

RefreshChanges LiveRefresher::Compare(RefreshSource source, const GameZk& oldGame, const GamePlayer* oldUs) const {
    const GameZk& game = _root.Links.GameDetails();
    RefreshChanges changes{.Source = source,
                           .TurnAdvanced = _highestSeenTurnID < game.NumberOfTurns,
                           .GameSuddenlyEnded = !_wasFinished && _root.Links.IsFinished()};
    changes.LastTurnChanged = !changes.TurnAdvanced && oldGame.LastTurnRevision < game.LastTurnRevision;
    if (const GamePlayer* us = _root.Links.Us(); us && oldUs) {
        changes.NoLongerPlaying = _wasPlaying && !IsPlaying(us);
        changes.TeammatesOrdersOutOfDate = us->Team != NoTeam && TeammatesOrdersOutOfDate();
        changes.CommitStatusChanged = oldUs->HasCommittedOrders != us->HasCommittedOrders;
    }

    LoggingVM::Log(kLog,
                   "EndRefresh turns={0} gameSuddenlyEnded={1} turnAdvanced={2} teammatesOrdersOutOfDate={3} "
                   "commitStatusChanged={4} _highestSeenTurnID={5} Links.GameDetails.NumberOfTurns={0} "
                   "lastTurnChanged={6} LastTurnRevision={7}",
                   game.NumberOfTurns, Bool(changes.GameSuddenlyEnded), Bool(changes.TurnAdvanced),
                   Bool(changes.TeammatesOrdersOutOfDate), Bool(changes.CommitStatusChanged), _highestSeenTurnID,
                   Bool(changes.LastTurnChanged), game.LastTurnRevision);
    return changes;
}

bool LiveRefresher::TeammatesOrdersOutOfDate() const {
    const GameLinks& links = _root.Links;
    if (links.IsFinished()) {
        return false;
    }
    const GamePlayer& us = links.RequireUs();
    const auto& known = links.Latest->TeammatesOrders;
    return std::ranges::any_of(Values(links.GameDetails().Players), [&](const GamePlayer& player) {
        if (&player == &us || player.Team != us.Team) {
            return false;
        }
        const TeammateOrders* orders = known ? SharedUtility::GetValueOrNull(*known, player.ID()) : nullptr;
        return orders ? orders->OrderRevision < player.OrdersRevision : player.HasCommittedOrders;
    });
}

void LiveRefresher::Announce(const RefreshChanges& changes) {
    _root.RefreshPlayersSummary();
    _root.Views.Screen.SetCycleIndicator(CycleIndicatorLabel(_root.Links));
    _root.BuildingTurn().NotifyIncomeChanged();
    _root.Refreshed.Raise(changes);
    _root.SurrenderPromptDue.Raise();
    if (_root.Links.IsFinished() && !std::exchange(_announcedGameEnded, true)) {
        _root.GameEnded.Raise();
    }
}

void LiveRefresher::FollowUp(const RefreshChanges& changes) {
    const bool isLocal = _root.Links.Settings->SinglePlayer;
    if (changes.TurnAdvanced) {
        Breadcrumb::Set("LiveRoot calling EndAdvanceTurn");
        RequestLatest(StartWait("Loading next turn...", "EndAdvanceTurn", isLocal), &LiveRefresher::EndAdvanceTurn);
    } else if (changes.GameSuddenlyEnded) {
        Breadcrumb::Set("LiveRoot calling GameSuddenlyEnded");
        RequestLatest(_root.IsActivelyWatchingLatestTurn() ? Action([] {})
                                                           : StartWait("Game ended...", "GameSuddenlyEnded", isLocal),
                      &LiveRefresher::GameSuddenlyEnded);
    } else if (changes.NoLongerPlaying) {
        Breadcrumb::Set("EndRefresh hit NoLongerPlaying");
        _root.ChangeState(_root.Static(), true);
    } else if (changes.LastTurnChanged) {
        RequestLatest(StartWait("Updating...", "EndUpdateLastTurn", false), &LiveRefresher::EndUpdateLastTurn);
    } else if (changes.TeammatesOrdersOutOfDate) {
        Breadcrumb::Set("EndRefresh hit Teammate's orders out of date");
        if (MessageBlocker::Start("GetTemmatesOrders", true)) {
            RequestLatest(MessageBlocker::Stop, &LiveRefresher::RefreshedTeammatesOrders);
        }
    } else if (changes.CommitStatusChanged) {
        RequestLatest(StartWait("Refreshing your orders...", "EndRefreshLatestGameInfo", false),
                      &LiveRefresher::EndRefreshLatestGameInfo);
    } else {
        _root.CurrentState().GameRefreshed();
    }
}

void LiveRefresher::RequestLatest(Action release, LatestHandler handler) {
    _root.RequestLatest(After(std::move(release), _root.Bind(std::bind_front(handler, this))));
}

void LiveRefresher::GameWasDeleted(const std::string& message) {
    AlertVM::DoPopup(_root.Stack, message);
    _root.Views.Screen.CloseGame(false);
}

bool LiveRefresher::IsForCurrentTurn(std::string_view handlerName, const LatestGameInfo& latest) const {
    Breadcrumb::Set(handlerName);
    LoggingVM::Log(kLog, handlerName);
    const int turns = _root.Links.GameDetails().NumberOfTurns;
    if (latest.TurnNumber == turns) {
        return true;
    }
    // The new-turn handler says less: it has no turn of its own to show.
    if (handlerName == "EndAdvanceTurn") {
        LoggingVM::Log(kLog, "Ignoring EndAdvanceTurn due to turn number being wrong.");
    } else if (handlerName == "EndRefreshLatestGameInfo") {
        LoggingVM::Log(kLog,
                       "Ignoring EndRefreshLatestGameInfo due to turn number being wrong.  ret.TurnNumber={} "
                       "Links.GameDetails.NumberOfTurns={}",
                       latest.TurnNumber, turns);
    } else if (handlerName == "GameSuddenlyEnded") {
        LoggingVM::Log(kLog,
                       "Ignoring GameSuddenlyEnded due to turn number being wrong.  ret.TurnNumber={} "
                       "Links.GameDetails.NumberOfTurns={}",
                       latest.TurnNumber, turns);
    } else {
        // The teammates' handler has long been logged under a shorter name, which log searches go by.
        LoggingVM::Log(
            kLog, "Ignoring {} due to turn number being wrong.  ret.TurnNumber={} Links.GameDetails.NumberOfTurns={}",
            handlerName == "RefreshedTeammatesOrders" ? std::string_view("RefreshedTeammateOrders") : handlerName,
            latest.TurnNumber, turns);
    }
    return false;
}

void LiveRefresher::SetLatest(LatestGameInfo latest) {
    _root.Links.Latest = std::move(latest);
    _root.PastTurns().Populate(*_root.Links.Latest);
    _root.LatestInfoChanged.Raise();
}

bool LiveRefresher::UpdateLatest(std::string_view handlerName, LatestReply& reply) {
    LatestGameInfo& latest = reply.Require();
    _root.ShowToasts(latest.Toasts);
    if (!IsForCurrentTurn(handlerName, latest)) {
        return false;
    }
    SetLatest(std::move(latest));
    _root.GotNewChat(_root.Links.Latest->RecentChat, true);
    return true;
}

void LiveRefresher::EndAdvanceTurn(LatestReply reply) {
    if (reply.Error && reply.Error->ErrorType == ErrorTypes::ServerGameKeyNotFound) {
        return GameWasDeleted("Sorry, this game has been deleted.");
    }
    LatestGameInfo& latest = reply.Require();
    _root.ShowToasts(latest.Toasts);
    _root.RefreshButton().GameUpdated();
    if (!IsForCurrentTurn("EndAdvanceTurn", latest)) {
        return;
    }
    if (_highestSeenTurnID >= latest.TurnNumber) {
        return LoggingVM::Log(kLog, "Ignoring EndAdvanceTurn due to _highestSeenTurnID");
    }

    _highestSeenTurnID = latest.TurnNumber;
    SetLatest(std::move(latest));
    if (ILiveCards* cards = _root.CardsDialog()) {
        cards->TurnAdvancedOrRedo();
    }
    _root.TurnAdvanced.Raise();
    _root.BuildingTurn().TurnAdvanced();
    _root.WatchingLatestTurn().TurnAdvanced();
    _root.GotNewChat(_root.Links.Latest->RecentChat, true);
    if (_root.Links.Settings->MultiPlayer()) {
        AudioVM::Play(AudioVM::Sound::TurnAdvance);
    }
    EnterNewTurn();
    _root.Trigger(BalloonTrigger::TurnAdvance);
}

void LiveRefresher::EnterNewTurn() {
    if (const GamePlayer* us = _root.Links.Us(); us && us->HasCommittedOrders) {
        _root.ChangeState(_root.Static(), true);
    } else if (_root.Links.GameDetails().NumberOfTurns != 0) {
        _root.ChangeState(_root.WatchingLatestTurn());
    } else {
        _root.ChangeState(_root.BuildingTurn(), true);
    }
}

void LiveRefresher::GameSuddenlyEnded(LatestReply reply) {
    // A replay runs to its end first, undisturbed by news of how the game came out.
    const bool isWatching = _root.IsActivelyWatchingLatestTurn();
    LatestGameInfo& latest = reply.Require();
    if (isWatching) {
        _root.OnNextStateChange.push_back([this, toasts = latest.Toasts] { _root.ShowToasts(toasts); });
    } else {
        _root.ShowToasts(latest.Toasts);
    }
    if (!IsForCurrentTurn("GameSuddenlyEnded", latest)) {
        return;
    }
    // The history is left alone: this turn comes without the fog that a replay under way was begun with.
    _root.Links.Latest = std::move(latest);
    _root.LatestInfoChanged.Raise();
    if (!isWatching) {
        _root.ChangeState(_root.Static(), true);
    }
}

void LiveRefresher::EndUpdateLastTurn(LatestReply reply) {
    if (UpdateLatest("EndUpdateLastTurn", reply)) {
        _root.BuildingTurn().NotifyIncomeChanged();
    }
}

void LiveRefresher::RefreshedTeammatesOrders(LatestReply reply) {
    if (!UpdateLatest("RefreshedTeammatesOrders", reply)) {
        return;
    }
    if (ILiveCards* cards = _root.CardsDialog()) {
        cards->RefreshTeammatePlayed();
    }
    if (!_root.ViewingTeammateOrders().IsCurrent()) {
        return;
    }
    if (const auto& orders = _root.Links.Latest->TeammatesOrders) {
        _root.ViewingTeammateOrders().ChangedWhileViewing(*orders);
    } else {
        _root.ChangeToInitialState();
    }
}

void LiveRefresher::EndRefreshLatestGameInfo(LatestReply reply) {
    if (UpdateLatest("EndRefreshLatestGameInfo", reply)) {
        _root.ChangeToInitialState(true);
    }
}

}  // namespace quorvel
