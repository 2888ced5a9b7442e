/*
 * Exercises a game and its seats: ownership, binary form, teams, colours, slots, thumbnails, boot
 * and nudge timing, and the combat dice. Most games come from a builder and are then bent into the
 * case at hand. The timing tests share a fixture with a hand-driven clock and a server offset. The
 * combat tests seed the random source for a scope, so a result can be compared with dice thrown
 * separately from the same seed.
 */
#include "shared/model/game/game_zk.hpp"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>

#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/server_time.hpp"
#include "shared/model/game/combat_roll.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "tests/support/binary.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel::test {
namespace {

using SharedUtility::Select;
using testing::ElementsAre;
using testing::SizeIs;

// Puts a date a few milliseconds after the base date. The binary form writes it as that number, so
// At(3) reads as ~3 in the expected bytes.
DateTime At(int ms) {
    return SharedUtility::BaseDateTime + TimeSpan::FromMilliseconds(ms);
}

TEST(GameZk, SeatsPointAtTheGameThatHoldsThem) {
    // Each seat points back at its game. Copying, moving, assigning and reading must all aim that
    // pointer at the new owner, or it would still refer to the old game.
    const auto parentIsSelf = [](const GameZk& game) { return game.Players.at(Pid(1)).Parent == &game; };
    const GameZk game = GameBuilder().Player(1);
    GameZk copy = game;
    EXPECT_TRUE(parentIsSelf(copy));
    // The map is shared between copies, not duplicated.
    EXPECT_EQ(&copy.LinkedMap(), &game.LinkedMap());
    GameZk moved = std::move(copy);
    EXPECT_TRUE(parentIsSelf(moved));
    // Assigns into a game that has just been moved from, which must leave it fully usable again.
    copy = game;
    EXPECT_TRUE(parentIsSelf(copy));
    EXPECT_TRUE(parentIsSelf(DeserializeBinaryHelper<GameZk>(SerializeBinaryHelper(game))));

    // Linked data has to be set before it is read, and a game that already has its map does not
    // take a different one.
    EXPECT_THROW(GameZk().LinkedSettings(), AssertFailedException);
    EXPECT_THROW(copy.LinkMap(std::make_shared<MapDetails>()), AssertFailedException);
}

TEST(GameZk, BinaryForm) {
    GameZk game;
    // The numbers differ from field to field, so two swapped fields show up in the bytes. The
    // fields are written in alphabetical order of their names, not in the order set here: the ID,
    // then LastTurnRevision as #2, then LastTurnTime as ~1.
    game.ID = GameIDType(1000);
    game.State = GameState::Finished;
    game.LastTurnRevision = 2;
    game.NumberOfTurns = 3;
    game.LastTurnTime = At(1);
    game.OpenSeatExpirationDate = At(2);
    game.ServerTime = At(3);
    game.Started = At(4);
    game.StartedDistribution = At(5);
    game.MoveOrderOpt = {Pid(7)};
    game.OpenSeats = {{4, NoTeam, SlotType(2)}};
    game.PublicModDataSerialized[ModIDType(9)] = "x";
    game.VotedToEndGame[Pid(7)] = At(6);
    ExpectWire(game, "#1000 #2 ~1 01 #1 #7 #3 ~2 01 #1 01 #4 01 #2 #-1 01 #0 01 #1 #9 01 'x' ~3 ~4 ~5 #4 01 #1 #7 ~6");
}

TEST(GamePlayer, BinaryForm) {
    // Numbered 1 to 22 for the same reason. The scenario's 7 appears as 0700, two bytes with the
    // low one first.
    const GamePlayer seat{.RowRevision = 1,
                          .GamePlayerID = 2,
                          .PlayerID = Pid(3),
                          .GameID = GameIDType(4),
                          .State = GamePlayerState::Booted,
                          .Team = TeamIDType(5),
                          .Color = GameColor{6},
                          .ScenarioID = 7,
                          .Slot = SlotType(8),
                          .WasOpenSeat = true,
                          .DateInvited = At(9),
                          .HasCommittedOrders = true,
                          .OrdersRevision = 10,
                          .PlayersAcceptedMySurrender = {{Pid(11), At(12)}},
                          .TimesComeBackFromAI = 13,
                          .TurnSince = At(14),
                          .SpeedRecordBase = At(15),
                          .SpeedSamplesForBoot = {16},
                          .LastGameSpeed = TimeSpan::FromMilliseconds(17),
                          .TimeBanked = TimeSpan::FromMilliseconds(18),
                          .BegunFirstTurn = At(19),
                          .BootedBy = Pid(20),
                          .TimesBooted = 21,
                          .HighestTurnWatched = 22,
                          .MuteTeamChat = true};
    ExpectWire(seat,
               "00 00 01 ~19 01 #20 00 01 #6 00 ~9 00 #4 #2 01 00 #22 00 ~17 00 01 #10 01 #3 01 #1 #11 ~12 #1 0700 00 "
               "01 #8 ~15 01 #1 #16 08 00 #5 ~18 #21 #13 ~14 01");
    ExpectWire(GamePlayerPlayer{Pid(1), 2, At(3), "Ann", At(4), true, At(5), ClanPlayerInfo{ClanIDType(6), "C", 7}, 8},
               "01 #6 #7 01 'C' 01 'Ann' 01 ~3 #2 ~5 #1 #8 ~4");
}

TEST(GameZk, TeamsListLonePlayersFirst) {
    // Team 0 has three seats (7, 4, 3) and team 1 has two (9, 6), which is uneven until player 3
    // declines. The lone players 8 and 5 do not count as uneven teams.
    GameZk game = GameBuilder().Player(9, 1).Player(8).Player(7, 0).Player(6, 1).Player(5).Player(4, 0).Player(3, 0);
    EXPECT_TRUE(game.IsUnevenTeamGame());
    game.Players.at(Pid(3)).State = GamePlayerState::Declined;
    EXPECT_FALSE(game.IsUnevenTeamGame());
    const auto ids = [](const auto& team) {
        return Select(team, [](const GamePlayer* player) { return player->ID().GetValue(); });
    };
    // Lone players come first, sorted by ID, followed by the teams by number. Inside a team the
    // seats keep the order in which they were added, 7 before 4.
    EXPECT_THAT(Select(game.GetTeams(), ids),
                ElementsAre(ElementsAre(5), ElementsAre(8), ElementsAre(7, 4), ElementsAre(9, 6)));

    EXPECT_TRUE(game.AreTeammates(Pid(9), Pid(6)));
    // A lone player is their own teammate, but two lone players are not teammates just because
    // both lack a team. Player 0 is not even a teammate of itself.
    EXPECT_TRUE(game.AreTeammates(Pid(8), Pid(8)));
    EXPECT_FALSE(game.AreTeammates(Pid(8), Pid(5)));
    EXPECT_FALSE(game.AreTeammates(Pid(0), Pid(0)));
    EXPECT_FALSE(game.AreTeammates(Pid(9), TerritoryStanding::FogPlayerID));
}

TEST(GameZk, ReserveColoursOpenUpAsSeatsOutnumberTheBaseOnes) {
    GameZk game = GameBuilder().Player(1).Player(2);
    game.Players.at(Pid(2)).State = GamePlayerState::RemovedByHost;
    // The boundary lies between 23 and 24 open seats: the first still leaves 22 colours, the
    // second extends the list to colour 24.
    game.OpenSeats.resize(23);
    EXPECT_THAT(game.ColorsAvailable(), SizeIs(22));
    game.OpenSeats.resize(24);
    EXPECT_EQ(game.ColorsAvailable().front(), GameColor{2});
    EXPECT_EQ(game.ColorsAvailable().back(), GameColor{24});
}

TEST(GameZk, AScenarioSetsTheSlotsAndLimits) {
    GameZk game = GameBuilder().Player(1).Player(2).Settings([](GameSettings& settings) {
        CustomScenario scenario;
        for (int slot = 0; slot < 4; ++slot) {
            scenario.Populate(slot + 1, slot, 1);
        }
        settings.CustomScenario = scenario;
        settings.DistributionModeID = DistributionMode::CustomScenario;
    });
    game.Players.at(Pid(1)).Slot = SlotType(0);
    game.Players.at(Pid(2)).Slot = SlotType(1);
    game.Players.at(Pid(2)).State = GamePlayerState::Declined;
    // Slot 0 has a live player and slot 2 an open seat. The player in slot 1 declined, which frees
    // it, and nobody ever had slot 3, so 1 and 3 are left.
    game.OpenSeats = {{.Slot = SlotType(2)}};
    EXPECT_THAT(game.UnfilledSlots(), ElementsAre(SlotType(1), SlotType(3)));
    // The limit is the scenario's four slots.
    EXPECT_EQ(GameZk::MaxPlayers(game.LinkedSettings(), game.LinkedMap(), 1), 4);
}

TEST(GameZk, OverriddenBonusesChangeThePlayerLimit) {
    const GameZk game = GameBuilder().Settings([](GameSettings& settings) {
        settings.DistributionModeID = DistributionMode::RandomWarlordsDistribution;
        settings.OverriddenBonuses[Bid(1)] = 0;
    });
    EXPECT_EQ(GameZk::MaxPlayers(game.LinkedSettings(), game.LinkedMap(), 1), 5);
    // Without a scenario there are no slots to fill, and the answer is empty instead of an error.
    EXPECT_EQ(game.RandomUnfilledSlot(), std::nullopt);
}

TEST(GameZk, ThumbnailsGiveNothingAway) {
    const auto path = [](GameState state, GameFogLevel fog, MoveOrderEnum order, int turn) {
        // The map, the game and the 7 stay fixed; the 7 turns up only in the name of the fogged
        // picture. Game 1234567 is filed in folder 123.
        return GameZk::TurnThumbnail(state, fog, MapIDType(52), turn, GameIDType(1234567), 7, order, true).Path;
    };
    const std::string fogged = "Data/Thumbs/Maps/52/7_Fogged.jpg";
    EXPECT_EQ(path(GameState::Playing, GameFogLevel::ModerateFog, MoveOrderEnum::Cycle, 0),
              "Data/Thumbs/Games/123/1234567/Turn0.jpg");
    // A finished game may show its last turn even under full fog, with an f added to the file
    // name.
    EXPECT_EQ(path(GameState::Finished, GameFogLevel::Foggy, MoveOrderEnum::NoLuckCycle, 9),
              "Data/Thumbs/Games/123/1234567/Turn9f.jpg");
    EXPECT_EQ(path(GameState::Playing, GameFogLevel::Foggy, MoveOrderEnum::Cycle, 9), fogged);
    // Even without fog, the first turn of a no-luck cycle stays hidden during play, while the
    // plain cycle above shows its turn 0.
    EXPECT_EQ(path(GameState::Playing, GameFogLevel::NoFog, MoveOrderEnum::NoLuckCycle, 0), fogged);
    EXPECT_EQ(path(GameState::WaitingForPlayers, GameFogLevel::NoFog, MoveOrderEnum::Cycle, 0), fogged);
}

TEST(GamePlayer, TheNameTellsOfAnAITakingOverAsOfTheStanding) {
    GamePlayer seat = GameBuilder().Player(1).Build().Players.at(Pid(1));
    seat.HumanTurnedIntoAI = true;
    const GameStanding earlier;
    EXPECT_EQ(seat.DisplayName(nullptr, true), "AI (was: Player 1)");
    EXPECT_EQ(seat.DisplayName(nullptr, false), "Player 1");
    // An empty standing knows of no takeover, so the name as of that moment is the plain one,
    // although the seat is now an AI.
    EXPECT_EQ(seat.DisplayName(&earlier, true), "Player 1");
}

/// The server's clock runs an hour ahead of the device's.
class Waiting : public testing::Test {
protected:
    Waiting() {
        ServerTime::SetOffsetSource([] { return TimeSpan::FromHours(1).TotalMilliseconds(); });
    }
    // The offset source is static, so it is cleared here to keep it from reaching the tests that
    // run afterwards.
    ~Waiting() override { ServerTime::SetOffsetSource({}); }

    ManualClock _clock;
    GameZk _game = GameBuilder().Player(1).Settings([](GameSettings& settings) {
        settings.DirectBootTime = TimeSpan::FromHours(10);
        // The largest time span stands for no automatic boot.
        settings.AutoBootTime = TimeSpan::MaxValue;
    });
    GamePlayer& _seat = _game.Players.at(Pid(1));
};

TEST_F(Waiting, BankedTimeAndVacationsPutOffABoot) {
    const auto noVacation = [] { return DateTime::MinValue; };
    _seat.TimeBanked = TimeSpan::FromHours(2);
    // Eleven hours on the device plus the server's one make twelve, which is exactly the ten
    // allowed plus the two banked. The limit itself is not yet bootable; one second more is.
    _clock.Advance(TimeSpan::FromHours(11));
    EXPECT_FALSE(_seat.CanBoot(BootTimer::Direct, noVacation));
    _clock.Advance(TimeSpan::FromSeconds(1));
    EXPECT_TRUE(_seat.CanBoot(BootTimer::Direct, noVacation));

    _game.LastTurnTime = TimeZk::Now();
    // From a fresh turn the boot would be twelve hours off, but the vacation ends later, so its
    // five days win.
    EXPECT_EQ(_seat.BootableAt(BootTimer::Direct, [] { return TimeZk::Now() + TimeSpan::FromDays(5); }),
              TimeSpan::FromDays(5));
    // Negative banked time must not be taken off the unlimited span, or "never" would become a
    // finite moment.
    _seat.TimeBanked = TimeSpan::FromHours(-2);
    EXPECT_EQ(_seat.BootableAt(BootTimer::Auto, noVacation), TimeSpan::MaxValue);

    ServerTime::SetOffsetSource({});
    // With no offset the server's time is unknown, and measuring a turn fails an assertion instead
    // of trusting the device.
    EXPECT_THROW(_game.TurnFor(), AssertFailedException);
}

TEST_F(Waiting, ANudgeNeedsADayOfSilenceAndADaySinceTheLast) {
    _game.ServerTime = TimeZk::Now();
    _clock.Advance(TimeSpan::FromHours(23.9));
    EXPECT_FALSE(_seat.CanNudge(_game, DateTime::MinValue));
    // Brings the wait to exactly 24 hours, which is enough here, unlike the boot limit.
    _clock.Advance(TimeSpan::FromHours(0.1));
    EXPECT_TRUE(_seat.CanNudge(_game, DateTime::MinValue));
    // The time since the last nudge is taken from the game's ServerTime, not from the clock: that
    // gives 23 hours and a refusal, where the clock would give 47.
    EXPECT_FALSE(_seat.CanNudge(_game, _game.ServerTime - TimeSpan::FromHours(23)));
    _seat.HasCommittedOrders = true;
    EXPECT_FALSE(_seat.CanNudge(_game, DateTime::MinValue));

    // Before the start it is the invitation that counts: a seat that is already playing cannot be
    // nudged, but an invited one can, even with the committed flag still set.
    _game.State = GameState::WaitingForPlayers;
    EXPECT_FALSE(_seat.CanNudge(_game, DateTime::MinValue));
    _seat.State = GamePlayerState::Invited;
    EXPECT_TRUE(_seat.CanNudge(_game, DateTime::MinValue));
}

TEST(CombatRoll, WithoutLuckRoundsHalvesUpAndThrowsNoDice) {
    const ScopedRandomSeed seed(1);
    EXPECT_EQ(GameZk::Roll(10, 0.6, 0, RoundingModeEnum::StraightRound), 6);
    // 5 * 0.5 = 2.5 goes up to 3.
    EXPECT_EQ(GameZk::Roll(5, 0.5, 0, RoundingModeEnum::StraightRound), 3);
    EXPECT_EQ(GameZk::Roll(0, 0.6, 1, RoundingModeEnum::WeightedRandom), 0);
    // The next random number is still the first one of seed 1, which proves that no roll above
    // drew any, not even the one with full luck and no armies.
    EXPECT_EQ(RandomUtility::RandomPercentage(), Rng(1).NextDouble());
    EXPECT_THROW(GameZk::Roll(1, 0.6, 0, RoundingModeEnum{2}), std::runtime_error);
}

TEST(CombatRoll, KillsWithoutLuckAreTheRollWithoutLuck) {
    const ScopedRandomSeed seed(1);
    for (const double rate : {0.5, 0.6, 0.7, 0.05, 1.0}) {
        for (int armies = 0; armies <= 40; ++armies) {
            // Two separate routes to the same number must agree, also where a product such as 0.7
            // * 5 lands on or beside a half.
            EXPECT_EQ(KillsWithoutLuck(armies, rate), GameZk::Roll(armies, rate, 0, RoundingModeEnum::StraightRound))
                << armies << " at " << rate;
        }
    }
    EXPECT_EQ(RandomUtility::RandomPercentage(), Rng(1).NextDouble());

    // A mod may set any rate: an absurd one stops at the limit and a missing one kills nobody.
    EXPECT_EQ(KillsWithoutLuck(3, 0.5), 2);
    EXPECT_EQ(KillsWithoutLuck(1000, 1e10), std::numeric_limits<int>::max());
    // -1.5 goes to -2, so halves move away from zero and not simply upwards.
    EXPECT_EQ(KillsWithoutLuck(-3, 0.5), -2);
    EXPECT_EQ(KillsWithoutLuck(10, std::nan("")), 0);
}

TEST(CombatRoll, LuckBlendsTheDiceWithTheExpectedKills) {
    // Throws the thousand dice by hand from the seed used below; a draw of up to 0.6 is a hit.
    Rng dice(7);
    int hits = 0;
    for (int army = 0; army < 1000; ++army) {
        hits += dice.NextDouble() <= 0.6;
    }
    // Guards the test itself: with hits too close to 600, half luck, full luck and no luck would
    // round to nearly the same number and the blend would go untested.
    ASSERT_GT(std::abs(hits - 600), 2);
    // The fast dice of a long turn are the same dice, so that a seeded turn replays however long it took.
    for (const bool fast : {false, true}) {
        for (const double luck : {1.0, 0.5}) {
            // Reseeded for each combination, so that all of them see the same dice.
            const ScopedRandomSeed seed(7);
            // Luck scales the distance from the expected 600: 610 hits would stay 610 at full luck
            // and become 605 at half.
            EXPECT_EQ(GameZk::Roll(1000, 0.6, luck, RoundingModeEnum::StraightRound, fast),
                      std::lround(600 + (hits - 600) * luck));
        }
    }
}

TEST(CombatRoll, BillionsOfArmiesThrowTheirDiceTogether) {
    const ScopedRandomSeed seed(3);
    // Two billion armies at 60%: the hits have a spread of about 22,000 around 1.2 billion.
    constexpr int kArmies = 2'000'000'000;
    for (int roll = 0; roll < 20; ++roll) {
        // Allows six spreads, 132,000 either way, so a sound roll practically never fails.
        EXPECT_NEAR(GameZk::Roll(kArmies, 0.6, 1, RoundingModeEnum::StraightRound), 1.2e9, 6 * 22'000);
    }
    // A rate above 1 cannot kill more than there are armies, and a missing rate kills nobody.
    EXPECT_EQ(GameZk::Roll(kArmies, 1.5, 1, RoundingModeEnum::StraightRound), kArmies);
    EXPECT_EQ(GameZk::Roll(kArmies, 0, 1, RoundingModeEnum::StraightRound), 0);
    EXPECT_EQ(GameZk::Roll(kArmies, std::nan(""), 1, RoundingModeEnum::StraightRound), 0);
    // The same dice give the same battle.
    const auto twice = [] {
        const ScopedRandomSeed again(9);
        return GameZk::Roll(kArmies, 0.7, 0.5, RoundingModeEnum::WeightedRandom, true);
    };
    EXPECT_EQ(twice(), twice());
}

TEST(CombatRoll, TheChanceOfSuccessCountsMutualDestructionAsFailure) {
    const ScopedRandomSeed seed(1);
    using RollSimulator::PercentChanceOfSuccess;
    // Without luck, 0.6 and 0.7 both round to one kill, so both sides die and the attack fails. A
    // second attacker survives that exchange, hence the certain success below.
    EXPECT_EQ(PercentChanceOfSuccess(1, 1, 0.6, 0.7, 0, RoundingModeEnum::StraightRound), 0);
    EXPECT_EQ(PercentChanceOfSuccess(2, 1, 0.6, 0.7, 0, RoundingModeEnum::StraightRound), 100);
    // Success needs the attacker to hit and the defender to miss: 0.6 * 0.3 = 18%.
    EXPECT_NEAR(PercentChanceOfSuccess(1, 1, 0.6, 0.7, 1, RoundingModeEnum::StraightRound), 18, 2);
    // 3 * 0.6 = 1.8 kills become two in 80% of the rolls, enough to clear both defenders. Their
    // 1.4 kills become two at most, so an attacker is always left.
    EXPECT_NEAR(PercentChanceOfSuccess(3, 2, 0.6, 0.7, 0, RoundingModeEnum::WeightedRandom), 80, 2);
}

TEST(GameColor, ThePaletteRepeatsThePlainColoursUnderEachPattern) {
    const auto describe = [](int index) {
        const GameColor color{index};
        return fmt::format("{} {} {:06x} {},{},{} {}", color.Name(), color.HtmlColor(), color.IntColor(), color.R(),
                           color.G(), color.B(), color.Texture());
    };
    EXPECT_EQ(describe(53), "Hearts (Wild Strawberry) #FF43A4 ff43a4 255,67,164 5");
    // Patterned colours start at 60 and repeat the fifty plain ones in order, so 60 is the first
    // plain colour again and 409 is the last of the seventh pattern.
    EXPECT_EQ(describe(60), "Blue-Horz #0000ff 0000ff 0,0,255 2");
    EXPECT_EQ(describe(409), "Smoky Black-Diag2 #100C08 100c08 16,12,8 36");
    // An index beyond the palette can still be described, as unknown, whereas FromIndex insists on
    // a real entry and already refuses 410.
    EXPECT_EQ(describe(500), "unknown #888888 888888 102,102,102 0");
    EXPECT_THROW(GameColor::FromIndex(410), AssertFailedException);
}

TEST(GameColor, BlackAndTheNoveltiesSortLast) {
    const auto indexes = Select(GameColor::ReserveColors(), &GameColor::Index);
    // The reserve skips from 48 to 60, because black (49) and the novelties (50 to 59) are held
    // back.
    EXPECT_THAT(std::vector(indexes.begin() + 23, indexes.begin() + 27), ElementsAre(47, 48, 60, 61));
    // The end of the list is the last ordinary colour, then black in its plain and seven patterned
    // forms, then the novelties from 50 on.
    EXPECT_THAT(std::vector(indexes.end() - 19, indexes.end() - 9),
                ElementsAre(408, 49, 109, 159, 209, 259, 309, 359, 409, 50));
}

}  // namespace
}  // namespace quorvel::test
