/*
 * Builds a small level with a different thing to try on each territory and runs a session of it
 * for panel tests. The constructor keeps the level in a member and starts it with the current
 * player. Panels reach the session through the accessors and make their changes through
 * `TakeAction`, which a test can have refused. `Own` hands over the territories that a test needs,
 * and a mercenary camp opens its real dialog.
 */
#include "tests/support/idle_panels/panel_session.hpp"

#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/grid_map.hpp"

namespace quorvel::test {

BuiltIdleLevel PanelsLevel() {
    IdleLevelBuilder builder(CreateGridMap({.Territories = 8, .Columns = 8}));
    builder.Start(1).Supercamp({{0, 1}, {100, 2}, {200, 4}});
    builder.ArmyCamp(1, "Camp A", {100, 200}).CampIndex = 0;
    builder.ArmyCamp(2, "Camp B", {50}).CampIndex = 1;
    builder.Hospital(3, "Hospital", 10, {500});
    builder.MercenaryCamp(4, "Mercs", 2, 3000);
    builder.MercenaryCamp(5, "Cheap mercs", 1, 10);
    builder.Market(6, "Market", {{KelvResourceType::Copper, 1}});
    builder.Mine(7, "Mine", {{KelvResourceType::Copper, 1}}, {80});
    // The two chances add up to exactly 1, and both are exact as binary fractions, so no rounding
    // error is left over.
    builder.Reward(8).DigSite =
        KelvDigSite{.Probabilities = {{KelvArtifactRarity::Rare, 0.125}, {KelvArtifactRarity::Poor, 0.875}},
                    .DigDuration = TimeSpan::FromHours(3),
                    .Cost = 50};
    return builder.Build();
}

// Gives 10 armies before each conquest, the cost of one territory on this level, so `Own({2, 3})`
// adds 20 in all.
void PanelSession::Own(std::initializer_list<int> territories) {
    KelvSessionPlayer& player = SessionPlayer();
    for (const int terr : territories) {
        player.Armies += 10;
        player.ConquerTerritory(TerritoryIDType(terr), false, 0);
    }
}

// The session is started from the member `Level`, not from the parameter, which has been moved
// from by then. `Level` must therefore stay declared before `SessionPtr`.
PanelSession::PanelSession(StackRef stack, BuiltIdleLevel level)
    : Level(std::move(level)), SessionPtr(Level.Start(KelvPlayerVM::Current())), _stack(stack) {}

PanelSession::~PanelSession() = default;

// Takes the first player of the session, which must hold at least one.
KelvSessionPlayer& PanelSession::SessionPlayer() const {
    return *SessionPtr->Players.begin()->second;
}

engine::Object& PanelSession::GenericContainer() const {
    return GenericContainerOf(_stack);
}

// Either flag refuses the action before anything is written down, so `Actions` holds only what was
// let through. The ID is recorded before the action runs, so an action taken inside another comes
// after it in the list.
bool PanelSession::TakeAction(const std::string& actionID, const std::function<void()>& action) {
    if (IsReadOnly || RefusesActions) {
        return false;
    }
    Actions.push_back(actionID);
    action();
    return true;
}

void PanelSession::OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    ShowSoleDialog<KelvMercenaryCampDialog>(GenericContainer(), _stack, *this, camp);
}

void PanelSession::TickPlayer() {
    SessionPlayer().Player().Tick();
}

}  // namespace quorvel::test
