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
class ClientModScripts;
class ClockVM;
class GameLinks;
class LiveMap;
class LiveVM;
class OrderEntry;
class OrdersListPanel;
class PlayersSummaryVM;
class StatusBar;
class TeammatesFadedOrders;
struct GameMessage;
struct TeammateOrders;

/// What the screen of an open game is given by the entry that opens it.
struct LiveOptions {
    std::shared_ptr<GameLinks> Links;
    std::optional<std::vector<GameMessage>> InitialChatOpt;
    bool IsKelvArena = false;
    /// Builds the game afresh in this screen's place.
    std::function<void()> ReloadOpt;
    /// Once, when the screen goes.
    std::function<void()> DisposedOpt;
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
    engine::LabelRef CycleLabel;
    engine::LabelRef ClockLabel;
    engine::ButtonRef OrdersToggleBtn;
    engine::ButtonRef RefreshBtn;
    engine::ButtonRef MenuBtn;
    engine::Handle<StatusBar> CurrentStatus;
    engine::Handle<OrdersListPanel> OrdersList;
    /// The viewer's cards, along the foot of the map.
    engine::Handle<CardsPanel> CardsStrip;
    /// The menu dropped down from the menu button, while it shows.
    engine::Handle<engine::Popup> MenuPopup;

    /// Null once the screen is going.
    LiveVM* VM() const { return _vm.get(); }
    LiveMap& Map() const { return *_map; }
    OrderEntry& Entry() const { return *_entry; }
    /// Raised once the first state has been entered.
    engine::Event<> Loaded;
    bool IsLoaded() const { return _loaded; }

    /// What the teammates plan, faded on the map.
    TeammatesFadedOrders& FadedOrders() const { return *_teammatesFadedOrders; }
    /// From a push of the game.
    void GotTeammatesOrdersFromSocket(const Dictionary<PlayerIDType, TeammateOrders>& orders);

    /// Null until the first refresh of a game with mods, and without a scripting host.
    ClientModScripts* ModScripts() const { return _modScripts.get(); }
    /// Runs the refresh hook of every mod that has one, later if a wait is showing.
    void FireModRefreshEvent();

    /// Closes the dialogs and the slider. Tells whether anything was open.
    bool ClosePopups();
    void UserClickedRefresh();
    void OpenCardsDialog();
    /// Where the player's income comes from, with the reinforcement cards played this turn.
    void IncomeBreakdownClicked();
    /// Shows a player in another colour, on this device only, in this game from now on.
    void SetLocalColor(PlayerIDType playerID, GameColor color);

    // ILiveView.
    void CloseGame(bool closingDueToLoadFailure) override;
    void ShowStatus(LiveStateKind state) override;
    void ShowOrHidePlayers(bool) override {}
    void SetCycleIndicator(const std::optional<std::string>& label) override;
    bool TerritoryClicked(TerritorySvgObjectVM&, ModifierKeys) override { return false; }
    void BonusLinkClicked(const BonusDetails&, ModifierKeys) override {}

private:
    void Build() override;
    engine::Node TopBar();
    void CreateGame();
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
    void AddHotkey(engine::KeyCode key, Action action, std::function<bool()> prereqOpt = {}, bool repeating = false);
    void StateChanged();
    void UpdateClock();
    bool SinglePlayerRefresh();
    void ToggleOrdersList();
    void SignInChanged(bool signedOut);
    /// Tells the map how much of the screen the panels cover, in pixels.
    void LateUpdate() override;
    void OnDestroy() override;

    LiveOptions _options;
    std::unique_ptr<LiveMap> _map;
    std::unique_ptr<OrderEntry> _entry;
    std::unique_ptr<LiveVM> _vm;
    /// After the game, so that it goes first: it looks at the game.
    std::unique_ptr<PlayersSummaryVM> _players;
    std::unique_ptr<ClockVM> _clock;
    std::unique_ptr<ClientModScripts> _modScripts;
    std::unique_ptr<TeammatesFadedOrders> _teammatesFadedOrders;
    bool _modRefreshEventPending = false;
    std::optional<double> _lastUserRefresh;
    bool _loaded = false;
    bool _startedInitialZoomTimer = false;
    bool _ordersShownOnPhone = false;
};

}  // namespace quorvel
