/*
 * Checks how a new game is built from a template, a map and a list of invites, and which input is
 * refused on the way. Most tests edit the fixture's Map and Rules and then call Create, which
 * stores the invites in Rules and builds the game on a copy of Map, so an edit must come before
 * the Create it is meant for. Standings are compared as text, one owner:armies entry per
 * territory, with a star where a special unit stands. Where chance decides the outcome, tests fix
 * a seed, count matching entries or accept either arrangement. Hooks on LocalHost supply the
 * signed-in account and the preferred colour.
 */
#include <set>

#include "shared/authority/local/local_host.hpp"
#include "shared/authority/setup/server_game_validate.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/units/bosses.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/players/player.hpp"
#include "tests/shared/authority/fixture.hpp"

namespace quorvel::test {
namespace {

using namespace SharedUtility;
using testing::ElementsAre;
using Invites = std::vector<PlayerInvite>;

const PlayerInvite kHuman{PlayerInvite::LocalNonSignedInPlayer};
const PlayerInvite kAI{PlayerInvite::AIPlayer};

// Takes the invite by value, so the shared kHuman and kAI constants stay without a team and can be
// used again in the next list.
PlayerInvite OnTeam(PlayerInvite invite, int team) {
    invite.Team = TeamIDType(team);
    return invite;
}

PlayerInvite InSlot(PlayerInvite invite, int slot) {
    invite.Slot = SlotType(slot);
    return invite;
}

struct NewGame : testing::Test {
    // 41 is one more than a multiple of four, so an even deal among four players has to leave a
    // territory over.
    MapDetails Map = CreateGridMap({.Territories = 41});
    GameTemplate Rules;

    NewGame() {
        Rules.TemplateName = "Test";
        Rules.MapID = Map.ID;
    }
    ~NewGame() override { EndRun(); }

    ServerGameSP Create(const Invites& invites) {
        // Each call replaces the whole invite list, so one test can create several games in a row;
        // every other change to Rules carries over from one call to the next.
        Rules.InvitedPlayers = invites;
        return ServerGameSP::CreateLevel(GameIDType(111), Rules, std::make_shared<MapDetails>(Map));
    }

    /// Territories 1 and 2 are slot 0's, and 3 is slot 1's.
    void UseScenario() {
        // Territory 4 is left out of the scenario on purpose and shows up as the neutral 0:2. The
        // last argument on territory 1 marks the commander's place, which gives 1:6* once
        // Commanders is on.
        Map = CreateGridMap({.Territories = 4});
        Rules.DistributionModeID = DistributionMode::CustomScenario;
        Rules.CustomScenario = CustomScenario();
        Rules.CustomScenario->Populate(1, 0, 6, true);
        Rules.CustomScenario->Populate(2, 0, 7);
        Rules.CustomScenario->Populate(3, 1, 8);
    }

    /// Scenario 0 is territories 1 to 3, and scenario 1 is 4 to 6.
    void UseMapScenarios() {
        // Territories 7 and 8 belong to neither scenario, so they stay neutral and give the tests
        // something that no team may pick.
        Map = CreateGridMap({.Territories = 8});
        ScenarioDistribution sides{.Names = {{0, "West"}, {1, "East"}}};
        for (int id = 1; id <= 6; ++id) {
            sides.Territories[Tid(id)] = id <= 3 ? 0 : 1;
        }
        Rules.DistributionModeID = Map.CreateDistributionMode(sides).ID;
    }

    // Compares the whole text of a territory, so 4:5 does not count 4:5*, where a commander
    // stands. It reads the standing of turn zero, which has to exist: call it on games whose
    // territories are dealt automatically.
    static int CountShown(const ServerGame& game, std::string_view text) {
        const GameStanding& standing = *game.TurnZeroStanding;
        return CountWhere(Keys(standing.Territories),
                          [&](TerritoryIDType id) { return Shown(standing, id.GetValue()) == text; });
    }

    static TerritoryPicks Picks(std::initializer_list<int> ids) { return Select(ids, Tid); }
};

TEST_F(NewGame, TerritoriesAreDealtEvenlyUpToTheLimit) {
    ServerGameSP game = Create({kHuman, kAI, kAI, kAI});
    // 41 territories among four players make ten each, and the one left over stays neutral with
    // two armies.
    EXPECT_THAT(
        Select(std::array{"1:5", "2:5", "3:5", "4:5", "0:2"}, [&](auto text) { return CountShown(game, text); }),
        ElementsAre(10, 10, 10, 10, 1));

    Rules.LimitDistributionTerritories = 3;
    Rules.Commanders = true;
    Rules.NumberOfWastelands = 4;
    game = Create({kHuman, kAI, kAI, kAI});
    // The limit gives each player three territories, one of them with the commander: player 4
    // shows two plain and one starred. Four wastelands hold 100 each, and 41 - 4 x 3 - 4 leaves 25
    // ordinary neutrals.
    EXPECT_THAT(Select(std::array{"4:5", "4:5*", "0:100", "0:2"}, [&](auto text) { return CountShown(game, text); }),
                ElementsAre(2, 1, 4, 25));
}

TEST_F(NewGame, WastelandsLeaveATerritoryForEachPlayer) {
    // Only three territories may be dealt, and 38 lie outside them. The 39th wasteland therefore
    // has to take one of the three, which leaves exactly one for each of the two players; a 40th
    // would leave someone with nothing.
    Rules.DistributionModeID = Map.CreateDistributionMode(NormalDistribution{{Tid(1), Tid(2), Tid(3)}}).ID;
    Rules.NumberOfWastelands = 39;
    const ServerGameSP game = Create({kHuman, kAI});
    EXPECT_EQ(CountShown(game, "0:100"), 39);
    EXPECT_EQ(CountShown(game, "1:5") + CountShown(game, "2:5"), 2);
}

TEST_F(NewGame, RandomTeamsFillUpInTurnAndPoolTheirCards) {
    Rules.AtStartDivideIntoTeamsOf = 3;
    // Four pieces make a card and each player starts with two. The team of three pools six pieces,
    // which is one whole card and two pieces; the team of one keeps its two pieces and has no
    // card.
    Rules.SetCard(CardGameBomb(4, 0, 1, 2));
    const ServerGameSP game = Create({kHuman, kAI, kAI, kAI});
    std::vector<std::tuple<int, int, int>> teams;
    for (const auto& team : game.Game.GetTeams()) {
        // Cards are stored under the ID of the team, not of the player, so any member of a team
        // leads to the same hand.
        const PlayerCards& hand = game.TurnZeroStanding->Cards.at(team.front()->ID());
        teams.emplace_back(Count(team), Count(hand.WholeCards), hand.Pieces.at(CardType::Bomb.CardID));
    }
    EXPECT_THAT(teams, ElementsAre(std::tuple(3, 1, 2), std::tuple(1, 0, 2)));
}

TEST_F(NewGame, AnAIsColourNeverReadsAsNeutralWhileOthersAreFree) {
    const std::set<std::string> neutralLooking{"Dark Gray", "Charcoal",  "Smoky Black", "Ivory",      "Peach",
                                               "Pink Lace", "Artichoke", "Tuscany",     "Copper Rose"};
    std::set<std::string> taken;
    // Twenty seeds with nine AIs each make 180 draws. The set keeps every distinct name, and the
    // lower bound on its size stops the loop below from passing on just a few colours.
    for (int seed = 1; seed <= 20; ++seed) {
        const ScopedRandomSeed chance(seed);
        const ServerGameSP game = Create({kHuman, kAI, kAI, kAI, kAI, kAI, kAI, kAI, kAI, kAI});
        for (const GamePlayer& player : Values(game.Game.Players)) {
            if (player.IsAI()) {
                taken.insert(player.Color->Name());
            }
        }
    }
    EXPECT_GE(taken.size(), 15u) << "the AIs still draw from many colours";
    for (const std::string& name : taken) {
        EXPECT_FALSE(neutralLooking.contains(name)) << name;
    }
}

TEST_F(NewGame, ALevelPlacesItsUnitsAndDressesItsSeats) {
    UseScenario();
    Rules.Commanders = true;
    // Territory 3 was populated without a commander, so the star in 2:8* can only come from this
    // boss.
    Rules.CustomScenario->Territories.at(Tid(3)).SpecialUnits =
        std::vector<std::shared_ptr<const SpecialUnit>>{Boss1::CreateForScenario()};
    Rules.SetCard(CardGameBomb(2, 0, 1, 0));
    // Two pieces make a bomb card here and nobody starts with any, so the modifier of two pieces
    // for slot 0 is what gives player 1 one whole card. The name for slot 0 must have no effect,
    // because the human sits there and stays "You".
    Rules.SinglePlayerLevelData = {.SetNames = {{SlotType(0), "Ignored"}, {SlotType(1), "Warlord"}},
                                   .SetColors = {{SlotType(1), 9}},
                                   .CardModifiers = {{SlotType(0), {{{CardType::Bomb.CardID, 2}}}}}};
    const ServerGameSP game = Create({InSlot(kHuman, 0), InSlot(kAI, 1)});

    EXPECT_EQ(Shown(game), "1:6* 1:7 2:8* 0:2");
    EXPECT_EQ(game.Game.Players.at(Pid(1)).DisplayName(), "You");
    EXPECT_EQ(game.Game.Players.at(Pid(2)).DisplayName(), "Warlord");
    EXPECT_EQ(game.Game.Players.at(Pid(2)).Color, GameColor{9});
    EXPECT_EQ(game.TurnZeroStanding->Cards.at(Pid(1)).WholeCards.size(), 1u);
    EXPECT_EQ(game.TurnZeroStanding->Cards, game.LatestTurnStanding->Cards);
    // A level starts with a recorded win of false, which is not the same as having no value: a
    // custom game has none at all.
    EXPECT_EQ(game.RecordedWin, false);
}

TEST_F(NewGame, WaitsForNobodyAndNeverDressesAnAIAsTheHuman) {
    Rules.RealTimeGame = true;
    Rules.DirectBootTime = Rules.AutoBootTime = TimeSpan::FromMinutes(5);
    UseScenario();
    // The level asks for the very colour that the player has chosen, for an AI seated before the player.
    Rules.SinglePlayerLevelData = {.SetColors = {{SlotType(1), 9}}};
    LocalHost::Current().DefaultColor = [] { return GameColor{9}; };
    // Players are numbered in the order of the invites, not of the slots: the AI in slot 1 becomes
    // player 1 and the human in slot 0 becomes player 2. The AI is therefore dressed first and
    // could take colour 9 before the human gets it.
    const Invites invites{InSlot(kAI, 1), InSlot(kHuman, 0)};
    // The AI's replacement colour is drawn by chance, so several seeds are tried: it must have
    // some colour, and never the human's.
    for (const int seed : {1, 2, 3}) {
        const ScopedRandomSeed chance(seed);
        const ServerGameSP game = Create(invites);
        EXPECT_EQ(game.Game.Players.at(Pid(2)).Color, GameColor{9});
        EXPECT_NE(game.Game.Players.at(Pid(1)).Color, GameColor{9});
        EXPECT_TRUE(game.Game.Players.at(Pid(1)).Color.has_value());
        // The template asked for real time and five-minute boot times. The game drops all three:
        // it is not real-time, direct boot becomes four hours and auto boot never comes.
        EXPECT_FALSE(game.Settings().RealTimeGame);
        EXPECT_EQ(game.Settings().DirectBootTime, TimeSpan::FromHours(4));
        EXPECT_EQ(game.Settings().AutoBootTime, TimeSpan::MaxValue);
    }

    const ServerGameSP game = Create(invites);
    EXPECT_EQ(game.Game.Players.at(Pid(1)).DisplayName(), "AI 1");
    EXPECT_THAT(game.ClientPlayers.at(Pid(1)).Email, testing::StartsWith("AI_1@"));
    EXPECT_EQ(game.ClientPlayers.at(Pid(2)).Email, PlayerInvite::LocalNonSignedInPlayer);

    // A game of the player's own making is no level: it has no win to record.
    GameStartSettings mine = GameStartSettings::CreateFromTemplate(Rules, true);
    mine.Name = "Mine";
    const ServerGameSP custom =
        ServerGameSP::CreateCustomGame(GameIDType(112), mine, invites, 0, std::make_shared<MapDetails>(Map), true);
    EXPECT_TRUE(custom.IsCustomGame);
    EXPECT_EQ(custom.RecordedWin, std::nullopt);
    EXPECT_FALSE(game.IsCustomGame);
}

TEST_F(NewGame, PicksSnakeAndTheFirstGetsTheCommander) {
    Map = CreateGridMap({.Territories = 7});
    Rules.AutomaticTerritoryDistribution = false;
    Rules.Commanders = true;
    ServerGameSP game = Create({kHuman, kAI});
    // Fixes who picks first, so that the deal below can be worked out by hand.
    game.CyclicMoveOrder = {Pid(1), Pid(2)};

    const auto refusal = [&](std::initializer_list<int> ids) {
        return RefusalOf([&] { game.TerritoriesPicked(Pid(1), Picks(ids)); });
    };
    // Three picks are enough here, as the accepted list of 7, 6 and 5 shows. The other two bad
    // lists are three long as well, so each is refused for its own fault and not for its length.
    EXPECT_EQ(refusal({1, 2}), ErrorTypes::NotEnoughPicks);
    EXPECT_EQ(refusal({1, 2, 1}), ErrorTypes::DuplicateTerritoryID);
    EXPECT_EQ(refusal({1, 2, 99}), ErrorTypes::InvalidTerritory);

    // The result tells whether the picks completed the deal. It is false while player 2 is still
    // missing, even when player 1 picks again, and the second list replaces the first. Picking
    // twice still leaves one speed sample.
    EXPECT_FALSE(game.TerritoriesPicked(Pid(1), Picks({7, 6, 5})));
    EXPECT_FALSE(game.TerritoriesPicked(Pid(1), Picks({1, 2, 3, 4, 5, 6, 7})));
    EXPECT_EQ(game.Game.Players.at(Pid(1)).SpeedSamplesForBoot.size(), 1u);
    EXPECT_TRUE(game.TerritoriesPicked(Pid(2), Picks({1, 2, 3, 4, 5, 6, 7})));
    // Both want 1 to 7 in order, and the turn to pick runs 1, 2, 2, 1, 1, 2. Player 1 gets 1, 4
    // and 5, player 2 gets 2, 3 and 6, and 7 is left neutral. Each commander stands on its owner's
    // first pick. Had the list that began with 7 still counted, player 1 would hold 7.
    EXPECT_EQ(Shown(game), "1:5* 2:5* 2:5 1:5 1:5 2:5 0:2");
    // The distribution standing is kept apart from the game's own: territory 1 does not take its
    // new owner there.
    EXPECT_EQ(Shown(*game.DistributionStanding, 1), "-2:0");
    EXPECT_EQ(RefusalOf([&] { game.GetTerritoryPicks(Pid(1), Pid(2)); }), ErrorTypes::CannotGetOpponentsPicks);
}

TEST_F(NewGame, TeamsShareTheirScenarioOfTheMap) {
    UseMapScenarios();
    const Invites invites{OnTeam(kHuman, 0), OnTeam(kAI, 0), OnTeam(kAI, 1)};
    ServerGameSP game = Create(invites);
    // Chance decides which team gets which scenario, so the pattern accepts both. Player 3 is
    // alone and holds all three territories of one, players 1 and 2 share the other in any mix,
    // and 7 and 8 stay neutral.
    EXPECT_THAT(Shown(game), testing::ContainsRegex("^(3:5 3:5 3:5 ([12]:5 ){3}|([12]:5 ){3}3:5 3:5 3:5 )0:2 0:2$"));

    Rules.AutomaticTerritoryDistribution = false;
    game = Create(invites);
    // The first territory of a scenario is 1 or 4, so 5 - ours gives the first one of the other: 5
    // - 1 = 4 and 5 - 4 = 1.
    const int ours = game.Game.Players.at(Pid(1)).ScenarioID == 0 ? 1 : 4;
    const int theirs = 5 - ours;
    EXPECT_EQ(RefusalOf([&] { game.TerritoriesPicked(Pid(1), Picks({theirs})); }),
              ErrorTypes::CannotPickAnotherScenario);
    EXPECT_EQ(RefusalOf([&] { game.TerritoriesPicked(Pid(1), Picks({7})); }), ErrorTypes::CannotPickNeutral);
    game.TerritoriesPicked(Pid(1), Picks({ours}));
    // Before the deal a player can read a teammate's picks, while player 3, who has no teammate,
    // gets an empty collection rather than none.
    EXPECT_EQ(game.GetLatestGameInfo(Pid(2)).TeammatesOrders->at(Pid(1)).Picks, Picks({ours}));
    EXPECT_TRUE(game.GetLatestGameInfo(Pid(3)).TeammatesOrders->empty());
    game.TerritoriesPicked(Pid(2), Picks({ours, ours + 1}));
    game.TerritoriesPicked(Pid(3), Picks({theirs}));
    // Both teammates put the same territory first; player 1 gets it and player 2 falls back on the
    // second choice. Nobody picked the third territory of that scenario, yet it goes to player 1,
    // and player 3 holds three after a single pick: what the picks leave open within a scenario is
    // still dealt out.
    EXPECT_THAT(Shown(game), testing::AllOf(testing::HasSubstr("1:5 2:5 1:5"), testing::HasSubstr("3:5 3:5 3:5")));
}

TEST_F(NewGame, GeneratedIdsAvoidTheSignedInPlayerAndNamedIds) {
    const auto idsOf = [&](const Invites& invites) {
        const ServerGameSP game = Create(invites);
        return Select(Keys(game.Game.Players), &PlayerIDType::GetValue);
    };
    EXPECT_THAT(idsOf({kAI, kHuman, kAI}), ElementsAre(1, 2, 3));
    // The seat that names ID 1 keeps it although the AI comes first, so the AI moves on to 2. The
    // keys come back in seat order, not sorted, which is why 2 stands before 1.
    EXPECT_THAT(idsOf({kAI, {"1"}}), ElementsAre(2, 1));

    const Player account = Player::Create(Pid(1), std::nullopt, "Ann");
    LocalHost::Current().SignedInPlayer = [&] { return &account; };
    LocalHost::Current().SignedInEmail = [] { return "ann@example.com"; };
    // The signed-in account owns ID 1, so the human's seat takes it and the AIs get 2 and 3 around
    // it.
    EXPECT_THAT(idsOf({kAI, kHuman, kAI}), ElementsAre(2, 1, 3));
}

TEST_F(NewGame, SigningInTakesOverTheSeatAndSwapsColours) {
    ServerGameSP game = Create({kHuman, kAI});
    Player account = Player::Create(Pid(500), std::nullopt, "Ann");
    // Gives the account the very colour the AI already wears. The sign-in must then move the AI to
    // another colour, or two players would look alike.
    account.DefaultColor = game.Game.Players.at(Pid(2)).Color;
    LocalHost::Current().SignedInPlayer = [&] { return &account; };
    LocalHost::Current().SignedInEmail = [] { return "ann@example.com"; };
    game.ChangeUnauthToAuthedPlayer();

    // The seat is still found under player 1 although the account's own ID is 500: signing in
    // changes name, colour and email but not the key.
    EXPECT_EQ(game.Game.Players.at(Pid(1)).DisplayName(), "Ann");
    EXPECT_EQ(game.Game.Players.at(Pid(1)).Color, account.DefaultColor);
    EXPECT_EQ(game.Game.Players.at(Pid(2)).Color, GameColor{0});
    EXPECT_EQ(game.ClientPlayers.at(Pid(1)).Email, "ann@example.com");
}

TEST_F(NewGame, BadInvitesAreRefused) {
    using enum ErrorTypes;
    // Runs each list through Create under the current Rules and Map, so the same helper serves
    // both before and after the scenario is set.
    const auto expectRefusals = [&](std::initializer_list<std::pair<Invites, ErrorTypes>> cases) {
        for (const auto& each : cases) {
            EXPECT_EQ(RefusalOf([&] { Create(each.first); }), each.second) << ToString(each.second);
        }
    };
    expectRefusals({{{kHuman}, TooFewPlayers},
                    {Invites(42, kAI), TooManyPlayers},
                    {{OnTeam(kHuman, 0), kAI}, CannotMixTeamsAndNonTeams},
                    {{OnTeam(kHuman, 0), OnTeam(kAI, 0)}, CannotHaveOnlyOneTeam},
                    {{{std::string(256, 'a')}, kAI}, StringTooLong},
                    {{InSlot(kHuman, 0), kAI}, CannotAssignSlotsWithoutCustomScenario}});
    // A second local human raises a plain invalid_argument rather than one of the ErrorTypes, so
    // it cannot go in the table above.
    EXPECT_THROW(Create({kHuman, kHuman}), std::invalid_argument);

    UseScenario();
    expectRefusals({{{InSlot(kHuman, 0), kAI}, AllSeatsMustHaveASlot},
                    {{InSlot(kHuman, 0), InSlot(kAI, 0)}, CannotAssignSameSlotToMoreThanOneSeat},
                    {{InSlot(kHuman, 0), InSlot(kAI, 5)}, SlotNotInScenario}});
    // Teams of two in a game of two would put everybody on one side.
    Rules.AtStartDivideIntoTeamsOf = 2;
    expectRefusals({{{kHuman, kAI}, InvalidTeams}});
}

TEST_F(NewGame, AnOnlineGameLimitsItsInvitesByItsCreatorAndNeedsTwoHumansBesideItsAIs) {
    Player creator = Player::Create(Pid(1), std::nullopt, "Ann");
    Map.FamilyForClient.emplace().CreatedBy = Pid(2);
    // The checks come in by value, so adding the creator never leaks into the next case. This
    // validates the invites alone and creates no game.
    const auto refusal = [&](const Invites& invites, ServerGameValidate::InviteChecks checks = {}) {
        checks.CreatorOpt = &creator;
        return RefusalOf([&] { ServerGameValidate::ValidateInviteStrings(invites, Rules, Map, checks); });
    };
    const auto people = [](int count) {
        // The IDs start at 10, so they are all different and none is the creator's own.
        return Select(std::views::iota(10, 10 + count), [](int id) { return PlayerInvite{std::to_string(id)}; });
    };

    // Everybody may invite twenty; the designer of the map may always try it with twenty-four.
    EXPECT_EQ(refusal(people(20)), std::nullopt);
    EXPECT_EQ(refusal(people(21)), ErrorTypes::YouCannotInviteThatMany);
    EXPECT_EQ(refusal(people(21), {.SkipPermissionChecks = true}), std::nullopt);
    Map.FamilyForClient->CreatedBy = creator.ID;
    EXPECT_EQ(refusal(people(24)), std::nullopt);
    EXPECT_EQ(refusal(people(25)), ErrorTypes::YouCannotInviteThatMany);
    // A personal limit above 24 takes the place of the designer's allowance.
    creator.CreatePlayerLimit = 30;
    EXPECT_EQ(refusal(people(30)), std::nullopt);
    EXPECT_EQ(ServerGameValidate::MaxPlayersAllowed(false, nullptr), 5);
    EXPECT_EQ(ServerGameValidate::MaxPlayersAllowed(true, &creator), Constants::MaxPlayersInAGame);

    // Random teams must be smaller than the game.
    EXPECT_EQ(refusal(people(4), {.AtStartDivideIntoTeamsOf = 2}), std::nullopt);
    EXPECT_EQ(refusal(people(4), {.AtStartDivideIntoTeamsOf = 1}), ErrorTypes::InvalidTeams);
    // This list has no human in it at all, yet the answer is InvalidTeams: the teams are judged
    // before the AIs are.
    EXPECT_EQ(refusal({OnTeam(kAI, 0), OnTeam(kAI, 1)}, {.AtStartDivideIntoTeamsOf = 1}), ErrorTypes::InvalidTeams);

    // AIs need two humans beside them online, and none may play a ranked game; a local game takes one human.
    Rules.RankedGame = false;
    // The invite -1500 does not count as a human, so this list of three holds only one.
    const Invites oneHuman = {PlayerInvite{"10"}, kAI, PlayerInvite{"-1500"}};
    EXPECT_EQ(refusal(oneHuman), ErrorTypes::GameWithAIsHasTooFewHumans);
    EXPECT_EQ(refusal(oneHuman, {.SinglePlayer = true}), std::nullopt);
    EXPECT_EQ(refusal({PlayerInvite{"10"}, PlayerInvite{"11"}, kAI}), std::nullopt);
    // The same list has just been accepted, so the ranked flag alone makes the difference.
    Rules.RankedGame = true;
    EXPECT_EQ(refusal({PlayerInvite{"10"}, PlayerInvite{"11"}, kAI}), ErrorTypes::CannotUseAIInRankedGames);
}

TEST_F(NewGame, MissingRightsCountUnlessTheTemplateIsBuiltInAndUnchanged) {
    // Ann has not unlocked the thicker fogs.
    const Player creator = Player::Create(Pid(1), std::nullopt, "Ann");
    GameStartSettings settings;
    settings.Name = "Test";
    settings.FogLevel = GameFogLevel::VeryFoggy;
    // The settings are captured by reference because validation may change them: the last check of
    // the test looks for exactly that.
    const auto refusal = [&](bool isCoinGame, bool isUnchanged) {
        return RefusalOf([&] {
            ServerGameValidate::ValidateGameOrTournamentSettings(
                settings, {.PlayerOpt = &creator, .Map = &Map, .IsCoinGame = isCoinGame},
                {.EqualsTemplateOpt = [&](auto&) { return isUnchanged; }});
        });
    };
    // Without a template ID it makes no difference that the comparison says unchanged. A coin game
    // needs no unlocked fog at all.
    EXPECT_EQ(refusal(false, true), ErrorTypes::HighFogLocked);
    EXPECT_EQ(refusal(true, true), std::nullopt);
    settings.TemplateIDUsed = TemplateIDType(11);
    EXPECT_EQ(refusal(false, true), std::nullopt);
    // Once the comparison says the settings differ, the template no longer excuses the fog and its
    // ID is cleared. The accepted case must come before this one, because the ID is gone
    // afterwards.
    EXPECT_EQ(refusal(false, false), ErrorTypes::HighFogLocked);
    EXPECT_EQ(settings.TemplateIDUsed, std::nullopt);
}

TEST_F(NewGame, AnEndedGameGoesOnAgainstTheAI) {
    const GameZk ended = GameBuilder(CreateGridMap({.Territories = 4}))
                             .Player(70)
                             .Player(1)
                             .Player(90)
                             .State(GameState::Finished)
                             .Settings([](GameSettings& s) { s.Name = "Ended"; });
    const ServerGameSP game =
        MakeSPfromMP::Go(ended, Pid(1), StandingBuilder(ended).Own(70, {1}, 9).Own(1, {2}, 4).Cities(2, 3));
    // Player 1 goes on as player 1, while 70 is renumbered to 2 and becomes an AI. Armies and
    // cities carry over, although the game was already finished.
    EXPECT_EQ(Shown(game), "2:9 1:4 0:2 0:2");
    EXPECT_TRUE(game.Game.Players.at(Pid(2)).IsAI());
    EXPECT_EQ(game.TurnZeroStanding->Territories.at(Tid(2)).NumStructures(StructureType::City), 3);
}

}  // namespace
}  // namespace quorvel::test
