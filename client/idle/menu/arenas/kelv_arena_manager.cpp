/*
 * Follows the signed-in player's one arena game from the wait for an opponent until its win is
 * paid into a level. StartingToWaitForGame stores the template waited on, and GotGame replaces it
 * with the game, either from the waiting screen or from Init after a restart. Tick then does the
 * continuing work: it fetches the game's details, keeps a banner on the current scene, and drops
 * games that are lost or too old. A win is noted by GameClosed or by Tick itself, and is paid by a
 * later Tick that is given a session scene. IDs are kept in the player's storage bucket; details,
 * banners and the noted win live in State.
 */
#include "client/idle/menu/arenas/kelv_arena_manager.hpp"

#include <memory>

#include "client/idle/menu/arenas/kelv_arena_banner.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::KelvArenaManager {
namespace {

constexpr std::string_view kKey = "KelvArenaManager";
const std::string kGameKey = "KelvArenaManager";
const std::string kWaitingKey = "KelvArenaManager_Waiting";
const std::string kLastArenaKey = "KelvArenaManager_LastArenaIDStarted";
/// The template of the arena game, so that a win seen in its details after a restart is still paid on it.
const std::string kTemplateKey = "KelvArenaManager_TemplateID";

/// How often the details of a running game are fetched, and how long after a failed fetch the next is sent.
constexpr double kRefreshSeconds = 30;
/// A fetch that never answers blocks the next for this long.
constexpr double kRequestTimeoutMinutes = 5;
/// A won game is paid only into a level opened within this long after its last turn.
constexpr double kWinKeptHours = 1;

struct State {
    // True once GameID mirrors the storage. It tells an empty GameID that means no game from one
    // that has not been read yet.
    bool MemoryCache = false;
    std::optional<GameIDType> GameID;
    // Keyed by scene name. A handle turns empty when its banner is destroyed along with the scene,
    // so it is tested before use.
    Dictionary<std::string, engine::Handle<KelvArenaBanner>> ActiveBanners;
    std::shared_ptr<const GameZk> Metadata;
    // Has a meaning only while Metadata is set.
    DateTime MetadataDate;
    // The time the fetch was sent, not just a flag, so that one without an answer can expire.
    std::optional<DateTime> RequestInProgress;
    /// After a failed fetch, none is sent before this.
    std::optional<DateTime> RetryAfter;
    // A win noted but not yet paid. It is not stored; after a restart Tick works it out again from
    // the game's details and the stored template.
    std::optional<TemplateIDType> PendingWinOnTemplate;
};

State& S() {
    return RunState<State>();
}

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log(kKey, fmt::format(format, std::forward<Args>(args)...));
}

/// The signed-in player's; held for the call, since each look-up may make it anew.
LocalStorageVM::Bucket Bucket() {
    return LocalStorageVM::PlayerSpecificBucket();
}

std::optional<TemplateIDType> StoredTemplate(const std::string& key) {
    const std::optional<std::int32_t> stored = Bucket()->Get<std::int32_t>(key);
    return stored ? std::optional(TemplateIDType(*stored)) : std::nullopt;
}

// Forgets the game in storage and in memory together. The template waited on and the last arena
// started are left alone, and so is a fetch underway, whose reply is dropped when it finds no
// matching game.
void ClearArenaGame() {
    State& s = S();
    Bucket()->DeleteValue(kGameKey);
    Bucket()->DeleteValue(kTemplateKey);
    s.GameID.reset();
    s.Metadata.reset();
    // A win is paid only on the game it was won in.
    s.PendingWinOnTemplate.reset();
    // The empty GameID is now known to be right, so GameID need not read the storage again.
    s.MemoryCache = true;
}

// Null when nobody is signed in or when the player is not in the game; Tick treats both like a
// loss.
const GamePlayer* Us(const GameZk& game) {
    const std::optional<PlayerIDType> me = SignIn::PlayerIDOrNull();
    if (!me) {
        return nullptr;
    }
    const auto found = game.Players.find(*me);
    return found == game.Players.end() ? nullptr : &found->second;
}

// The age of a win is measured against the server's clock, and the device's clock stands in while
// that is not available.
DateTime ServerNow() {
    return ServerTimeVM::Available() ? ServerTimeVM::UtcNow() : TimeZk::UtcNow();
}

void RequestMetadata(GameIDType game) {
    State& s = S();
    Log("Requesting metadata for game {}", game.GetValue());
    s.RequestInProgress = TimeZk::Now();
    Message::GetGameDetailsAsync(SignIn::AuthOpt(), game,
                                 SignIn::WhileSamePlayer([](Reply<std::optional<GameZk>> reply) {
                                     State& s = S();
                                     // Cleared before the outcome is looked at, so that each path
                                     // below, the throwing one included, leaves the way free for
                                     // another fetch.
                                     s.RequestInProgress.reset();
                                     if (reply.Is(ErrorTypes::ServerGameKeyNotFound)) {
                                         // A game that the server no longer has can be neither resumed nor won.
                                         Log("Clearing data for game the server does not know");
                                         ClearArenaGame();
                                         return CloseAllBanners();
                                     }
                                     if (reply.Error) {
                                         // The next fetch waits as long as a refresh would, rather than every tick.
                                         s.RetryAfter = TimeZk::Now() + TimeSpan::FromSeconds(kRefreshSeconds);
                                         throw *reply.Error;
                                     }
                                     // The game may have been cleared or replaced while the fetch
                                     // was underway; without this check the old game's details
                                     // would be taken for the new one's.
                                     if (!reply.Value || !s.GameID || reply.Value->ID != *s.GameID) {
                                         return;
                                     }
                                     // A new object takes the place of the old one, so a banner
                                     // goes on showing the details it holds until ShowBanner hands
                                     // it these.
                                     s.Metadata = std::make_shared<const GameZk>(std::move(*reply.Value));
                                     s.MetadataDate = TimeZk::Now();
                                 }));
}

// Needs both the details and the game ID to be set, which Tick makes sure of. Leaves exactly one
// banner, that of `sceneName`: an existing one is refreshed, and one whose object is gone is made
// anew.
void ShowBanner(StackRef stack, const std::string& sceneName, engine::Object& genericContainer) {
    State& s = S();
    if (const auto shown = s.ActiveBanners.find(sceneName); shown != s.ActiveBanners.end() && shown->second) {
        shown->second->Refresh(s.Metadata);
    } else {
        Log("Adding banner to {}.  gameID={}", sceneName, s.GameID->GetValue());
        s.ActiveBanners[sceneName] = engine::CreateView<KelvArenaBanner>(&genericContainer, stack, s.Metadata);
    }
    // Erasing ends the iterator's validity, so the loop steps on from what erase returns and has
    // no increment of its own.
    for (auto it = s.ActiveBanners.begin(); it != s.ActiveBanners.end();) {
        if (it->first == sceneName) {
            ++it;
            continue;
        }
        Log("Destroying banner from {}", it->first);
        if (it->second) {
            it->second->Owner().Destroy();
        }
        it = s.ActiveBanners.erase(it);
    }
}

}  // namespace

// Covers a restart during the wait for an opponent, when no waiting screen is left to report the
// game.
void Init(KelvSessionScene&) {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    const std::optional<TemplateIDType> waiting = WaitingForGame();
    if (!waiting) {
        return;
    }
    Log("Init called with waiting game, checking it...");
    Message::GetRTGamesOnTemplateAsync(
        SignIn::AuthOpt(), *waiting,
        SignIn::WhileSamePlayer([waiting](Reply<std::optional<std::vector<GameIDType>>> reply) {
            // On a failure, and also when no game is listed yet, the waiting template stays
            // stored, so the next Init asks again.
            if (reply.Error) {
                Log("GetMyGames failed with {}", ToString(reply.Error->ErrorType));
                return;
            }
            const std::vector<GameIDType> games = reply.Value.value_or(std::vector<GameIDType>{});
            std::string ids;
            for (const GameIDType id : games) {
                ids += (ids.empty() ? "" : ",") + std::to_string(id.GetValue());
            }
            Log("GetRTGamesOnTemplate returned: {}", ids);
            if (!games.empty()) {
                GotGame(games.front(), waiting);
            }
        }));
}

// The order of the steps matters. Payment comes first, before the checks that may clear the game;
// the fetch comes next, and its reply serves a later Tick; the verdict on a finished game comes
// last, so a win found there is paid by the next Tick with a session scene.
void Tick(StackRef stack, const std::string& sceneName, engine::Object& genericContainer,
          KelvSessionScene* sessionSceneOpt) {
    State& s = S();
    const std::optional<GameIDType> game = SignIn::IsSignedIn() ? GameID() : std::nullopt;
    if (!game) {
        // Being signed out also ends here: the banners go, but the stored game is kept for the
        // player's return.
        if (!s.ActiveBanners.empty()) {
            CloseAllBanners();
        }
        return;
    }
    if (s.Metadata && s.Metadata->ID != *game) {
        s.Metadata.reset();
    }
    // When the level does not accept the win, it stays pending and is offered again at the next
    // Tick.
    if (sessionSceneOpt && s.PendingWinOnTemplate &&
        sessionSceneOpt->CheckForArenaWinOnTemplate(*s.PendingWinOnTemplate, LastArenaIDStarted())) {
        // Logged before the clearing, which empties the template printed here.
        Log("Awarding win, template={} gameID={} sessionID={}", s.PendingWinOnTemplate->GetValue(), game->GetValue(),
            sessionSceneOpt->Session->ID.GetValue());
        ClearArenaGame();
        return CloseAllBanners();
    }
    const DateTime now = TimeZk::Now();
    const bool requestFree =
        !s.RequestInProgress || now - *s.RequestInProgress >= TimeSpan::FromMinutes(kRequestTimeoutMinutes);
    // A running game fetched at 10:00:00 is due after 10:00:30. If that fetch fails, the next goes
    // out 30 seconds after the failure; if it is never answered, five minutes after it was sent.
    if (NeedToRefreshMetadata() && requestFree && (!s.RetryAfter || now >= *s.RetryAfter)) {
        s.RetryAfter.reset();
        RequestMetadata(*game);
    }
    // Until the first details arrive there is nothing for a banner to show.
    if (!s.Metadata) {
        return CloseAllBanners();
    }
    if (s.Metadata->State == GameState::Finished) {
        const GamePlayer* us = Us(*s.Metadata);
        if (!us || us->State != GamePlayerState::Won) {
            Log("Clearing data for loss of game {}", game->GetValue());
            ClearArenaGame();
            return CloseAllBanners();
        }
        const TimeSpan since = ServerNow() - s.Metadata->LastTurnTime;
        // With the last turn at 14:00, the first Tick after 15:00 that has not paid the win gives
        // it up.
        if (since > TimeSpan::FromHours(kWinKeptHours)) {
            Log("Game has been finished for more than an hour {}m, giving up", since.TotalMinutes());
            ClearArenaGame();
            return CloseAllBanners();
        }
        // The win is seen here as well as when the game's screen closes, so that a restart in between keeps it.
        if (!s.PendingWinOnTemplate) {
            // A win already noted by GameClosed is kept. Without a stored template the win cannot
            // be tied to an arena, so nothing is noted.
            if (const std::optional<TemplateIDType> won = StoredTemplate(kTemplateKey)) {
                Log("Details show a win on template {}", won->GetValue());
                s.PendingWinOnTemplate = won;
            }
        }
    }
    // Reached for a running game and for a win still to be paid, so the banner stays up until the
    // payment.
    ShowBanner(stack, sceneName, genericContainer);
}

// Reads the storage on the first call and after a change of sign-in; otherwise answers from
// memory, which is cheap enough for each Tick.
std::optional<GameIDType> GameID() {
    State& s = S();
    if (!s.MemoryCache) {
        const std::optional<std::int32_t> stored = Bucket()->Get<std::int32_t>(kGameKey);
        s.GameID = stored ? std::optional(GameIDType(*stored)) : std::nullopt;
        s.MemoryCache = true;
    }
    return s.GameID;
}

void GotGame(GameIDType gameID, std::optional<TemplateIDType> templateOpt) {
    State& s = S();
    // Looked up before the waiting key is deleted on the next line, or the template would be lost
    // when the caller gave none.
    const std::optional<TemplateIDType> played = templateOpt ? templateOpt : WaitingForGame();
    Bucket()->DeleteValue(kWaitingKey);
    Bucket()->SetValue(kGameKey, std::int32_t{gameID.GetValue()});
    if (played) {
        Bucket()->SetValue(kTemplateKey, std::int32_t{played->GetValue()});
    } else {
        // A template left from an earlier game must not decide where this one's win is paid.
        Bucket()->DeleteValue(kTemplateKey);
    }
    // The same game may be reported twice; its details and a win already noted then survive.
    if (s.GameID != gameID) {
        s.Metadata.reset();
        s.PendingWinOnTemplate.reset();
    }
    s.GameID = gameID;
    s.MemoryCache = true;
    Log("GotGame {}", gameID.GetValue());
}

// Both parts are needed later: the template to ask the server for the game, and the arena ID to
// tell which arena the win belongs to.
void StartingToWaitForGame(TemplateIDType templateID, const std::string& arenaID) {
    Log("Starting to wait for game on templateID={} arenaID={}", templateID.GetValue(), arenaID);
    SetWaitingForGame(templateID);
    SetLastArenaIDStarted(arenaID);
}

void CanceledWaitingForGame() {
    Log("Cancelled wait for game");
    SetWaitingForGame(std::nullopt);
}

// Called with the game whose screen closes, and ignores it unless it is the arena game and fully
// loaded. It notes a win but does not pay it, since no session scene is at hand here.
void GameClosed(const GameLinks& links) {
    State& s = S();
    Log("GameClosed _gameID={} links={}", s.GameID ? std::to_string(s.GameID->GetValue()) : "",
        links.GameID.GetValue());
    if (!s.GameID || *s.GameID != links.GameID || !links.IsDonePopulating()) {
        return;
    }
    // The screen's own details replace the last fetched ones, so Tick sees the end of the game
    // without waiting for another fetch.
    s.Metadata = std::make_shared<const GameZk>(links.GameDetails());
    s.MetadataDate = TimeZk::Now();
    if (!SignIn::IsSignedIn()) {
        return Log("GameClosed when not signed in");
    }
    if (!links.IsFinished()) {
        return Log("GameClosed when not finished");
    }
    const GamePlayer* us = Us(*s.Metadata);
    // A signed-in player who closes his arena game has to be among its players; anything else
    // stops here.
    Assert::Fatal(us != nullptr, "Not our game");
    if (us->State != GamePlayerState::Won) {
        return Log("GameClosed when not won");
    }
    Assert::Fatal(links.Settings && links.Settings->TemplateIDUsed.has_value(), "No TemplateID");
    s.PendingWinOnTemplate = *links.Settings->TemplateIDUsed;
    Log("GameClosed recorded win on template {}", s.PendingWinOnTemplate->GetValue());
}

std::optional<TemplateIDType> WaitingForGame() {
    return StoredTemplate(kWaitingKey);
}

void SetWaitingForGame(std::optional<TemplateIDType> templateID) {
    if (templateID) {
        Bucket()->SetValue(kWaitingKey, std::int32_t{templateID->GetValue()});
    } else {
        Bucket()->DeleteValue(kWaitingKey);
    }
}

std::optional<std::string> LastArenaIDStarted() {
    return Bucket()->Get<std::string>(kLastArenaKey);
}

void SetLastArenaIDStarted(std::optional<std::string> arenaID) {
    if (arenaID) {
        Bucket()->SetValue(kLastArenaKey, *arenaID);
    } else {
        Bucket()->DeleteValue(kLastArenaKey);
    }
}

// True without details and false for good once the game is finished, as its result no longer
// changes. For a running game the details must be more than 30 seconds old.
bool NeedToRefreshMetadata() {
    const State& s = S();
    if (!s.Metadata) {
        return true;
    }
    if (s.Metadata->State == GameState::Finished) {
        return false;
    }
    return TimeZk::Now() - s.MetadataDate > TimeSpan::FromSeconds(kRefreshSeconds);
}

// Removes just the banners; the game and its details stay, so the next Tick can put a banner up
// again.
void CloseAllBanners() {
    for (auto& [scene, banner] : S().ActiveBanners) {
        if (banner) {
            banner->Owner().Destroy();
        }
    }
    S().ActiveBanners.clear();
}

std::optional<TemplateIDType> PendingWinOnTemplate() {
    return S().PendingWinOnTemplate;
}

// Drops what memory holds of the former player and leaves the storage untouched. With MemoryCache
// false, the next GameID reads the new player's bucket, and a fetch sent for the former player no
// longer holds up the first one for the new.
void SignInChanged() {
    CloseAllBanners();
    State& s = S();
    s.MemoryCache = false;
    s.GameID.reset();
    s.Metadata.reset();
    s.RequestInProgress.reset();
    s.RetryAfter.reset();
    s.PendingWinOnTemplate.reset();
}

}  // namespace quorvel::KelvArenaManager
