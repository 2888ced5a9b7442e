/*
 * Turns a Definition into a GameTemplate. Build creates the template, applies the rules, seats the
 * players and then adds the scenario and the level data where the definition calls for them.
 * Expand flattens range lists wherever single ids are needed. Seat numbers double as scenario
 * slots, which ties the result of MakeSeats to that of MakeScenario.
 */
#include "shared/model/templates/template_definition.hpp"

#include <algorithm>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/custom_scenario.hpp"

namespace quorvel::BuiltInTemplate {
namespace {

std::vector<int> Expand(const std::vector<Range>& ranges) {
    std::vector<int> ids;
    for (const Range& range : ranges) {
        for (int id = range.First; id <= range.Last; ++id) {
            ids.push_back(id);
        }
    }
    return ids;
}

void ApplyRules(const Definition& definition, GameTemplate& rules) {
    rules.FogLevel = definition.Fog;
    rules.Commanders = definition.Commanders;
    rules.NumberOfCardsToReceiveEachTurn = definition.CardPiecesPerTurn;
    for (const auto& card : definition.Cards) {
        rules.Cards.emplace(card->ID, card);
    }
    for (const auto& [worth, bonuses] : definition.Overrides) {
        for (const int bonus : Expand(bonuses)) {
            rules.OverriddenBonuses.emplace(BonusIDType(bonus), worth);
        }
    }
    // Runs after the assignments above so that a hook can override them; Build fills in seats,
    // scenario and level data later.
    if (definition.Rules) {
        definition.Rules(rules);
    }
}

std::vector<PlayerInvite> MakeSeats(const Definition& definition) {
    std::vector<PlayerInvite> seats(definition.AIs, {PlayerInvite::AIPlayer});
    if (definition.PlayerTakesPart) {
        // Inserting at the front moves the AIs up by one: with 2 AIs, the player is seat 0 and
        // they are 1 and 2.
        seats.insert(seats.begin(), PlayerInvite{PlayerInvite::LocalNonSignedInPlayer});
    }
    for (int seat = 0; seat < std::ssize(seats); ++seat) {
        if (!definition.Teams.empty()) {
            seats[seat].Team = TeamIDType(definition.Teams.at(seat));
        }
        if (!definition.Scenario.empty()) {
            seats[seat].Slot = SlotType(seat);
        }
    }
    return seats;
}

CustomScenario MakeScenario(const Definition& definition) {
    CustomScenario scenario;
    for (const auto& [slot, armies, territories] : definition.Scenario) {
        for (const int territory : Expand(territories)) {
            scenario.Populate(territory, slot, armies);
        }
    }
    // Looks the territory up among those populated above, so it has to run after that loop, and a
    // commander or boss needs a territory that some placement lists.
    const auto place = [&](SpecialUnitKind kind, int territory) {
        scenario.Territories.at(TerritoryIDType(territory)).EditUnits().push_back(SpecialUnit::CreateForScenario(kind));
    };
    for (const int territory : definition.CommandersOn) {
        place(SpecialUnitKind::Commander, territory);
    }
    if (definition.Boss) {
        place(definition.Boss->Kind, definition.Boss->On);
    }
    return scenario;
}

SinglePlayerLevelData MakeLevelData(const Definition& definition) {
    SinglePlayerLevelData level{.State = SinglePlayerLevelState::Public, .GoldStar = definition.GoldStar};
    level.IntroTextOpt = definition.Intro;
    for (const auto& [slot, name] : definition.Names) {
        level.SetNames[SlotType(slot)] = name;
    }
    for (const auto& [slot, color] : definition.Colors) {
        level.SetColors[SlotType(slot)] = color;
    }
    // Slot 0 is the player's seat when PlayerTakesPart is set.
    if (!definition.ExtraPieces.empty()) {
        level.CardModifiers[SlotType(0)] = {definition.ExtraPieces};
    }
    for (const std::string_view directive : definition.Directives) {
        level.AddAIDirective(std::string(directive));
    }
    return level;
}

}  // namespace

// Splits placements into single territories before sorting, so entries for 13, 11 and 12 come out
// as 11, 12, 13.
std::vector<Placement> InOrderOfIDs(const std::vector<Placement>& placements) {
    std::vector<Placement> singles;
    for (const auto& [slot, armies, territories] : placements) {
        for (const int territory : Expand(territories)) {
            singles.push_back({slot, armies, {territory}});
        }
    }
    // The sort is stable, so an id listed twice keeps its written order and the later placement
    // still replaces the earlier one.
    std::ranges::stable_sort(singles, {}, [](const Placement& single) { return single.On.front().First; });
    return singles;
}

GameTemplate Build(const Definition& definition) {
    GameTemplate built = GameTemplate::Create(
        definition.ID, definition.Category, std::string(definition.Name), definition.Map,
        definition.MapRevision ? *definition.MapRevision : MapConstants::GetRevision(definition.Map),
        definition.Distribution, std::string(definition.Description));
    ApplyRules(definition, built);
    built.InvitedPlayers = MakeSeats(definition);
    // CommandersOn and Boss are read in MakeScenario, so they have no effect in a definition
    // without a Scenario.
    if (!definition.Scenario.empty()) {
        built.CustomScenario = MakeScenario(definition);
    }
    if (definition.Category == TemplateCategoryType::SinglePlayerLevel) {
        built.SinglePlayerLevelData = MakeLevelData(definition);
    }
    return built;
}

}  // namespace quorvel::BuiltInTemplate
