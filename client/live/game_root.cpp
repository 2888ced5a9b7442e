/*
 * Loads one game, from a local game, a server ID or a level, and puts its lobby or live screen on
 * the stack. A level is first turned into a local game, then every path meets in LoadGame, which
 * fills Links and hands the finished scene to the continuation. Later calls are sent to whichever
 * screen is current: the live one once it exists, the lobby before that. A timer and the R key
 * share one pace and one time of last refresh. The server channel taken while loading is given
 * back in Dispose, which both the live screen and the destructor reach.
 */
#include "client/live/game_root.hpp"

#include "client/live/live_screen.hpp"
#include "client/live/mods/client_mod_host.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/games.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {

namespace {

// Subscribe, Retry and Unsubscribe must all name the same channel, so the name is built only here:
// game 42 gives "Game.42".
std::string Channel(GameIDType gameID) {
    return fmt::format("Game.{}", gameID.GetValue());
}

}  // namespace

// Returned by reference so that the hooks can be filled in from elsewhere. A hook may be empty,
// and LoadGame tests BuildLobby before it calls it.
GameRoot::Hooks& GameRoot::Installed() {
    return RunState<Hooks>();
}

std::shared_ptr<GameRoot> GameRoot::Create(StackRef stack, std::shared_ptr<ServerGameSP> game) {
    const std::optional<TemplateIDType> level = game->Settings().TemplateIDUsed;
    LoggingVM::Log("VMManager", "LoadSPEGame {}", level ? level->ToString() : "");
    auto root = std::make_shared<GameRoot>(std::move(stack));
    // The ID must be read before the next line moves the pointer away.
    root->GameID = game->Game.ID;
    root->SinglePlayerGameOpt = std::move(game);
    return root;
}

std::shared_ptr<GameRoot> GameRoot::Create(StackRef stack, GameIDType gameID, const std::string& debug,
                                           bool autoJoinGame, bool isKelvArena) {
    LoggingVM::Log("GameRoot", "Create {} debug={}", gameID.GetValue(), debug);
    auto root = std::make_shared<GameRoot>(std::move(stack));
    root->GameID = gameID;
    root->AutoJoin = autoJoinGame;
    root->IsKelvArena = isKelvArena;
    return root;
}

std::shared_ptr<GameRoot> GameRoot::Create(StackRef stack, TemplateIDType levelID, bool isKelvArena) {
    auto root = std::make_shared<GameRoot>(std::move(stack));
    root->LevelIDOpt = levelID;
    root->IsKelvArena = isKelvArena;
    return root;
}

// Counting from construction makes the first automatic refresh wait out an interval, since the
// load itself brings fresh data.
GameRoot::GameRoot(StackRef stack)
    : OpenGameScene(std::move(stack)), _lastRefresh(TimeZk::Monotonic().TotalSeconds()) {}

GameRoot::~GameRoot() {
    Dispose();
}

// Only what says which game to open and how is copied. Links, the screen handles and the
// subscription stay behind, so the copy goes through its own load and takes its own channel.
std::shared_ptr<GameRoot> GameRoot::Clone() const {
    auto root = std::make_shared<GameRoot>(Stack);
    root->GameID = GameID;
    root->SinglePlayerGameOpt = SinglePlayerGameOpt;
    root->LevelIDOpt = LevelIDOpt;
    root->AutoJoin = AutoJoin;
    root->IsKelvArena = IsKelvArena;
    return root;
}

std::string GameRoot::ToString() const {
    return fmt::format("{} GameID={} Spe={}", SceneInfo::ToString(), GameID ? std::to_string(GameID->GetValue()) : "",
                       SinglePlayerGameOpt ? "yes" : "no");
}

bool GameRoot::IsSinglePlayer() const {
    // Also false while Links or its settings are still absent, so a false answer before the load
    // ends does not prove a multi-player game.
    return Links && Links->Settings && Links->Settings->SinglePlayer;
}

void GameRoot::LoadScene(Continuation loaded) {
    if (!LevelIDOpt) {
        return LoadGame(loaded);
    }
    LoggingVM::Log("GameRoot", "LoadScene level={}", LevelIDOpt->GetValue());
    // The level's own steps keep their waits up while they work, and end in a message of their own if they fail.
    SPEManager::GetLevel(Stack, *LevelIDOpt, Token().Bind([this, loaded](const GameTemplate& level) {
        SPEManager::CreateLevelWithoutSaveCheck(Stack, level, Token().Bind([this, loaded](LocalGamePtr game) {
            // Both fields must be set before LoadGame, which dereferences GameID and passes the
            // local game on to the links.
            SinglePlayerGameOpt = std::move(game);
            GameID = SinglePlayerGameOpt->Game.ID;
            LoadGame(loaded);
        }));
    }));
}

// GameID must be set by now: the log line tolerates an empty one, but the creation of the links
// does not.
void GameRoot::LoadGame(const Continuation& loaded) {
    LoggingVM::Log("GameRoot", "LoadScene2 {}", GameID ? GameID->GetValue() : 0);
    WaitDialogVM::Start(Stack, "Loading game...", {.MessageForLog = "GameRoot.LoadScene"});
    Links = GameLinks::Create(
        *GameID, SinglePlayerGameOpt,
        Token().Bind([this, loaded](Reply<std::optional<std::vector<GameMessage>>> reply) {
            // The name must match the MessageForLog given to Start. Stopping comes before the
            // error checks, so that no outcome leaves the wait dialog up.
            WaitDialogVM::Stop(Stack, "GameRoot.LoadScene");
            if (reply.Error) {
                if (reply.Error->ErrorType == ErrorTypes::ClientOutOfDate) {
                    AlertVM::DoPopup(Stack,
                                     "This game uses features that were recently added to Quorvel.  Please "
                                     "re-start the app and try to load this game again.");
                    // The continuation is not called after either of these two messages, so no
                    // scene is delivered. Any other error is thrown below.
                    return;
                }
                if (reply.Error->ErrorType == ErrorTypes::ServerGameKeyNotFound) {
                    AlertVM::DoPopup(
                        Stack, "The requested game does not exist.  It may have been deleted by the game creator.");
                    return;
                }
                reply.ThrowIfError();
            }
            // Without an installed lobby builder, a game that still waits for players opens on the
            // live screen instead.
            if (Links->GameDetails().State == GameState::WaitingForPlayers && Installed().BuildLobby) {
                LobbyScreen& lobby = Installed().BuildLobby(*this, std::move(reply.Value));
                // The handle must be set before InitRefresh, which finds the lobby's pace through
                // it.
                LobbyOpt = lobby;
                InitRefresh(lobby);
                loaded(lobby.GetScene());
                return;
            }
            BuildScreen(loaded, std::move(reply.Value));
        }));
    // This runs without waiting for the reply, when the settings may not have arrived and
    // IsSinglePlayer would say false for a local game. The test of SinglePlayerGameOpt keeps such
    // a game off the sockets.
    if (!IsSinglePlayer() && !SinglePlayerGameOpt && GameID) {
        Sockets::Subscribe(Channel(*GameID));
        _subscribed = true;
    }
}

void GameRoot::BuildScreen(const Continuation& loaded, std::optional<std::vector<GameMessage>> initialChat) {
    loaded(MakeLive(std::move(initialChat), {}).GetScene());
}

void GameRoot::TransitionToLive(engine::Handle<Chat> lobbyChat) {
    LoggingVM::Log("GameRoot", "TransitionToLive {}", GameID ? GameID->GetValue() : 0);
    if (!LobbyOpt || !SceneOpt()) {
        LoggingVM::Log("GameRoot", "Skipping TransitionToLive since we're disposed");
        return;
    }
    // A repeated call must not play the sound again or build a second live screen.
    if (LiveOpt) {
        return;
    }
    // The game has begun: the same sound as every new turn.
    AudioVM::Play(AudioVM::Sound::TurnAdvance);
    // No initial chat is passed, because the lobby's own chat moves over with its messages.
    Live& live = MakeLive(std::nullopt, std::move(lobbyChat));
    StackOf(Stack).UpdateScene(*this, live.GetScene());
}

Live& GameRoot::MakeLive(std::optional<std::vector<GameMessage>> initialChat, engine::Handle<Chat> lobbyChat) {
    Live& live =
        MakeScreen<Live>(Stack, LiveOptions{.Links = Links,
                                            .InitialChatOpt = std::move(initialChat),
                                            .IsKelvArena = IsKelvArena,
                                            .ReloadOpt =
                                                [weak = weak_from_this()] {
                                                    // The screen holds this callback, so it keeps only a
                                                    // weak pointer and does not prolong the root's life.
                                                    // A root that is gone, or has no scene, ignores the
                                                    // reload.
                                                    const auto self = std::static_pointer_cast<GameRoot>(weak.lock());
                                                    if (self && self->SceneOpt()) {
                                                        StackOf(self->Stack).Swap(self->SceneOpt(), self->Clone());
                                                    }
                                                },
                                            .DisposedOpt = Token().Bind([this] { Dispose(); }),
                                            .UserRefreshOpt = Token().Bind([this] { CheckFireRefresh(true); }),
                                            .LobbyChatOpt = std::move(lobbyChat)});
    LiveOpt = live;
    // Loaded is raised at the end of the screen's initial load, when the view-model exists.
    // Earlier, RefreshPace could return null and the pace would be left unhooked.
    live.Loaded.Add(live, Token().Bind([this, &live] { InitRefresh(live); }));
    return live;
}

void GameRoot::Refresh(RefreshSource source, bool chat, bool nonChat) {
    // If a live screen exists but its view-model is disposed, neither branch runs: the lobby does
    // not take over again.
    if (LiveVM* vm = LiveOpt ? LiveOpt->ActiveVM() : nullptr) {
        vm->Refresh(source, chat, nonChat);
    } else if (LobbyOpt && !LiveOpt) {
        LobbyOpt->RefreshLobby(source, chat, nonChat);
    }
}

// Chooses between the screens by the same rule as Refresh, so that the pace belongs to the screen
// that gets refreshed. Null means there is nothing to refresh.
RefreshButtonVM* GameRoot::RefreshPace() const {
    if (LiveVM* vm = LiveOpt ? LiveOpt->ActiveVM() : nullptr) {
        return &vm->RefreshButton();
    }
    return LobbyOpt && !LiveOpt ? &LobbyOpt->RefreshPace() : nullptr;
}

// Called for the lobby and again for the live screen that replaces it, each time hooking the pace
// that is current by then.
void GameRoot::InitRefresh(Screen& host) {
    // A refresh that the screen made by itself, such as the lobby's after news from the server, counts as the
    // last one, so that the timer does not repeat it at once.
    if (RefreshButtonVM* pace = RefreshPace()) {
        pace->PushOutOpt = Token().Bind([this] { _lastRefresh = TimeZk::Monotonic().TotalSeconds(); });
    }
    host.GetScene()->Hotkeys.push_back(
        Hotkey{.Key = engine::KeyCode::R, .Callback = Token().Bind([this] { CheckFireRefresh(true); })});
    PmqExtenz::StartPoll(host, 1, [this, token = Token()] {
        if (token.Alive()) {
            CheckFireRefresh(false);
        }
        // Returning false ends the poll once the root is gone.
        return token.Alive();
    });
}

void GameRoot::CheckFireRefresh(bool rKey) {
    RefreshButtonVM* paceOpt = RefreshPace();
    if (!paceOpt || !Links || !Links->Settings || IsSinglePlayer()) {
        return;
    }
    RefreshButtonVM& pace = *paceOpt;
    const double now = TimeZk::Monotonic().TotalSeconds();
    const double elapsed = now - _lastRefresh;
    const bool socketLost = pace.SocketJustLost();
    // With a pace of 30 s and 12 s elapsed, the timer is turned away but the R key passes. At 1.5
    // s the key is turned away too, and only a socket just lost gets through.
    if (elapsed < pace.CurrentSpeedInSeconds() && !(rKey && elapsed >= 2) && !socketLost) {
        return;
    }
    LoggingVM::Log("GameRoot",
                   "Firing refresh of {}. rKey={} socketLost={} sinceLastRefresh={} currentSpeed={} _lastRefresh={}",
                   Links->GameID.GetValue(), LoggingVM::Bool(rKey), LoggingVM::Bool(socketLost), elapsed,
                   pace.CurrentSpeedInSeconds(), _lastRefresh);
    _lastRefresh = now;
    Refresh(rKey ? RefreshSource::UserClick : RefreshSource::AutomaticTimer, true, true);
    if (rKey) {
        pace.PushOutTimer();
    }
    pace.IncrementSpeed();
}

void GameRoot::RunAutopilotAndCommit() {
    // The view-model exists before the map has finished loading, hence the separate test of
    // IsLoaded.
    if (LiveVM* vm = LiveOpt && LiveOpt->IsLoaded() ? LiveOpt->ActiveVM() : nullptr) {
        AutopilotDialog::RunFor(LiveOpt->GenericContainer(), LiveOpt->Stack(), *vm, true);
    }
}

// True means that a live screen was there to receive the orders, even if it drops them because its
// game has not loaded yet.
bool GameRoot::GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders) {
    if (!LiveOpt) {
        return false;
    }
    LiveOpt->GotTeammatesOrdersFromSocket(orders);
    return true;
}

void GameRoot::Joined() {
    // The flag is set only after GameID was found present, so the dereference below needs no test.
    if (_subscribed) {
        Sockets::Retry(Channel(*GameID));
    }
}

void GameRoot::RefreshFromSocket(bool chat, bool nonChat) {
    Refresh(RefreshSource::SocketUpdate, chat, nonChat);
}

void GameRoot::ModUpdated(const Mod& mod) {
    if (!Links || !Links->Mods.contains(mod.ID)) {
        return;
    }
    // The new mod is stored before the contexts are reset and the scripts refreshed, so that
    // whatever reads it from Links afterwards finds the new one.
    Links->Mods.insert_or_assign(mod.ID, mod);
    // The next hook of the turns on this device runs the new code.
    for (const auto& game : {SinglePlayerGameOpt, Links->SinglePlayerGameOpt}) {
        // Either pointer may be null, and both may name the same game, which is then simply reset
        // twice.
        if (game) {
            game->ResetModContext();
        }
    }
    if (LiveOpt) {
        if (ClientModScripts* scripts = LiveOpt->ModScripts()) {
            scripts->RefreshMod(mod.ID);
        }
    }
}

void GameRoot::Dispose() {
    // The live screen's end and the destructor both come here, and the channel must be given up
    // only once.
    if (_disposed) {
        return;
    }
    _disposed = true;
    if (_subscribed) {
        Sockets::Unsubscribe(Channel(*GameID));
    }
    if (SinglePlayerGameOpt) {
        SinglePlayerGameOpt->ResetModContext();
    }
}

std::optional<ErrorHandlerVM::OpenGame> GameRoot::Describe() const {
    // The details, map and settings are dereferenced below without tests, so nothing is described
    // until the links are fully populated.
    if (!Links || !Links->IsDonePopulating()) {
        return std::nullopt;
    }
    ErrorHandlerVM::OpenGame game{.SinglePlayer = IsSinglePlayer()};
    game.DetailsOpt =
        ErrorHandlerVM::OpenGame::Details{.ID = Links->GameID, .NumberOfTurns = Links->GameDetails().NumberOfTurns};
    game.SettingsOpt =
        ErrorHandlerVM::OpenGame::Settings{.MapID = Links->Map->ID, .TemplateID = Links->Settings->TemplateIDUsed};
    return game;
}

bool GameRoot::HasFinished() const {
    return Links && Links->IsDonePopulating() && Links->GameDetails().State == GameState::Finished;
}

void GameRoot::InitNextGameButton(StackRef stack, GameIDType gameID, engine::Object& container, engine::Button& button,
                                  engine::Object* spacerOpt) {
    // A reference to the shared setting, so the erasure lasts beyond this call. With 5, 8 and 9
    // listed, opening game 5 leaves 8 and 9 and shows the button; opening the last one empties the
    // list and hides it.
    std::optional<std::vector<GameIDType>>& next = ConfigurationVM::Settings().NextGameIDsOpt;
    if (next) {
        std::erase(*next, gameID);
    }
    const bool shown = next && !next->empty();
    container.SetActive(shown);
    if (spacerOpt) {
        spacerOpt->SetActive(shown);
    }
    if (shown) {
        button.Clicked.Add([stack] {
            // The list is read again at the click, as it may have changed since the button was
            // shown. The game opened is not struck off here, but when its own screen sets up this
            // button.
            const std::optional<std::vector<GameIDType>>& games = ConfigurationVM::Settings().NextGameIDsOpt;
            if (games && !games->empty()) {
                Open::MultiPlayerGame(stack, games->front(), "NextGameBtn", false);
            }
        });
    }
}

}  // namespace quorvel
