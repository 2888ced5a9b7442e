/*
 * Words the status panel: the header and distribution hint for a phase, and the reminder about
 * cards. Small helpers turn counts into sentences, with separate wording for one and for many.
 * DisplayPhase and DetermineCardText read the game through the root and push the result to the
 * view, while the two distribution functions just return their text.
 */
#include "shared/viewmodels/live/phases/building_status.hpp"

#include "shared/foundation/text/phrases.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"

namespace quorvel::BuildingStatus {
namespace {

constexpr std::string_view kPleasePick = "Please pick the territories that you wish to start with.";

std::string MustUseText(int count, bool onTeam) {
    if (count == 1) {
        return onTeam ? "You or a teammate must use a card" : "You must use a card";
    }
    return fmt::format("{} must use {} cards", onTeam ? "Your team" : "You", count);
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
        fmt::format("{}  Your opponents will start in the brown colored territories.", kPleasePick);
    // A limit of zero or less adds no sentence about the number of territories. A limit of 1 gives
    // "one territory", and 3 gives "up to 3 territories".
    if (limit <= 0) {
        return text;
    }
    return text + (limit == 1 ? " You will receive one territory."
                              : fmt::format(" You will receive up to {} territories.", limit));
}

}  // namespace

void DisplayPhase(LiveVM& root, TakingTurnPhase phase) {
    IBuildingTurnView& view = root.Views.BuildingTurn;
    const bool redoing = root.BuildingTurn().Redoing();
    if (phase == TakingTurnPhase::Distributing) {
        view.SetHeaderText(redoing ? "Re-doing picks" : "Territory Distribution", true);
        view.SetDistributionText(GetTerritoryDistributionText(root.Links, true));
    } else {
        view.SetHeaderText(redoing ? "Re-doing turn" : "It's your turn!", false);
    }
    view.SetPhase(phase);
}

void DetermineCardText(LiveVM& root) {
    const GameLinks& links = root.Links;
    IBuildingTurnView& view = root.Views.BuildingTurn;
    // Blanks the line, so that no card text from earlier remains during distribution.
    if (links.IsDistributing()) {
        return view.SetCardText("", false);
    }

    const GamePlayer& us = links.RequireUs();
    const bool onTeam = us.Team != NoTeam;
    // An obligation to use cards takes precedence over the count held, and it is the only case
    // that passes true to the view. A solo player who must use 2 cards reads "You must use 2
    // cards", however many they hold.
    if (const int mustUse = links.MustUseCard(); mustUse > 0) {
        return view.SetCardText(MustUseText(mustUse, onTeam), true);
    }
    const PlayerCards cards = links.GameDetails().CountCards(us.ID(), links.LatestStanding());
    // Only whole cards are counted. With none, HoldingText returns an empty string and the line
    // stays blank.
    view.SetCardText(HoldingText(std::ssize(cards.WholeCards), onTeam), false);
}

std::string GetTerritoryDistributionText(const GameLinks& links, bool condensed) {
    const GameSettings& settings = *links.Settings;
    if (links.Map->IsScenarioDistribution(settings.DistributionModeID)) {
        return ScenarioDistributionText(settings.LimitDistributionTerritories);
    }
    return BasicTerritoryDistributionText(
        settings.TerritoriesPerPlayer(links.GameDetails(), *links.Map, links.LatestStanding()), condensed);
}

// The condensed form ends after the count, as in "You will be given 3 territories." The long form
// continues the same sentence with advice to pick more than that.
std::string BasicTerritoryDistributionText(int expectedTerritories, bool condensed) {
    return fmt::format("{}  You will be given {} {}{}", kPleasePick, expectedTerritories,
                       expectedTerritories == 1 ? "territory" : "territories",
                       condensed ? "."
                                 : ", but it is recommended you pick more than that in case another player ranks your "
                                   "territories higher.  You may pick from any green territory.");
}

}  // namespace quorvel::BuildingStatus
