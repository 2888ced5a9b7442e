/*
 * Pins down how a game's seats, teams, slots and settings survive being turned into a reusable
 * template, and how two templates are compared. TemplateOf sends a built game through
 * CreateTemplateFromGame, and the tests then read the invites, the teams and the cached settings
 * string that come out. The equality tests start from Level and hand a changed twin from LevelWith
 * to FirstDifference or TemplatesAreIdentical. No state is shared between tests, since each builds
 * its own objects.
 */
#include "shared/model/settings/game_template.hpp"

#include <gmock/gmock.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/model/units/special_unit.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace test;
using SharedUtility::Select;
using testing::ElementsAre;
using Change = std::function<void(GameTemplate&)>;

// Keeps the order of the seats, so an expected list reads seat by seat; -1 stands for a seat
// without a team.
std::vector<int> TeamsOf(const std::vector<PlayerInvite>& invites) {
    return Select(invites, [](const PlayerInvite& invite) { return invite.Team.GetValue(); });
}

// Settings and map both come from the game itself, so they belong together. restoreOpenSeats
// decides whether a player who took an open seat is saved as that player or as an open seat again.
GameTemplate TemplateOf(const GameZk& game, bool restoreOpenSeats = false) {
    return game.LinkedSettings().CreateTemplateFromGame(&game, game.LinkedMap(), TemplateCategoryType::PlayerOwnedMP,
                                                        restoreOpenSeats);
}

TEST(PlayerInvite, TellsAddressesFromPlaceholders) {
    EXPECT_TRUE(PlayerInvite{"ann@mail.example"}.CouldBeNewPlayer());
    // The placeholders are matched exactly: in other letters they are someone's address.
    EXPECT_FALSE(PlayerInvite::IsSpecialInviteString("ai@QUORVEL.invalid"));
    EXPECT_TRUE(PlayerInvite::IsEmailAddress("ai@QUORVEL.invalid"));
    // A bare number is how a player is invited by id, as "11" and "13" are further down, so it
    // must not pass for an address any more than a placeholder does.
    for (const char* text :
         {"1234", PlayerInvite::AIPlayer, PlayerInvite::OpenSeat, PlayerInvite::LocalNonSignedInPlayer}) {
        EXPECT_FALSE(PlayerInvite::IsEmailAddress(text)) << text;
    }
}

TEST(PlayerInvite, TeamsCollapseToTheLowestNumbers) {
    // The cases fit this rule: going through the seats, a team moves to the lowest number no team
    // holds at that moment. So 5 becomes 0, 2 becomes 1, and 7 takes the 2 just given up. In {2,
    // 0} the 0 is still held, so 2 can only drop to 1. A seat with -1 stays without a team.
    const std::pair<std::vector<int>, std::vector<int>> cases[] = {
        {{5, 5, 2, -1, 7}, {0, 0, 1, -1, 2}}, {{0, 3}, {0, 1}}, {{2, 0}, {1, 0}}, {{-1, -1}, {-1, -1}}};
    for (const auto& [before, after] : cases) {
        auto invites = Select(before, [](int team) { return PlayerInvite{.Team = TeamIDType(team)}; });
        ZkUtility::CollapseTeamIDs(invites);
        EXPECT_EQ(TeamsOf(invites), after);
    }
}

TEST(CustomScenario, CountsItsSlotsAndCoversAMap) {
    const MapDetails map = MapBuilder::Line(5);
    CustomScenario scenario;
    scenario.Populate(1, 7, 9);
    // Populating territory 1 a second time replaces slot 7 with slot 3, which is why 7 is absent
    // from the available slots.
    scenario.Populate(1, 3, 5, true);
    scenario.Populate(2, 0, 5);
    scenario.Populate(3, 3, 5);
    // Slot -1 makes the territory neutral, so it adds nothing to the slots or to the player
    // counts.
    scenario.Populate(4, -1, 5);
    EXPECT_THAT(scenario.SlotsAvailable(), ElementsAre(SlotType(0), SlotType(3)));
    // True gives the two distinct slots, 0 and 3. False gives 3, which matches the territories 1,
    // 2 and 3 that have a slot.
    EXPECT_EQ(scenario.MaxPlayers(true), 2);
    EXPECT_EQ(scenario.MaxPlayers(false), 3);
    EXPECT_FALSE(scenario.IsForMap(map));

    // Territory 5 is the one still absent, so it comes in as neutral with 4 armies, while
    // territory 1 keeps its 5 armies, its slot and its commander.
    scenario.FillMissing(map, 4);
    EXPECT_TRUE(scenario.IsForMap(map));
    EXPECT_EQ(scenario.Territories.at(Tid(1)).FormatArmies(false), "5 armies plus a commander");
    EXPECT_EQ(scenario.Territories.at(Tid(5)).ToString(), "5 a=4 s=");
    EXPECT_EQ(scenario.Territories.at(Tid(1)).ToString(), "1 a=5 s=3, SpecialUnits=1");
    // The territories must match exactly in both directions: one that the map of five lacks spoils
    // the match just as the absent one did.
    scenario.Populate(6, -1, 1);
    EXPECT_FALSE(scenario.IsForMap(map));
}

// Only a mod takes a territory's list of units away; the list is written with its presence flag either way, so the
// records kept before read as they always did.
TEST(CustomScenario, ATerritoryWritesAnAbsentListOfUnitsAsAbsentAndAnEmptyOneAsBefore) {
    CustomScenarioTerritory territory{.TerritoryID = Tid(2), .InitialArmies = 9};
    // In order: 9 armies, no slot, a present list of zero units, the territory's id. After the
    // reset the list's flag becomes 00 and its count disappears.
    ExpectWire(territory, "#9 00 01 #0 #2");
    territory.SpecialUnits.reset();
    ExpectWire(territory, "#9 00 00 #2");
    EXPECT_FALSE(DeserializeBinaryHelper<CustomScenarioTerritory>(Hex("#9 00 00 #2")).SpecialUnits.has_value());
    EXPECT_EQ(territory.FormatArmies(false), "9 armies");
    // The list was reset above, so EditUnits has to create it again before anything can be added.
    territory.EditUnits().push_back(Commander::CreateForScenario());
    EXPECT_EQ(territory.Units().size(), 1U);
}

TEST(GameTemplate, FixesSlotsToSuitTheDistribution) {
    GameTemplate level;
    level.DistributionModeID = DistributionMode::CustomScenario;
    level.CustomScenario = CustomScenario();
    for (const int slot : {4, 2, 6}) {
        level.CustomScenario->Populate(slot, slot, 1);
    }
    // Four seats compete for three slots, and the second seat already holds slot 2.
    level.InvitedPlayers = {{}, {.Slot = SlotType(2)}, {}, {}};
    const auto slots = [&] {
        return Select(level.InvitedPlayers,
                      [](const PlayerInvite& invite) { return invite.Slot.value_or(SlotType(-1)).GetValue(); });
    };

    level.FixSlots();
    // The seat with a slot keeps it, and the free slots 4 and 6 go to the first and third seats in
    // either order. Nothing is free for the fourth seat, which shares slot 2.
    EXPECT_THAT(slots(), testing::AnyOf(ElementsAre(4, 2, 6, 2), ElementsAre(6, 2, 4, 2)));
    // Without automatic distribution slots have no use, so FixSlots clears them all, even though
    // the distribution mode and the scenario are unchanged.
    level.AutomaticTerritoryDistribution = false;
    level.FixSlots();
    EXPECT_THAT(slots(), testing::Each(-1));
}

TEST(GameTemplate, HasFixedOrRandomTeamsButNotBoth) {
    GameTemplate saved;
    EXPECT_EQ(saved.TeamGame(), TeamConfiguration::NoTeams);
    saved.NumberOfFixedTeams = 2;
    EXPECT_EQ(saved.TeamGame(), TeamConfiguration::FixedTeams);
    // Fixed teams stay set, so now both kinds are asked for and TeamGame throws instead of
    // preferring one.
    saved.AtStartDivideIntoTeamsOf = 2;
    EXPECT_THROW(saved.TeamGame(), std::runtime_error);
}

TEST(GameTemplate, KeepsTheSeatsOfTheGameItIsMadeFrom) {
    GameZk game =
        GameBuilder().Player(11, 5).AI(12, 3).Player(13, 5).Player(14, 9).Settings([](GameSettings& settings) {
            // The saved name is cut to 50 characters: 14 for "Settings from ", 33 of the 60
            // letters and 3 dots.
            settings.Name = std::string(60, 'n');
            settings.SetCard(CardGameBomb(1, 0, 1, 0));
            settings.SetCard(CardGameGift(1, 0, 1, 0));
        });
    game.Players.at(Pid(13)).WasOpenSeat = true;
    // Outside the lobby a player who declined gets no seat in the template, so 14 does not appear
    // among the invites.
    game.Players.at(Pid(14)).State = GamePlayerState::Declined;
    game.OpenSeats = {{.Team = TeamIDType(3)}};

    const GameTemplate saved = TemplateOf(game);
    EXPECT_EQ(saved.TemplateName, "Settings from " + std::string(33, 'n') + "...");
    EXPECT_EQ(saved.ID, GameTemplate::NonAssignedTemplateID);
    // The bomb was set first, yet the cards are listed by rising id, 7 for the gift and 13 for the
    // bomb.
    EXPECT_EQ(saved.CachedSettingString, "3;r;7,13;p;o;n");
    EXPECT_THAT(Select(saved.InvitedPlayers, &PlayerInvite::InviteString),
                ElementsAre("11", PlayerInvite::AIPlayer, "13", PlayerInvite::OpenSeat));
    // Teams 5, 3, 5 and the open seat's 3 collapse to 0, 1, 0, 1. The count of fixed teams is
    // nevertheless 3, which matches 5, 3 and the 9 of the player who declined.
    EXPECT_THAT(TeamsOf(saved.InvitedPlayers), ElementsAre(0, 1, 0, 1));
    EXPECT_EQ(saved.NumberOfFixedTeams, 3);
    // Player 13 took what had been an open seat, so restoring turns that seat back into a
    // placeholder.
    EXPECT_EQ(TemplateOf(game, true).InvitedPlayers[2].InviteString, PlayerInvite::OpenSeat);

    // While the game still waits for players, the one who declined keeps a seat, which makes five
    // with the open one.
    game.State = GameState::WaitingForPlayers;
    EXPECT_EQ(TemplateOf(game).InvitedPlayers.size(), 5u);
}

TEST(GameTemplate, ForgetsTeamsThatWereDrawnAtRandom) {
    const GameTemplate saved = TemplateOf(GameBuilder().Player(1, 0).Player(2, 1).Settings(
        [](GameSettings& settings) { settings.AtStartDivideIntoTeamsOf = 3; }));
    // The drawn teams 0 and 1 must go: they belong to that one game, and a count of fixed teams
    // left beside the random ones would make TeamGame throw.
    EXPECT_EQ(saved.TeamGame(), TeamConfiguration::RandomTeams);
    EXPECT_THAT(TeamsOf(saved.InvitedPlayers), ElementsAre(-1, -1));
    EXPECT_EQ(TemplateOf(GameBuilder().Player(1).Player(2)).TeamGame(), TeamConfiguration::NoTeams);
}

TEST(GameInfoSettings, ReadsEveryVersionOfTheCachedString) {
    const auto read = [](const char* text) {
        const auto facts = GameInfoSettings{.CachedSettingsString = text}.ProcessCachedString();
        return fmt::format("{:d} [{}] {:d} {:d} {:d}", facts.FixedCardDistribution, fmt::join(facts.CardTypes, " "),
                           facts.MapIsPureSkill, facts.OverriddenBonusesArePureSkill, facts.HasMods);
    };
    // A letter's meaning depends on its field. After the cards, p says that the map is pure skill
    // and b that it is not; in the next field o says yes and p says no. Version 1 ends after the
    // card letter, and the reader then takes both as pure skill and assumes no mods.
    EXPECT_EQ(read("1;r"), "0 [] 1 1 0");
    EXPECT_EQ(read("2;f;;b;o"), "1 [] 0 1 0");
    EXPECT_EQ(read("3;f;1,5;p;p;m"), "1 [1 5] 1 0 1");
    // Refused in turn: no text at all, an unknown version 4, a version 3 without its last field,
    // and a version 1 without its card letter.
    for (const char* text : {"", "4;f;;p;o;n", "3;f;1;p;o", "1"}) {
        EXPECT_THROW(read(text), FormatError) << text;
    }
}

GameTemplate Level() {
    GameTemplate level;
    level.SetCard(CardGameSpy(4, 0, 1, 0, 2, false));
    level.SetCard(CardGameGift(4, 0, 1, 0));
    level.InvitedPlayers = {{"1"}, {"2"}};
    level.SinglePlayerLevelData = {.DateWentPublic = DateTime::UnixEpoch};
    return level;
}

// Each call changes a fresh Level, so cases cannot influence one another.
GameTemplate LevelWith(const Change& change) {
    GameTemplate level = Level();
    change(level);
    return level;
}

TEST(SettingsEquality, NamesTheFirstDifference) {
    // The first case changes Name and MapID together and shows that MapID is compared first.
    // ArmyCap 0 differs from no cap, and a null description differs from an empty one although
    // both print as nothing. Swapping the spy for a bomb keeps the count at two, so the comparison
    // gets as far as the keys and finds 2, the spy, absent.
    const std::pair<Change, const char*> cases[] = {
        {[](GameTemplate& t) { t.Name = "x", t.MapID = MapIDType(13); }, "one.MapID (0) and two.MapID (13)"},
        {[](GameTemplate& t) { t.LuckModifier = 0.002; }, "one.LuckModifier (0) and two.LuckModifier (0.002)"},
        {[](GameTemplate& t) { t.FogLevel = GameFogLevel::NoFog; }, "one.FogLevel (Foggy) and two.FogLevel (NoFog)"},
        {[](GameTemplate& t) { t.ArmyCap = 0; }, "one.ArmyCap.HasValue (False) and two.ArmyCap.HasValue (True)"},
        {[](GameTemplate& t) { t.TemplateDescription = NullableText::Null(); },
         "one.TemplateDescription () and two.TemplateDescription ()"},
        {[](GameTemplate& t) { t.CustomScenario = CustomScenario(); },
         "one.CustomScenario and two.CustomScenario: Fields null inequality"},
        {[](GameTemplate& t) { t.InvitedPlayers.pop_back(); },
         "one.InvitedPlayers and two.InvitedPlayers: List count inequality"},
        {[](GameTemplate& t) { t.Cards.erase(CardType::Spy.CardID), t.SetCard(CardGameBomb()); },
         "one.Cards and two.Cards: Dictionary does not contain 2"},
        {[](GameTemplate& t) { t.SetCard(CardGameGift(4, 0, 2, 0)); },
         "one.Cards and two.Cards: Inequality between one[key] and two[key]: Inequality between one.Weight (1) and "
         "two.Weight (2)"},
    };
    for (const auto& [change, reason] : cases) {
        EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(Level(), LevelWith(change)),
                  std::string("Inequality between ") + reason);
    }
}

TEST(SettingsEquality, PassesOverHistoryOrderAndTinyDifferences) {
    const GameTemplate other = LevelWith([](GameTemplate& t) {
        // One date goes into both fields; the star is needed because assigning to the optional
        // yields the optional, not the date.
        t.Modified = *(t.SinglePlayerLevelData->DateWentPublic = DateTime::MaxValue);
        // This lies within the tolerance for luck, while the 0.002 used above is reported.
        t.LuckModifier = 0.0005;
        // Taking the spy out and setting it again changes the order in which the cards were added.
        // Its last two arguments change as well, and the comparison passes over them.
        t.Cards.erase(CardType::Spy.CardID);
        t.SetCard(CardGameSpy(4, 0, 1, 0, 9, true));
    });
    EXPECT_EQ(GameTemplateSettingsEquality::FirstDifference(Level(), other), std::nullopt);
}

TEST(SettingsEquality, IgnoresOnlyWhatItIsToldTo) {
    // A template's own name and its invites are passed over without any flag here, whereas
    // FirstDifference does report invites.
    EXPECT_TRUE(TemplatesAreIdentical(
        Level(), LevelWith([](GameTemplate& t) { t.TemplateName = "x", t.InvitedPlayers.clear(); })));
    const std::pair<Change, IgnoredSettings> cases[] = {
        {[](GameTemplate& t) { t.PersonalMessage = "x"; }, {.NameAndPersonalMessage = true}},
        // A name that is no text is not the empty one.
        {[](GameTemplate& t) { t.Name = NullableText::Null(); }, {.NameAndPersonalMessage = true}},
        {[](GameTemplate& t) { t.RealTimeGame = true; }, {.BootTimeSettings = true}},
        {[](GameTemplate& t) { t.CoinEntryFee = 5; }, {.CoinSettings = true}},
    };
    for (const auto& [change, ignored] : cases) {
        // Both halves are needed: the first shows that the change matters by default, the second
        // that its flag alone covers it.
        EXPECT_FALSE(TemplatesAreIdentical(Level(), LevelWith(change)));
        EXPECT_TRUE(TemplatesAreIdentical(Level(), LevelWith(change), ignored));
    }
}

}  // namespace
}  // namespace quorvel
