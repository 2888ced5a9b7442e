/*
 * Builds short display strings from the game record: who controls a territory, how many armies
 * stand on it, a search link, and the viewer's place in the move order. The functions keep no
 * state and change nothing in the game. Both cycle texts take their order from one shared
 * function, so the label and the full list agree.
 */
#include "shared/viewmodels/live/live_texts.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"

namespace quorvel {
namespace {

std::string Ordinal(int number) {
    return std::to_string(number) + SharedUtility::NumberSuffix(number);
}

}  // namespace

std::string ControlledByText(const LiveVM& live, const TerritoryStanding& territory) {
    if (territory.FogLevel == StandingFogLevel::Fogged) {
        return "Controlled by (fogged)";
    }
    if (territory.IsNeutral()) {
        return "Controlled by (neutral)";
    }
    // Neutral, fogged and undistributed territories must be answered before the lookup below,
    // which needs the ID of a player in the game.
    if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
        return "Available for distribution";
    }
    const GamePlayer& owner = live.Links.GameDetails().Players.at(territory.OwnerPlayerID);
    return "Controlled by " + owner.DisplayName(&live.Standing().DisplayingStanding(), true) +
           (owner.Team == NoTeam ? "" : " (" + GamePlayer::TeamName(owner.Team) + ")");
}

std::string ArmiesText(const TerritoryStanding& territory, const PlayerNameFn& playerName, bool includeHealth) {
    if (territory.NumArmies.Fogged() || territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
        return "";
    }
    return territory.NumArmies.FormatArmies(true, false, playerName, territory.OwnerPlayerID, includeHealth);
}

std::string WikipediaLink(const TerritoryDetails& territory) {
    return "https://en.wikipedia.org/wiki/Special:Search/" + UrlEncode(territory.Name);
}

// Players who are no longer playing drop out first, then every second turn runs backwards. With a
// move order of A, B, C and B out, an even logical turn count gives A, C and an odd one gives C,
// A.
std::optional<std::vector<PlayerIDType>> CycleOrderOpt(const GameZk& game) {
    if (!game.MoveOrderOpt) {
        return std::nullopt;
    }
    auto order = SharedUtility::Where(
        *game.MoveOrderOpt, [&](PlayerIDType id) { return game.Players.at(id).State == GamePlayerState::Playing; });
    if (game.NumberOfLogicalTurns() % 2 != 0) {
        std::ranges::reverse(order);
    }
    return order;
}

std::optional<std::string> CycleIndicatorLabel(const GameLinks& links) {
    const auto order = CycleOrderOpt(links.GameDetails());
    const GamePlayer* us = links.Us();
    // No known order, no viewer, or a viewer who is out of the order all end as -1, so no label is
    // made.
    const int index = order && us ? SharedUtility::IndexOf(*order, us->ID()) : -1;
    if (index < 0) {
        return std::nullopt;
    }
    return "You will get " + Ordinal(index + 1) + " order this turn";
}

std::optional<std::string> CycleIndicatorFullList(const GameLinks& links) {
    const auto order = CycleOrderOpt(links.GameDetails());
    if (!order) {
        return std::nullopt;
    }
    std::string lines;
    for (int place = 1; const PlayerIDType playerID : *order) {
        lines += fmt::format("{}: {}\n", Ordinal(place++), links.PlayerName(playerID));
    }
    return lines;
}

}  // namespace quorvel
