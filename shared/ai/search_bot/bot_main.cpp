/*
 * Runs one decision of the bot, either the picks or the orders of a turn. Both entry points call
 * Init first, which takes the game view apart into the members that the helpers read through their
 * reference to the bot. GetOrders then works in a fixed sequence: it recovers what the opponents
 * did, measures distances, values bonuses and territories, guesses deployments, and only then
 * calculates moves. The remaining methods answer questions about settings, teams and incomes, and
 * swap the maps used during planning.
 */
#include "shared/ai/search_bot/bot_main.hpp"

#include <algorithm>

#include "shared/ai/common/local_deployments.hpp"
#include "shared/ai/common/seat.hpp"
#include "shared/ai/common/settings_advice.hpp"
#include "shared/ai/search_bot/debug_log.hpp"
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"
#include "shared/ai/search_bot/evaluation/map_updaters.hpp"
#include "shared/ai/search_bot/evaluation/picks.hpp"
#include "shared/ai/search_bot/evaluation/territory_values.hpp"
#include "shared/ai/search_bot/map/distance_calculator.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Veduridevev {

BotMain::BotMain() : Cards_(*this), History(*this), MovesScheduler2(*this), Calculator(*this) {}

// Players, Me, Settings and Map point into the view rather than copying it, so the view must
// outlive the decision. Who we are is settled first, because sorting out the opponents below
// depends on it.
void BotMain::Init(const BotView& view) {
    Players = &view.Game.Players;
    Me = &Players->at(view.PlayerID);
    // The seats stay as they are for the whole decision, and who is an opponent is asked for every territory.
    _myID = Me->ID();
    _opponents.clear();
    for (const PlayerIDType id : Keys(*Players)) {
        if (!IsTeammateOrUs(id)) {
            _opponents.push_back(id);
        }
    }
    _sortedOpponents = _opponents;
    std::ranges::sort(_sortedOpponents);
    // Who is an opponent is asked for every neighbour of every territory, many times a decision: a table by id answers
    // with one read where the ids are small, as the seats of a game number them.
    constexpr int kLargestTabledID = 4096;
    // Opponents 2 and 5 give a table of six entries, with 1 at the indexes 2 and 5. It stays empty
    // when there are no opponents or when one has a negative id or one of 4096 or more.
    _opponentByID.clear();
    const bool tabled = std::ranges::all_of(
        _sortedOpponents, [](PlayerIDType id) { return id.GetValue() >= 0 && id.GetValue() < kLargestTabledID; });
    if (tabled && !_sortedOpponents.empty()) {
        _opponentByID.assign(static_cast<std::size_t>(_sortedOpponents.back().GetValue()) + 1, 0);
        for (const PlayerIDType id : _sortedOpponents) {
            _opponentByID[static_cast<std::size_t>(id.GetValue())] = id != _myID ? 1 : 0;
        }
    }
    Settings = &view.Settings;
    Map = &view.Map;

    VisibleMap = BotMap::CreateSkeleton(*this);
    VisibleMap = BotMap::FromStanding(*this, &view.Standing);
    NumberOfTurns = view.Game.NumberOfTurns;
    // Before the first turn has been played there is no previous standing to read. GetOrders
    // applies the same limit before it looks at the opponents' last deployment.
    if (NumberOfTurns > 0) {
        LastVisibleMapX = BotMap::FromStanding(*this, view.PreviousTurnStanding);
    }
    DistributionStanding = view.DistributionStanding;
    PlayerIncomes = view.Incomes;
    PrevTurn = view.PreviousTurn;
    // A card that teammates name twice, or whose orders are not in, counts once or not at all.
    CardsPlayedByTeammates = CardsUsedBy(view.TeammatesOrders);
    Cards = view.Cards;
    CardsMustPlay = view.CardsMustPlay;
    Cards_.initCards();
}

std::vector<TerritoryIDType> BotMain::GetPicks(const BotView& view) {
    Init(view);
    // Set after Init, which would overwrite it with the count from the view. Where the view brings
    // no distribution standing, the current standing takes its place for the picks.
    NumberOfTurns = -1;
    if (!DistributionStanding) {
        DistributionStanding = &view.Standing;
    }
    return PicksEvaluator::GetPicks(*this);
}

OrderList BotMain::GetOrders(const BotView& view) {
    Init(view);
    Debug::PrintDebugOutputBeginTurn(*this);
    if (NumberOfTurns >= 1) {
        LastVisibleMapUpdater::StoreOpponentDeployment(*this);
    }
    if (DistributionStanding) {
        StatelessFogRemover::RemoveFogAccordingToPickingState(*this);
    }
    History.ReadOpponentDeployment();
    // Copied only now, so that whatever the steps above changed in VisibleMap is in the working
    // copy too. The calculations below need both maps.
    WorkingMap = VisibleMap->GetMapCopy();
    DistanceCalculator::CalculateDistanceToBorder(*this, *VisibleMap, *WorkingMap);
    DistanceCalculator::CalculateDirectDistanceToOpponentTerritories(*VisibleMap, *VisibleMap);
    DistanceCalculator::CalculateDistanceToOpponentBonuses(*VisibleMap);
    DistanceCalculator::CalculateDistanceToOwnBonuses(*VisibleMap);
    BonusExpansionValueCalculator::ClassifyBonuses(*this, *VisibleMap, *VisibleMap);
    TerritoryValueCalculator::CalculateTerritoryValues(*this, *VisibleMap, *WorkingMap);
    for (const PlayerIDType opponent : Opponents()) {
        OpponentDeploymentGuesser::GuessOpponentDeployment(*this, opponent);
    }
    Calculator.CalculateMoves();
    Debug::PrintDebugOutput(*this);
    Debug::PrintTerritories(*VisibleMap, *this);
    OrderList orders = Calculator.CalculatedMoves.Convert();
    // Works on the finished list, so it has to come after the moves are converted.
    KeepDeploymentsLocal(view, orders);
    return orders;
}

bool BotMain::SupportsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    // Listing the levels that are understood means that any other level brings the warning.
    const bool understoodFog = settings.FogLevel == GameFogLevel::NoFog ||
                               settings.FogLevel == GameFogLevel::LightFog || settings.FogLevel == GameFogLevel::Foggy;
    return SettingsAdvice(settings)
        .Warn(settings.CommerceGame(), SettingsAdvice::kNoCommerce)
        .Warn(settings.LocalDeployments, "This bot does not support Local Deployments")
        .Warn(!settings.OneArmyStandsGuard, "This bot does not support games without One Army Stands Guard")
        .Warn(!understoodFog, "This bot only works in no fog, normal fog, or light fog.")
        .Verdict(whyNot);
}

bool BotMain::RecommendsSettings(const GameSettingsBase& settings, std::string& whyNot) const {
    return SettingsAdvice(settings)
        .IgnoresNoSplit()
        .Warn(settings.Commanders, "This bot does not understand Commanders and won't move or attack with them.")
        .IgnoresMultiAttack()
        .CannotPlay({CardType::Blockade, CardType::Bomb, CardType::Diplomacy, CardType::EmergencyBlockade,
                     CardType::Sanctions, CardType::Airlift, CardType::Gift, CardType::Reconnaissance, CardType::Spy,
                     CardType::Surveillance})
        .Verdict(whyNot);
}

bool BotMain::IsTeammate(PlayerIDType playerID) const {
    // Players without a team all share the value NoTeam, so without this test they would count as
    // each other's teammates. We are not our own teammate either; IsTeammateOrUs covers that case.
    if (playerID == MyID() || Me->Team == NoTeam) {
        return false;
    }
    const auto found = Players->find(playerID);
    // An id that has no seat in the game is nobody's teammate, rather than an error.
    return found != Players->end() && found->second.Team == Me->Team;
}

bool BotMain::IsTeammateOrUs(PlayerIDType playerID) const {
    return playerID == MyID() || IsTeammate(playerID);
}

PlayerIncome& BotMain::MyIncome() {
    return PlayerIncomes.at(MyID());
}

// Adds the bonuses that the opponent holds on the map to the minimum: a minimum of 5 with bonuses
// of 3 and 4 gives 12. Answers are remembered only for VisibleMap, recognised by its address,
// since other maps change during planning. Once remembered, an answer no longer follows changes to
// the bonuses of that map.
int BotMain::GetGuessedOpponentIncome(PlayerIDType opponentID, const BotMap& mapToUse) const {
    const bool remembered = _visibleIncomes && &mapToUse == VisibleMap.get();
    if (remembered) {
        if (const auto found = _visibleIncomes->find(opponentID); found != _visibleIncomes->end()) {
            return found->second;
        }
    }
    int income = Settings->MinimumArmyBonus;
    for (const BotBonus* bonus : mapToUse.Bonuses()) {
        if (bonus->IsOwnedByOpponent(opponentID)) {
            income = SaturatingAdd(income, bonus->Amount());
        }
    }
    if (remembered) {
        _visibleIncomes->emplace(opponentID, income);
    }
    return income;
}

int BotMain::MustStandGuardOneOrZero() const {
    return Settings->OneArmyMustStandGuardOneOrZero();
}

// The old map is set aside instead of destroyed, so pointers into it stay valid after the swap.
// The same holds for the expansion map below.
void BotMain::ReplaceWorkingMap(MapPtr map) {
    if (WorkingMap) {
        _retiredMaps.push_back(std::move(WorkingMap));
    }
    WorkingMap = std::move(map);
}

void BotMain::ReplaceExpansionMap(MapPtr map) {
    if (ExpansionMap) {
        _retiredMaps.push_back(std::move(ExpansionMap));
    }
    ExpansionMap = std::move(map);
}

}  // namespace quorvel::Veduridevev
