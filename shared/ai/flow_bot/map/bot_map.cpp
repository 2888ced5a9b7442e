#include "shared/ai/flow_bot/map/bot_map.hpp"

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/settings/game_settings.hpp"

namespace quorvel::Malvik {
namespace {

using namespace SharedUtility;

Holder HolderOf(const Seat& seat, PlayerIDType owner) {
    if (seat.IsTeammateOrUs(owner)) {
        return owner == seat.PlayerID ? Holder::Us : Holder::Teammate;
    }
    if (seat.IsOpponent(owner)) {
        return Holder::Opponent;
    }
    if (owner == TerritoryStanding::NeutralPlayerID) {
        return Holder::Neutral;
    }
    return owner == TerritoryStanding::FogPlayerID ? Holder::Fog : Holder::Nobody;
}

int ArmiesAtStart(const Seat& seat, TerritoryIDType id) {
    const int usual = seat.Settings.InitialNonDistributionArmies;
    return seat.DistributionStanding ? seat.DistributionStanding->Territories.at(id).NumArmies.DefensePowerOr(usual)
                                     : usual;
}

BotTerritory Survey(const Seat& seat, const TerritoryDetails& details) {
    const PlayerIDType owner = seat.OwnerOf(details.ID);
    BotTerritory territory{details.ID, details.Name, owner, HolderOf(seat, owner),
                           seat.ArmiesOn(details.ID).ArmiesOrZero()};
    if (!seat.IsTeammateOrUs(owner)) {
        territory.GuessedArmiesNotOwnedByUs =
            territory.IsVisible() ? territory.Armies : ArmiesAtStart(seat, details.ID);
    }
    // The bot plans only with what it sees. Where the fog hides even its neighbours, it takes them to be untouched.
    if (!territory.IsVisible() && !seat.OurNeighborsOf(details.ID).empty()) {
        territory.HeldBy = Holder::Neutral;
        territory.Armies = territory.GuessedArmiesNotOwnedByUs;
    }
    return territory;
}

}  // namespace

int BotTerritory::GetStrongestNearestEnemy() const {
    return MaxOrZero(Neighbors,
                     [](const BotTerritory* neighbor) { return neighbor->IsOpponents() ? neighbor->Armies : 0; });
}

bool BotTerritory::IsFoothold() const {
    const auto spoils = [this](const BotTerritory* other) {
        return other->IsNeutral() || (other != this && other->IsOurs());
    };
    return IsOurs() && std::ranges::any_of(Bonuses, [&](const BotBonus* bonus) {
               return std::ranges::none_of(bonus->Territories, spoils);
           });
}

const BotBonus* BotTerritory::GetBestAdjacentBonus() const {
    std::vector<const BotBonus*> neighboringBonuses = Bonuses;
    for (const BotTerritory* neighbor : Neighbors) {
        AddRange(neighboringBonuses, neighbor->Bonuses);
    }
    const auto* best = MinSelectorOrDefault(neighboringBonuses, [](const BotBonus* bonus) {
        return std::pair(bonus->GuessedArmiesNotOwnedByUs, -std::int64_t{bonus->ArmiesReward});
    });
    return best ? *best : nullptr;
}

std::string BotTerritory::ToString() const {
    return fmt::format("Territory {} id={}, armies={} ownedBy={}", Name, ID, Armies, OwnerPlayerID);
}

int BotBonus::VisCount() const {
    return CountWhere(Territories, &BotTerritory::IsVisible);
}

double BotBonus::ArmiesToNeutralsRatio() const {
    return static_cast<double>(ArmiesReward) / std::max(1, GuessedArmiesNotOwnedByUs);
}

bool BotBonus::MightBeOwnedByOpponent() const {
    const auto* first = FirstOrNull(Territories, &BotTerritory::IsVisible);
    return std::ranges::all_of(Territories, [first](const BotTerritory* territory) {
        return !territory->IsVisible() ||
               (territory->IsOpponents() && territory->OwnerPlayerID == (*first)->OwnerPlayerID);
    });
}

bool BotBonus::IsSafe() const {
    return !Touches(&BotTerritory::IsOpponents);
}

bool BotBonus::Touches(const std::function<bool(const BotTerritory&)>& test) const {
    const auto passes = [&](const BotTerritory* territory) { return test(*territory); };
    return std::ranges::any_of(Territories, [&](const BotTerritory* territory) {
        return passes(territory) || std::ranges::any_of(territory->Neighbors, passes);
    });
}

BotMap::BotMap(const Seat& seat) {
    for (const auto& [id, details] : seat.Map.Territories) {
        Territories.emplace(id, Survey(seat, details));
    }
    for (const auto& [id, details] : seat.Map.Bonuses) {
        BotBonus bonus{id, details.Name, seat.BonusValue(id)};
        for (const TerritoryIDType member : details.Territories) {
            const BotTerritory& territory = Territories.at(member);
            bonus.Territories.push_back(&territory);
            bonus.GuessedArmiesNotOwnedByUs =
                SaturatingAdd(bonus.GuessedArmiesNotOwnedByUs, territory.GuessedArmiesNotOwnedByUs);
        }
        Bonuses.emplace(id, std::move(bonus));
    }
    for (auto [id, territory] : Entries(Territories)) {
        territory.Neighbors =
            Select(seat.NeighborsOf(id), [this](TerritoryIDType other) { return &Territories.at(other); });
        territory.Bonuses =
            Select(seat.BonusesOf(id), [this](BonusIDType bonus) { return &std::as_const(Bonuses).at(bonus); });
    }
}

}  // namespace quorvel::Malvik
