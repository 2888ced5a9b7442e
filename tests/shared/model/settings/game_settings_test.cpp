/*
 * Checks the calculations and descriptions that hang on a game's settings: army prices, territory
 * shares, boot times, template names, coin prizes and seat prerequisites. It also checks how far
 * copies are independent when a template becomes start settings and then a game, and what Clone
 * leaves out. Most tests set fields on a fresh settings object or walk a table of inputs and
 * expected results. Boundaries and rounding are the main concern, including amounts too large for
 * an int.
 */
#include "shared/model/settings/game_settings.hpp"

#include <limits>
#include <type_traits>

#include <gmock/gmock.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using PrerequisiteID = OpenSeatPrerequisiteEnum;

// Serves both as an extreme input and as the ceiling at which prices stop rising.
constexpr int kMost = std::numeric_limits<int>::max();

// A vector of records copies them as it grows unless they move without throwing.
static_assert(std::is_nothrow_move_constructible_v<GameSettings>);
static_assert(std::is_nothrow_move_constructible_v<GameStartSettings>);
static_assert(std::is_nothrow_move_constructible_v<TournamentSettings>);
static_assert(std::is_nothrow_move_constructible_v<GameTemplate>);

TEST(Commerce, ThePriceRisesInSteps) {
    // The multiplier is how many armies are sold at one price before it goes up by one gold. With
    // 2, five armies cost 1 + 1 + 2 + 2 + 3 = 9. Zero and negative multipliers mean a flat price
    // of one gold.
    const struct {
        int Multiplier, Armies, Gold;
    } cases[] = {{2, 5, 9}, {2, 4, 6}, {1, 4, 10}, {6, 6, 6}, {0, 7, 7}, {-3, 7, 7}, {3, 0, 0}, {kMost, kMost, kMost}};
    GameSettings settings;
    // Needs the untouched settings: asking for a price without a multiplier is a caller's error,
    // unlike a multiplier of zero, which is valid.
    EXPECT_THROW(settings.CostOfBuyingArmies(1), AssertFailedException);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Multiplier);
        settings.CommerceArmyCostMultiplier = row.Multiplier;
        EXPECT_EQ(settings.CostOfBuyingArmies(row.Armies), row.Gold);
        EXPECT_EQ(settings.HowManyArmiesCanAfford(row.Gold), row.Armies);
        // One gold less must lose one army when prices rise: with a multiplier of 2, eight gold
        // buys four armies for 6 and leaves 2, short of the fifth at 3. At the flat price the
        // armies equal the gold. The row with zero armies asks about -1 gold and must get 0, not a
        // negative count.
        EXPECT_EQ(settings.HowManyArmiesCanAfford(row.Gold - 1),
                  row.Multiplier > 0 ? std::max(row.Armies - 1, 0) : row.Gold - 1);
        EXPECT_EQ(settings.CostOfBuyingArmies(-1), 0);
    }
}

TEST(Commerce, AHugePurchaseIsNeverFree) {
    GameSettings settings;
    settings.CommerceArmyCostMultiplier = 1;
    // At one army per step, 65536 armies would cost 65536 * 65537 / 2 = 2147516416, just above the
    // int limit, so the price is capped instead of wrapping to a negative number. One army fewer
    // costs 2147450880 and still fits, which is the answer expected from HowManyArmiesCanAfford.
    EXPECT_EQ(settings.CostOfBuyingArmies(65536), kMost);
    EXPECT_EQ(settings.CostOfBuyingArmies(kMost), kMost);
    EXPECT_EQ(settings.HowManyArmiesCanAfford(kMost), 65535);
}

TEST(GameSettings, SharesOutTheAvailableTerritories) {
    const GameZk game = GameBuilder(MapBuilder::Line(30)).Player(1).Player(2).State(GameState::DistributingTerritories);
    GameStanding standing = StandingBuilder(game);
    for (int id = 1; id <= 25; ++id) {
        standing.Territories.at(Tid(id)).OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
    }
    GameSettings settings = game.LinkedSettings();
    // Twenty-five available territories for two players give twelve each, with the odd one left
    // over. The five that are not marked as available do not count.
    EXPECT_EQ(settings.TerritoriesPerPlayer(game, game.LinkedMap(), standing), 12);
    EXPECT_EQ(settings.MinimumNumberOfPicks(game, game.LinkedMap(), standing), 10);
    settings.LimitDistributionTerritories = 4;
    EXPECT_EQ(settings.TerritoriesPerPlayer(game, game.LinkedMap(), standing), 4);
    // A game built without players must give zero rather than divide by their number.
    EXPECT_EQ(settings.TerritoriesPerPlayer(GameBuilder().State(GameState::DistributingTerritories), game.LinkedMap(),
                                            standing),
              0);
    // The builder's default state is Playing, where sharing out territories makes no sense, so the
    // call asserts.
    EXPECT_THAT([&] { settings.TerritoriesPerPlayer(GameBuilder(), game.LinkedMap(), standing); },
                testing::ThrowsMessage<AssertFailedException>("Unexpected state: Playing"));
}

TEST(GameSettings, SumsUpTheBootRules) {
    GameSettings settings;
    settings.InitialBank = TimeSpan::FromHours(12);
    // The twelve banked hours are left out of the text as long as BankingBootTimes is not set.
    EXPECT_EQ(settings.DirectBootTimeSummaryString(), "3 days");
    // The unit depends on the kind of game: 90 means minutes per day here, giving 1 hour 30
    // minutes, and seconds per minute once RealTimeGame is set below.
    settings.BankingBootTimes = 90;
    EXPECT_EQ(settings.DirectBootTimeSummaryString(),
              "3 days.  12 hours banked plus 1 hour 30 minutes banked each day");

    settings.RealTimeGame = true;
    settings.InitialBank = TimeSpan::Zero;
    settings.DirectBootTime = TimeSpan::FromMinutes(2);
    EXPECT_EQ(settings.DirectBootTimeSummaryString(), "2 minutes plus 90 seconds banked each minute");
    // The direct boot time is two minutes at this point, so the five minutes for joining are not
    // simply copied from it.
    EXPECT_EQ(settings.ForceJoinTime(), TimeSpan::FromMinutes(5));
    EXPECT_EQ(settings.AutoForceJoinTime(), TimeSpan::FromDays(3));
}

TEST(GameSettings, NamesItsTemplate) {
    const auto& strategic = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Strategic1v1);
    const struct {
        std::optional<TemplateIDType> ID;
        std::string Stored;
        std::string_view Shown;
        bool HasName;
    } cases[] = {
        {std::nullopt, "Mine", "Custom", false},
        {strategic.ID, "Mine", strategic.TemplateName, true},
        {TemplateIDType(79'999), "Mine", "(Deleted)", false},
        {TemplateIDType(80'000), "Mine", "Mine", true},
        {TemplateIDType(-1), "", "Custom", false},
    };
    for (const auto& row : cases) {
        GameStartSettings settings;
        settings.TemplateIDUsed = row.ID;
        settings.TemplateName = row.Stored;
        EXPECT_EQ(settings.TemplateNameForDisplay(), row.Shown);
        EXPECT_EQ(settings.TemplateHasName(), row.HasName) << row.Shown;
    }
}

TEST(GameSettings, ChangingAGameLeavesItsTemplateAlone) {
    GameTemplate source;
    source.ID = TemplateIDType(90'000);
    source.SetCard(CardGameSpy(4, 0, 1, 0, 2, false));
    source.CustomScenario = CustomScenario();

    // The flag decides whether the link to the template survives: false keeps its id, true drops
    // it.
    GameSettings game = GameSettings::CreateFromStartSettings(GameStartSettings::CreateFromTemplate(source, false));
    EXPECT_EQ(game.TemplateIDUsed, source.ID);
    EXPECT_EQ(GameStartSettings::CreateFromTemplate(source, true).TemplateIDUsed, std::nullopt);

    // Shares the game's own card object, so a change through this pointer must be visible in the
    // game. The bomb is added in between to show that putting in another card does not detach the
    // pointer.
    const std::shared_ptr<CardGame> heldByAMod = game.Cards.at(CardType::Spy.CardID).Share();
    game.SetCard(CardGameBomb(1, 0, 1, 0));
    heldByAMod->Weight = 5;
    // The scenario has to be a separate copy; if it were shared, the template's would be filled in
    // too, and the last check would fail.
    game.CustomScenario->Populate(1, 0, 5);
    EXPECT_EQ(game.GetCard<CardGameSpy>().Weight, 5);
    EXPECT_EQ(source.GetCard<CardGameSpy>().Weight, 1);
    EXPECT_EQ(source.FindCard<CardGameBomb>(), nullptr);
    EXPECT_TRUE(source.CustomScenario->Territories.empty());
}

TEST(GameSettings, ACloneIsNoPartOfAQuickMatchOrClanWar) {
    GameSettings settings;
    // SinglePlayer is set as a control: Clone clears the quick match and clan war marks but must
    // keep ordinary settings.
    settings.IsQuickmatchGame = settings.SinglePlayer = true;
    settings.ClanWarTimeslotID = 3;
    const GameSettings clone = settings.Clone();
    EXPECT_TRUE(settings.IsTournamentLadderQuickmatchOrClanWar());
    EXPECT_FALSE(clone.IsTournamentLadderQuickmatchOrClanWar());
    EXPECT_TRUE(clone.SinglePlayer);
}

TEST(Coins, PrizeAndCost) {
    const struct {
        int Fee, Extra;
        std::optional<int> MegaGame;
        int Prize, Cost;
    } cases[] = {{10, 0, {}, 18, 1}, {250, 100, {}, 540, 5}, {5, 1, {}, 9, 1},       {0, 100, {}, 90, 0},
                 {0, 0, 60, 0, 300}, {0, 0, 61, 0, 310},     {251, 0, 100, 451, 706}};
    for (const auto& row : cases) {
        const auto terms = GameCoinStructure::Create(row.Fee, row.Extra, row.MegaGame);
        EXPECT_EQ(std::pair(terms.Prize, terms.CreationCost), std::pair(row.Prize, row.Cost));
        EXPECT_EQ(terms.MustBeTwoPlayers, row.Fee > 0);
    }
}

TEST(Coins, ATournamentsPrizesMakeACoinGame) {
    // The pairs come back in the order written, second prize first, and are not sorted by place.
    EXPECT_THAT(ParsePrizes(R"({"2": 30, "1": 90})"), ElementsAre(std::pair(2, 30), std::pair(1, 90)));
    EXPECT_THROW(ParsePrizes("[]"), std::runtime_error);
    GameSettings settings;
    // An empty object is a present value without prizes, so checking merely that the optional is
    // set would be wrong.
    settings.TournamentPrizesOpt = "{}";
    EXPECT_FALSE(settings.IsCoinsGame());
    settings.TournamentPrizesOpt = R"({"1": 90})";
    EXPECT_TRUE(settings.IsCoinsGame());
}

TEST(Prerequisites, DescribeTheirBounds) {
    const auto level = [](std::optional<int> least, std::optional<int> most) {
        return OpenSeatPrerequisite::MinMax(PrerequisiteID::Level, least, most).Description();
    };
    EXPECT_EQ(level(20, {}), R"("Player's level" must be at least 20.)");
    EXPECT_EQ(level(20, 30), R"("Player's level" must be at least 20 and at most 30.)");
    // Without bounds there is nothing to say, which is reported as no value rather than as an
    // empty sentence.
    EXPECT_EQ(level({}, {}), std::nullopt);
    // Level takes a range, so building it with Min is a programming error even though the number
    // would make sense.
    EXPECT_THROW(OpenSeatPrerequisite::Min(PrerequisiteID::Level, 20), AssertFailedException);
}

TEST(Prerequisites, HiddenAndUnknownOnesAreNotShown) {
    const auto shown = OpenSeatPrerequisite::MinMax(PrerequisiteID::CoinsAvailable, 1, {});
    GameSettings settings;
    // The visible one stands between two that must be dropped, one of them an id given as a bare
    // number, so an unfamiliar id is skipped without ending the search.
    settings.OpenSeatPrerequisites = {
        {.PrerequisiteID = PrerequisiteID{27}}, shown, {.PrerequisiteID = PrerequisiteID::VantorOnly}};
    EXPECT_THAT(settings.VisibleOpenSeatPrerequisites(), ElementsAre(shown));
}

TEST(Prerequisites, TakeTheirNumbersFromThePlayersRecord) {
    const ManualClock clock;
    const PlayerPrerequisiteData player{.SignedUpOn = TimeZk::Now() - TimeSpan::FromHours(36),
                                        .NumberOfGamesIn = 2,
                                        .NumberOfGames = 10,
                                        .NumberOfRealTimeGamesCompleted = 3,
                                        .AverageMoveSpeedRT = TimeSpan::FromSeconds(151),
                                        .AverageMoveSpeedMD = TimeSpan::FromSeconds(150)};
    // Thirty-six hours count as one full day. Multi-day games are what remains of ten after three
    // real-time games and the two still running, so 5. Speeds are rounded to minutes: 151 seconds
    // go up to 3, while 150, exactly two and a half, goes to 2.
    const std::pair<PrerequisiteID, int> cases[] = {{PrerequisiteID::NumberOfDaysSinceSignup, 1},
                                                    {PrerequisiteID::NumberOfMultiDayGamesCompleted, 5},
                                                    {PrerequisiteID::AverageMoveSpeedInMinutesRT, 3},
                                                    {PrerequisiteID::AverageMoveSpeedInMinutes, 2}};
    for (const auto& [id, number] : cases) {
        EXPECT_EQ(OpenSeatPrerequisiteType::GetByID(id).GetNumber(player), number);
    }
}

}  // namespace
}  // namespace quorvel
