/*
 * Builds the one table of achievements and answers lookups in it. Constant arrays hold the
 * hand-written rows, while the rows for beating players of a given level and for the Idle levels
 * are generated by formatting an enum name and parsing it back. Build joins these groups in a
 * fixed order, marks which are client-side and turns the text into owned strings. All runs Build
 * on first use and keeps the result, so the spans and pointers handed out stay valid while the
 * program runs.
 */
#include "shared/protocol/achievements/achievement_table.hpp"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"
#include "shared/protocol/idle/kelv_level_titles.hpp"

namespace quorvel::AchievementList {
namespace {

using enum AchievementEnum;
using enum AchievementReward;

// A compact form of a hand-written achievement. It holds views of string literals instead of owned
// strings, which lets the arrays below be constexpr. The members are filled by position, so
// changing their order means changing the rows with them. The client-side flag is absent because
// it belongs to a whole array and is passed to add.
struct Row {
    AchievementEnum Enum;
    AchievementReward Reward;
    std::string_view Name;
    // The default lets a row end after its name, as the one for Rated1Map does; such an
    // achievement gets an empty description.
    std::string_view Description = {};
};

// Rows for the main game, added with the client-side flag off. Rows that AchievementApplies
// refuses, such as WinEuropeChallenge and WonAutoGame2v2, are here too, so TryFromEnum still finds
// their name and reward. The rows for defeating a player of a given level don't belong here,
// because Build generates them and a second copy would be counted again in the total of
// AchievementsPercentage.
constexpr Row kMainGame[] = {
    {WonCoinLeaderboard, Trophy, "Trophy: Place 1st in the coin leaderboard"},
    {RankedFirstOn1v1Ladder, Trophy, "Trophy: Place 1st in the 1v1 Ladder"},
    {RankedFirstOn2v2Ladder, Trophy, "Trophy: Place 1st in the 2v2 Ladder"},
    {RankedFirstOn3v3Ladder, Trophy, "Trophy: Place 1st in the 3v3 Ladder"},
    {WonSeasonalLadder, Trophy, "Trophy: Win a season in the Seasonal Ladder"},
    {RankedFirstOnRTLadder, Trophy, "Trophy: Place 1st on the Real-Time Ladder"},
    {LogoDesignContest, Trophy, "Trophy: Won logo design contest"},
    {CommunityLadderTrophy, Trophy, "Trophy: Multi-day Ladder",
     "Hold first place for at least 10 games in a community multi-day ladder"},
    {BeautifulMap, Trophy, "Trophy: Create a beautiful map",
     "Given to map makers with above-and-beyond attention to detail and artistic skills"},
    {PlayedDuringBeta, Trophy, "Trophy: Played during beta"},
    {PlayedDuringAlpha, Trophy, "Trophy: Played during alpha"},
    {PlayedDuringPreAlpha, Trophy, "Trophy: Played during pre-alpha"},
    {Win5LadderGamesInARow, VeryHigh, "Win 5 ladder games in a row",
     "This can be earned on the 1v1, 2v2, or Seasonal ladders."},
    {RankedOnCoinLeaderboard, High, "Ranked in the top 50 of the coin leaderboard"},
    {Win1v1LadderGame, High, "Win a 1v1 ladder game"},
    {Win2v2LadderGame, High, "Win a 2v2 ladder game"},
    {WinSeasonalLadderGame, High, "Win a seasonal ladder game"},
    {WinRealTimeLadderGame, High, "Win a real-time ladder game"},
    {Win1v1CoinGame, High, "Win a 1v1 coin game"},
    {WinFFACoinGame, High, "Win a FFA coin game"},
    {GetAllGoldStars, VeryHigh, "All Gold", "Get a gold star on all single-player levels"},
    {WinEuropeChallenge, Low, "Europe Challenge", "Defeat the single-player level Europe Challenge"},
    {WinCrazyChallenge, Normal, "Crazy Challenge", "Defeat the single-player level Crazy Challenge"},
    {WinInsaneChallenge, High, "Insane Challenge", "Defeat the single-player level Insane Challenge"},
    {TutorialInThreeTurns, Low, "Tutorial Breaker", "Win the single-player tutorial level in three turns"},
    {PositionalAdvantage, High, "Positional Advantage",
     "Your opponent surrenders in a 1v1 while they're winning.  (They must have between 5 and 20% more armies and "
     "income than you)"},
    {DynamicDuo, High, "Dynamic Duo",
     "As a team of 2, win an uneven team game against a team of 3 to 5.  Can be earned in practice games.  Cannot "
     "be earned against AIs."},
    {AgainstAllOdds, High, "Against All Odds",
     "Win an uneven team game as the smaller team.  Must be a team of 3-5 fighting against a team with at least "
     "two more human players.  Can be earned in practice games"},
    {ReverseLevel1, High, "Reverse Level 1", "Use the level 1 template in multi-player and win from Slot B"},
    {Viral, High, "Viral Achievement", "Defeat a player who has the Viral Achievement"},
    {ColorSuperiority, Normal, "Color Superiority",
     "Deny someone else their color.  Can only be earned when you're invited to a game at the same time as the "
     "other player, such as in Quickmatch, ladders, or tournaments."},
    {AIExploitment, High, "AI Exploitment",
     "In a team game, gift a stack of 30 or more armies to the opposing team's AI. Can be earned in practice games"},
    {PlayedFromTwoPlatforms, Low, "Play Quorvel from two platforms",
     "Play from at least two of the three platforms (Website, iOS, Android)"},
    {PlayedFromThreePlatforms, Low, "Play Quorvel from three platforms",
     "Play from all three platforms (Website, iOS, Android)"},
    {OneYearOld, Normal, "Quorvel Birthday", "Quorvel account is over one year old"},
    {TwoYearsOld, Normal, "Second Birthday", "Quorvel account is over two years old"},
    {TakeA1With1, Normal, "Take a 1 with 1",
     "Capture a territory defended by one army while only attacking with one army (kill rates must be standard)"},
    {TakeA2With2, Normal, "Take a 2 with 2",
     "Capture a territory defended by two armies while only attacking with two armies (kill rates must be "
     "standard)"},
    {TakeA3With3, High, "Take a 3 with 3",
     "Capture a territory defended by three armies while only attacking with three armies (kill rates must be "
     "standard)"},
    {ResistedAttackOf100, Normal, "Resist an attack of 100 or more armies"},
    {ResistedAttackOf200, Normal, "Resist an attack of 200 or more armies"},
    {Armies100, Low, "Control 100 armies", "Total number of armies on the board at the end of a turn is 100 or higher"},
    {Armies200, Low, "Control 200 armies", "Total number of armies on the board at the end of a turn is 200 or higher"},
    {Armies1000, Normal, "Control 1000 armies",
     "Total number of armies on the board at the end of a turn is 1000 or higher"},
    {Dense, Normal, "Dense",
     "Have at least 40 armies on 80% of your territories at the end of a turn. Must have at least 10 territories"},
    {StackOf100, Low, "Made a stack of 100 armies", "A single territory has 100 or more armies at the end of a turn"},
    {StackOf200, Normal, "Made a stack of 200 armies",
     "A single territory has 200 or more armies at the end of a turn"},
    {StackOf1000, Normal, "Made a stack of 1000 armies",
     "A single territory has 1000 or more armies at the end of a turn"},
    {SanctioningPlayerHigherThanYou, Low, "Sanction master", "Sanction a player with 10x your income"},
    {DiplomacyOpponents, Low, "Diplomacy master", "Play a diplomacy card on two opponents"},
    {DelayCard, Normal, "Delay Card Master",
     "Use a Delay Card to take a territory that you would not have otherwise taken if you hadn't out-delayed your "
     "opponent. (They must hit you with at least 20 without a delay card, and you must capture them back with no "
     "more than 2x the number of defending armies)"},
    {PriorityCard, Normal, "Priority Master",
     "Use a Priority Card to kill an enemy stack that was trying to attack a defenseless territory of yours on its "
     "first order"},
    {AbandonCard, Normal, "Emergency Blockade Master",
     "Blockade a territory with an Emergency Blockade card that an enemy stack runs into. They must fail the "
     "attack and lose at least 50 armies"},
    {AirliftCard, Normal, "Airlift Master",
     "Airlift into a territory that an enemy stack runs into.  They must fail the attack and lose at least 50 "
     "armies"},
    {RecycleAbandonCard, Normal, "Recycle Emergency Blockade Card",
     "Blockade a territory with the emergency blockade card and re-take the territory in the same turn in order to "
     "receive new card piece(s).  You must not capture any other territories that turn."},
    {RecycleGiftCard, Normal, "Recycle Gift Card",
     "Gift a territory to an opponent and re-take the it in the same turn in order to receive new card piece(s).  "
     "You must not capture any other territories that turn."},
    {SpyMaster, Normal, "Spy Master",
     "Spy on all opponents in the same turn.  You must have at least 4 opponents, you must play all the spy cards "
     "on the same turn, and the game must have fogged territories"},
    {TransferOnly, Normal, "Transfer Only Master",
     "Use transfer-only to avoid moving 30 or more armies on the first move into a territory that your opponent is "
     "attacking with 30 or more armies on their first move."},
    {EliminateAndWin, High, "Well Timed Victory", "Eliminate three or more opponents and win on the same turn"},
    {Delay5Moves, Low, "Delay Apprentice",
     "Issue at least 5 orders of one army each to delay a later attack (last attack must be 10+)"},
    {Delay10Moves, Normal, "Delay Veteran",
     "Issue at least 10 orders of one army each to delay a later attack (last attack must be 10+)"},
    {Delay15Moves, Normal, "Delay Master",
     "Issue at least 15 orders of one army each to delay a later attack (last attack must be 10+)"},
    {EliminateSelf, Normal, "Eliminate yourself",
     "Eliminate yourself from a game with an emergency blockade card, gift card, or blockade card"},
    {PeacefulNation, High, "Peaceful Nation", "Go at least 5 turns without issuing any attack orders"},
    {Win1Game, Low, "Win your first game", "Win any ranked game"},
    {Win10Games, Normal, "Win 10 games", "Win 10 ranked games"},
    {Win100Games, High, "Win 100 games", "Win 100 ranked games"},
    {Win1000Games, VeryHigh, "Win 1000 games", "Win 1000 ranked games"},
    {Win10000Games, VeryHigh, "Win 10000 games", "Win 10000 ranked games"},
    {WinTournamentGame, Normal, "Win a tournament game"},
    {Win10Maps, Normal, "Win on 10 different maps"},
    {Win20Maps, Normal, "Win on 20 different maps"},
    {Win50Maps, High, "Win on 50 different maps"},
    {Win100Maps, High, "Win on 100 different maps"},
    {Win500Maps, VeryHigh, "Win on 500 different maps"},
    {Win5FFA, Normal, "Win an FFA with 5 or more players"},
    {Win10FFA, Normal, "Win an FFA with 10 or more players"},
    {Win15FFA, Normal, "Win an FFA with 15 or more players"},
    {Win20FFA, Normal, "Win an FFA with 20 or more players"},
    {Win30FFA, Normal, "Win an FFA with 30 or more players"},
    {Win40FFA, Normal, "Win an FFA with 40 or more players"},
    {WinTeamGame, Low, "Win a team game"},
    {RuthlessTrainer, Normal, "Ruthless Trainer", "Defeat a player that you invited to Quorvel"},
    {MasterApprentice, High, "Master Apprentice", "Defeat the player that invited you to Quorvel"},
    {CooperativeGame, Low, "Win a cooperative game",
     "Win a game where humans are teamed up against only AIs (Can be earned in practice games)"},
    {WonAutoGame1v1MD, Normal, "Win multi-day 1v1 auto game"},
    {WonAutoGame1v1RT, Normal, "Win real-time 1v1 auto game"},
    {WonAutoGameFFA, Normal, "Win FFA auto game"},
    {WonAutoGame2v2, Normal, "Win 2v2 auto game"},
    {Invited1Friend, Normal, "Invited a friend", "Invite a friend to a game, who then accepts the invitation"},
    {Invited5Friends, High, "Invited 5 friends", "Invite 5 friends to Quorvel"},
    {Invited15Friends, VeryHigh, "Invited 15 friends", "Invite 15 friends to Quorvel"},
    {InvitedReachedLevel15, Normal, "Someone you invited reached level 15"},
    {InvitedReachedLevel30, High, "Someone you invited reached level 30"},
    {InvitedReachedLevel50, VeryHigh, "Someone you invited reached level 50"},
    {InvitedPurchasedMembership, VeryHigh, "Someone you invited purchased a membership"},
    {Rated1Map, Low, "Rate a map"},
    {Rated10Maps, Normal, "Rate 10 maps"},
    {Rated20Maps, Normal, "Rate 20 maps"},
    {Rated50Maps, Normal, "Rate 50 maps"},
    {Rated100Maps, High, "Rate 100 maps"},
    {Rated200Maps, High, "Rate 200 maps"},
    {Rated500Maps, VeryHigh, "Rate 500 maps"},
    {CreatedGame, Low, "Created a multi-player game"},
    {QuickmatchWinMD, Normal, "Win a multi-day Quickmatch game"},
    {QuickmatchWinRT, Normal, "Win a real-time Quickmatch game"},
    {Quickmatch5WinsInARow, VeryHigh, "Win 5 Quickmatch games in a row"},
    {QuickmatchGlobalRate100, Normal, "Quickmatch rate 100", "Achieve a  Quickmatch global rating of 100 or more"},
    {QuickmatchGlobalRate200, Normal, "Quickmatch rate 200", "Achieve a  Quickmatch global rating of 200 or more"},
    {QuickmatchGlobalRate300, Normal, "Quickmatch rate 300", "Achieve a  Quickmatch global rating of 300 or more"},
    {QuickmatchGlobalRate400, Normal, "Quickmatch rate 400", "Achieve a  Quickmatch global rating of 400 or more"},
    {QuickmatchGlobalRate500, High, "Quickmatch rate 500", "Achieve a  Quickmatch global rating of 500 or more"},
    {QuickmatchGlobalRate600, High, "Quickmatch rate 600", "Achieve a  Quickmatch global rating of 600 or more"},
    {QuickmatchGlobalRate700, VeryHigh, "Quickmatch rate 700", "Achieve a  Quickmatch global rating of 700 or more"},
    {QuickmatchGlobalRate800, VeryHigh, "Quickmatch rate 800", "Achieve a  Quickmatch global rating of 800 or more"},
    {QuickmatchGlobalRate900, VeryHigh, "Quickmatch rate 900", "Achieve a  Quickmatch global rating of 900 or more"},
    {QuickmatchGlobalRate1000, VeryHigh, "Quickmatch rate 1000", "Achieve a  Quickmatch global rating of 1000 or more"},
};

// These Idle rows stand apart from the feats so that Build can put them before the generated rows
// of the single levels. RankingKey treats the two all-levels achievements specially: their key is
// the largest int less 1000, which puts them after ordinary goals but before the per-level series.
constexpr Row kIdleCampaign[] = {
    {KelvAllLevelsWonTwice, VeryHigh, "Defeat all Idle levels twice",
     "Defeating super-ascend-only levels is not required.  Must be done without super ascending in the middle, but "
     "normal ascending is OK."},
    {KelvAllLevelsWonThrice, VeryHigh, "Defeat all Idle levels thrice",
     "Defeating super-ascend-only levels is not required.  Must be done without super ascending in the middle, but "
     "normal ascending is OK."},
    {KelvSuperAscended, VeryHigh, "Super Ascend in Idle"},
};

// Idle rows that come last in the table, with the client-side flag on. A new Idle row belongs here
// or in kIdleCampaign, since kMainGame would turn that flag off. The steps of one feat, such as
// KelvInspire1M to KelvInspire10B, are separate achievements, and nothing in the table links them.
constexpr Row kIdleFeats[] = {
    {KelvWin5ChallengeLevels, Normal, "Win 5 Idle challenge levels"},
    {KelvWin10ChallengeLevels, High, "Win 10 Idle challenge levels"},
    {KelvWin20ChallengeLevels, High, "Win 20 Idle challenge levels"},
    {KelvWinAllChallengeLevels, VeryHigh, "Win all Idle challenge levels"},
    {RareArtifact, Normal, "Acquire a Rare Artifact in Idle"},
    {EpicArtifact, Normal, "Acquire an Epic Artifact in Idle"},
    {LegendaryArtifact, High, "Acquire a Legendary Artifact in Idle"},
    {InsaneArtifact, VeryHigh, "Acquire an Insane Artifact in Idle"},
    {KelvConquerTerritory1M, Normal, "Conquer a territory in Idle with 1M armies"},
    {KelvConquerTerritory10M, Normal, "Conquer a territory in Idle with 10M armies"},
    {KelvConquerTerritory100M, Normal, "Conquer a territory in Idle with 100M armies"},
    {KelvConquerTerritory1B, High, "Conquer a territory in Idle with 1B armies"},
    {KelvConquerTerritory10B, High, "Conquer a territory in Idle with 10B armies"},
    {KelvCraftItemWorth1M, Normal, "Craft an Idle item worth 1M"},
    {KelvCraftItemWorth10M, Normal, "Craft an Idle item worth 10M"},
    {KelvCraftItemWorth100M, Normal, "Craft an Idle item worth 100M"},
    {KelvCraftItemWorth1B, Normal, "Craft an Idle item worth 1B"},
    {KelvCraftItemWorth10B, Normal, "Craft an Idle item worth 10B"},
    {KelvCraftItemWorth100B, Normal, "Craft an Idle item worth 100B"},
    {KelvCraftItemWorth1T, Normal, "Craft an Idle item worth 1T"},
    {KelvInspire1M, Normal, "Inspire 1M mercenaries",
     "Use the Inspire Mercenaries on a camp with at least this many mercenaries remaining"},
    {KelvInspire10M, Normal, "Inspire 10M mercenaries",
     "Use the Inspire Mercenaries on a camp with at least this many mercenaries remaining"},
    {KelvInspire100M, Normal, "Inspire 100M mercenaries",
     "Use the Inspire Mercenaries on a camp with at least this many mercenaries remaining"},
    {KelvInspire1B, Normal, "Inspire 1B mercenaries",
     "Use the Inspire Mercenaries on a camp with at least this many mercenaries remaining"},
    {KelvInspire10B, Normal, "Inspire 10B mercenaries",
     "Use the Inspire Mercenaries on a camp with at least this many mercenaries remaining"},
    {KelvClaimDailyBonusStreak5, Normal, "Claim 5 daily bonuses in a row",
     "In a 5-day period, sign into Idle and claim the daily bonus each day"},
    {KelvClaimDailyBonusStreak10, Normal, "Claim 10 daily bonuses in a row",
     "In a 10-day period, sign into Idle and claim the daily bonus each day"},
    {KelvClaimDailyBonusStreak20, Normal, "Claim 20 daily bonuses in a row",
     "In a 20-day period, sign into Idle and claim the daily bonus each day"},
    {KelvClaimDailyBonusStreak50, High, "Claim 50 daily bonuses in a row",
     "In a 50-day period, sign into Idle and claim the daily bonus each day"},
    {KelvBattleFinish, Low, "Finish an Idle Battle"},
    {KelvBattle1st, High, "Rank 1st in an Idle Battle"},
    {KelvBattlePoints250, Normal, "Accumulate 250 Idle Battle Points"},
    {KelvBattlePoints500, Normal, "Accumulate 500 Idle Battle Points"},
    {KelvBattlePoints1000, Normal, "Accumulate 1000 Idle Battle Points"},
    {KelvBattlePoints10000, Normal, "Accumulate 10000 Idle Battle Points"},
    {KelvArmiesPerSec1K, Normal, "Achieve 1K armies / sec in Idle"},
    {KelvArmiesPerSec10K, Normal, "Achieve 10K armies / sec in Idle"},
    {KelvArmiesPerSec100K, Normal, "Achieve 100K armies / sec in Idle"},
    {KelvMoneyPerSec1M, Normal, "Achieve 1M money / sec in Idle"},
    {KelvMoneyPerSec10M, Normal, "Achieve 10M money / sec in Idle"},
    {KelvMoneyPerSec25M, Normal, "Achieve 25M money / sec in Idle"},
    {KelvWinArenaSEAuto, Normal, "Defeat Arena: SE Auto",
     "Play and win at an arena that uses the template Small Earth Auto Dist"},
    {KelvWinArenaSE1W, Normal, "Defeat Arena: SE 1 Wasteland",
     "Play and win at an arena that uses the template Small Earth 1 Wasteland"},
    {KelvWinArenaS1v1, Normal, "Defeat Arena: Strategic 1v1",
     "Play and win at an arena that uses the template Strategic 1v1"},
    {KelvWinArenaLD, Normal, "Defeat Arena: Medium Earth Commanders LD No Cards",
     "Play and win at an arena that uses the template Medium Earth Commanders LD No Cards"},
    {KelvWinArena2v2, Normal, "Defeat Arena: Strategic 2v2",
     "Play and win at an arena that uses the template Strategic 2v2"},
    {KelvWinArenaMultiAttack, Normal, "Defeat Arena: Multi-Attack Medium Earth Light Fog LD",
     "Play and win at an arena that uses the template Multi-Attack Medium Earth Light Fog LD"},
    {KelvWinArenaBomb, Normal, "Defeat Arena: Small Earth Commander and Bomb Card",
     "Play and win at an arena that uses the template Small Earth Commander and Bomb Card"},
    {KelvAllOreRewards, VeryHigh, "Unlock all Ore rewards from defeating levels fast"},
};

// The range includes both ends, so LevelEnums yields 68 - 5 + 1 = 64 achievements. Widening it
// needs a matching enum value first: with 69 as the last level, Named would look for
// DefeatLevel69.
constexpr int kFirstPlayerLevel = 5;
constexpr int kLastPlayerLevel = 68;
// Idle levels with a lower ID get no achievements. The constant has the ID's own type for the
// comparison, and it is independent of kFirstPlayerLevel although both are 5.
constexpr KelvLevelIDType kFirstIdleLevel(5);

// Turns a generated name into its enum value. The enum's spelling must match the pattern in the
// caller's format string exactly, which the compiler can't check, so a renamed value shows up when
// the table is first built and not at compile time.
AchievementEnum Named(const std::string& name) {
    const std::optional<AchievementEnum> achievement = ParseAchievement(name);
    // The message carries the name because the callers loop over many of them. The check has to
    // come before the dereference, since reading an empty optional is undefined behaviour.
    Assert::Fatal(achievement, "No achievement {}", name);
    return *achievement;
}

// Sets the reward in bands: levels 5 to 19 give Low, 20 to 39 Normal and 40 to 68 High, which
// makes 15, 20 and 29 achievements. The range itself isn't checked, so a level below 5 would also
// give Low and one above 68 High.
AchievementReward RewardForDefeating(int playerLevel) {
    if (playerLevel < 20) {
        return Low;
    }
    return playerLevel < 40 ? Normal : High;
}

// Puts the table together in the order main game, player levels, Idle campaign, Idle levels, Idle
// feats. Nothing removes duplicates: an enum value added in two groups would stand twice in the
// list, where TryFromEnum finds only the first row but AchievementsPercentage can count both.
std::vector<Achievement> Build() {
    std::vector<Achievement> all;
    const auto add = [&](std::span<const Row> rows, bool isClientSide) {
        for (const Row& row : rows) {
            // The two types order their fields differently: Row has the reward second, while here
            // it comes fourth, after the two texts. The std::string conversions are spelled out
            // because a string_view doesn't turn into a string implicitly.
            all.push_back({row.Enum, std::string(row.Name), std::string(row.Description), row.Reward, isClientSide});
        }
    };

    add(kMainGame, false);
    // For level 20 this adds DefeatLevel20 with a Normal reward and no description. The level
    // comes along in the pair, so it needn't be parsed back out of the enum name.
    for (const auto& [achievement, level] : LevelEnums()) {
        all.push_back(
            {achievement, fmt::format("Defeat a level {} player", level), "", RewardForDefeating(level), false});
    }
    add(kIdleCampaign, true);
    // Each level gives two neighbouring rows, first for defeating it and then for its techs. Both
    // are Low whatever the level, unlike the rows for player levels with their bands.
    for (const KelvLevelAchievements& level : KelvLevelAchievements::All()) {
        // KelvLevelAchievements carries an ID and two enum values but no text, so the title is
        // looked up by ID.
        const std::string name(KelvLevelTitle::Of(level.LevelID));
        all.push_back({level.DefeatAchievement, "Defeat the Idle level " + name, "", Low, true});
        all.push_back({level.AllTechsAchievement, "Acquire all techs in the Idle level " + name, "", Low, true});
    }
    add(kIdleFeats, true);
    return all;
}

}  // namespace

// Building inside the first call, not at program start, keeps it independent of the order in which
// static objects of other files are set up. The language lets one thread run the initialiser while
// others wait, and if Build throws, the next call tries again. Build and what it calls must not
// come back here, as entering the initialiser again from within is undefined behaviour.
std::span<const Achievement> All() {
    static const std::vector<Achievement> kAll = Build();
    return kAll;
}

// Searches from the front by the Enum member, so the cost grows with the table. An enum value
// without a row gives null, which callers must test for.
const Achievement* TryFromEnum(AchievementEnum achievement) {
    const auto all = All();
    const auto row = std::ranges::find(all, achievement, &Achievement::Enum);
    // The span is local, but its iterator refers to the vector kept by All, so the row's address
    // outlives this call.
    return row == all.end() ? nullptr : &*row;
}

// Pairs the achievement for beating a player with that player's level, in rising order.
// UnearnedAchievementsToShow relies on this order, since it offers the first step still open: with
// levels 5 to 11 earned, that is DefeatLevel12. The list is made afresh on each call, with a name
// lookup for all 64 levels, so code that needs it repeatedly does better to keep it.
KeyValueList<AchievementEnum, int> LevelEnums() {
    KeyValueList<AchievementEnum, int> levels;
    for (int level = kFirstPlayerLevel; level <= kLastPlayerLevel; ++level) {
        // The number is written without leading zeros: level 5 looks for DefeatLevel5.
        levels.emplace_back(Named(fmt::format("DefeatLevel{}", level)), level);
    }
    return levels;
}

// Makes the achievements of the Idle levels in the order in which KelvLevelTitle::All lists them.
// UnearnedAchievementsToShow walks the same order to find the next level to offer. A new level
// title with an ID of 5 or more needs two new enum values, or Named finds no match when the table
// is first built.
std::vector<KelvLevelAchievements> KelvLevelAchievements::All() {
    std::vector<KelvLevelAchievements> levels;
    for (const KelvLevelTitle& level : KelvLevelTitle::All()) {
        // A level with ID 4 is passed over before a name is formed, so the enum needs no
        // KelvLevel4Victory. The loop goes on after a skip, so the titles needn't be sorted by ID.
        if (level.ID >= kFirstIdleLevel) {
            // Level 5 gives KelvLevel5Victory and KelvLevel5AllTech. Both values have the same
            // type, so swapping them would compile and quietly exchange the two achievements.
            // RankingKey also tests for the KelvLevel prefix to rank them last.
            levels.push_back({level.ID, Named(fmt::format("KelvLevel{}Victory", level.ID)),
                              Named(fmt::format("KelvLevel{}AllTech", level.ID))});
        }
    }
    return levels;
}

}  // namespace quorvel::AchievementList
