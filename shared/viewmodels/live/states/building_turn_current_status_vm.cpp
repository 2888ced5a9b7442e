#include "shared/viewmodels/live/states/building_turn_current_status_vm.hpp"

#include "shared/foundation/text/phrases.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/phases/building_turn_phase.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel {
namespace {

std::string MustUseText(int count, bool onTeam) {
    if (count == 1) {
        return onTeam ? "You or a teammate must use a card" : "You must use a card";
    }
    return onTeam ? fmt::format("Your team must use {} cards", count) : fmt::format("You must use {} cards", count);
}

std::string HoldingText(std::int64_t count, bool onTeam) {
    if (count == 0) {
        return "";
    }
    if (onTeam) {
        return "Your team has " + SharedUtility::FormatWithNoun(count, "card");
    }
    return count == 1 ? "You have a card" : fmt::format("You have {} cards", count);
}

std::string ScenarioDistributionText(int limit) {
    const std::string text =
        "Please pick the territories that you wish to start with.  Your opponents will start in the brown colored "
        "territories.";
    if (limit <= 0) {
        return text;
    }
    return text + (limit == 1 ? " You will receive one territory."
                              : fmt::format(" You will receive up to {} territories.", limit));
}

}  // namespace

BuildingTurnCurrentStatusVM::BuildingTurnCurrentStatusVM(const void* vmImplementor, BuildingTurnState& state,
                                                         Callbacks callbacks)
    : CurrentStatus(vmImplementor), VMImplementor(vmImplementor), State(&state), _callbacks(std::move(callbacks)) {}

void BuildingTurnCurrentStatusVM::DisplayPhase(const BuildingTurnPhase& phase) const {
    if (!State) {
        return;
    }
    const bool redoing = State->Redoing();
    if (phase.Phase == TakingTurnPhase::Distributing) {
        if (_callbacks.SetHeaderText) {
            _callbacks.SetHeaderText(redoing ? "Re-doing picks" : "Territory Distribution", true);
        }
        if (_callbacks.SetDistributionText) {
            _callbacks.SetDistributionText(GetTerritoryDistributionText(true));
        }
    } else if (_callbacks.SetHeaderText) {
        _callbacks.SetHeaderText(redoing ? "Re-doing turn" : "It's your turn!", false);
    }
    if (_callbacks.SetPhase) {
        _callbacks.SetPhase(phase.Phase);
    }
}

void BuildingTurnCurrentStatusVM::DetermineCardText() const {
    if (!State || !_callbacks.SetCardText) {
        return;
    }
    const GameLinks& links = State->Root.Links;
    if (links.IsDistributing()) {
        return _callbacks.SetCardText("", false);
    }

    const GamePlayer& us = links.RequireUs();
    const bool onTeam = us.Team != NoTeam;
    if (const int mustUse = links.MustUseCard(); mustUse > 0) {
        return _callbacks.SetCardText(MustUseText(mustUse, onTeam), true);
    }
    const PlayerCards cards = links.GameDetails().CountCards(us.ID(), links.LatestStanding());
    _callbacks.SetCardText(HoldingText(std::ssize(cards.WholeCards), onTeam), false);
}

std::string BuildingTurnCurrentStatusVM::GetTerritoryDistributionText(bool condensed) const {
    return State ? GetTerritoryDistributionText(State->Root.Links, condensed) : std::string();
}

void BuildingTurnCurrentStatusVM::SetArmyCapNotification(bool inEffect) const {
    if (_callbacks.SetArmyCapNotification) {
        _callbacks.SetArmyCapNotification(inEffect);
    }
}

void BuildingTurnCurrentStatusVM::SetDeployText(const std::string& instruction, const std::string& progress,
                                                const PlayerIncomeTracker& tracker) const {
    if (_callbacks.SetDeployText) {
        _callbacks.SetDeployText(instruction, progress, tracker);
    }
}

void BuildingTurnCurrentStatusVM::SetConfirmationText(const std::string& text) const {
    if (_callbacks.SetConfirmationText) {
        _callbacks.SetConfirmationText(text);
    }
}

bool BuildingTurnCurrentStatusVM::TerritoryClickedDuringDistribution(TerritoryIDType territoryID) const {
    return _callbacks.TerritoryClickedDuringDistribution && _callbacks.TerritoryClickedDuringDistribution(territoryID);
}

void BuildingTurnCurrentStatusVM::Dispose() {
    CurrentStatus::Dispose();
    if (Action dispose = std::exchange(_callbacks.Dispose, nullptr)) {
        dispose();
    }
    _callbacks = {};
    VMImplementor = nullptr;
    State = nullptr;
}

std::string BuildingTurnCurrentStatusVM::GetTerritoryDistributionText(const GameLinks& links, bool condensed) {
    const GameSettings& settings = *links.Settings;
    if (links.Map->IsScenarioDistribution(settings.DistributionModeID)) {
        return ScenarioDistributionText(settings.LimitDistributionTerritories);
    }
    return BasicTerritoryDistributionText(
        settings.TerritoriesPerPlayer(links.GameDetails(), *links.Map, links.LatestStanding()), condensed);
}

std::string BuildingTurnCurrentStatusVM::BasicTerritoryDistributionText(int expectedTerritories, bool condensed) {
    return fmt::format("Please pick the territories that you wish to start with.  You will be given {} {}{}",
                       expectedTerritories, expectedTerritories == 1 ? "territory" : "territories",
                       condensed ? "."
                                 : ", but it is recommended you pick more than that in case another player ranks your "
                                   "territories higher.  You may pick from any green territory.");
}

}  // namespace quorvel
