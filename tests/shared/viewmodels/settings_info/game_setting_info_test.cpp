/*
 * Exercises the table of setting rows: which rows a game or a tournament shows, how their values
 * read, and which ones a player's highlight options mark. A row counts only if its Include accepts
 * the panel data, and its value or highlight test is then worked out from that same data. The
 * panel data is made once and follows later changes to the settings, map or tournament behind it,
 * so tests edit those objects in place and simply ask again.
 */
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

#include <gmock/gmock.h>

#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/session/error_handler_vm.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace test;
using Category = SettingsPanelCategory;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

// Keeps the order of the table, so a test that uses ElementsAre pins the order of the rows as well
// as their words. The value is asked for only after Include has accepted the row.
std::vector<std::string> Shown(const SettingsPanelData& data, Category category) {
    std::vector<std::string> lines;
    for (const GameSettingInfo& row : GameSettingInfo::All()) {
        if (row.Category == category && row.Include(data)) {
            lines.push_back(fmt::format("{}: {}", row.SettingsPanelDescription, row.SettingsPanelValue(data)));
        }
    }
    return lines;
}

class SettingRows : public testing::Test {
protected:
    SettingRows() {
        // Data already exists when this body runs, because members are initialized first. The
        // names set here still reach the rows, since Data reads the map and settings it was given.
        Map.FamilyForClient = MapFamily{.Name = "Isles"};
        Map.Bonuses.at(Bid(1)).Name = "Asia";
        // Local time, so the date row reads 14:05:00 in whatever time zone the test runs.
        Settings.Created = DateTime::Local({2024, 9, 3, 14, 5});
    }

    // Applies the same Include filter as Shown, so a hidden row never counts as highlighted. The
    // labels are views of the rows' own descriptions, not copies.
    std::vector<std::string_view> Highlighted(const Player& player) const {
        std::vector<std::string_view> labels;
        for (const GameSettingInfo& row : GameSettingInfo::All()) {
            if (row.Include(Data) && row.IsHighlighted(player, Data)) {
                labels.push_back(row.SettingsPanelDescription);
            }
        }
        return labels;
    }

    // Bonus 1 is worth 7 here; the override tests measure their changes against that number.
    MapDetails Map = MapBuilder::Line(2).Bonus(1, 7, {1, 2});
    GameSettings Settings;
    const GameZk Game = GameBuilder().Player(1, 0).Player(2, 1);
    // Has to stay below Map, Settings and Game, as members are initialized in order of declaration
    // and this one is built from the other three.
    const SettingsPanelData Data = SettingsPanelData::CreateGame(Settings, Map, &Game);
};

TEST_F(SettingRows, ASinglePlayerGameHidesWhatConcernsOtherPeople) {
    Settings.SinglePlayer = true;
    // Given a text so that its absence from the header proves the row is hidden and not just
    // empty.
    Settings.PersonalMessage = "Hello";
    EXPECT_THAT(Shown(Data, Category::Header),
                ElementsAre("Template Used: Custom", "Date Created: 09/03/2024 14:05:00"));
    EXPECT_THAT(Shown(Data, Category::Basic), ElementsAre("Map: Isles", "Teams: Manual teams"));
    EXPECT_THAT(Shown(Data, Category::BootSurrender), IsEmpty());
    EXPECT_THAT(Shown(Data, Category::Tournament), IsEmpty());
}

TEST_F(SettingRows, AMultiPlayerGameTellsWhereItComesFromAndItsPace) {
    Settings.Name = "Duel";
    Settings.CoinEntryFee = 10;
    Settings.CoinPrize = 18;
    Settings.LadderID = LadderIDType(987'654);
    Settings.StartedByInfo = std::make_shared<PlayerInfo2>(PlayerInfo2{.Name = "Ann"});
    EXPECT_THAT(Shown(Data, Category::Header), IsSupersetOf({"Name: Duel", "Entry Fee / Prize: 10 / 18",
                                                             "Part of Ladder: New ladder", "Created By (host): Ann"}));

    // The largest time span means that no automatic boot happens, which the row tells as "Never".
    Settings.AutoBootTime = TimeSpan::MaxValue;
    // The two nineties differ in unit: this one counts minutes and reads "1 hour 30 minutes",
    // while the bank below is 90 seconds and reads "1 minute 30 seconds".
    Settings.BankingBootTimes = 90;
    Settings.InitialBank = TimeSpan::FromSeconds(90);
    Settings.SurrenderedPlayersTurnIntoAIs = true;
    EXPECT_THAT(Shown(Data, Category::BootSurrender),
                ElementsAre("Game Pace: Multi-Day Game",
                            "Players can be directly booted if they don't take their turn after: 3 days",
                            "Players are automatically booted after: Never", "Initial Banked Time: 1 minute 30 seconds",
                            "Banking boot times: On: Receives 1 hour 30 minutes per day (added on turn advance)",
                            "Players on vacation: Cannot be booted", "Booted players turn into AIs: No",
                            "Surrendered players turn into AIs: Yes",
                            "Number of times players can come back after turning into an AI: 2",
                            "Surrenders must be accepted: No", "AIs surrender when one human remains: No"));
}

TEST_F(SettingRows, AMessageIsShownOnlyWhenItHoldsText) {
    Settings.StartedByInfo = std::make_shared<PlayerInfo2>(PlayerInfo2{.Name = "Ann"});
    // A missing name still gives a row with nothing after the colon, whereas a missing or empty
    // message gives no row at all.
    Settings.Name = NullableText::Null();
    const std::pair<NullableText, bool> cases[] = {
        {NullableText::Null(), false}, {NullableText(""), false}, {NullableText("Hello"), true}};
    for (const auto& [message, shown] : cases) {
        Settings.PersonalMessage = message;
        const auto lines = Shown(Data, Category::Header);
        EXPECT_THAT(lines, testing::Contains("Name: "));
        EXPECT_EQ(std::ranges::count(lines, "Message from host: Hello"), shown ? 1 : 0) << message;
        // Catches a row with a blank value, which the count of the full line above would not
        // notice.
        EXPECT_THAT(lines, testing::Not(testing::Contains("Message from host: ")));
    }
}

TEST_F(SettingRows, AScenarioReplacesTheStartingArmies) {
    EXPECT_THAT(Shown(Data, Category::InitialDistribution),
                IsSupersetOf({"Distribution mode: Full distribution", "Initial armies per player territory: 5",
                              "Wastelands: 0"}));
    Settings.DistributionModeID = DistributionMode::CustomScenario;
    // ElementsAre allows no further rows, so it proves that the starting armies and wastelands are
    // gone; the superset match above could not show that.
    EXPECT_THAT(Shown(Data, Category::InitialDistribution),
                ElementsAre("Automatic or Manual distribution: Automatic", "Territory limit per player: No Limit",
                            "Distribution mode: Custom Scenario"));
}

TEST_F(SettingRows, CardsAreListedInOrderOfTheirIDs) {
    EXPECT_THAT(Shown(Data, Category::Cards), ElementsAre("Cards: No Cards"));
    // Gift is set before Airlift, yet Airlift is listed first: the order comes from the card ids,
    // not from the calls. The first argument is the number of pieces.
    Settings.SetCard(CardGameGift(3, 0, 1, 0));
    Settings.SetCard(CardGameAirlift(1, 0, 1, 0));
    Settings.CardPlayingsFogged = false;
    EXPECT_THAT(
        Shown(Data, Category::Cards),
        ElementsAre("Airlift Card: In 1 piece", "Gift Card: In 3 pieces", "Number of card pieces you get per turn: 1",
                    "Maximum number of cards you can hold: 3", "Visibility of opponent's playing cards: Visible",
                    "Visibility of opponent's cards: Hidden"));
}

TEST_F(SettingRows, ArmyRulesReadAsSentences) {
    Settings.BonusArmyPer = 1;
    Settings.ArmyCap = 1.5;
    // A rate that was set reads as "overridden"; the defensive rate is left unset and shows the
    // standard 70%.
    Settings.OffenseKillRate = 0.5;
    // The multiplier is enough for the commerce row to say "Yes". Cities go by a base cost of
    // their own, and without one they cannot be built.
    Settings.CommerceArmyCostMultiplier = 6;
    EXPECT_THAT(Shown(Data, Category::Army),
                IsSupersetOf({"Fog: Normal Fog", "Extra armies for territories: Extra army for every 1 territory",
                              "Army cap: On. Armies are capped at 1.5 times your income",
                              "Offensive kill rate: 50% (overridden)", "Defensive kill rate: 70% (standard)",
                              "Commerce: Yes, 6 army cost multiplier", "City base cost: Cannot build cities"}));
}

TEST_F(SettingRows, AnOverrideOfABonusThatTheMapLacksIsSkipped) {
    const Player player = Player::Create(Pid(1), {}, "Ann");
    Settings.OverriddenBonuses = {{Bid(99), 50}};
    EXPECT_THAT(Shown(Data, Category::Army), testing::Contains("Overridden Bonuses: None"));

    Settings.OverriddenBonuses[Bid(1)] = 9;
    // Two overrides are stored, but only the one for bonus 1 exists on the map. The check has to
    // stop the test on a wrong size because the next line takes the first element.
    ASSERT_EQ(Data.OverriddenBonuses().size(), 1u);
    EXPECT_EQ(GameSettingInfo::MakeOverriddenBonusString(Data, *Data.OverriddenBonuses()[0]),
              R"("Asia" is worth 9 instead of 7)");
    EXPECT_THAT(Highlighted(player), IsEmpty());
}

TEST_F(SettingRows, OnlyVisiblePrerequisitesAreCountedAndTold) {
    // The first of the two prerequisites is not visible, so the row counts 1 and the text tells
    // only the level. The empty upper bound makes the range read "at least 5".
    Settings.OpenSeatPrerequisites = {{.PrerequisiteID = OpenSeatPrerequisiteEnum::VantorOnly},
                                      OpenSeatPrerequisite::MinMax(OpenSeatPrerequisiteEnum::Level, 5, {})};
    EXPECT_THAT(Shown(Data, Category::Basic), testing::Contains("Open seat prerequisites: 1 prerequisite"));
    EXPECT_THAT(GameSettingInfo::OpenSeatPrerequisiteText(Data),
                testing::EndsWith("game: \n\n\"Player's level\" must be at least 5.\n\n"));
}

TEST_F(SettingRows, ATournamentShowsTheRowsOfItsType) {
    auto settings = std::make_shared<TournamentSettings>();
    settings->ExtraCoins = 1500;
    Tournament tournament{.IsOpenTournament = OpenTournamentEnum::OpenSecret,
                          .NumberOfRoundsOrNumberOfTeams = 6,
                          .RoundRobinGamesAtOnce = 2,
                          .Settings = settings,
                          .TeamSize = 1,
                          .Type = TournamentType::RoundRobin};
    // Keeps reading the tournament it was given, which is why the changes further down show
    // without building the data again.
    const auto data = SettingsPanelData::CreateTournament(tournament, Map);
    EXPECT_THAT(Shown(data, Category::Tournament),
                ElementsAre("Extra coins provided by creator: 1,500", "Tournament type: Round robin",
                            "Team size: 1 (individual tournament)", "Invite forwarding: Not allowed",
                            "Open tournament: Yes", "Number of teams/players: 6", "Games at once: 2"));

    // One number serves two meanings: the 6 that read as teams or players in a round robin now
    // reads as rounds. The games at once give way to the teams per game in the same manner.
    tournament.Type = TournamentType::SingleElimination;
    tournament.TeamsPerGame = 4;
    tournament.Prizes = R"({"1": 90})";
    EXPECT_THAT(Shown(data, Category::Tournament), IsSupersetOf({"Number of rounds: 6", "Teams per game: 4"}));
    // The prizes come as JSON text, and their row is expected to be the first of the category.
    EXPECT_THAT(Shown(data, Category::Tournament).front(), testing::HasSubstr("90"));
    EXPECT_THAT(Shown(data, Category::Header), testing::SizeIs(3));
}

TEST_F(SettingRows, EachOptionHighlightsItsRowJustPastItsLimit) {
    using Change = void (*)(GameSettings&);
    // For options whose row is not yet marked under the default settings; the direct boot time,
    // for one, starts at 3 days, which is exactly the limit of 72 hours.
    const Change standard = [](GameSettings&) {};
    const char* const boot = "Players can be directly booted if they don't take their turn after";
    // Each case names an option, the value given to it, the row it marks, and settings on both
    // sides of its limit. Luck 0.29 is not above 29 percent but 0.3 is. Bonus 1 is worth 7, so an
    // override of 12 differs by the allowed 5, while 1 differs by 6. A boot time of 71.5 hours
    // falls below 72.
    const struct {
        const char *Key, *Value, *Row;
        // PastLimit is applied on top of AtLimit, not to fresh settings. The real-time boot case
        // relies on this: 4 minutes is under its limit of 5 but marks nothing until the second
        // change makes the game real-time.
        Change AtLimit, PastLimit;
    } cases[] = {
        {"multiattack", "Enabled", "Multi-attack", standard, [](GameSettings& s) { s.MultiAttack = true; }},
        {"luckgt", "29", "Luck Modifier", [](GameSettings& s) { s.LuckModifier = 0.29; },
         [](GameSettings& s) { s.LuckModifier = 0.3; }},
        {"fog", "4", "Fog", standard, [](GameSettings& s) { s.FogLevel = GameFogLevel::VeryFoggy; }},
        {"override", "5", "Overridden Bonuses", [](GameSettings& s) { s.OverriddenBonuses[Bid(1)] = 12; },
         [](GameSettings& s) { s.OverriddenBonuses[Bid(1)] = 1; }},
        {"negsanctions", "", "Sanctions Card", [](GameSettings& s) { s.SetCard(CardGameSanctions(1, 0, 1, 0, 1, 0)); },
         [](GameSettings& s) { s.SetCard(CardGameSanctions(1, 0, 1, 0, 1, -0.1)); }},
        {"lowdbootmd", "72", boot, standard, [](GameSettings& s) { s.DirectBootTime = TimeSpan::FromHours(71.5); }},
        {"lowbootrt", "5", boot, [](GameSettings& s) { s.DirectBootTime = TimeSpan::FromMinutes(4); },
         [](GameSettings& s) { s.RealTimeGame = true; }},
        {"armycap", "Disabled", "Army cap", [](GameSettings& s) { s.ArmyCap = 2; },
         [](GameSettings& s) { s.ArmyCap.reset(); }},
        {"okillrate", "", "Offensive kill rate", standard, [](GameSettings& s) { s.OffenseKillRate = 0.7; }},
        {"dkillrate", "", "Defensive kill rate", standard, [](GameSettings& s) { s.DefenseKillRate = 0.6; }},
        {"cs", "", "Distribution mode",
         [](GameSettings& s) { s.DistributionModeID = DistributionMode::CustomScenario, s.SinglePlayer = true; },
         [](GameSettings& s) { s.SinglePlayer = false; }},
        {"vac", "False", "Players on vacation",
         [](GameSettings& s) { s.AllowVacations = false, s.RealTimeGame = true; },
         [](GameSettings& s) { s.RealTimeGame = false; }},
        {"localdeployment", "", "Local deployments", standard, [](GameSettings& s) { s.LocalDeployments = true; }},
    };
    // Makes a new option fail here until it gets a case of its own.
    ASSERT_EQ(GameSettingInfo::HighlightIndex().size(), std::size(cases));

    Player player = Player::Create(Pid(1), {}, "Ann");
    for (const auto& [key, option] : GameSettingInfo::HighlightIndex()) {
        // Null switches an option off. Starting with none set keeps a default of the player from
        // marking a row that is not on trial.
        option.SetValue(player, std::nullopt);
    }
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Key);
        const GameSettingHighlightOption& option = GameSettingInfo::HighlightIndex().at(row.Key);
        option.SetValue(player, row.Value);
        // The value must come back as the same text. For options without a limit the empty text
        // means switched on, which differs from null.
        EXPECT_EQ(option.GetValue(player), row.Value);

        // Assigned into the same object, because Data refers to it; this also wipes what the
        // previous case changed.
        Settings = GameSettings();
        row.AtLimit(Settings);
        EXPECT_THAT(Highlighted(player), IsEmpty());
        row.PastLimit(Settings);
        EXPECT_THAT(Highlighted(player), ElementsAre(row.Row));

        // The settings are still past the limit at this point, so the mark can only vanish because
        // the option is off.
        option.SetValue(player, std::nullopt);
        EXPECT_EQ(option.GetValue(player), std::nullopt);
        EXPECT_THAT(Highlighted(player), IsEmpty());
    }
}

TEST_F(SettingRows, AnErrorReportNamesTheHighlightTestThatRanLast) {
    Player player = Player::Create(Pid(1), {}, "Ann");
    GameSettingInfo::HighlightIndex().at("luckgt").SetValue(player, "29");
    Settings.LuckModifier = 0.3;
    // Overwritten by the highlight test; without this first value the final check could pass on a
    // marker left from earlier.
    ErrorHandlerVM::SetMarker1("before");
    // The row is looked up by its label, whereas the marker carries the key of the option,
    // "luckgt".
    const auto& luck = *std::ranges::find(GameSettingInfo::All(), std::string_view("Luck Modifier"),
                                          &GameSettingInfo::SettingsPanelDescription);
    EXPECT_TRUE(luck.IsHighlighted(player, Data));
    EXPECT_EQ(ErrorHandlerVM::Marker1(), "IsHighlighted.ID=luckgt");
}

TEST(HighlightOptions, TheVacationChoiceMustBeTrueOrFalse) {
    const GameSettingHighlightOption& option = GameSettingInfo::HighlightIndex().at("vac");
    Player player;
    // Case and surrounding spaces do not matter, but "1" is refused. The refusal leaves the
    // earlier choice in place, as the last line checks.
    option.SetValue(player, " TRUE ");
    EXPECT_THROW(option.SetValue(player, "1"), FormatError);
    EXPECT_EQ(player.HighlightVacations, true);
}

}  // namespace
}  // namespace quorvel
