/*
 * Connects pushed messages and the layers below the shell to the open game scenes, the tabs and
 * the dialogs. Init installs the hooks and listeners, and from then on control comes in through
 * them: a game update is matched to the scenes that show the game, and a generic message is parsed
 * and routed by its command to an event, a hook or a mod fetch. The listeners' lifetime, the mod
 * event, the news filter and the set of subscribed mods share one State. The choice of the
 * developer's server is instead a key in local storage, so that it can be restored later.
 */
#include "client/shell/vm_shared.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/application/community_news.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/platform/platform_services.hpp"
#include "client/platform/services/audio.hpp"
#include "client/platform/settings/dev_configuration.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/shell/display_options.hpp"
#include "client/shell/links/parse_url.hpp"
#include "client/shell/notices/announcement_dialog.hpp"
#include "client/shell/notices/rules_dialog.hpp"
#include "client/shell/notices/surrender_tutorial.hpp"
#include "client/shell/notices/toast_manager.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/level_skipping.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::VMShared {
namespace {

using LoggingVM::Bool;
using LoggingVM::Log;

constexpr std::string_view kGamesArea = "GameRootsManager";
constexpr const char* kDevServerKey = "IsDevServer";
// With the delay below, 100 retries of 200 ms hold an update back for about 20 seconds at most.
constexpr int kUpdateRetries = 100;
constexpr int kUpdateRetryMilliseconds = 200;
/// Time without input after which it no longer counts as spent on a level.
constexpr TimeSpan kAway = TimeSpan::FromSeconds(45);

// `Listening` is the lifetime to which InitPushedMessages ties its listeners, so they last as long
// as this state does.
struct State {
    Lifetime Listening;
    Event<const Mod&> ModUpdated;
    ModNewsFilter ModNews;
    HashSet<ModIDType> ModsSubscribedTo;
};

// What is known to have changed in one game. An update made up here, for a regained channel or the
// RefreshOpenGame hook, sets both flags and carries no orders.
struct GameUpdate {
    GameIDType GameID;
    bool Chat = false;
    bool NonChat = false;
    std::optional<Dictionary<PlayerIDType, TeammateOrders>> TeammatesOrdersOpt;
};

// Hands an update to one scene, but puts it off while a wait dialog is up on that scene's stack.
// Calls with a count of 0 to 99 may wait; the call with 100 goes ahead even if the dialog is still
// there. The weak pointer lets the scene close in the meantime.
void Deliver(const std::weak_ptr<OpenGameScene>& target, const GameUpdate& update, int retryCount) {
    const std::shared_ptr<OpenGameScene> game = target.lock();
    if (game && WaitDialogVM::IsActive(game->Stack) && retryCount < kUpdateRetries) {
        Log(kGamesArea, "GameUpdatedEvent for happened during wait dialog. Waiting.  retryCount={}", retryCount);
        // The lambda copies the pointer, the update and the count, since the references passed in
        // are no longer valid when the timer fires.
        TimerVM::Delay("GameRootsManager", kUpdateRetryMilliseconds, [=] { Deliver(target, update, retryCount + 1); });
        return;
    }
    // Checked on every attempt, after any waiting, because the scene may have closed or begun to
    // close since the update was matched to it.
    if (!game || !game->Describe() || game->IsDestroyedOrDestroying()) {
        Log(kGamesArea, "GameUpdatedEvent for for disposed scene");
        return;
    }
    // Orders are handed over before the refresh. If the scene turns them down, that is only logged
    // and the refresh still follows.
    if (const auto& orders = update.TeammatesOrdersOpt) {
        Log(kGamesArea, "Got {} teammate orders", orders->size());
        if (!game->GotTeammatesOrdersFromSocket(*orders)) {
            Log(kGamesArea, "Ignoring teammate orders since live is null");
        }
    }
    Log(kGamesArea, "GameUpdatedEvent for {}.  Chat={} NonChat={}", update.GameID, Bool(update.Chat),
        Bool(update.NonChat));
    game->RefreshFromSocket(update.Chat, update.NonChat);
}

/// Returns whether the game is open anywhere.
bool HandleGameUpdated(const GameUpdate& update) {
    Log("VMShared", "GameUpdated event for {} chat={} nonChat={}", update.GameID, Bool(update.Chat),
        Bool(update.NonChat));
    auto games = OpenGameScene::All();
    // A scene without a game ID is dropped too, as an empty optional is unequal to any ID. Several
    // scenes may remain when the game is open more than once, and each gets the update.
    std::erase_if(games, [&](const auto& game) { return game->GameIDOpt() != update.GameID; });
    for (const auto& game : games) {
        Deliver(game, update, 0);
    }
    // True means that a matching scene was found, not that it has taken the update, which may
    // still be waiting or be dropped.
    return !games.empty();
}

/// The news of a channel that the socket lost for a while are loaded again at once, rather than with the next
/// periodic refresh or the player's next step.
void ChannelRegained(const std::string& channel) {
    // The number follows the five characters of the prefix, so "Game.123" refreshes game 123, and
    // a suffix that is no number is ignored. Both flags are set because nothing tells which kind
    // of news was lost.
    if (channel.starts_with("Game.")) {
        if (const std::optional<int> id = SharedUtility::TryParseInt(std::string_view(channel).substr(5))) {
            HandleGameUpdated({GameIDType(*id), true, true});
        }
    } else if (channel.starts_with("MyGames.")) {
        App().MyGamesChanged.Raise();
    }
}

/// What the server pushes to the player alone, such as the clan war timeslot open to them, their mail and notices and
/// their coins, was lost while the socket was cut: it is asked for at once rather than with the next mail check.
void ReadWhatTheCutSocketMissed() {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    // Set before the coin request below, so that this request is already the next one.
    MessageExtrasVM::CheckMailWithNextRequest();
    // The answer is written to whoever is the current player when it arrives, hence the
    // WhileSamePlayer wrapper. On an error the cached count stays and no event is raised.
    Message::GetCoinsAvailableAsync(SignIn::AuthOpt(), SignIn::WhileSamePlayer([](const Reply<int>& reply) {
                                        if (reply.Error) {
                                            return;
                                        }
                                        SignIn::CurrentPlayer().CachedAvailableCoins = reply.Value;
                                        App().CoinsChanged.Raise();
                                    }));
}

constexpr float kNoticeSeconds = 6;

/// A notice that the server also left in the player's notifications: it shows as a banner, and the screens that
/// it is about catch up.
void Noticed(const JsonValue& notice) {
    // Comes before the fields are read, so the arrival is registered even if the notice turns out
    // to lack a subject.
    MessageExtrasVM::Get().NoticeArrived();
    Shell().BannerRequested.Raise(RichTextUtility::Literal(JsonValueUtility::GetStringOrThrow(notice, "Subject")),
                                  kNoticeSeconds);
    // `at` throws when "Data" is absent, so a notice must have it. A tournament ID inside it is
    // optional.
    const JsonValue& data = notice.at("Data");
    if (data.contains("TournamentID")) {
        if (const auto& refresh = PushNotifications::Installed().RefreshOpenTournament) {
            refresh(JsonValueUtility::GetIntOrThrow(data, "TournamentID"));
        }
    }
}

/// The fetch may come a while after the news, once the player has gone.
void FetchUpdatedMod(ModIDType modID) {
    // Checked again here although GenericDown has checked already, because a filter may run the
    // fetch much later.
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const auto replace = [](Reply<std::optional<std::vector<Mod>>> reply) {
        // One ID was asked for, so the mod is the first entry. `at` throws on an empty list
        // instead of reading past its end.
        ModUpdated().Raise(reply.Require().at(0));
    };
    Message::GetModsByIDAsync(SignIn::AuthOpt(), {modID},
                              WaitDialogVM::During(StackOf({}), "Refreshing mod...", "GenericDown", replace));
}

// Routes a pushed message by its "command" member. Most commands only announce a change, and the
// listeners fetch what they need. The payload must be valid JSON with a command, while a command
// not known here is logged and dropped.
void GenericDown(const std::string& payload) {
    Log("VMShared", "GenericDown called with {}", payload);
    const JsonValue notice = JsonValueUtility::Parse(payload);
    const std::string command = JsonValueUtility::GetStringOrThrow(notice, "command");
    if (command == "TournamentUpdated") {
        if (const auto& refresh = PushNotifications::Installed().RefreshOpenTournament) {
            refresh(JsonValueUtility::GetIntOrThrow(notice, "TournamentID"));
        }
    } else if (command == "Notified") {
        Noticed(notice);
    } else if (command == "MailArrived") {
        // Another member wrote in the player's mail: the menu says so at once, with a banner of who and what.
        MessageExtrasVM::Get().MailArrived();
        Shell().BannerRequested.Raise(
            RichTextUtility::Literal(fmt::format("Mail from {}: {}", JsonValueUtility::GetStringOrThrow(notice, "From"),
                                                 JsonValueUtility::GetStringOrThrow(notice, "Subject"))),
            kNoticeSeconds);
    } else if (command == "ClanChanged") {
        App().ClanChanged.Raise(JsonValueUtility::GetIntOrThrow(notice, "ClanID"));
    } else if (command == "MapChanged") {
        App().MapChanged.Raise(JsonValueUtility::GetIntOrThrow(notice, "MapFamilyID"));
    } else if (command == "CoinsChanged") {
        // The message brings the new count itself, so no request is needed, unlike after a
        // reconnect. Signed out, there is no player to keep it for.
        if (SignIn::IsSignedIn()) {
            SignIn::CurrentPlayer().CachedAvailableCoins = JsonValueUtility::GetIntOrThrow(notice, "Coins");
            App().CoinsChanged.Raise();
        }
    } else if (command == "ClanWarTimeslotOpen") {
        // A clan war timeslot opened or closed: the account's corner and its menu show it at once.
        const auto timeslot = notice.find("Timeslot");
        MessageExtrasVM& extras = MessageExtrasVM::Get();
        // A timeslot that is absent, null or not an integer means that none is open, so it clears
        // the field rather than throwing. For example, a "Timeslot" of 7 stores 7, and a null one
        // stores nullopt.
        extras.EligibleForClanWarTimeslot = timeslot != notice.end() && timeslot->is_number_integer()
                                                ? std::optional(timeslot->get<int>())
                                                : std::nullopt;
        if (extras.UnreadMailFlagChangedOpt) {
            extras.UnreadMailFlagChangedOpt();
        }
    } else if (command == "ForumPosted") {
        App().ForumPosted.Raise();
    } else if (command == "ClanForumPosted") {
        CommunityNews::ClanForumPosted().Raise();
    } else if (command == "DiscussionUpdated") {
        if (const auto& refresh = PushNotifications::Installed().RefreshOpenDiscussion) {
            refresh(DiscussionIDType(JsonValueUtility::GetIntOrThrow(notice, "DiscussionID")));
        }
    } else if (command != "ModUpdated") {
        Log("VMShared", "Ignoring unexpected command");
    } else if (SignIn::IsSignedIn()) {
        // Only ModUpdated gets this far, since the branch before took every other unmatched
        // command. When signed out it is dropped without a log line.
        const ModIDType modID(JsonValueUtility::GetIntOrThrow(notice, "ModID"));
        const JsonValue* version = JsonValueUtility::FindMember(notice, "Version");
        const std::optional<std::int64_t> versionOpt =
            version ? std::optional(JsonValueUtility::AsLongOrThrow(*version, "Version")) : std::nullopt;
        // Captures nothing but the ID, so a filter can keep it after this call has returned and
        // the parsed notice is gone.
        const auto fetch = [modID] { FetchUpdatedMod(modID); };
        if (const ModNewsFilter& filter = ModNews()) {
            filter(modID, versionOpt, fetch);
        } else {
            fetch();
        }
    }
}

// Collects the level templates of the open games for the time tracker. Scenes without a
// description, settings or a template are left out, and the set counts a level once even if
// several games use it.
HashSet<TemplateIDType> ActiveLevels() {
    HashSet<TemplateIDType> levels;
    for (const auto& game : OpenGameScene::All()) {
        if (const auto open = game->Describe(); open && open->SettingsOpt && open->SettingsOpt->TemplateID) {
            levels.insert(*open->SettingsOpt->TemplateID);
        }
    }
    return levels;
}

std::vector<AdsManager::TabContents> TabContents() {
    std::vector<AdsManager::TabContents> tabs;
    for (const SceneController* controller : SceneControllers::All()) {
        const auto games = controller->Stack().EntriesOf<OpenGameScene>();
        // One suppressing game anywhere in the tab's stack is enough. A tab without games still
        // gets an entry, with false, as `any_of` finds nothing in an empty range.
        tabs.push_back({.SuppressesBannerAds = std::ranges::any_of(games, &OpenGameScene::SuppressesBannerAds)});
    }
    return tabs;
}

void InitPushedMessages() {
    const Lifetime& listening = RunState<State>().Listening;
    Message::HandleGameUpdated.Listen(listening, [](GameIDType gameID, bool chat, bool nonChat, auto orders) {
        // When no open scene shows the game, the change is announced as one to the player's list
        // of games instead.
        if (!HandleGameUpdated({gameID, chat, nonChat, std::move(orders)})) {
            App().MyGamesChanged.Raise();
        }
    });
    Message::HandleGenericDown.Listen(listening, GenericDown);
    Sockets::ChannelRegained().Add(listening, ChannelRegained);
    Sockets::Reconnected().Add(listening, ReadWhatTheCutSocketMissed);

    PushNotifications::Hooks& push = PushNotifications::Installed();
    // The hook passes back whether the game was open, so its caller can tell when nothing was
    // there to refresh.
    push.RefreshOpenGame = [](GameIDType gameID) { return HandleGameUpdated({gameID, true, true}); };
    push.ParseUrl = [](const std::string& url) { return SendrakSceneController::ParseUrl(StackOf({}), url, false); };
}

void InitErrorHandling() {
    ErrorDialogs::Init();
    ErrorHandler::Hooks& errors = ErrorHandler::Installed();
    // StackOf is only asked once a controller exists, so an error raised before the first tab gets
    // an empty reference.
    errors.FrontStack = [] { return SceneControllers::LastOpt() ? StackRef(StackOf({})) : StackRef(); };
    errors.GameOnStack = [](StackRef stack) {
        const auto game = OpenGameScene::FirstOn(stack);
        return game ? game->Describe() : std::nullopt;
    };
    errors.AppendDebugInfo.Add(
        [](std::string& report) { report += fmt::format(" 3d={}\n", EnumName(DisplayOptions::Wants3dMaps())); });
}

void InitNotices() {
    ToastManager::Init();
    AnnouncementDialog::Init();
    RulesDialog::Init();
    SignInUtility::Installed().CheckSurrenderTutorial.Add(SurrenderTutorial::Check);
}

}  // namespace

void Init() {
    // Comes first, so that the error hooks are already in place if a later step fails.
    InitErrorHandling();
    InitPushedMessages();
    Shell().ParseUrl = SendrakSceneController::ParseUrl;
    // A game's refresh button slows down while the socket brings its news.
    RefreshButtonVM::SetSocketConnected(Sockets::IsConnected);
    Shell().ButtonTick.Add(Audio::PlayButtonTick);
    Shell().SceneShown.Add([] { AdsManager::RefreshBannerAds(); });
    AdsManager::Installed().Tabs = TabContents;
    Open::DebugMenu.Fill(ShowPersistentDialog<DebugMenu>);
    // The second function reports the player as away once idle time exceeds 45 seconds: at 45
    // exactly the time still counts, at 46 it does not.
    TimeSpentTracker::Init(ActiveLevels, [] { return App().IdleFor() > kAway; });
    InitNotices();
}

Event<const Mod&>& ModUpdated() {
    return RunState<State>().ModUpdated;
}

ModNewsFilter& ModNews() {
    return RunState<State>().ModNews;
}

void SubscribeToDevModUpdates(const Mod& mod) {
    // The insert succeeds only for a mod not seen before, so repeated calls send one subscription.
    // Nothing here takes a mod out again.
    if (RunState<State>().ModsSubscribedTo.insert(mod.ID).second) {
        Sockets::Subscribe(fmt::format("Mod_{}", mod.ID));
    }
}

bool IsDevServer() {
    // Only the presence of the key matters. The time stored as its value is not read here.
    return LocalStorageVM::SharedBucket()->ValueExists(kDevServerKey);
}

void SetIsDevServer(bool isDevServer) {
    if (isDevServer) {
        // The configuration is switched before the key is written, and likewise below before it is
        // deleted, so a switch that throws leaves the stored choice as it was.
        DevConfiguration::Init();
        LocalStorageVM::SharedBucket()->SetValue(kDevServerKey, ToString(TimeZk::Now()));
    } else {
        PlatformServices::InitConfiguration();
        LocalStorageVM::SharedBucket()->DeleteValue(kDevServerKey);
    }
}

void RestoreDevServer() {
    // Without the key the current configuration is left alone. Init does not call this, so startup
    // code has to do so itself.
    if (IsDevServer()) {
        DevConfiguration::Init();
    }
}

}  // namespace quorvel::VMShared
