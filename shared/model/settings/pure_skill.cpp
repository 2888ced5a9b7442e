/*
 * Judges whether settings leave anything to luck, and plans the changes that would take the luck
 * out. The verdict and the plan both start from the same `PureSkillFacts`, and overridden bonuses
 * pass exactly when no change to them would be planned, so the two agree. Each planned change
 * pairs a sentence for the player with a function to run later; no settings are touched until
 * `MakeChanges` runs those functions in order. Mods and blacklisted maps have no such change and
 * become obstacles.
 */
#include "shared/model/settings/pure_skill.hpp"

#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

using Change = PureSkillPlan::Change;

// The lambda copies the field pointer and the value, so the change can be applied long after this
// call has returned.
template <class Value>
Change Setting(std::string description, Value GameSettingsBase::*field, Value value) {
    return {std::move(description), [=](GameSettingsBase& settings) { settings.*field = value; }};
}

/// The cards of which pieces can be drawn at random.
std::vector<CardIDType> WeightedCards(const CardGames& cards) {
    return SharedUtility::Where(Keys(cards), [&](CardIDType id) { return cards.at(id)->Weight > 0; });
}

// With three weighted cards, three pieces are given each turn and each card has a minimum of 1.
// The minimums then add up to 3, the number given, which is what `IsFixedCardDistribution` asks
// for.
Change OnePieceOfEach(const std::vector<CardIDType>& cards) {
    return {fmt::format("Number of cards to receive each turn will be set to {} and card minimums will be set to 1",
                        cards.size()),
            [cards](GameSettingsBase& settings) {
                settings.NumberOfCardsToReceiveEachTurn = SharedUtility::Count(cards);
                for (const CardIDType id : cards) {
                    // A card that the settings do not hold is passed over rather than added.
                    if (ClonePtr<CardGame>* card = SharedUtility::GetValueOrNull(settings.Cards, id)) {
                        (*card)->MinimumPiecesPerTurn = 1;
                    }
                }
            }};
}

Change RandomWarlords() {
    return {"Distribution mode will be set to Random Warlords", [](GameSettingsBase& settings) {
                settings.DistributionModeID = DistributionMode::RandomWarlordsDistribution;
                settings.CustomScenario = nullptr;
            }};
}

/// One change for each override that goes too far up, or that is one too many going down.
std::vector<Change> BonusChanges(const Dictionary<BonusIDType, int>& overriddenBonuses, const MapDetails& map) {
    std::vector<Change> changes;
    // The number of overrides that may still lie below the map's own amount. On a map with 20
    // bonuses it starts at 6, so a seventh lowered one is reset.
    int mayLower = MaxBonusesCanReduceForPureSkill(SharedUtility::Count(map.Bonuses));
    for (const auto& [id, value] : overriddenBonuses) {
        const BonusDetails* bonus = SharedUtility::GetValueOrNull(map.Bonuses, id);
        if (!bonus) {
            continue;
        }
        // For a bonus of 5 the limit is 7: an override of 7 stays and one of 8 is cut to 7. The
        // addition saturates, so an amount near the largest int does not wrap round.
        const int most = SaturatingAdd(bonus->Amount, MaxBonusIncreaseForPureSkill);
        if (value > most) {
            changes.push_back(
                {fmt::format(R"(Overridden bonus "{}" will be reduced from {} to {})", bonus->Name, value, most),
                 [id, most](GameSettingsBase& settings) { settings.OverriddenBonuses[id] = most; }});
        } else if (value < bonus->Amount && --mayLower < 0) {
            // Which lowered overrides survive depends on the order in which the dictionary is
            // walked, as the first ones use up the allowance.
            changes.push_back({fmt::format(R"(Overriden bonus "{}" will be reset)", bonus->Name),
                               [id](GameSettingsBase& settings) { settings.OverriddenBonuses.erase(id); }});
        }
    }
    return changes;
}

}  // namespace

PureSkillFacts PureSkillFacts::Of(const GameSettingsBase& settings) {
    return {.LuckModifier = settings.LuckModifier,
            .AutoDistribution = settings.AutomaticTerritoryDistribution,
            .RoundingMode = settings.RoundingMode,
            .MoveOrder = settings.MoveOrder,
            .FixedCardDistribution = IsFixedCardDistribution(settings.Cards, settings.NumberOfCardsToReceiveEachTurn),
            .HasMods = settings.HasMods()};
}

PureSkillFacts PureSkillFacts::Of(const GameSettingsBase& settings, const MapDetails& map) {
    PureSkillFacts facts = Of(settings);
    facts.DistributionIsPureSkill = map.IsPureSkillDistribution(settings.DistributionModeID);
    // A map without a family counts as not blacklisted.
    facts.MapIsBlacklisted = map.FamilyForClient && map.FamilyForClient->IsBlacklisted;
    facts.OverriddenBonusesArePureSkill = quorvel::OverriddenBonusesArePureSkill(settings.OverriddenBonuses, map);
    return facts;
}

// Facts taken from the settings alone can pass here and still fail once the map is known, since
// the map's facts default to values that pass.
bool IsPureSkill(const PureSkillFacts& facts) {
    return facts.LuckModifier == 0 && !facts.AutoDistribution &&
           facts.RoundingMode == RoundingModeEnum::StraightRound && facts.MoveOrder == MoveOrderEnum::NoLuckCycle &&
           facts.FixedCardDistribution && facts.DistributionIsPureSkill && !facts.MapIsBlacklisted &&
           facts.OverriddenBonusesArePureSkill && !facts.HasMods;
}

bool IsPureSkill(const GameSettingsBase& settings, const MapDetails& map) {
    return IsPureSkill(PureSkillFacts::Of(settings, map));
}

// With fewer than two weighted cards there is nothing to draw between. Otherwise the minimums must
// use up the turn's pieces exactly: three cards with a minimum of 1 and four pieces a turn leave
// one piece to chance.
bool IsFixedCardDistribution(const CardGames& cards, int numCardsPerTurn) {
    const std::vector<CardIDType> weighted = WeightedCards(cards);
    // Summed in 64 bits, so that large minimums cannot overflow.
    const auto minimumOf = [&](CardIDType id) { return std::int64_t{cards.at(id)->MinimumPiecesPerTurn}; };
    return weighted.size() < 2 || SharedUtility::Sum(weighted, minimumOf) == numCardsPerTurn;
}

bool OverriddenBonusesArePureSkill(const Dictionary<BonusIDType, int>& overriddenBonuses, const MapDetails& map) {
    return BonusChanges(overriddenBonuses, map).empty();
}

int MaxBonusesCanReduceForPureSkill(int numBonuses) {
    return SharedUtility::Round(numBonuses * 0.3);
}

std::string PureSkillPlan::Description() const {
    std::string text;
    for (const Change& change : Changes) {
        text += change.Description + "\n";
    }
    return text;
}

// The changes carry the ids and limits found when the plan was made, so `settings` should be the
// ones it was made from.
void PureSkillPlan::MakeChanges(GameSettingsBase& settings) const {
    for (const Change& change : Changes) {
        change.Apply(settings);
    }
}

PureSkillPlan MakePureSkill(const GameSettingsBase& settings, const MapDetails& map) {
    const PureSkillFacts facts = PureSkillFacts::Of(settings, map);
    PureSkillPlan plan;
    // The change is built even when it is not needed, which is harmless because building one
    // modifies no settings.
    const auto changeIf = [&](bool needed, Change change) {
        if (needed) {
            plan.Changes.push_back(std::move(change));
        }
    };

    changeIf(facts.LuckModifier != 0, Setting("Luck modifier will be set to 0", &GameSettingsBase::LuckModifier, 0.0));
    changeIf(facts.AutoDistribution, Setting("Players will get to pick their territories",
                                             &GameSettingsBase::AutomaticTerritoryDistribution, false));
    changeIf(facts.RoundingMode != RoundingModeEnum::StraightRound,
             Setting("Rounding mode will be set to Straight Round", &GameSettingsBase::RoundingMode,
                     RoundingModeEnum::StraightRound));
    changeIf(
        facts.MoveOrder != MoveOrderEnum::NoLuckCycle,
        Setting("Move order will be set to No Luck Cyclic", &GameSettingsBase::MoveOrder, MoveOrderEnum::NoLuckCycle));
    changeIf(!facts.FixedCardDistribution, OnePieceOfEach(WeightedCards(settings.Cards)));
    changeIf(!facts.DistributionIsPureSkill, RandomWarlords());
    // Needs no condition, as the list is empty when the overrides already pass.
    SharedUtility::AddRange(plan.Changes, BonusChanges(settings.OverriddenBonuses, map));

    // Obstacles do not hold back the changes above; a plan can have both.
    if (facts.HasMods) {
        plan.Obstacles.emplace_back("A game with mods cannot be pure skill.  Remove the mods to make it one.");
    }
    if (facts.MapIsBlacklisted) {
        plan.Obstacles.emplace_back("Games on this map cannot be pure skill.  Choose another map to make it one.");
    }
    return plan;
}

}  // namespace quorvel
