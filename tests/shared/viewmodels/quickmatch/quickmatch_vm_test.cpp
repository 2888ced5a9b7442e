/*
 * Checks the wording and ordering helpers for quickmatch, then the saving of its settings through
 * a harness that replaces the timers, the popups and the sending. In the save tests a change or an
 * explicit save ends up as an entry in Sends, and the test finishes that save by calling its Done
 * with success or failure. Time moves only through the harness's Advance, so the five second delay
 * is checked to the millisecond.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared/protocol/quickmatch/quickmatch.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_saves.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using enum QuickmatchPlayerTemplateSetting;

QuickmatchPlayerSettings Wins(int wins, int rank, int votes) {
    return {.CachedNumWins = wins, .TemplateRankUnlocked = rank, .VotesUnlocked = votes};
}

TEST(QuickmatchTexts, TellTheWinsAndWhatTheNextOnesUnlock) {
    EXPECT_EQ(QuickmatchTexts::WinsText(Wins(0, 1, 0)), "");
    // Rank 1 is left out of the sentence, while rank 8 below is told in brackets.
    EXPECT_EQ(QuickmatchTexts::WinsText(Wins(1, 1, 0)),
              "You've won 1 quickmatch game\nWin 1 more game to unlock a new template.");
    // The count is worked out from NumWinsToUnlockRank, so this line follows the thresholds if
    // they move. At 26 wins the vote line says 14 more, which puts the first vote at 40 wins; 25
    // wins is 15 short, so no vote line is expected here.
    EXPECT_EQ(QuickmatchTexts::WinsText(Wins(25, 8, 0)), "You've won 25 quickmatch games (rank 8)\nWin " +
                                                             std::to_string(Quickmatch::NumWinsToUnlockRank(9) - 25) +
                                                             " more games to unlock a new template.");
    // The vote line shows from 14 wins short of the first vote, and always once a vote is unlocked.
    EXPECT_THAT(QuickmatchTexts::WinsText(Wins(26, 8, 0)),
                testing::EndsWith("\nWin 14 more games to unlock a new vote."));
    EXPECT_THAT(QuickmatchTexts::WinsText(Wins(45, 40, 1)),
                testing::StartsWith("You've won 45 quickmatch games (rank 40)\nWin "));
    // At rank 40 with 10 votes no further line follows, not even a trailing newline, whereas rank
    // 40 with one vote above still promises something.
    EXPECT_THAT(QuickmatchTexts::WinsText(Wins(5000, 40, 10)), "You've won 5000 quickmatch games (rank 40)");
}

TEST(QuickmatchTexts, WordTheVotingListAndSortIt) {
    // The second argument is the number of votes in use: 3 unlocked less 1 used leaves 2
    // available. "Is" or "are" follows the count next to it, "template" follows the votes used,
    // and with none used the second sentence is dropped.
    EXPECT_EQ(QuickmatchTexts::VotingHeader(3, 1),
              "You've unlocked 3 votes, 2 of which are currently available.\nYour 1 vote is being used in the "
              "following template:");
    EXPECT_EQ(QuickmatchTexts::VotingHeader(1, 0), "You've unlocked 1 vote, 1 of which is currently available.");
    EXPECT_EQ(QuickmatchTexts::VotingHeader(4, 3),
              "You've unlocked 4 votes, 1 of which is currently available.\nYour 3 votes are being used in the "
              "following templates:");
    // A fixed rank hides the 9 cached votes, and a player without a vote gets no second line. The
    // two spaces after the rank stay even when nothing follows them.
    const QuickmatchTemplate fixed{.CachedNumVotes = 9, .Rank = 2, .RankFixed = true, .TemplateID = TemplateIDType(5)};
    EXPECT_EQ(QuickmatchTexts::VotingInfo(fixed, std::nullopt), "Rank: 2 (fixed)  ");
    const QuickmatchTemplate voted{.CachedNumVotes = 1, .Rank = 4, .TemplateID = TemplateIDType(9)};
    EXPECT_EQ(QuickmatchTexts::VotingInfo(voted, QuickmatchTemplateVote{.NumVotes = 1}),
              "Rank: 4  1 vote\nYour votes: 1");

    std::vector<QuickmatchTemplate> list{{.CachedNumVotes = 2, .TemplateID = TemplateIDType(7)},
                                         voted,
                                         {.CachedNumVotes = 5, .TemplateID = TemplateIDType(3)},
                                         fixed};
    // Reads the list by reference at each call, so it gives the order left by the latest sort.
    const auto ids = [&] {
        std::vector<int> out;
        for (const auto& t : list) {
            out.push_back(t.TemplateID.GetValue());
        }
        return out;
    };
    QuickmatchTexts::SortVotingTemplates(list, false);
    // Templates with a rank come first, rank 2 before rank 4, then the unranked ones by falling
    // votes, 5 before 2. With the flag set, the ids simply fall from 9 to 3 whatever the rank or
    // votes.
    EXPECT_THAT(ids(), ElementsAre(5, 9, 3, 7));
    QuickmatchTexts::SortVotingTemplates(list, true);
    EXPECT_THAT(ids(), ElementsAre(9, 7, 5, 3));
}

TEST(QuickmatchTexts, SortTheSelectionAndSpaceTheChecksWhileWaiting) {
    std::vector<GameTemplateInfo> list{{.ID = TemplateIDType(1), .Name = "beta"},
                                       {.ID = TemplateIDType(2), .Name = "Alpha"},
                                       {.ID = TemplateIDType(3), .Name = "gamma"},
                                       {.ID = TemplateIDType(4), .Name = "delta"}};
    // Template 4 has no setting on purpose: it lands after On and RealTimeOnly but before Off. The
    // setting outweighs the name, since "beta" stays ahead of "Alpha".
    const Dictionary<TemplateIDType, QuickmatchPlayerTemplateSetting> settings{
        {TemplateIDType(1), On}, {TemplateIDType(2), RealTimeOnly}, {TemplateIDType(3), Off}};
    const Dictionary<std::string, TrueSkillRating> ratings{
        {"Template 1", {.Rating = 900}}, {"Global", {.Rating = 1234.567}}, {"RT", {.Rating = 10}}};
    QuickmatchTexts::SortSelection(list, settings, ratings);
    std::vector<std::string> names;
    for (const auto& t : list) {
        names.push_back(t.Name);
    }
    EXPECT_THAT(names, ElementsAre("beta", "Alpha", "delta", "gamma"));
    // The rating of a single template is left out, RT is spelled out, and 1234.567 is rounded to
    // two decimals while a whole 10 gets none.
    EXPECT_EQ(QuickmatchTexts::RatingsText(ratings), "Your Global rating: 1234.57\nYour Real-time rating: 10\n");
    // The first argument is the real-time pace; with neither pace the result is Off.
    EXPECT_EQ(QuickmatchTexts::FromPaces(true, false), RealTimeOnly);
    EXPECT_EQ(QuickmatchTexts::FromPaces(false, false), Off);

    // The points fit 3 seconds plus 0.15 for each unit of the argument: 30 gives 3 + 4.5 = 7.5 and
    // 180 gives 3 + 27 = 30. Beyond that the wait stays at 30.
    EXPECT_FLOAT_EQ(QuickmatchTexts::SecondsUntilNextCheck(0), 3);
    EXPECT_FLOAT_EQ(QuickmatchTexts::SecondsUntilNextCheck(30), 7.5);
    EXPECT_FLOAT_EQ(QuickmatchTexts::SecondsUntilNextCheck(180), 30);
    EXPECT_FLOAT_EQ(QuickmatchTexts::SecondsUntilNextCheck(4000), 30);
}

/// Timers that run when the test says, and a server that answers when the test says.
struct SavesHarness {
    // At is a moment on the Now clock in milliseconds, not a delay: 5000 asked for at 3000 is due
    // at 8000.
    struct Timer {
        int At;
        std::function<void()> Action;
    };
    int Now = 0;
    std::vector<Timer> Timers;
    std::vector<std::string> Popups;
    struct Sent {
        QuickmatchPlayerSettings Settings;
        QuickmatchSaves::Templates Desired;
        std::function<void(bool)> Done;
    };
    std::vector<Sent> Sends;
    // The callbacks point back at this harness, so it has to stay where it was built; a copy would
    // record into the original. Saves comes after the vectors it writes to, and is therefore
    // destroyed before them.
    QuickmatchSaves Saves{{.Delay =
                               [this](std::string, int ms, std::function<void()> a) {
                                   Timers.push_back({Now + ms, a});
                               },
                           .WaitDialogActive = [] { return false; },
                           .Popup = [this](const std::string& text) { Popups.push_back(text); },
                           .Send =
                               [this](const QuickmatchPlayerSettings& s, const QuickmatchSaves::Templates& d, bool,
                                      std::function<void(bool)> done) {
                                   Sends.push_back({s, d, done});
                               },
                           .Log = [](const std::string&) {}}};

    SavesHarness() { Saves.Settings.SetTemplatesDict({{TemplateIDType(1), On}, {TemplateIDType(2), Off}}); }

    void Advance(int ms) {
        Now += ms;
        // An action may add timers, so the scan starts again from the front after each one and
        // ends with a pass that ran nothing. A new timer that is already due runs in the same
        // call.
        for (bool ran = true; ran;) {
            ran = false;
            for (std::size_t at = 0; at < Timers.size(); ++at) {
                if (Timers[at].At <= Now) {
                    // Taken out of the list before it runs, so the action can append to Timers
                    // without moving itself and cannot run twice.
                    auto action = std::move(Timers[at].Action);
                    Timers.erase(Timers.begin() + static_cast<std::ptrdiff_t>(at));
                    action();
                    ran = true;
                    break;
                }
            }
        }
    }
};

TEST(QuickmatchSaves, ChangesCloseTogetherMakeOneSaveAndAChangeInFlightAnother) {
    SavesHarness h;
    h.Saves.MarkDirty("a");
    h.Advance(3000);
    // The second change starts the wait anew: the moment 5000 passes without a send, 7999 is still
    // too early, and the save goes out at 3000 + 5000 = 8000.
    h.Saves.MarkDirty("b");
    h.Advance(4999);
    EXPECT_THAT(h.Sends, IsEmpty());
    h.Advance(1);
    ASSERT_EQ(h.Sends.size(), 1u);
    // Only the templates turned on are sent.
    EXPECT_EQ(h.Sends[0].Desired.size(), 1u);

    h.Saves.MarkDirty("c");
    h.Sends[0].Done(true);
    ASSERT_EQ(h.Sends.size(), 2u) << "The change made during the save is saved at once";
    h.Sends[1].Done(true);
    EXPECT_FALSE(h.Saves.Dirty());
    h.Advance(5000);
    EXPECT_EQ(h.Sends.size(), 2u) << "The timer of the change saved already finds nothing to do";
}

TEST(QuickmatchSaves, AFailedSaveKeepsTheEditsDirtyAndRunsNothingAfter) {
    SavesHarness h;
    h.Saves.Settings.MDMaxGamesAtOnce = 25;
    // MarkDirty also brings the settings into range, cutting 25 games to 10 before anything is
    // sent.
    h.Saves.MarkDirty("MultiDayBox");
    EXPECT_EQ(h.Saves.Settings.MDMaxGamesAtOnce, 10);
    bool closed = false;
    // Sends at once instead of waiting for the timer. The callback runs only after a successful
    // save, so a failure leaves closed false.
    h.Saves.SaveIfDirty(true, [&] { closed = true; });
    ASSERT_EQ(h.Sends.size(), 1u);
    h.Sends[0].Done(false);
    EXPECT_TRUE(h.Saves.Dirty());
    EXPECT_FALSE(closed);
    h.Saves.SaveIfDirty(true, [&] { closed = true; });
    h.Sends[1].Done(true);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(h.Saves.Dirty());
}

TEST(QuickmatchSaves, RefuseAChoiceWithoutBothPacesAloudOnlyWhenThePlayerAsked) {
    SavesHarness h;
    h.Saves.Settings.SetTemplatesDict({{TemplateIDType(1), Off}});
    h.Saves.MarkDirty("templatesScene");
    // The save started by the timer is refused without a popup; the explicit one below tells the
    // player why, and its callback fails the test if it runs.
    h.Advance(5000);
    EXPECT_THAT(h.Sends, IsEmpty());
    EXPECT_THAT(h.Popups, IsEmpty());
    h.Saves.SaveIfDirty(true, [] { FAIL(); });
    EXPECT_THAT(h.Popups, ElementsAre("You must check at least one template"));
    EXPECT_TRUE(h.Saves.Dirty());

    EXPECT_EQ(QuickmatchSaves::Refusal({{TemplateIDType(1), RealTimeOnly}}),
              "You must check at least one template for multi-day");
    EXPECT_EQ(QuickmatchSaves::Refusal({{TemplateIDType(1), MultiDayOnly}}),
              "You must check at least one template for real-time");
    // Each pace needs one template, but not the same one: template 1 covers real-time and template
    // 2 multi-day.
    EXPECT_EQ(QuickmatchSaves::Refusal({{TemplateIDType(1), RealTimeOnly}, {TemplateIDType(2), MultiDayOnly}}),
              std::nullopt);

    // A cleared save leaves the settings dirty; a wager whose top is below its bottom is raised to it.
    h.Saves.Settings.SetTemplatesDict({{TemplateIDType(1), On}});
    h.Saves.Settings.MinCoins = 30;
    h.Saves.Settings.MaxCoins = 10;
    h.Saves.MarkDirty("MinCoinsBox");
    h.Saves.ClearPendingSaves();
    // The harness cannot cancel a timer, so the one set by MarkDirty still runs here and must send
    // nothing.
    h.Advance(5000);
    EXPECT_THAT(h.Sends, IsEmpty());
    EXPECT_TRUE(h.Saves.Dirty());
    h.Saves.SaveIfDirty(true, [] {});
    ASSERT_EQ(h.Sends.size(), 1u);
    EXPECT_EQ(h.Sends[0].Settings.MaxCoins, 30);
}

}  // namespace
}  // namespace quorvel::test
