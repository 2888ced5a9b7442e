/*
 * Gives the computer's bosses their strength, their reaction to damage and the orders they issue.
 * HealthBoss takes its power from the health it has left and StagedBoss from its stage; Boss adds
 * that power to the stack in combat. PostDeploy and OnKilled change no game state themselves: they
 * work out what should happen and hand it to addOrder as an order. Wounds and new stages likewise
 * go into a changed copy of the unit. The helpers at the top choose territories for the spreading
 * clones and the raids.
 */
#include "shared/model/units/bosses.hpp"

#include <algorithm>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/orders/special_orders.hpp"
#include "shared/model/standing/game_standing.hpp"

namespace quorvel {
namespace {

// Turn 0 has to be ruled out separately, since 0 is divisible by every period.
bool IsEveryNthTurn(int turn, int period) {
    return turn > 0 && turn % period == 0;
}

/// The territories next to `ring` that are not yet `covered`, which they then are.
std::vector<TerritoryIDType> NextRing(const MapDetails& map, const std::vector<TerritoryIDType>& ring,
                                      HashSet<TerritoryIDType>& covered) {
    std::vector<TerritoryIDType> next;
    for (const TerritoryIDType id : ring) {
        for (const TerritoryIDType neighbour : Keys(map.Territories.at(id).ConnectedTo)) {
            // insert reports whether the id was new, so a territory reached from two members of
            // the ring, or lying in an earlier ring, is not listed again. This is also why
            // repeated calls end in an empty ring.
            if (covered.insert(neighbour).second) {
                next.push_back(neighbour);
            }
        }
    }
    return next;
}

/// The human player's territories that hold no special unit; every player's when all of them are AIs.
std::vector<TerritoryIDType> HumanTerritories(const GameZk& game, const GameStanding& standing) {
    const auto players = Values(game.Players);
    // The first player who is not an AI counts as the human. A null here widens the filter below
    // to the land of every player.
    const GamePlayer* human = SharedUtility::FirstOrNull(players, std::not_fn(&GamePlayer::IsAI));
    return SharedUtility::Where(Keys(standing.Territories), [&](TerritoryIDType id) {
        const TerritoryStanding& territory = standing.Territories.at(id);
        return !territory.IsNeutral() && (!human || territory.OwnerPlayerID == human->ID()) &&
               !territory.NumArmies.HasSpecialUnits();
    });
}

/// A territory of another player that borders one of the given ones.
std::optional<TerritoryIDType> PickBorderingRival(const MapDetails& map, const GameStanding& standing,
                                                  const std::vector<TerritoryIDType>& territories) {
    const auto rivalsOf = [&](TerritoryIDType id) {
        const PlayerIDType owner = standing.Territories.at(id).OwnerPlayerID;
        return SharedUtility::Where(Keys(map.Territories.at(id).ConnectedTo), [&](TerritoryIDType neighbourID) {
            const TerritoryStanding& neighbour = standing.Territories.at(neighbourID);
            return !neighbour.IsNeutral() && neighbour.OwnerPlayerID != owner;
        });
    };
    // Territories without a rival neighbour are dropped first, so that neither random draw is made
    // from an empty list.
    const auto front = SharedUtility::Where(territories, [&](TerritoryIDType id) { return !rivalsOf(id).empty(); });
    if (front.empty()) {
        return std::nullopt;
    }
    return RandomUtility::Random(rivalsOf(RandomUtility::Random(front)));
}

/// A raid reinforces a territory of an AI and seizes any other.
TerritoryModification Raid(const GameZk& game, const TerritoryStanding& target, PlayerIDType raider, int raidNumber) {
    // SetArmiesTo is a total, so a reinforcement starts from the present count. Raid number 3 adds
    // 33 armies for an AI, while any other territory passes to the raider with exactly 21.
    const GamePlayer* owner = SharedUtility::GetValueOrNull(game.Players, target.OwnerPlayerID);
    if (owner && owner->IsAI()) {
        return {.TerritoryID = target.ID, .SetArmiesTo = SaturatingAdd(target.NumArmies.NumArmies(), raidNumber * 11)};
    }
    return {.TerritoryID = target.ID, .SetOwnerOpt = raider, .SetArmiesTo = raidNumber * 7};
}

}  // namespace

int Boss::ModifyAttackPower(int attackPower) const {
    return SaturatingAdd(attackPower, Power());
}

int Boss::ModifyDefensePower(int defensePower) const {
    return SaturatingAdd(defensePower, Power());
}

std::string Boss::ReadableString(bool capital, const PlayerNameFn&, bool) const {
    return capital ? "Boss" : "boss";
}

std::optional<std::string> Boss::TextOverHead() const {
    return std::to_string(Power());
}

UnitDamage HealthBoss::CalcDamage(int damage) const {
    return DamageAgainstHealth(damage, Health);
}

SpecialUnitPtr HealthBoss::ApplyDamage(int damageDone) const {
    // Clone keeps the concrete class, Boss1 or Boss4, which this shared base cannot name. The new
    // health goes into the clone, so whoever still holds this boss sees the old value.
    const auto wounded = std::static_pointer_cast<HealthBoss>(Clone());
    wounded->Health = SaturatingSubtract(Health, damageDone);
    return wounded;
}

int HealthBoss::CanTakeDamageWithoutDying() const {
    return SaturatingSubtract(Health, 1);
}

std::string HealthBoss::ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const {
    const std::string name = Boss::ReadableString(capital, playerName, includeHealth);
    return includeHealth ? fmt::format("{} {}/{}", name, Health, MaxHealth) : name;
}

std::string HealthBoss::ToString() const {
    return fmt::format("Boss{} {} Health={}", Number(), ID, Health);
}

void HealthBoss::Fields(BinaryIO& io) {
    io("Health", Health);
    SpecialUnit::Fields(io);
}

bool HealthBoss::EqualsSpecific(const SpecialUnit& other) const {
    // static_cast checks nothing, so the caller must already have established that both units are
    // of the same kind.
    return Health == static_cast<const HealthBoss&>(other).Health;
}

std::string HealthBoss::SerializeSpecific() const {
    return std::to_string(Health);
}

void HealthBoss::DeserializeSpecific(std::string_view text) {
    Health = SharedUtility::ParseInt(text);
}

UnitDamage StagedBoss::CalcDamage(int damage) const {
    // One figure serves as both the damage needed to kill and the damage absorbed, the two roles
    // seen in CustomSpecialUnit::CalcDamage. A Boss2 at stage 2 passes 60 for both.
    return DamageAgainstThreshold(damage, Power(), Power());
}

std::string StagedBoss::ToString() const {
    return fmt::format("Boss{} {} Stage={}", Number(), ID, Stage);
}

void StagedBoss::Fields(BinaryIO& io) {
    io("Stage", Stage);
    SpecialUnit::Fields(io);
}

bool StagedBoss::EqualsSpecific(const SpecialUnit& other) const {
    return Stage == static_cast<const StagedBoss&>(other).Stage;
}

std::string StagedBoss::SerializeSpecific() const {
    return std::to_string(Stage);
}

void StagedBoss::DeserializeSpecific(std::string_view text) {
    // Any integer is accepted here; a stage outside 1 to 3 comes to light later, when Power
    // throws.
    Stage = SharedUtility::ParseInt(text);
}

void Boss1::PostDeploy(const MapDetails&, const GameZk& game, const GameStanding&, TerritoryIDType terrID,
                       const AddOrderFn& addOrder) const {
    const int turn = game.NumberOfLogicalTurns();
    if (IsEveryNthTurn(turn, 5)) {
        // The division is exact on these turns: turn 5 gives 1 * 13 - 3 = 10 armies, turn 10 gives
        // 23 and turn 15 gives 36.
        addOrder(std::make_shared<GameOrderDeploy>(OwnerID, turn / 5 * 13 - 3, terrID, /*free=*/true));
    }
}

int Boss2::Power() const {
    switch (Stage) {
        case 1: return 20;
        case 2: return 60;
        case 3: return 300;
        default: throw std::runtime_error(fmt::format("Unexpected stage {}", Stage));
    }
}

void Boss2::PostDeploy(const MapDetails&, const GameZk& game, const GameStanding&, TerritoryIDType,
                       const AddOrderFn& addOrder) const {
    if (!HasValidStage()) {
        throw std::runtime_error(fmt::format("Stage {}", Stage));
    }
    // Stage 1 waits for turn 10 and stage 2 for turn 13. Because the test is >= and not ==, a boss
    // that missed its turn can still grow on a later one.
    if (Stage < LastStage && game.NumberOfLogicalTurns() >= (Stage == 1 ? 10 : 13)) {
        addOrder(std::make_shared<GameOrderBossEvent>(OwnerID, ID, Number()));
    }
}

SpecialUnitPtr Boss2::StageUp() const {
    Assert::Fatal(Stage < LastStage, "Stage too high");
    const auto grown = Copy();
    ++grown->Stage;
    return grown;
}

std::shared_ptr<Boss3> Boss3::Create(PlayerIDType owner, int stage) {
    auto boss = SpecialUnitOf::Create(owner);
    boss->Stage = stage;
    return boss;
}

int Boss3::Power() const {
    if (!HasValidStage()) {
        throw std::runtime_error("Stage");
    }
    // Stages 1, 2 and 3 give 100, 90 and 80.
    return 110 - 10 * Stage;
}

// Each ring of territories around the dead boss gets at most one clone, with two chances in three.
void Boss3::OnKilled(const AddOrderFn& addOrder, TerritoryIDType terrOn, const MapDetails& map,
                     const GameStanding& standing) const {
    Assert::Fatal(HasValidStage(), "Invalid stage");
    // The last stage leaves nothing behind, not even an event. This bounds the family: one boss,
    // at most 4 clones, and at most 3 from each of those, which makes 12.
    if (Stage == LastStage) {
        return;
    }
    const auto event = std::make_shared<GameOrderBossEvent>(OwnerID, ID, Number());
    const std::size_t clones = Stage == 1 ? 4 : 3;
    const auto isVacant = [&](TerritoryIDType id) { return !standing.Territories.at(id).NumArmies.HasSpecialUnits(); };

    HashSet<TerritoryIDType> covered = {terrOn};
    for (auto ring = NextRing(map, {terrOn}, covered); !ring.empty() && event->ModifyTerritories.size() < clones;
         ring = NextRing(map, ring, covered)) {
        // The any_of test guarantees RandomWhere a candidate. A ring that the dice pass over is
        // not tried again; the search moves one step further out.
        if (RandomUtility::RandomNumber(3) != 0 && std::ranges::any_of(ring, isVacant)) {
            // Vacant means free of special units, not of armies: whatever stood there is set to 0
            // and the territory goes to the boss's owner.
            event->ModifyTerritories.push_back({.TerritoryID = RandomUtility::RandomWhere(ring, isVacant),
                                                .SetOwnerOpt = OwnerID,
                                                .SetArmiesTo = 0,
                                                .AddSpecialUnits = {Create(OwnerID, Stage + 1)}});
        }
    }
    addOrder(event);
}

std::string Boss3::ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const {
    return Boss::ReadableString(capital, playerName, includeHealth) + (Stage == 2   ? " clone"
                                                                       : Stage == 3 ? " clone clone"
                                                                                    : "");
}

// Raids take turns between the human's own land and the land along its border, until from turn 24 they hit both.
void Boss4::PostDeploy(const MapDetails& map, const GameZk& game, const GameStanding& standing, TerritoryIDType,
                       const AddOrderFn& addOrder) const {
    const int turn = game.NumberOfLogicalTurns();
    if (!IsEveryNthTurn(turn, 3)) {
        return;
    }
    const auto event = std::make_shared<GameOrderBossEvent>(OwnerID, ID, Number());
    const auto raid = [&](TerritoryIDType id) {
        // The turn is a multiple of 3 here, so raids are numbered without gaps: 1 on turn 3, 2 on
        // turn 6, 8 on turn 24.
        event->ModifyTerritories.push_back(Raid(game, standing.Territories.at(id), OwnerID, turn / 3));
    };
    const std::vector<TerritoryIDType> humanTerritories = HumanTerritories(game, standing);
    const bool hitsBoth = turn >= 24;
    const bool isBorderTurn = turn % 6 == 0;

    if (hitsBoth || isBorderTurn) {
        // A border turn before turn 24 that finds no rival raids nothing, though the event is
        // still added.
        if (const auto target = PickBorderingRival(map, standing, humanTerritories)) {
            raid(*target);
        }
    }
    if ((hitsBoth || !isBorderTurn) && !humanTerritories.empty()) {
        raid(RandomUtility::Random(humanTerritories));
    }
    addOrder(event);
}

std::string Boss4::ReadableString(bool capital, const PlayerNameFn& playerName, bool includeHealth) const {
    // With 250 health the lower-case form can read "boss 250/400", while the capitalised one is
    // just "Boss" even when health is asked for.
    return HealthBoss::ReadableString(capital, playerName, includeHealth && !capital);
}

}  // namespace quorvel
