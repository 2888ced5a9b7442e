#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/model/game/game_color.hpp"
#include "shared/viewmodels/live/live_views.hpp"
#include "shared/viewmodels/tutorial/balloon_step.hpp"

namespace quorvel {

namespace engine {
class Popup;
}

class CardsPanel;
class Chat;
class ClientModScripts;
class LiveChat;
class LiveInspector;
class ClockVM;
class GameLinks;
class LiveMap;
class LiveVM;
class OrderEntry;
class OrdersListPanel;
class PlayersSummaryVM;
class RightColumnManager;
class BuildingTurnCurrentStatus;
class CurrentStatusContainer;
class HistoryCurrentStatus;
class StaticCurrentStatus;
class ViewingTeammateOrdersCurrentStatus;
class WatchingLatestTurnCurrentStatus;
class TeammatesFadedOrders;
struct TeammateOrders;
struct BonusDetails;
struct BonusLinkLabel;
struct GameMessage;
struct TerritoryDetails;

/// A dialog or panel that shows live data of the open game, and redraws after every refresh that the game applied.
class ILiveRefresh {
public:
    virtual ~ILiveRefresh() = default;
    virtual void Msg_LiveRefresh() = 0;
};

/// What the screen of an open game is given by the entry that opens it.
struct LiveOptions {
    std::shared_ptr<GameLinks> Links;
    std::optional<std::vector<GameMessage>> InitialChatOpt;
    bool IsKelvArena = false;
    /// Builds the game afresh in this screen's place.
    std::function<void()> ReloadOpt;
    /// Once, when the screen goes.
    std::function<void()> DisposedOpt;
    /// A refresh that the player asks for, paced with the automatic ones by whoever times them.
    std::function<void()> UserRefreshOpt;
    /// The chat panel of the game's lobby, which moves into the screen's chat drawer.
    engine::Handle<Chat> LobbyChatOpt;
};

/// The screen of one open game: the map beneath, the title bar, the orders list on the right and the status panel
/// along the bottom. It makes the game's view-model and is each of its views.
class Live final : public Screen, public ILiveView {
public:
    Live(StackRef stack, LiveOptions options);
    ~Live() override;

    engine::ObjectRef MapArea;
    engine::LabelRef GameNameLabel;
    engine::ObjectRef TopBarPanel;
    engine::ObjectRef CycleBadge;
    /// Shown while the server cannot be reached.
    engine::ObjectRef OfflineNotice;
    /// A level's target: within how many turns a win earns the gold star.
    engine::LabelRef GoldStarLabel;
    /// The game's setting icons under its name; a click opens its settings.
    engine::ObjectRef SettingsIconsContainer;
    engine::LabelRef CycleLabel;
    engine::LabelRef ClockLabel;
    /// How long the player has taken over the first turn, in a game that plays its turns in a cycle.
    engine::LabelRef FirstTurnTimer;
    engine::ButtonRef RefreshBtn;
    /// On to the next game that the client was started to play, while there is one.
    engine::ButtonRef NextGameBtn;
    engine::ButtonRef MenuBtn;
    /// A ring that pulses around the back button once an arena game is over: the reward waits where the player came
    /// from.
    engine::ObjectRef HighlightCloseBtn;
    /// Just beneath the title bar's right end, where offers made over the game put their corner.
    engine::ObjectRef TopRightPlaceholder;
    /// The status area at the foot of the map, and the panel of each state in it.
    engine::Handle<CurrentStatusContainer> CurrentStatus;
    /// The row that places the status panel: in the middle of the screen, or of the room beside the right column.
    engine::ObjectRef CurrentStatusRow;
    engine::Handle<quorvel::BuildingTurnCurrentStatus> BuildingTurnCurrentStatus;
    engine::Handle<quorvel::WatchingLatestTurnCurrentStatus> WatchingLatestTurnCurrentStatus;
    engine::Handle<quorvel::HistoryCurrentStatus> HistoryCurrentStatus;
    engine::Handle<quorvel::StaticCurrentStatus> StaticCurrentStatus;
    engine::Handle<quorvel::ViewingTeammateOrdersCurrentStatus> ViewingTeammateOrdersCurrentStatus;
    /// The orders above the players, along the right edge.
    engine::Handle<RightColumnManager> RightColumn;
    /// Where the right column stands: from the top bar down to the foot of the screen, or to the panels there.
    engine::ObjectRef RightColumnArea;
    engine::Handle<OrdersListPanel> OrdersList;
    /// The map's zoom buttons, which move aside for the right column.
    engine::ObjectRef MagnifyingButtonsContainer;
    /// The viewer's cards, along the foot of the map.
    engine::Handle<CardsPanel> CardsStrip;
    /// The game's chat, along the bottom. Inactive in a single-player game.
    engine::Handle<LiveChat> ChatDrawer;
    /// The menu dropped down from the menu button, while it shows.
    engine::Handle<engine::Popup> MenuPopup;
    /// Whether the menu offered the autopilot at the last refresh.
    bool AutopilotButtonShown = false;

    /// Disposed once the screen is going. The screen's own listeners, replies and timers are bound to it.
    LiveVM* VM() const { return _vm.get(); }
    /// Null once the game has been disposed: what a caller from outside the screen reaches the game through.
    LiveVM* ActiveVM() const;
    LiveMap& Map() const { return *_map; }
    /// Null where the map is not drawn.
    LiveInspector* Inspector() const { return _inspector.get(); }
    OrderEntry& Entry() const { return *_entry; }
    /// Raised once the first state has been entered.
    engine::Event<> Loaded;
    /// After every refresh that the game applied. Listeners go with their owners.
    engine::Event<> RefreshEvent;
    /// Has the listener hear every refresh for as long as its owner lives.
    void AddRefreshListener(const engine::Component& owner, ILiveRefresh& listener);
    bool IsLoaded() const { return _loaded; }

    /// What the teammates plan, faded on the map.
    TeammatesFadedOrders& FadedOrders() const { return *_teammatesFadedOrders; }
    /// From a push of the game.
    void GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders);

    /// Null until the first refresh of a game with mods, and without a scripting host.
    ClientModScripts* ModScripts() const { return _modScripts.get(); }
    /// Runs the refresh hook of every mod that has one, later if a wait is showing.
    void FireModRefreshEvent();
    /// The next click on a territory or a bonus link goes to a mod first, which answers whether it used the click
    /// up. A newer request replaces the pending one, which hears of it with null.
    using TerritoryIntercept = std::function<bool(const TerritoryDetails* territoryOrNull)>;
    using BonusIntercept = std::function<bool(const BonusDetails* bonusOrNull)>;
    void InterceptNextTerritoryClick(TerritoryIntercept callback);
    void InterceptNextBonusLinkClick(BonusIntercept callback);
    /// Runs a mod's callback; its ordinary failures are logged and eaten, and the answer is then false.
    static bool CallModCallback(const std::function<void()>& callback);

    /// What a bonus link says on the map: the bonus's worth in this game, which the settings may override, or nothing
    /// for a bonus worth nothing.
    BonusLinkLabel BonusLinkDisplay(const BonusDetails& bonus) const;

    /// Closes the dialogs and the slider. Tells whether anything was open.
    bool ClosePopups();
    void UserClickedRefresh();
    void OpenCardsDialog();
    /// Every setting of the game, with what each of its mods shows of its own.
    void OpenViewGameSettingsDialog();
    void ShowSettingsIcons(const GameLinks& links);
    /// Where the player's income comes from, with the reinforcement cards played this turn.
    void IncomeBreakdownClicked();
    /// Tells the map's camera what the right column covers now.
    void RefreshReservedSpace();
    /// Shows a player in another colour, on this device only, in this game from now on.
    void SetLocalColor(PlayerIDType playerID, GameColor color);

    /// The back arrow leaves the game as every other way out does: through `CloseGame`.
    void Close() override;

    // ILiveView.
    void CloseGame(bool closingDueToLoadFailure) override;
    void OpenHistoryDialog() override;
    void ShowOrHidePlayers(bool show) override;
    void SetCycleIndicator(const std::optional<std::string>& label) override;
    bool TerritoryClicked(TerritorySvgObjectVM& territory, ModifierKeys keys) override;
    bool BonusLinkClicked(const BonusDetails& bonus, ModifierKeys keys) override;

private:
    void Build() override;
    engine::Node TopBar();
    void CreateGame();
    void ShowTitleBar();
    /// The map, the game's view-model and the parts that it talks to.
    void MakeParts();
    void ListenToGame();
    void ListenToControls();
    /// Loads the game's map, and then the game.
    void LoadMap();
    void ShowGoldStarTarget(const GameLinks& links);
    /// Where the player learns to surrender, which only its own last balloon ends.
    bool IsSurrenderTutorial() const;
    void AddEscapeHotkey();
    CurrentStatusFactories StatusPanels();
    void ListenForTurnBuilding();
    /// Before the map loads: the balloons of a level that explains itself, which point at this screen's controls.
    void InstallLevelBalloons();
    engine::Object* BalloonTarget(BalloonPointAt pointAt) const;
    void MapLoaded();
    void EndInitialLoad();
    void InitializeHotkeys();
    /// Once, in a game's first turn: flies to the player's territories.
    void CheckStartInitialZoom();
    void InitialZoom();
    /// A playback flies from order to order; once it is over, the map goes back to where the player had it.
    void ReturnTheCameraAfterAPlayback();
    void AddHotkey(engine::KeyCode key, Action action, std::function<bool()> prereqOpt = {}, bool repeating = false);
    /// A key of the turn's phases, which works while the deployment slider's box takes the typing, as a box of whole
    /// numbers takes no letters, but not in the other number boxes, whose dialogs a change of phase would close.
    void AddPhaseHotkey(engine::KeyCode key, Action action);
    void StateChanged();
    void RefreshCB(const RefreshChanges& changes);
    void UpdateClock();
    void UpdateConnection();
    bool UpdateFirstTurnTimer();
    void EndOfGameDue();
    void HighlightCloseInArena();
    bool SinglePlayerRefresh();
    void EnsureModScripts();
    void SignInChanged(bool signedOut);
    /// Tells the Idle mode that its arena game is being closed, where this is one.
    void ReportKelvArenaClosed();
    /// Tells the map how much of the screen the panels cover, in pixels.
    void LateUpdate() override;
    /// Ends the right column above the status panel and the cards where they reach beneath it.
    void KeepTheRightColumnClearOfTheFoot();
    /// The open chat drawer holds the turn bar's balloons back while it covers the bar's buttons, and an open
    /// description of the map while it stands over them.
    void KeepTheBalloonsUncovered();
    /// The open chat drawer reaches over the status panel.
    bool ChatCoversTheStatus() const;
    void OnDestroy() override;

    LiveOptions _options;
    std::unique_ptr<LiveMap> _map;
    std::unique_ptr<OrderEntry> _entry;
    std::unique_ptr<LiveVM> _vm;
    /// After the game, so that it goes first: it looks at the game.
    std::unique_ptr<PlayersSummaryVM> _players;
    std::unique_ptr<ClockVM> _clock;
    std::unique_ptr<ClientModScripts> _modScripts;
    std::unique_ptr<LiveInspector> _inspector;
    std::unique_ptr<TeammatesFadedOrders> _teammatesFadedOrders;
    bool _modRefreshEventPending = false;
    TerritoryIntercept _interceptNextTerritoryClickOpt;
    BonusIntercept _interceptNextBonusLinkClickOpt;
    std::optional<double> _lastUserRefresh;
    bool _loaded = false;
    /// When the socket went down, on the monotonic clock, while it stays down.
    std::optional<double> _disconnectedSince;
    bool _startedInitialZoomTimer = false;
    /// The initial zoom waits for the tutorial's balloons to end.
    bool _initialZoomWaitsForBalloons = false;
    /// The orders of the turn as the initial zoom was set off.
    std::size_t _ordersBeforeInitialZoom = 0;
    /// Where the camera stood as the playback under way began.
    std::optional<engine::Vector3> _viewBeforePlayback;
};

}  // namespace quorvel
