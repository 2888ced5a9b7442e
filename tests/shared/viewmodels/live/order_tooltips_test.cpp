#include <gtest/gtest.h>

#include "shared/model/mods/mod.hpp"
#include "shared/model/orders/game_order_event.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/visuals/event_visuals.hpp"
#include "shared/viewmodels/live/visuals/placement_visuals.hpp"
#include "tests/support/model/builders.hpp"
#include "tests/support/viewmodels/fake_client.hpp"

namespace quorvel::test {
namespace {

constexpr PlayerIDType kNobody = TerritoryStanding::NeutralPlayerID;

/// A game of players 1 and 2 on three territories, the first two of which make "Bonus 1".
struct OrderTooltips : testing::Test, FakeClient {
    GameZk Game = GameBuilder(MapBuilder::Line(3).Bonus(1, 4, {1, 2})).Player(1).Player(2);
    GameLinks Links{GameIDType(12'000'000)};

    OrderTooltips() {
        SignInAs(1);
        Links.Settings = Game.SharedSettings();
        Links.Map = Game.SharedMap();
        Links.UpdateGameReference(Game);
    }

    std::string Describe(const GameOrderEvent& event) const { return EventVisual::Tooltip(Links, event); }
};

TEST_F(OrderTooltips, AnEventSaysWhoItIsForAndWhoSeesIt) {
    struct Case {
        PlayerIDType AssignedTo;
        std::optional<HashSet<PlayerIDType>> VisibleTo;
        std::string Expected;
    };
    const Case cases[] = {
        {kNobody, std::nullopt, "\nVisible to all players"},
        {kNobody, HashSet<PlayerIDType>{}, "\nNot visible to any players"},
        {Pid(1), HashSet<PlayerIDType>{}, "\nAssigned to Player 1\nVisible to assigned player only"},
        // A viewer who is not in the game is left out of the list.
        {Pid(2), HashSet<PlayerIDType>{Pid(2), Pid(77), Pid(1)},
         "\nAssigned to Player 2\nVisible to the following players only: Player 2, Player 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Describe(GameOrderEvent(c.AssignedTo, "", c.VisibleTo)), c.Expected);
    }
}

TEST_F(OrderTooltips, AnEventListsTheIncomesAndResourcesThatItChanges) {
    GameOrderEvent event(kNobody, "", std::nullopt, {},
                         GameOrderEvent::PlayerResources{{Pid(2), {{ResourceType::Gold, 40}}}},
                         {{.PlayerID = Pid(1), .Mod = 3, .BonusID = Bid(1)},
                          {.PlayerID = Pid(77), .Mod = 9},
                          {.PlayerID = Pid(2), .Mod = -2, .BonusID = Bid(42)}});
    event.SetAddResourceOpt({{Pid(1), {{ResourceType::Gold, -5}}}, {Pid(2), {{ResourceType::Gold, 6}}}});
    EXPECT_EQ(Describe(event),
              "\nAdds 3 to the income of Player 1 in bonus Bonus 1"
              "\nAdds -2 to the income of Player 2"
              "\nVisible to all players"
              "\nSet Player 2's gold to 40"
              "\nSubtract 5 to Player 1's gold"
              "\nAdd 6 to Player 2's gold");
}

TEST_F(OrderTooltips, EachChangedTerritoryIsOneLineOfPhrasesJoinedInEnglish) {
    const auto line = [this](const TerritoryModification& modification) {
        const std::string text = Describe(GameOrderEvent(kNobody, "", std::nullopt, {modification}));
        const std::string prefix = "\nVisible to all players";
        return text.substr(prefix.size());
    };
    EXPECT_EQ(
        line({.TerritoryID = Tid(2), .SetOwnerOpt = kNobody, .AddArmies = 3}),
        "\nModifies the territory Territory 2 in the following ways: sets the owner to neutral and adds 3 armies");
    EXPECT_EQ(line({.TerritoryID = Tid(2), .SetOwnerOpt = Pid(1), .SetArmiesTo = 5, .AddArmies = -3}),
              "\nModifies the territory Territory 2 in the following ways: sets the owner to Player 1, sets the number "
              "of armies to 5, and subtracts 3 armies");
    EXPECT_EQ(line({.TerritoryID = Tid(3),
                    .AddSpecialUnits = {Commander::Create(Pid(2))},
                    .SetStructuresOpt = StructureCounts{{StructureType::City, 2}},
                    .AddStructuresOpt = StructureCounts{{StructureType::ArmyCamp, -1}}}),
              "\nModifies the territory Territory 3 in the following ways: adds special units Player 2 (commander), "
              "sets the number of cities to 2, and modifies the number of ArmyCamp by -1");
    // Taking units away is not told.
    EXPECT_EQ(line({.TerritoryID = Tid(3), .RemoveSpecialUnitsOpt = HashSet<Guid>{Guid{}}}), "");
}

TEST_F(OrderTooltips, AnEventEndsWithItsCardsItsResultsMessagesAndItsMod) {
    Mod mod = Mod::Create(ModIDType(7), Pid(9), "Tanks", std::nullopt);
    Links.Mods.insert({ModIDType(7), mod});
    GameOrderEvent event(kNobody, "");
    event.ModID = ModIDType(7);
    event.SetAddCardPiecesOpt({{Pid(1), {{CardIDType(1), 2}}}, {Pid(2), {{CardIDType(1), -4}}}});
    event.ResultObj = std::make_shared<GameOrderEventResult>(R"({"ResultMessagesOpt": ["Boom", "Again"]})");
    EXPECT_EQ(Describe(event),
              "\nVisible to all players"
              "\nGive 2 Reinforcement Card pieces to Player 1"
              "\nRemove 4 Reinforcement Card pieces from Player 2"
              "\nBoom\nAgain"
              "\nCreated by mod: Tanks");

    // A mod the game does not know is not named.
    event.ModID = ModIDType(8);
    EXPECT_EQ(Describe(event).find("Created by mod"), std::string::npos);
}

TEST_F(OrderTooltips, ADeployNamesTheOtherPlayerAndWhetherItWasFree) {
    struct Case {
        int Player;
        bool Free;
        std::optional<std::string> Expected;
    };
    const Case cases[] = {
        {1, false, std::nullopt},       {1, true, "(free)"},
        {2, false, "Player: Player 2"}, {2, true, "Player: Player 2 (free)"},
        {77, false, std::nullopt},
    };
    for (const Case& c : cases) {
        GameOrderDeploy deploy(Pid(c.Player), 3, Tid(1), false);
        deploy.Free = c.Free;
        EXPECT_EQ(DeployVisual::Tooltip(Links, deploy), c.Expected) << c.Player << " " << c.Free;
    }
}

}  // namespace
}  // namespace quorvel::test
