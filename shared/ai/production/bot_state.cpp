#include "shared/ai/production/bot_state.hpp"

#include <fmt/ranges.h>

#include "shared/ai/common/armies_needed.hpp"
#include "shared/ai/common/map_search.hpp"

namespace quorvel::Prod {
namespace {

using namespace SharedUtility;

std::vector<const GamePlayer*> PlayingOpponents(const Seat& seat) {
    return Where(seat.Game.PlayingPlayers(), [&](const GamePlayer* player) { return seat.IsOpponent(player->ID()); });
}

}  // namespace

BotState::BotState(const BotView& view, bool useRandomness)
    : Seat(view),
      UseRandomness(useRandomness),
      IsFFA(GameZk::GroupByTeam(PlayingOpponents(*this), &GamePlayer::Team).size() > 1) {
    WeightNeighbors();
    AILog::Log("BotMain", "Prod initialized.  Starting at {} seconds", Timer.Elapsed().TotalSeconds());
}

void BotState::WeightNeighbors() {
    TerritorySet counted;
    for (const TerritoryIDType ours : OurTerritories()) {
        std::vector<PlayerIDType> faced;
        for (const TerritoryIDType theirs : NeighborsOf(ours)) {
            const PlayerIDType owner = OwnerOf(theirs);
            if (!IsOpponent(owner)) {
                continue;
            }
            int& threat = _weightedNeighbors[owner];
            if (counted.insert(theirs).second) {
                threat = SaturatingAdd(threat, ArmiesOn(theirs).AttackPowerOr(0));
            }
            if (!Contains(faced, owner)) {
                faced.push_back(owner);
                threat = SaturatingSubtract(threat, ArmiesOn(ours).DefensePower());
            }
        }
    }
}

bool BotState::PastTime(double seconds) const {
    const double elapsed = Timer.Elapsed().TotalSeconds();
    if (elapsed < seconds) {
        return false;
    }
    AILog::Log("BotMain", "PastTime {} seconds, at {} seconds", seconds, elapsed);
    return true;
}

std::vector<PlayerIDType> BotState::Opponents() const {
    return Select(PlayingOpponents(*this), &GamePlayer::ID);
}

bool BotState::PlayerControlsBonus(BonusIDType bonusID) const {
    return Map.Bonuses.at(bonusID).ControlsBonus(Standing) == PlayerID;
}

bool BotState::OpponentMightControlBonus(BonusIDType bonusID) const {
    std::optional<PlayerIDType> holder;
    for (const TerritoryIDType id : TerritoriesOf(bonusID)) {
        const PlayerIDType owner = OwnerOf(id);
        if (owner == TerritoryStanding::FogPlayerID) {
            continue;
        }
        if (!IsOpponent(owner) || holder.value_or(owner) != owner) {
            return false;
        }
        holder = owner;
    }
    return true;
}

float BotState::BonusFuzz(BonusIDType bonusID) const {
    return GetOrAdd(_bonusFuzz, bonusID, [this] { return static_cast<float>(Vary(0, -2, 2)); });
}

TerritoryList BotState::TerritoriesNotNearOpponent(int acceptableRangeFromOpponent) const {
    RingSearch danger(
        Map, Where(Keys(Standing.Territories), [this](TerritoryIDType id) { return IsOpponent(OwnerOf(id)); }));
    while (danger.Distance() < acceptableRangeFromOpponent) {
        danger.Advance();
    }
    return Where(OurTerritories(), [&](TerritoryIDType id) { return !danger.HasReached(id); });
}

int BotState::ArmiesToTake(const Armies& defenseArmies) const {
    Assert::Fatal(!defenseArmies.Fogged(), "ArmiesToTake called on fog");
    const int defense = defenseArmies.DefensePower();
    std::int64_t needed = RoundHalfAway(AttackersToKill(defense, Settings.OffenseKillRate) - 0.5);

    // Somebody has to survive to move in.
    if (needed == LossesAgainst(defense)) {
        ++needed;
    }
    if (Settings.RoundingMode == RoundingModeEnum::WeightedRandom &&
        (!UseRandomness || RandomUtility::RandomNumber(3) != 0)) {
        ++needed;
    }
    if (Settings.LuckModifier > 0) {
        needed += RoundHalfAway(Settings.LuckModifier / Vary(10, 2.5, 17.5) * static_cast<double>(needed));
    }
    return std::max(0, SaturateToInt(needed));
}

int BotState::ArmiesToTakeMultiAttack(std::span<const Armies> defenseArmiesOnManyTerritories) const {
    if (defenseArmiesOnManyTerritories.empty()) {
        return 0;
    }
    int needed = ArmiesToTake(defenseArmiesOnManyTerritories.back());
    for (const Armies& defenders : defenseArmiesOnManyTerritories | std::views::reverse | std::views::drop(1)) {
        const int toPassThrough = SaturatingAdd(Guard(), LossesAgainst(defenders.DefensePower()));
        needed = std::max(ArmiesToTake(defenders), SaturatingAdd(needed, toPassThrough));
    }
    return needed;
}

std::string BotState::BonusString(BonusIDType bonusID) const {
    return fmt::format("{} (id={} val={})", Map.Bonuses.at(bonusID).Name, bonusID, BonusValue(bonusID));
}

std::string BotState::TerrStrings(std::span<const TerritoryIDType> territories, std::string_view separator) const {
    return fmt::to_string(
        fmt::join(Select(territories, [this](TerritoryIDType id) { return TerrString(id); }), separator));
}

}  // namespace quorvel::Prod
