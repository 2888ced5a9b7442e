#include "shared/ai/search_bot/map/bot_map.hpp"

#include <fmt/format.h>

#include "shared/ai/common/armies_needed.hpp"
#include "shared/ai/search_bot/bot_main.hpp"
#include "shared/ai/search_bot/evaluation/bonus_expansion_values.hpp"
#include "shared/ai/search_bot/move/moves.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel::Veduridevev {
namespace {

void AddUnique(TerritoryRefs& list, BotTerritory* territory) {
    if (std::ranges::find(list, territory) == list.end()) {
        list.push_back(territory);
    }
}

}  // namespace

// Territories

BotTerritory::BotTerritory(BotMap& parent, TerritoryIDType id, PlayerIDType playerID, quorvel::Armies armies)
    : Parent(&parent), ID(id), Armies(std::move(armies)), OwnerPlayerID(playerID) {}

BotMain& BotTerritory::BotState() const {
    return *Parent->BotState;
}

const TerritoryDetails& BotTerritory::Details() const {
    return BotState().Map->Territories.at(ID);
}

bool BotTerritory::IsOwned() const {
    return OwnerPlayerID == BotState().MyID();
}

bool BotTerritory::IsOpponent() const {
    return BotState().IsOpponent(OwnerPlayerID);
}

bool BotTerritory::IsNeutral() const {
    return OwnerPlayerID == TerritoryStanding::NeutralPlayerID;
}

TerritoryRefs BotTerritory::GetOwnedNeighbors() const {
    return Where(_neighbors, [](const BotTerritory& t) { return t.IsOwned(); });
}

TerritoryRefs BotTerritory::GetNonOwnedNeighbors() const {
    return Where(_neighbors, [](const BotTerritory& t) { return !t.IsOwned(); });
}

TerritoryRefs BotTerritory::GetOpponentNeighbors() const {
    return Where(_neighbors, [](const BotTerritory& t) { return t.IsOpponent(); });
}

bool BotTerritory::HasOpponentNeighbor() const {
    return std::ranges::any_of(_neighbors, &BotTerritory::IsOpponent);
}

bool BotTerritory::HasOwnedNeighbor() const {
    return std::ranges::any_of(_neighbors, &BotTerritory::IsOwned);
}

bool BotTerritory::IsVisible() const {
    return IsOwned() || HasOwnedNeighbor();
}

TerritoryRefs BotTerritory::GetNeighborsWithinSameBonus() const {
    if (_bonuses.empty()) {
        return {};
    }
    return Where(_neighbors,
                 [this](const BotTerritory& t) { return !t._bonuses.empty() && t._bonuses[0] == _bonuses[0]; });
}

namespace {

int BordersToBonuses(const BotTerritory& territory, bool (BotBonus::*owned)() const) {
    int count = 0;
    for (const BotTerritory* neighbor : territory.Neighbors()) {
        const bool sharesBonus = std::ranges::any_of(neighbor->Bonuses(), [&](const BotBonus* bonus) {
            return std::ranges::find(territory.Bonuses(), bonus) != territory.Bonuses().end();
        });
        if (!sharesBonus &&
            std::ranges::any_of(neighbor->Bonuses(), [&](const BotBonus* b) { return (b->*owned)(); })) {
            ++count;
        }
    }
    return count;
}

}  // namespace

int BotTerritory::GetAmountOfBordersToOwnBonus() const {
    return BordersToBonuses(*this, &BotBonus::IsOwnedByMyself);
}

int BotTerritory::GetAmountOfBordersToOpponentBonus() const {
    return BordersToBonuses(*this, &BotBonus::IsOwnedByAnyOpponent);
}

std::vector<DeployPtr>& BotTerritory::GetDeployment(DeploymentType type) {
    return const_cast<std::vector<DeployPtr>&>(std::as_const(*this).GetDeployment(type));
}

const std::vector<DeployPtr>& BotTerritory::GetDeployment(DeploymentType type) const {
    switch (type) {
        case DeploymentType::Null: return NullDeployment;
        case DeploymentType::Normal: return Deployment;
        case DeploymentType::Conservative: return ConservativeDeployment;
    }
    throw std::runtime_error("DeploymentType");
}

int BotTerritory::GetTotalDeployment(DeploymentType type) const {
    int total = 0;
    for (const DeployPtr& deploy : GetDeployment(type)) {
        total = SaturatingAdd(total, deploy->Armies);
    }
    return total;
}

std::vector<MovePtr> BotTerritory::GetExpansionMoves() const {
    std::vector<MovePtr> moves;
    for (const MovePtr& move : OutgoingMoves) {
        if (Parent->Territory(move->To->ID).IsNeutral()) {
            moves.push_back(move);
        }
    }
    return moves;
}

quorvel::Armies BotTerritory::GetArmiesAfterDeployment(DeploymentType type) const {
    quorvel::Armies result = Armies;
    for (const DeployPtr& deploy : GetDeployment(type)) {
        result = result.Add(quorvel::Armies(std::max(0, deploy->Armies)));
    }
    return result;
}

quorvel::Armies BotTerritory::GetArmiesAfterDeploymentAndIncomingMoves() const {
    quorvel::Armies result = GetArmiesAfterDeployment(DeploymentType::Normal);
    for (const MovePtr& move : IncomingMoves) {
        result = result.Add(move->Armies);
    }
    return result;
}

quorvel::Armies BotTerritory::GetIncomingArmies() const {
    quorvel::Armies result(0);
    for (const MovePtr& move : IncomingMoves) {
        result = result.Add(move->Armies);
    }
    return result;
}

quorvel::Armies BotTerritory::GetArmiesAfterDeploymentAndIncomingAttacks(DeploymentType type) const {
    quorvel::Armies result = GetArmiesAfterDeployment(type);
    for (const MovePtr& move : IncomingMoves) {
        const int kills = getOwnKills(move->Armies.ArmiesOrZero(), result.DefensePower());
        result = result.Subtract(quorvel::Armies(std::max(0, kills)));
    }
    if (!result.Fogged() && result.NumArmies() < 1) {
        result = result.WithCount(1);
    }
    return result;
}

quorvel::Armies BotTerritory::GetIdleArmies() const {
    if (IsTerritoryBlocked) {
        return quorvel::Armies(0);
    }
    quorvel::Armies result = GetArmiesAfterDeployment(DeploymentType::Normal);
    for (const MovePtr& move : OutgoingMoves) {
        result = result.Subtract(move->Armies);
    }
    return result.Subtract(quorvel::Armies(1));
}

int BotTerritory::getOwnKills(int ownAttackingArmies, int opponentDefendingArmies) const {
    const GameSettings& settings = *BotState().Settings;
    int own = RoundHalfEven(settings.OffenseKillRate * ownAttackingArmies);
    const int theirs = RoundHalfEven(settings.DefenseKillRate * opponentDefendingArmies);
    if (own >= opponentDefendingArmies && theirs >= ownAttackingArmies) {
        own = SaturatingSubtract(own, 1);
    }
    return std::min(own, opponentDefendingArmies);
}

int BotTerritory::getNeededBreakArmies(int opponentDefendingArmies) const {
    const int needed =
        RoundHalfEven(AttackersToKill(opponentDefendingArmies - 0.5, BotState().Settings->OffenseKillRate));
    if (getOwnKills(needed, opponentDefendingArmies) < opponentDefendingArmies) {
        return SaturatingAdd(needed, 1);
    }
    return needed;
}

std::string BotTerritory::ToString() const {
    return fmt::format("{} {} Armies={} Owner={} ExpansionValue={}", ID, Details().Name, Armies.ToString(),
                       OwnerPlayerID, ExpansionTerritoryValue);
}

// Bonuses

BotMain& BotBonus::BotState() const {
    return *Parent->BotState;
}

const BonusDetails& BotBonus::Details() const {
    return BotState().Map->Bonuses.at(ID);
}

int BotBonus::Amount() const {
    if (!_amount) {
        const auto& overridden = BotState().Settings->OverriddenBonuses;
        const auto found = overridden.find(ID);
        _amount = found != overridden.end() ? found->second : Details().Amount;
    }
    return *_amount;
}

int BotBonus::GetExpansionValue() {
    if (ExpansionValue == 0) {
        SetMyExpansionValueHeuristic();
    }
    return TruncateToInt(ExpansionValue);
}

void BotBonus::SetMyExpansionValueHeuristic() {
    ExpansionValue = BonusExpansionValueCalculator::GetExpansionValue(BotState(), *this, true);
}

std::string BotBonus::ToString() const {
    return fmt::format("ID = {} {}, ArmiesReward = {}", ID, Details().Name, Amount());
}

bool BotBonus::Contains(const BotTerritory& territory) const {
    return std::ranges::find(territory.Bonuses(), this) != territory.Bonuses().end();
}

TerritoryRefs BotBonus::NeutralTerritories() const {
    return Where(_territories, [](const BotTerritory& t) {
        return t.IsNeutral() || t.OwnerPlayerID == TerritoryStanding::FogPlayerID;
    });
}

TerritoryRefs BotBonus::GetOwnedTerritories() const {
    return Where(_territories, [](const BotTerritory& t) { return t.IsOwned(); });
}

TerritoryRefs BotBonus::GetNotOwnedTerritories() const {
    return Where(_territories, [](const BotTerritory& t) { return !t.IsOwned(); });
}

TerritoryRefs BotBonus::GetOpponentTerritories() const {
    return Where(_territories, [](const BotTerritory& t) { return t.IsOpponent(); });
}

TerritoryRefs BotBonus::GetVisibleNeutralTerritories() const {
    return Where(_territories, [](const BotTerritory& t) { return t.IsNeutral() && t.HasOwnedNeighbor(); });
}

TerritoryRefs BotBonus::GetOwnedTerritoriesBorderingOpponent() const {
    return Where(_territories, [](const BotTerritory& t) { return t.IsOwned() && t.HasOpponentNeighbor(); });
}

TerritoryRefs BotBonus::GetOwnedTerritoriesAndNeighbors() const {
    TerritoryRefs gathered;
    for (BotTerritory* territory : _territories) {
        AddUnique(gathered, territory);
        for (BotTerritory* neighbor : territory->Neighbors()) {
            AddUnique(gathered, neighbor);
        }
    }
    return Where(gathered, [](const BotTerritory& t) { return t.IsOwned(); });
}

TerritoryRefs BotBonus::GetOwnedNeighborTerritories() const {
    TerritoryRefs owned;
    for (const BotTerritory* territory : _territories) {
        for (BotTerritory* neighbor : territory->Neighbors()) {
            if (neighbor->IsOwned() && !Contains(*neighbor)) {
                AddUnique(owned, neighbor);
            }
        }
    }
    return owned;
}

TerritoryRefs BotBonus::GetOpponentNeighbors() const {
    TerritoryRefs opponents;
    for (const BotTerritory* territory : _territories) {
        for (BotTerritory* neighbor : territory->Neighbors()) {
            if (neighbor->IsOpponent() && !Contains(*neighbor)) {
                opponents.push_back(neighbor);
            }
        }
    }
    return opponents;
}

BonusRefs BotBonus::GetNeighborBonuses() const {
    BonusRefs bonuses;
    for (const BotTerritory* territory : _territories) {
        for (const BotTerritory* neighbor : territory->Neighbors()) {
            for (BotBonus* bonus : neighbor->Bonuses()) {
                if (bonus != this && std::ranges::find(bonuses, bonus) == bonuses.end()) {
                    bonuses.push_back(bonus);
                }
            }
        }
    }
    return bonuses;
}

quorvel::Armies BotBonus::NeutralArmies() const {
    quorvel::Armies sum(0);
    for (const BotTerritory* territory : _territories) {
        const bool neutral = territory->IsNeutral() || territory->OwnerPlayerID == TerritoryStanding::FogPlayerID;
        // Fogged armies count for nothing, rather than hiding every other count of the bonus.
        if (neutral && !territory->Armies.Fogged()) {
            sum = sum.Add(territory->Armies);
        }
    }
    return sum;
}

bool BotBonus::IsOwnedByMyself() const {
    return std::ranges::all_of(_territories, &BotTerritory::IsOwned);
}

bool BotBonus::IsOwnedByOpponent(PlayerIDType opponentID) const {
    return std::ranges::all_of(_territories, [&](const BotTerritory* t) { return t->OwnerPlayerID == opponentID; });
}

bool BotBonus::IsOwnedByAnyOpponent() const {
    if (_territories.empty()) {
        return false;
    }
    const PlayerIDType owner = _territories.front()->OwnerPlayerID;
    return IsOwnedByOpponent(owner) && BotState().IsOpponent(owner);
}

bool BotBonus::ContainsOpponentPresence() const {
    return std::ranges::any_of(_territories, &BotTerritory::IsOpponent);
}

bool BotBonus::ContainsTeammatePresence() const {
    return std::ranges::any_of(_territories,
                               [](const BotTerritory* t) { return t->BotState().IsTeammate(t->OwnerPlayerID); });
}

bool BotBonus::AreAllTerritoriesVisible() const {
    return std::ranges::all_of(_territories, &BotTerritory::IsVisible);
}

bool BotBonus::CanTakeOver() const {
    return !IsOwnedByMyself() && AreAllTerritoriesVisible();
}

bool BotBonus::CanOpponentTakeOver() const {
    if (IsOwnedByAnyOpponent()) {
        return false;
    }
    return std::ranges::all_of(_territories, [](const BotTerritory* t) {
        return !t->IsNeutral() && (!t->IsOwned() || t->HasOpponentNeighbor());
    });
}

// Maps

std::shared_ptr<BotMap> BotMap::CreateSkeleton(BotMain& state) {
    auto map = std::make_shared<BotMap>(state);
    for (const BonusIDType id : Keys(state.Map->Bonuses)) {
        map->AddBonus(id);
    }
    for (const TerritoryIDType id : Keys(state.Map->Territories)) {
        map->AddTerritory(id, TerritoryStanding::FogPlayerID, Armies(0));
    }
    map->Link();
    return map;
}

void BotMap::AddTerritory(TerritoryIDType id, PlayerIDType owner, const Armies& armies) {
    auto& territory = _territories.emplace_back(std::make_unique<BotTerritory>(*this, id, owner, armies));
    territory->Position = _territoryRefs.size();
    _territoryRefs.push_back(territory.get());
    _territoryByID.emplace(id, territory.get());
}

void BotMap::AddBonus(BonusIDType id) {
    auto& bonus = _bonuses.emplace_back(std::make_unique<BotBonus>(*this, id));
    bonus->Position = _bonusRefs.size();
    _bonusRefs.push_back(bonus.get());
    _bonusByID.emplace(id, bonus.get());
}

void BotMap::Link() {
    const MapDetails& details = *BotState->Map;
    for (BotTerritory* territory : _territoryRefs) {
        const TerritoryDetails& own = details.Territories.at(territory->ID);
        territory->_neighbors.clear();
        for (const TerritoryIDType neighbor : Keys(own.ConnectedTo)) {
            territory->_neighbors.push_back(&Territory(neighbor));
        }
        territory->_bonuses.clear();
        for (const BonusIDType bonus : own.PartOfBonuses) {
            territory->_bonuses.push_back(&Bonus(bonus));
        }
    }
    for (BotBonus* bonus : _bonusRefs) {
        bonus->_territories.clear();
        for (const TerritoryIDType id : details.Bonuses.at(bonus->ID).Territories) {
            AddUnique(bonus->_territories, &Territory(id));
        }
    }
}

BotTerritory* BotMap::FindTerritory(TerritoryIDType id) const {
    const auto found = _territoryByID.find(id);
    return found == _territoryByID.end() ? nullptr : found->second;
}

std::shared_ptr<BotMap> BotMap::GetMapCopy() const {
    auto copy = std::make_shared<BotMap>(*BotState);
    for (const BotBonus* bonus : _bonusRefs) {
        copy->AddBonus(bonus->ID);
        copy->_bonusRefs.back()->ExpansionValueCategory = bonus->ExpansionValueCategory;
    }
    for (const BotTerritory* territory : _territoryRefs) {
        copy->AddTerritory(territory->ID, territory->OwnerPlayerID, territory->Armies);
        BotTerritory& made = *copy->_territoryRefs.back();
        made.IsOwnershipHeuristic = territory->IsOwnershipHeuristic;
        made.ExpansionTerritoryValue = territory->ExpansionTerritoryValue;
        made.AttackTerritoryValue = territory->AttackTerritoryValue;
        made.DefenceTerritoryValue = territory->DefenceTerritoryValue;
    }
    copy->Link();
    return copy;
}

std::shared_ptr<BotMap> BotMap::FromStanding(BotMain& state, const GameStanding* stand) {
    Assert::Fatal(stand != nullptr, "stand is null");
    auto map = state.VisibleMap->GetMapCopy();
    for (const auto& [id, territory] : stand->Territories) {
        BotTerritory& mine = map->Territory(id);
        mine.OwnerPlayerID = territory.OwnerPlayerID;
        mine.Armies = territory.NumArmies;
    }
    return map;
}

TerritoryRefs BotMap::GetOwnedTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) { return t.IsOwned(); });
}

TerritoryRefs BotMap::AllOpponentTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) { return t.IsOpponent(); });
}

TerritoryRefs BotMap::OpponentTerritories(PlayerIDType opponentID) const {
    return Where(_territoryRefs, [&](const BotTerritory& t) { return t.OwnerPlayerID == opponentID; });
}

TerritoryRefs BotMap::GetNeutralTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) { return t.IsNeutral(); });
}

TerritoryRefs BotMap::GetVisibleNeutralTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) { return t.IsNeutral() && t.HasOwnedNeighbor(); });
}

TerritoryRefs BotMap::GetBorderTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) {
        return t.IsOwned() && std::ranges::any_of(t.Neighbors(), [](const BotTerritory* n) { return !n->IsOwned(); });
    });
}

TerritoryRefs BotMap::GetOpponentBorderingTerritories() const {
    return Where(_territoryRefs, [](const BotTerritory& t) { return t.IsOwned() && t.HasOpponentNeighbor(); });
}

TerritoryRefs BotMap::GetNonOpponentBorderingBorderTerritories() const {
    return Where(GetBorderTerritories(), [](const BotTerritory& t) { return !t.HasOpponentNeighbor(); });
}

TerritoryRefs BotMap::CopyTerritories(const TerritoryRefs& otherMapTerritories) const {
    TerritoryRefs mine;
    for (const BotTerritory* territory : otherMapTerritories) {
        mine.push_back(&Territory(territory->ID));
    }
    return mine;
}

TerritoryRefs BotMap::SortTerritoriesDistanceToBorder(const TerritoryRefs& inTerritories) {
    return SelectionSort(inTerritories,
                         [](const BotTerritory* t) { return -static_cast<std::int64_t>(t->DistanceToBorder); });
}

TerritoryRefs BotMap::GetOrderedListOfTerritoriesByIdleArmies(const TerritoryRefs& terrs) {
    return SelectionSort(terrs, [](const BotTerritory* t) {
        return std::pair(t->GetIdleArmies().AttackPower(), t->DefenceTerritoryValue);
    });
}

}  // namespace quorvel::Veduridevev
