#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/shell/open_game_scene.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/scene/handle.hpp"

namespace quorvel {

namespace engine {
class Button;
class Object;
}  // namespace engine

class Chat;
class GameLinks;
class GameRoot;
struct GameMessage;
class Live;
class RefreshButtonVM;
class ServerGameSP;
enum class RefreshSource;

/// The lobby of a game that waits for players, as its root sees it. The lobby is a feature of its own, which the
/// root builds through `GameRoot::Installed().BuildLobby`.
class LobbyScreen : public Screen {
public:
    virtual void RefreshLobby(RefreshSource source, bool chat, bool nonChat) = 0;
    /// The pace of the automatic refreshes.
    virtual RefreshButtonVM& RefreshPace() = 0;

protected:
    using Screen::Screen;
};

/// The entry of one open game on a stack. When the stack first needs it, it loads the game and builds its screen; a
/// stack keeps one game at a time, and never the same game twice.
class GameRoot final : public OpenGameScene {
public:
    struct Hooks {
        /// Builds the lobby of the root's game, with the chat that came with the game. `app/` fills it.
        std::function<LobbyScreen&(GameRoot&, std::optional<std::vector<GameMessage>> initialChat)> BuildLobby;
        /// The screen of a game played for an Idle arena is being closed.
        std::function<void(const GameLinks&)> KelvArenaClosed;
        /// The game that the Idle mode plays for its arena, however its screen was reached.
        std::function<std::optional<GameIDType>()> KelvArenaGameID;
    };
    static Hooks& Installed();

    /// A game that runs on this device.
    static std::shared_ptr<GameRoot> Create(StackRef stack, std::shared_ptr<ServerGameSP> game);
    /// A game of the server. The debug text names the caller, for the log.
    static std::shared_ptr<GameRoot> Create(StackRef stack, GameIDType gameID, const std::string& debug,
                                            bool autoJoinGame, bool isKelvArena);
    /// A level, whose game is made when the entry loads.
    static std::shared_ptr<GameRoot> Create(StackRef stack, TemplateIDType levelID, bool isKelvArena);
    /// The button that goes on to the next of the games that the client was started to play, shown while there is
    /// one. This game is struck off that list.
    static void InitNextGameButton(StackRef stack, GameIDType gameID, engine::Object& container, engine::Button& button,
                                   engine::Object* spacerOpt = nullptr);

    explicit GameRoot(StackRef stack);
    ~GameRoot() override;

    /// Unset, for an entry made from a level, until the level's game exists.
    std::optional<GameIDType> GameID;
    std::shared_ptr<ServerGameSP> SinglePlayerGameOpt;
    std::optional<TemplateIDType> LevelIDOpt;
    std::shared_ptr<GameLinks> Links;
    engine::Handle<Live> LiveOpt;
    /// While the game waits for players.
    engine::Handle<LobbyScreen> LobbyOpt;
    bool AutoJoin = false;
    bool IsKelvArena = false;

    /// The same game, loaded afresh.
    std::shared_ptr<GameRoot> Clone() const;
    void Refresh(RefreshSource source, bool chat, bool nonChat);
    /// The R key, and a check each second, refresh a multi-player game at the pace that its view-model sets.
    void InitRefresh(Screen& host);
    /// The game has begun: its screen takes the lobby's place, and the lobby's chat with it.
    void TransitionToLive(engine::Handle<Chat> lobbyChat);
    /// Refreshes when the pace allows it: after the current interval, or on the R key after two seconds.
    void CheckFireRefresh(bool rKey);
    /// The player has taken a seat: the game's channel, refused to an onlooker, is asked for again.
    void Joined();
    /// Lets go of the game's channel, or of the local game's mods.
    void Dispose();

    std::string ToString() const override;
    std::string SingletonID() const override { return "GameRoot"; }
    std::optional<GameIDType> GameIDOpt() const override { return GameID; }

    // OpenGameScene.
    std::optional<ErrorHandlerVM::OpenGame> Describe() const override;
    bool SuppressesBannerAds() const override { return true; }
    bool HasFinished() const override;
    void RefreshFromSocket(bool chat, bool nonChat) override;
    bool GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders) override;
    void ModUpdated(const Mod& mod) override;
    void RunAutopilotAndCommit() override;
    void JumpToTutorialStep(int) override {}

private:
    void LoadScene(Continuation loaded) override;
    void LoadGame(const Continuation& loaded);
    void BuildScreen(const Continuation& loaded, std::optional<std::vector<GameMessage>> initialChat);
    Live& MakeLive(std::optional<std::vector<GameMessage>> initialChat, engine::Handle<Chat> lobbyChat);
    RefreshButtonVM* RefreshPace() const;
    bool IsSinglePlayer() const;

    /// Since start-up, in seconds.
    double _lastRefresh;
    bool _subscribed = false;
    bool _disposed = false;
};

}  // namespace quorvel
