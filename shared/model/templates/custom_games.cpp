// The templates from which players start games of their own.

#include "shared/model/cards/card_game.hpp"
#include "shared/model/templates/template_definition.hpp"

namespace quorvel::BuiltInTemplate {
namespace {

// Serves directly as the `Rules` of several definitions and as the first step of the Europe rules.
// It has the signature `Rules` expects, so adding a parameter would break those uses.
void FourTerritoriesEach(GameTemplate& rules) {
    rules.LimitDistributionTerritories = 4;
}

/// Three picks of four armies each, among wastelands.
void StrategicStart(GameTemplate& rules, int wastelands) {
    // Only the number of wastelands varies between callers, seven or five; their size is fixed
    // below. A change to any other value here reaches all the templates that call this, including
    // both strategic ones.
    rules.AutomaticTerritoryDistribution = false;
    rules.LimitDistributionTerritories = 3;
    rules.InitialNeutralsInDistribution = 4;
    rules.InitialPlayerArmiesPerTerritory = 4;
    rules.NumberOfWastelands = wastelands;
    rules.WastelandSize = 10;
}

// Kept apart from `StrategicStart` because the local deployments template wants that start without
// all of these order rules. The fields of the two do not overlap, so they may be called in either
// order.
void StrategicOrders(GameTemplate& rules) {
    rules.OneArmyStandsGuard = true;
    rules.AllowTransferOnly = true;
    rules.AllowAttackOnly = true;
    rules.AllowPercentageAttacks = true;
}

// Each call builds a new list, so the templates that use it do not share card objects. An edit
// here changes both the 1 v 1 and the local deployments template. Blockade has `Initial` equal to
// `Pieces`, 19 and 19, so raising one alone would end that match; the other kinds leave `Initial`
// at its default.
std::vector<ClonePtr<CardGame>> DuelCards() {
    return {
        Reinforcement({.Pieces = 4}, 5),
        Card<CardGameOrderPriority>({.Pieces = 6}),
        Card<CardGameOrderDelay>({.Pieces = 5}),
        Card<CardGameBlockade>({.Pieces = 19, .Initial = 19}, 3.51),
    };
}

}  // namespace

// These come first in `BuiltInTemplate::All()`, in the order written here. The ids are literals
// because the header has no named constants for them. A new one must differ from the ids in all
// the other tables that are joined into that list, not just from those in this function.
std::vector<Definition> QuickMultiPlayerGames() {
    // Designated initializers must follow the order in which `Definition` declares its fields, and
    // a field left out takes its default. The first entry lists no cards, which is what its
    // description promises to beginners.
    return {
        {
            .ID = TemplateIDType(2),
            .Name = "Beginner's game",
            .Description = "Great for first-timers.  This disables some of the extra features, such as cards, so new "
                           "players can focus on the basics.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::FinalEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Fog = GameFogLevel::NoFog,
            .Rules = FourTerritoriesEach,
        },
        {
            .ID = TemplateIDType(23),
            .Name = "Small Earth 1v1",
            .Description = "1v1 on the Small Earth map. One wasteland.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::SmallEarthBoardMapMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules =
                [](GameTemplate& rules) {
                    // Written out instead of calling `StrategicStart`, which would give three
                    // picks and also set the armies of neutrals and players. Here those stay at
                    // the template's defaults.
                    rules.AutomaticTerritoryDistribution = false;
                    rules.LimitDistributionTerritories = 2;
                    // The description names this number, so the two must change together.
                    rules.NumberOfWastelands = 1;
                    rules.WastelandSize = 10;
                },
            .Cards = {Reinforcement({.Pieces = 3}, 4)},
        },
        {
            .ID = TemplateIDType(22),
            .Name = "Europe 3v3",
            .Description = "3v3 on the Europe map. These are the same settings used in the 3v3 ladder.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::EuropeMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules =
                [](GameTemplate& rules) {
                    // Called first for its limit of four territories. The lines after it set other
                    // fields, so they do not undo it.
                    FourTerritoriesEach(rules);
                    rules.AutomaticTerritoryDistribution = false;
                    rules.InitialPlayerArmiesPerTerritory = 4;
                    // Only two of the four settings in `StrategicOrders` are wanted, so they are
                    // set one by one. Calling the helper would also turn on attack-only and
                    // percentage orders.
                    rules.OneArmyStandsGuard = true;
                    rules.AllowTransferOnly = true;
                },
        },
        {
            .ID = TemplateIDType(24),
            .Name = "Local Deployments Medium Earth",
            .Description = "Modified Medium Earth map with Local Deployments.  Local Deployments makes it so armies "
                           "earned from a bonus can only be deployed to that bonus.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::ModifiedMediumEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules =
                [](GameTemplate& rules) {
                    // The same start as the 1 v 1 template: three picks and seven wastelands of
                    // size 10.
                    StrategicStart(rules, 7);
                    // Higher than the 4 of the 1 v 1 template, although both use the same cards
                    // and the same `CardPiecesPerTurn`.
                    rules.MaxCardsHold = 10;
                    // The only setting taken from `StrategicOrders`; the other three keep their
                    // defaults.
                    rules.AllowTransferOnly = true;
                    // This is the rule that the template's name and description are about.
                    rules.LocalDeployments = true;
                },
            .CardPiecesPerTurn = 4,
            .Cards = DuelCards(),
        },
    };
}

// These entries use the named constants of the header, so other code can ask for them by name.
// Moving an entry changes its place in `All()` but not what a lookup by id finds.
std::vector<Definition> StandardMultiPlayerGames() {
    return {
        {
            .ID = Default,
            .Name = "Normal game",
            .Description = "All players are given a few territories on the Earth map and are allowed to grow.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::FinalEarthMapID,
            .Distribution = DistributionMode::FullDistribution,
            .Rules = FourTerritoriesEach,
            .Cards = {Reinforcement({.Pieces = 3}, 5)},
        },
        {
            .ID = Strategic1v1,
            .Name = "Strategic 1 v 1",
            .Description = "Match wits with another experienced player in a setup tailored for two players.  These "
                           "are the settings used by the 1 v 1 ladder.",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::ModifiedMediumEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules =
                [](GameTemplate& rules) {
                    // Seven wastelands, against five in the 2 v 2 template. The two helpers do the
                    // bulk of the work and only the card limit is particular to this template.
                    StrategicStart(rules, 7);
                    StrategicOrders(rules);
                    rules.MaxCardsHold = 4;
                },
            .CardPiecesPerTurn = 4,
            .Cards = DuelCards(),
        },
        {
            .ID = Strategic2v2,
            .Name = "Strategic 2 v 2",
            .Description = "Join up with a friend to match wits against another team.  Be sure to communicate - "
                           "teamwork is key!",
            .Category = TemplateCategoryType::BuiltInMP,
            .Map = MapConstants::FinalEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules =
                [](GameTemplate& rules) {
                    // The start and order rules are shared with the 1 v 1 template, so an edit to
                    // either helper changes both. The lines after the helpers hold what is
                    // particular to team play here.
                    StrategicStart(rules, 5);
                    StrategicOrders(rules);
                    rules.MaxCardsHold = 7;
                    rules.InstantSurrender = false;
                    // Two teams, as the name and description say; a different number would need
                    // new text as well.
                    rules.NumberOfFixedTeams = 2;
                },
            .CardPiecesPerTurn = 5,
            .Cards = {Reinforcement({.Pieces = 8}, 5), Card<CardGameOrderPriority>({.Pieces = 12}),
                      Card<CardGameOrderDelay>({.Pieces = 10}), Card<CardGameGift>({.Pieces = 30, .Initial = 15}),
                      Card<CardGameBlockade>({.Pieces = 40, .Initial = 28}, 5)},
            .Teams = {0},
        },
    };
}

// These close the list that `BuiltInTemplate::All()` returns. They differ from the multi-player
// tables in their category, `BuiltInSPE`.
std::vector<Definition> CustomSinglePlayerGames() {
    // The first entry has four AIs and no human player, and gives no `Rules`, so it runs on the
    // defaults. The second shares the name "Normal game" with `Default` but has its own id,
    // distribution mode and card values. Names are therefore not unique, and a template must be
    // looked up by id.
    return {
        {
            .ID = TemplateIDType(20),
            .Name = "Watch the AI play itself",
            .Description = "Sit back and root for your favorite color as a few AI players play a game without you",
            .Category = TemplateCategoryType::BuiltInSPE,
            .Map = MapConstants::FinalEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Fog = GameFogLevel::NoFog,
            .PlayerTakesPart = false,
            .AIs = 4,
        },
        {
            .ID = TemplateIDType(25),
            .Name = "Normal game",
            .Description = "All players are given a few territories on the Final Earth map and are allowed to grow.",
            .Category = TemplateCategoryType::BuiltInSPE,
            .Map = MapConstants::FinalEarthMapID,
            .Distribution = DistributionMode::RandomWarlordsDistribution,
            .Rules = FourTerritoriesEach,
            .Cards = {Reinforcement({.Pieces = 3}, 10)},
        },
    };
}

}  // namespace quorvel::BuiltInTemplate
