/*
 * Ranks the territories the bot asks for at the start, and later fills in what it cannot see from
 * that same distribution. For picks, each available territory is scored by the expansion value its
 * first bonus would have if the bot held that territory, and the best are kept up to a limit. The
 * fog remover rewrites fogged territories of the visible map as neutrals with starting armies, so
 * it has to run before code that relies on those owners and armies.
 */
#include "shared/ai/search_bot/evaluation/picks.hpp"

#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::Veduridevev {

// A scenario distribution returns early with the bot's own scenario territories in random order
// and without a limit. The other path reads the distribution standing without a null check, so it
// must be set by then.
std::vector<TerritoryIDType> PicksEvaluator::GetPicks(BotMain& state) {
    const GameSettings& settings = *state.Settings;
    if (state.Map->IsScenarioDistribution(settings.DistributionModeID)) {
        std::vector<TerritoryIDType> scenario =
            state.Map->GetTerritoriesForScenario(settings.DistributionModeID, state.Me->ScenarioID);
        RandomUtility::RandomizeOrder(scenario);
        return scenario;
    }
    int playing = 0;
    for (const GamePlayer& player : Values(*state.Players)) {
        playing += player.State == GamePlayerState::Playing ? 1 : 0;
    }
    // A limit of 0 means no limit, so the size of the map serves as a bound that the candidates
    // cannot exceed. A limit of 3 with 4 players still playing gives 12.
    const int wanted = settings.LimitDistributionTerritories == 0 ? static_cast<int>(state.Map->Territories.size())
                                                                  : settings.LimitDistributionTerritories * playing;

    std::vector<TerritoryIDType> candidates;
    for (const auto& [id, territory] : state.DistributionStanding->Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            candidates.push_back(id);
        }
    }
    // Each candidate is judged as though the bot held it alone. One map serves them all: the trial owner is put back
    // after each, and only the value of the candidate's own bonus is written.
    const MapPtr map = BotMap::FromStanding(state, state.DistributionStanding);
    std::vector<double> scores;
    for (const TerritoryIDType id : candidates) {
        BotTerritory& territory = map->Territory(id);
        // The scores run parallel to the candidates, so a territory without a bonus still needs
        // its entry of 0.
        if (territory.Bonuses().empty()) {
            scores.push_back(0);
            continue;
        }
        const PlayerIDType owner = territory.OwnerPlayerID;
        territory.OwnerPlayerID = state.MyID();
        BotBonus& bonus = *territory.Bonuses()[0];
        bonus.SetMyExpansionValueHeuristic();
        scores.push_back(bonus.ExpansionValue);
        territory.OwnerPlayerID = owner;
    }
    std::vector<std::size_t> order(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Indices are sorted rather than candidates, which keeps the scores aligned. Equal scores stay
    // in candidate order.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return scores[a] > scores[b]; });
    HashSet<TerritoryIDType> picks;
    for (const std::size_t index : order) {
        if (static_cast<int>(picks.size()) >= wanted) {
            break;
        }
        picks.insert(candidates[index]);
    }
    return {picks.begin(), picks.end()};
}

// Without a distribution standing the fog stays as it is. A second run changes nothing, because no
// fogged owner is left after the first.
void StatelessFogRemover::RemoveFogAccordingToPickingState(BotMain& state) {
    if (!state.DistributionStanding) {
        return;
    }
    const MapPtr distribution = BotMap::FromStanding(state, state.DistributionStanding);
    HashSet<TerritoryIDType> pickable;
    for (const auto& [id, territory] : state.DistributionStanding->Territories) {
        if (territory.OwnerPlayerID == TerritoryStanding::AvailableForDistribution) {
            pickable.insert(id);
        }
    }
    const GameSettings& settings = *state.Settings;
    for (BotTerritory* territory : state.VisibleMap->Territories()) {
        if (territory->OwnerPlayerID != TerritoryStanding::FogPlayerID) {
            continue;
        }
        territory->OwnerPlayerID = TerritoryStanding::NeutralPlayerID;
        // Territories that were open for picking get the configured count, whatever armies the
        // distribution standing shows for them.
        if (pickable.contains(territory->ID)) {
            territory->Armies = Armies(settings.InitialNeutralsInDistribution);
            continue;
        }
        // Where the distribution is fogged too, the territory is taken to hold what the game starts such territories
        // with.
        const Armies& atStart = distribution->Territory(territory->ID).Armies;
        territory->Armies = Armies(atStart.Fogged() ? settings.InitialNonDistributionArmies : atStart.NumArmies());
    }
}

}  // namespace quorvel::Veduridevev
