/*
 * Plays clan war seasons through in a test client, from the season's page and its timeslots to
 * reward claims, lists of games and the map. The test acts as the server: it takes a request that
 * a screen sent and answers or fails it, pushes updates, and moves time on by hand for whatever
 * runs on a timer. War and Slot build the season and timeslot that tests then alter. ClaimingNews
 * fills the shared ClanWarIdle hooks with a player and a count of saves, so a reward can be
 * followed from click to save, and ClanWarScreens empties those hooks at the end.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/screens/clans/wars/clan_war_claims.hpp"
#include "client/screens/clans/wars/clan_war_lists.hpp"
#include "client/screens/clans/wars/clan_war_map.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_scene.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/scenarios/scenario_map.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/messages/clan_war_message_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;
using testing::IsEmpty;

// The signed-in player's clan. Where a test needs an opposing clan it uses 8.
constexpr ClanIDType kClanWarScreensClan{7};
// The game sorting test writes this ID and the next as plain 11 and 19, so a change here does not
// reach it.
constexpr TemplateIDType kSolo{11};
constexpr TemplateIDType kPairs{19};

// A season in progress, as FinishedDate is left unset. The minutes between timeslots are the one
// thing a caller can choose.
ClanWar War(int minutes = 120) {
    // Doubled braces are how fmt writes a literal brace, so just the single pair is replaced by
    // the minutes. WinsPerTerritory gives the wins that the first, second and third territory
    // cost, and the text about the next territory is worked out from it.
    return {.ID = 3,
            .NextUpdateDate = TimeZk::UtcNow() + TimeSpan::FromHours(1),
            .Settings = fmt::format(R"({{"WinsPerTerritory":[3,5,8],"MinutesBetweenTimeslots":{},"MapID":1,)"
                                    R"("Rewards":[]}})",
                                    minutes)};
}

// Timeslot 40 of season 3 with two templates and nobody queued. The start lies half an hour ahead
// even when started is true, so a test that cares about the start sets StartTime itself. Names
// exist for players 1 and 2 alone.
GetClanWarTimeslotReturn Slot(bool started) {
    GetClanWarTimeslotReturn slot{.Templates = {{.ID = kSolo, .Name = "Solo"}, {.ID = kPairs, .Name = "Pairs"}},
                                  .Timeslot = {.ClanWarID = 3,
                                               .ID = 40,
                                               .NoGamesMadeFor = "{}",
                                               .Started = started,
                                               .StartTime = TimeZk::UtcNow() + TimeSpan::FromMinutes(30)},
                                  .War = War()};
    slot.PlayerMetadata.emplace(Pid(1), PlayerInfo2{.Name = "Ada"});
    slot.PlayerMetadata.emplace(Pid(2), PlayerInfo2{.Name = "Bob"});
    return slot;
}

class ClanWarScreens : public testing::Test, public test::TestClient {
protected:
    // The hooks outlive a test, and those of ClaimingNews capture the fixture. Emptying them here
    // keeps a later test from calling into an object that is gone.
    ~ClanWarScreens() override { ClanWarIdle() = {}; }

    // The ID is read from the slot before the slot is moved into the answer, so the order of these
    // lines matters. Taking it by value lets a test alter its own copy and send that as a later
    // reply.
    ClanWarTimeslotScene& OpenSlot(GetClanWarTimeslotReturn slot) {
        ClanWarTimeslotScene::Init(Stack(), slot.Timeslot.ID);
        Server.Take(Message::GetClanWarTimeslotAsync).Answer(std::optional(std::move(slot)));
        Settle();
        return Shown<ClanWarTimeslotScene>();
    }

    void AsMember() { SignInAs(1, "Ada").ClanID = kClanWarScreensClan; }
};

TEST_F(ClanWarScreens, TheSeasonPageWordsItsCountsAndInterval) {
    // One territory and one win take the singular; 0 territories and 3 wins take the plural.
    EXPECT_EQ(ClanWarScene::YourClanText(1, 1),
              "Your clan has earned 1 territory and will earn its next in 1 more win");
    EXPECT_EQ(ClanWarScene::YourClanText(0, 3),
              "Your clan has earned 0 territories and will earn its next in 3 more wins");
    for (const auto& [minutes, text] :
         std::vector<std::pair<int, std::string>>{{60, "Timeslots occur every hour"},
                                                  {90, "Timeslots occur every 2 hours"},
                                                  {20, "Timeslots occur every 0 hours"},
                                                  {240, "Timeslots occur every 4 hours"}}) {
        EXPECT_EQ(ClanWarScene::SettingsText(minutes), text) << minutes;
    }
    // Within the first ten minutes after a start the page looks for the new timeslot; exactly on one it does not.
    EXPECT_TRUE(ClanWarScene::InRefreshWindow(TimeSpan::FromMinutes(115), 120));
    // The first argument is the time left until the next start and the second the interval. 115
    // left of 120 means 5 minutes since the last start, which is inside the ten; 100 left means
    // 20, which is outside. With an interval of 10 and all 10 left, no time has passed, and that
    // counts as outside.
    EXPECT_FALSE(ClanWarScene::InRefreshWindow(TimeSpan::FromMinutes(100), 120));
    EXPECT_TRUE(ClanWarScene::InRefreshWindow(TimeSpan::FromMinutes(3), 10));
    EXPECT_FALSE(ClanWarScene::InRefreshWindow(TimeSpan::FromMinutes(10), 10));
}

TEST_F(ClanWarScreens, TheCurrentSeasonOpensWithItsTimeslotOrFallsBackToTheListOfSeasons) {
    AsMember();
    ClanWarScene::Init(std::nullopt, Stack());
    // No current season is an empty answer, not an error, and it makes the page ask for the list
    // of seasons instead.
    Server.Take(Message::GetClanWarAsync).Answer(std::optional<GetClanWarReturn>());
    Settle();
    Server.Take(Message::GetClanWarsAsync).Answer(std::optional(std::vector<ClanWarInfo>()));
    Settle();
    EXPECT_EQ(SceneName(), "Clan Wars");
    EXPECT_TRUE(Ui.HasTextContaining("No Clan War seasons yet.  Check back later."));

    // Two territories cost the first two entries of WinsPerTerritory, so the next is the third, at
    // 8 wins. One win is already in hand, which leaves the 7 more that the label below names.
    GetClanWarReturn data{.ActiveTimeSlotOpt = Slot(false),
                          .War = War(),
                          .YourClanOpt = ClanWarClan{.ClanID = kClanWarScreensClan},
                          .YourClanTerritories = 2,
                          .YourClanUnassignedWins = 1};
    ClanWarScene::Init(3, Stack());
    Server.Take(Message::GetClanWarAsync).Answer(std::optional(data));
    Settle();
    ClanWarScene& page = Shown<ClanWarScene>();
    EXPECT_EQ(page.StatusLabel->PlainText(), "In-progress");
    EXPECT_EQ(page.YourClanStatusLabel->PlainText(),
              "Your clan has earned 2 territories and will earn its next in 7 more wins");
    EXPECT_EQ(page.ActiveTimeslotLabel->PlainText(), "Join timeslot now!");
    Click(page.ActiveTimeslotBtn);
    const auto opened = Server.Take(Message::GetClanWarTimeslotAsync);
    // The timeslot's ID is the second argument of the request. It must be the 40 of the slot that
    // came with the season.
    EXPECT_EQ(std::get<1>(opened.Arguments), 40);
    opened.Answer(std::optional(Slot(false)));
    Settle();
    EXPECT_EQ(SceneName(), "Clan War Timeslot");

    // A finished season hides the timeslot and refuses notifications.
    data.War.FinishedDate = DateTime::Utc({2026, 1, 2});
    // A finished season comes without an active timeslot, so both fields change together before
    // the page is opened again.
    data.ActiveTimeSlotOpt.reset();
    ClanWarScene::Init(3, Stack());
    Server.Take(Message::GetClanWarAsync).Answer(std::optional(data));
    Settle();
    ClanWarScene& finished = Shown<ClanWarScene>();
    EXPECT_FALSE(finished.ActiveTimeslotContainer->IsActiveInHierarchy());
    Click(finished.NotifyMeBtn);
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("already finished")));
}

// The account menu opens the current season with the timeslot that the player may still join: the timeslot is asked
// for only once the season is on the stack, so that it lies over the season and going back from it shows the season.
TEST_F(ClanWarScreens, TheCurrentSeasonOpensTheTimeslotItWasGivenOverItself) {
    AsMember();
    ClanWarScene::Init(std::nullopt, Stack(), 40);
    // ElementsAre admits no other entry, so a timeslot request sent alongside the season's would
    // fail here.
    EXPECT_THAT(Server.Pending(), ElementsAre(Message::GetClanWarAsync.Type)) << "the timeslot waits for the season";
    Server.Take(Message::GetClanWarAsync).Answer(std::optional(GetClanWarReturn{.War = War()}));
    Settle();
    const auto slot = Server.Take(Message::GetClanWarTimeslotAsync);
    EXPECT_EQ(std::get<1>(slot.Arguments), 40);
    slot.Answer(std::optional(Slot(false)));
    Settle();
    EXPECT_EQ(SceneName(), "Clan War Timeslot");
    Press(engine::KeyCode::Escape);
    Settle();
    EXPECT_EQ(SceneName(), "Clan War");
}

TEST_F(ClanWarScreens, ATimeslotCountsOpponentsSignsUpAndWithdraws) {
    // The team size is read from the template's name, with or without blanks around the v, and
    // written as a word. A name without such a pattern, like Teams, falls back to multiple.
    EXPECT_EQ(ClanWarTimeslotTemplate::TeamText({.Name = "Clan 2 v 2"}), "Requires two players from the same clan");
    EXPECT_EQ(ClanWarTimeslotTemplate::TeamText({.Name = "3v3 Europe"}), "Requires three players from the same clan");
    EXPECT_EQ(ClanWarTimeslotTemplate::TeamText({.Name = "Teams"}), "Requires multiple players from the same clan");

    AsMember();
    GetClanWarTimeslotReturn slot = Slot(false);
    slot.VisibleQueued[kSolo] = {Pid(2)};  // a clanmate, named
    // Hidden entries are opponents whose names are not given. Together with the clanmate above two
    // players wait, but the label says 1 opponent, so clanmates are left out of the count.
    slot.HiddenQueued[kSolo] = 1;
    ClanWarTimeslotScene& screen = OpenSlot(slot);
    // Stops the test on a wrong count, since both rows are reached by index below.
    ASSERT_EQ(screen.Rows().size(), 2U);
    // The reference is used again after the timeslot has been reread, so a refresh is expected to
    // update the rows and not to replace them.
    ClanWarTimeslotTemplate& solo = *screen.Rows()[0];
    EXPECT_EQ(solo.QueuedLabel->PlainText(), "1 opponent queued");
    EXPECT_EQ(screen.Rows()[1]->QueuedLabel->PlainText(), "0 opponents queued");
    EXPECT_EQ(solo.SignupOrWithdrawBtn->Text(), "Sign Up");
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Timeslot_40"));

    Click(solo.SignupOrWithdrawBtn);
    // Signing up sends the timeslot and then the template as second and third arguments.
    const auto signup = Server.Take(Message::ClanWarTimeslotSignupAsync);
    EXPECT_EQ(std::get<1>(signup.Arguments), 40);
    EXPECT_EQ(std::get<2>(signup.Arguments), kSolo);
    signup.Answer();
    Settle();
    // The answer to the sign-up carries no data, so the screen reads the timeslot again. The
    // button turns to Withdraw because this reply lists player 1 in the queue.
    slot.VisibleQueued[kSolo] = {Pid(2), Pid(1)};
    Server.Take(Message::GetClanWarTimeslotAsync).Answer(std::optional(slot));
    Settle();
    EXPECT_EQ(solo.SignupOrWithdrawBtn->Text(), "Withdraw");

    Click(solo.SignupOrWithdrawBtn);
    // Withdrawing is the same message with no template, which is why the third argument is
    // nullopt.
    const auto withdraw = Server.Take(Message::ClanWarTimeslotSignupAsync);
    EXPECT_EQ(std::get<2>(withdraw.Arguments), std::nullopt);
    withdraw.Fail(ErrorTypes::TimeslotAlreadyStarted);
    Settle();
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("Could not withdraw")));
}

// Both count down on the server's clock. Opened offline they ask for it again a while after the question fails, one
// question at a time, so that the countdown shows once the device is online without leaving the page.
class ClanWarPagesOffline : public ClanWarScreens, public testing::WithParamInterface<bool> {
protected:
    // Counts the unanswered requests for the server's time, so that 0 means waiting or satisfied
    // and 2 would mean that questions pile up.
    std::ptrdiff_t AskedForTheTime() const {
        return std::ranges::count(Server.Pending(), Message::GetServerTimeAsync.Type);
    }
};

TEST_P(ClanWarPagesOffline, CountDownOnceTheServersClockIsLearnt) {
    AsMember();
    const bool timeslot = GetParam();
    // Points at the countdown label of whichever page the parameter selects, so the steps below
    // serve both.
    const engine::Label* label = nullptr;
    if (timeslot) {
        label = OpenSlot(Slot(false)).StatusLabel.Get();
    } else {
        ClanWarScene::Init(3, Stack());
        // Half an hour into a two-hour interval, outside the minutes after a start in which the page refreshes.
        GetClanWarReturn season{.MostRecentMidnight = TimeZk::UtcNow() - TimeSpan::FromMinutes(30), .War = War()};
        Server.Take(Message::GetClanWarAsync).Answer(std::optional(season));
        Settle();
        label = Shown<ClanWarScene>().ActiveTimeslotLabel.Get();
    }
    ASSERT_FALSE(ServerTimeVM::Available());
    // The page asks for the time as it runs and not as it opens, so half a second has to pass.
    // Until the answer comes the label stays at Loading...
    Advance(500);
    EXPECT_EQ(label->PlainText(), "Loading...");
    ASSERT_EQ(AskedForTheTime(), 1);
    Server.Take(Message::GetServerTimeAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    // After a failure the next question comes between 15 and 21 seconds later: none is pending
    // after the first 15,000 milliseconds, and one is after 6,000 more.
    Advance(15'000);
    EXPECT_EQ(AskedForTheTime(), 0) << "a pause after the failure";
    Advance(6'000);
    ASSERT_EQ(AskedForTheTime(), 1) << "asked again, the page still open";
    Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    Settle();
    Advance(500);
    // The timeslot's page counts down to its start, the season's page to the next timeslot, so the
    // expected words differ.
    EXPECT_THAT(label->PlainText(),
                testing::HasSubstr(timeslot ? " left to join a template" : "Timeslot available in "));
    // A whole minute without another request, well beyond the pause after a failure, shows that a
    // known time ends the asking.
    Advance(60'000);
    EXPECT_EQ(AskedForTheTime(), 0) << "the time is known";
}

// Bool runs the test with both values, and the name function turns them into Timeslot for true and
// Season for false.
INSTANTIATE_TEST_SUITE_P(TimeslotAndSeason, ClanWarPagesOffline, testing::Bool(),
                         [](const auto& info) { return info.param ? "Timeslot" : "Season"; });

TEST_F(ClanWarScreens, APushUpdatesEveryScreenOfItsTimeslotAndAnnouncesTheGameOnce) {
    AsMember();
    ClanWarTimeslotScene& first = OpenSlot(Slot(false));
    ClanWarTimeslotScene& second = OpenSlot(Slot(false));
    GetClanWarTimeslotReturn started = Slot(true);
    // Slot puts the start half an hour ahead, which would not fit a timeslot that has begun.
    started.Timeslot.StartTime = TimeZk::UtcNow();
    started.VisibleQueued[kSolo] = {Pid(1), Pid(2)};
    // The game lists player 1, the one signed in, and that is what makes it a game to announce to
    // this player.
    started.GamesMade.push_back({.GameID = GameIDType(900),
                                 .GameName = "Clan War Season 3",
                                 .Players = {{Pid(1), kClanWarScreensClan}, {Pid(2), ClanIDType(8)}},
                                 .TemplateID = kSolo});
    Server.Push(Message::HandleClanWarTimeslotUpdate, 41, std::optional(started));  // another timeslot
    Settle();
    EXPECT_FALSE(first.Data().Timeslot.Started);
    // A single push for timeslot 40 has to reach both open screens, though the alert for its game
    // may appear just once.
    Server.Push(Message::HandleClanWarTimeslotUpdate, 40, std::optional(started));
    Settle();
    EXPECT_TRUE(first.Data().Timeslot.Started);
    EXPECT_TRUE(second.Data().Timeslot.Started);
    // Once started the row counts players and no longer opponents, so the signed-in player is
    // included and two are named.
    EXPECT_EQ(first.Rows()[0]->QueuedLabel->PlainText(), "2 players queued");
    EXPECT_TRUE(second.Rows()[0]->StartedContainer->IsActiveInHierarchy());
    EXPECT_FALSE(second.Rows()[0]->SignupOrWithdrawBtn->Owner().IsActiveInHierarchy());
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("Your game is ready!")));
    Click("No");
    Server.Push(Message::HandleClanWarTimeslotUpdate, 40, std::optional(started));
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt);  // once per timeslot

    // The channel is held while either screen is open.
    second.Close();
    Settle();
    EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Timeslot_40"));
    first.Close();
    Settle();
    EXPECT_FALSE(Sockets::WantsToBeSubscribedTo("Timeslot_40"));
}

// A player whose socket was cut while they waited misses the push of the start: the screen reads the timeslot again
// while its start is overdue, and announces the game as a push would have.
TEST_F(ClanWarScreens, AnOverdueStartIsReadAgainUntilTheTimeslotHasStarted) {
    AsMember();
    GetClanWarTimeslotReturn waiting = Slot(false);
    // One second overdue but not marked as started, the state in which a missed push leaves the
    // screen.
    waiting.Timeslot.StartTime = TimeZk::UtcNow() - TimeSpan::FromSeconds(1);
    waiting.VisibleQueued[kSolo] = {Pid(1)};
    ClanWarTimeslotScene& screen = OpenSlot(waiting);
    Advance(500);
    // Whether the start is overdue is judged on the server's clock, so this answer has to come
    // before the screen can say Starting soon...
    Server.Take(Message::GetServerTimeAsync).Answer(TimeZk::UtcNow());
    Settle();
    Advance(500);
    EXPECT_EQ(screen.StatusLabel->PlainText(), "Starting soon...");
    // After five seconds the overdue timeslot is read again. This reply still shows it waiting, so
    // nothing is announced and the rereading has to go on.
    Advance(5'000);
    Server.Take(Message::GetClanWarTimeslotAsync).Answer(std::optional(waiting));
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt);

    GetClanWarTimeslotReturn started = waiting;
    started.Timeslot.Started = true;
    started.VisibleQueued[kSolo] = {Pid(1), Pid(2)};
    started.GamesMade.push_back({.GameID = GameIDType(900),
                                 .GameName = "Clan War Season 3",
                                 .Players = {{Pid(1), kClanWarScreensClan}, {Pid(2), ClanIDType(8)}},
                                 .TemplateID = kSolo});
    // Five more seconds bring the next read, and this time the reply holds a started timeslot with
    // the player's game.
    Advance(5'000);
    Server.Take(Message::GetClanWarTimeslotAsync).Answer(std::optional(started));
    Settle();
    EXPECT_FALSE(screen.Rows()[0]->SignupOrWithdrawBtn->Owner().IsActiveInHierarchy());
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("Your game is ready!")));
    Click("No");
    // Ten seconds would have been enough for two more reads, so an empty count shows that the
    // rereading has ended.
    Advance(10'000);
    EXPECT_EQ(std::ranges::count(Server.Pending(), Message::GetClanWarTimeslotAsync.Type), 0);
}

// A timeslot that does not load is not shown, and does not keep its channel: found nowhere, or refused for any reason.
TEST_F(ClanWarScreens, ATimeslotThatDoesNotLoadGivesUpItsChannel) {
    AsMember();
    // The first refusal says that there is no such timeslot, the second stands for any other
    // error. The screen must go away in both cases.
    for (const ErrorTypes refusal : {ErrorTypes::ClanWarTimeslotKeyNotFound, ErrorTypes::CouldNotConnect}) {
        SCOPED_TRACE(ToString(refusal));
        ClanWarTimeslotScene::Init(Stack(), 40);
        // The channel is taken when the screen is created, before its data has come, so a failed
        // load has something to give back.
        EXPECT_TRUE(Sockets::WantsToBeSubscribedTo("Timeslot_40"));
        const auto read = Server.Take(Message::GetClanWarTimeslotAsync);
        // A missing timeslot is dealt with by the screen itself, while any other refusal is also
        // thrown. Without this branch the exception would end the test before the channel is
        // looked at.
        if (refusal == ErrorTypes::CouldNotConnect) {
            EXPECT_ANY_THROW(read.Fail(refusal)) << "raised to the error handling";
        } else {
            read.Fail(refusal);
        }
        Settle();
        EXPECT_EQ(Showing<ClanWarTimeslotScene>(), nullptr);
        EXPECT_FALSE(Sockets::WantsToBeSubscribedTo("Timeslot_40"));
        Press(engine::KeyCode::Escape);
        Settle();
    }
}

// A reward for one territory; type and value are what the tests vary.
ClanWarReward Reward(ClanWarRewardType type, double value) {
    return {.EarnedFromTerritories = true, .NumTerritories = 1, .Type = type, .Value = value};
}

TEST_F(ClanWarScreens, RewardsAreWordedAndAppliedToTheIdlePlayer) {
    // Equal ends of a range give one ordinal, different ends give both. 11 and 13 take th, unlike
    // the 1st and 3rd of smaller ranks.
    EXPECT_EQ(ClanWarRewardsScene::EarnRequirement({.RankMin = 1, .RankMax = 1}), "1st");
    EXPECT_EQ(ClanWarRewardsScene::EarnRequirement({.RankMin = 2, .RankMax = 3}), "2nd - 3rd");
    EXPECT_EQ(ClanWarRewardsScene::EarnRequirement({.RankMin = 11, .RankMax = 13}), "11th - 13th");
    EXPECT_EQ(ClanWarRewardsScene::EarnRequirement(Reward(ClanWarRewardType::APBoost, 1)), "1 territory");

    const std::unique_ptr<KelvPlayer> made = KelvPlayer::Create(std::nullopt);
    KelvPlayer& player = *made;
    ClanWarNewsDialog::AwardReward(Reward(ClanWarRewardType::EpicArtifact, 1.5), player);  // while i < 1.5: two
    // A fraction of a power counts as a whole one, as with the artifact above: counting 0, 1, 2
    // while below 2.5 gives three, the number expected in Powers.
    ClanWarNewsDialog::AwardReward(Reward(ClanWarRewardType::MultiLevelPower, 2.5), player);
    // This reward is not granted as a count but kept with its value, so 0.25 has to survive
    // unrounded in ActiveClanRewards.
    ClanWarNewsDialog::AwardReward(Reward(ClanWarRewardType::OreSellPrices, 0.25), player);
    // A new artifact may be equipped at once or laid aside, so both lists are counted. Equipped
    // slots can hold placeholders, which stand for no artifact and are skipped.
    std::size_t artifacts = player.UnequippedArtifacts.size();
    for (const auto& artifact : player.EquippedArtifacts) {
        artifacts += artifact->IsPlaceholder() ? 0 : 1;
    }
    EXPECT_EQ(artifacts, 2U);
    EXPECT_EQ(player.Powers.at(KelvPowerType::MultiLevel), 3);
    EXPECT_EQ(player.ActiveClanRewards.at(ClanWarRewardType::OreSellPrices).Value, 0.25);
    // A number cast to the type stands for a reward that this client has no case for. KnowsAll has
    // to report it and not pass over it.
    EXPECT_FALSE(ClanWarNewsDialog::KnowsAll({Reward(static_cast<ClanWarRewardType>(23), 1)}));
}

class ClaimingNews : public ClanWarScreens {
protected:
    // Signs the player in and sets the hooks. They capture this and look at Player when called, so
    // a test may replace Player halfway through and the dialog works on the new one.
    ClaimingNews() {
        AsMember();
        ClanWarIdle() = {.Exists = [] { return true; },
                         .Current = [this]() -> KelvPlayer& { return *Player; },
                         .Save = [this](const std::string&) { ++Saves; }};
    }

    // Opens the dialog with three territories of season 3: number 5 with the given rewards, number
    // 6 without any and number 7 already claimed. Number 6 needs no click and is acknowledged at
    // once. That request is taken and answered here, so the next claim a test takes is the one its
    // own click sent.
    ClanWarNewsDialog& OpenNews(std::string rewards) {
        GetClanWarReturn data{.War = War()};
        data.UnclaimedTerritories.push_back(
            {.Claimed = false, .Rewards = std::move(rewards), .TerritoryID = TerritoryIDType(5)});
        data.UnclaimedTerritories.push_back({.Claimed = false, .Rewards = "[]", .TerritoryID = TerritoryIDType(6)});
        data.UnclaimedTerritories.push_back(
            {.Claimed = true, .Rewards = "[]", .TerritoryID = TerritoryIDType(7)});  // neither shown a button nor sent
        ClanWarNewsDialog& dialog = ClanWarNewsDialog::InitAll(GenericContainerOf(Stack()), Stack(), data, nullptr);
        Settle();
        const auto acknowledged = Server.Take(Message::ClanWarClaimAsync);
        // The second argument is empty here. The third maps a season to its territories, and for
        // season 3 it holds just number 6. The last is false for a mere acknowledgement and true
        // when rewards are claimed.
        EXPECT_THAT(std::get<1>(acknowledged.Arguments), IsEmpty());
        EXPECT_THAT(std::get<2>(acknowledged.Arguments).at(3), ElementsAre(TerritoryIDType(6)));
        EXPECT_FALSE(std::get<3>(acknowledged.Arguments));
        acknowledged.Answer();
        Settle();
        return dialog;
    }

    // Initialised before the constructor's body runs, so the hooks set there can rely on it.
    std::unique_ptr<KelvPlayer> Player = KelvPlayer::Create(std::nullopt);
    // Counts the calls to the Save hook, which writes nothing itself.
    int Saves = 0;
};

TEST_F(ClaimingNews, AClaimGrantsItsRewardsOnce) {
    OpenNews(R"([{"NumTerritories":1,"Type":"MultiLevelPower","Value":2}])");
    Click("ClaimBtn");
    const auto claim = Server.Take(Message::ClanWarClaimAsync);
    // The click claims territory 5 alone, as 6 was acknowledged when the dialog opened and 7 was
    // claimed before.
    EXPECT_THAT(std::get<2>(claim.Arguments).at(3), ElementsAre(TerritoryIDType(5)));
    EXPECT_TRUE(std::get<3>(claim.Arguments));
    claim.Answer();
    Settle();
    EXPECT_EQ(Player->Powers.at(KelvPowerType::MultiLevel), 2);
    // The mark is made of season 3 and territory 5 and is kept with the player. It is how a
    // repeated claim is later recognised as granted.
    EXPECT_TRUE(Player->HasReward("ClanWarClaim_3_5"));
    EXPECT_EQ(Saves, 1);
}

TEST_F(ClaimingNews, EveryArtifactAClaimGrantsIsShownOnceItIsSaved) {
    std::vector<std::shared_ptr<KelvArtifact>> shown;
    // Stands in for the screen that presents an artifact. The expectation inside runs at each
    // call, so a presentation before the save would fail at that moment.
    ClanWarIdle().ShowClaimedArtifact = [&](StackRef, std::shared_ptr<KelvArtifact> artifact) {
        EXPECT_EQ(Saves, 1) << "shown only once the player holding it is saved";
        shown.push_back(std::move(artifact));
    };
    // Two artifacts and one power: the hook is to be called twice, as powers are not shown by it.
    // RareArifact is the spelling from which the two rare artifacts below come.
    OpenNews(R"([{"NumTerritories":1,"Type":"RareArifact","Value":2},
                 {"NumTerritories":1,"Type":"MultiLevelPower","Value":1}])");
    Click("ClaimBtn");
    Server.Take(Message::ClanWarClaimAsync).Answer();
    Settle();
    ASSERT_EQ(shown.size(), 2u);
    for (const auto& artifact : shown) {
        EXPECT_EQ(artifact->Rarity, KelvArtifactRarity::Rare);
        // Shared pointers compare by address, so this asks for the very artifact that the player
        // holds, equipped or not, and not for one like it.
        EXPECT_TRUE(std::ranges::find(Player->EquippedArtifacts, artifact) != Player->EquippedArtifacts.end() ||
                    std::ranges::find(Player->UnequippedArtifacts, artifact) != Player->UnequippedArtifacts.end());
    }
}

// The server records a claim before the device saves its rewards: a claim that it refuses as made already is applied
// once more only where the saved player does not hold it, as when the app stopped between the two.
TEST_F(ClaimingNews, AlreadyClaimedGrantsOnlyWhatTheSavedPlayerLacks) {
    // The marks are made by the same function that the claim uses, and its result is pinned as
    // text because it has to match what saved players already carry.
    const std::vector<std::string> marks = ClanWarNewsDialog::ClaimMarks({}, {{3, {TerritoryIDType(5)}}});
    ASSERT_THAT(marks, ElementsAre("ClanWarClaim_3_5"));
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "held by the saved player" : "lost before the save");
        // Each round starts with a new player and no saves, so that neither the power nor the mark
        // of one round reaches the next.
        Player = KelvPlayer::Create(std::nullopt);
        Saves = 0;
        if (saved) {
            Player->SetReward(marks[0], true);
        }
        ClanWarNewsDialog& dialog = OpenNews(R"([{"NumTerritories":1,"Type":"MultiLevelPower","Value":2}])");
        Click("ClaimBtn");
        // The same refusal leads to two results. If the player holds the mark, nothing is granted
        // or saved and an alert says so. If not, the power is granted, the mark set and the player
        // saved once.
        Server.Take(Message::ClanWarClaimAsync).Fail(ErrorTypes::AlreadyClaimed);
        Settle();
        EXPECT_EQ(Player->Powers.contains(KelvPowerType::MultiLevel), !saved);
        EXPECT_EQ(Saves, saved ? 0 : 1);
        EXPECT_TRUE(Player->HasReward(marks[0]));
        if (saved) {
            EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("already claimed")));
            Click("Okay");
        }
        dialog.Close();
        Settle();
    }
}

// The app stops after the claim went out and before its rewards were saved, or its answer is lost: the next start
// sends the claim again and takes what the server says was claimed, once; a claim that the server refuses outright
// is forgotten.
TEST_F(ClaimingNews, AClaimLeftUnsavedIsTakenAtTheNextStartOnce) {
    OpenNews(R"([{"NumTerritories":1,"Type":"MultiLevelPower","Value":2}])");
    Click("ClaimBtn");
    // The answer is lost, which the player is told of as the game tells of every lost connection.
    EXPECT_THROW(Server.Take(Message::ClanWarClaimAsync).Fail(ErrorTypes::CouldNotConnect), ServerException);
    Settle();
    // The lost claim is noted for a later try, and nothing has been granted yet, since it is
    // unknown whether the server recorded it.
    ASSERT_THAT(ClanWarClaims::Unsaved(), testing::SizeIs(1));
    EXPECT_FALSE(Player->Powers.contains(KelvPowerType::MultiLevel));

    // The first repeat fails to connect again and has to leave the claim noted, or the second
    // round would find no request to take. The second is told that the claim was made already; as
    // the player lacks the mark, this is where the rewards are granted.
    for (const ErrorTypes answer : {ErrorTypes::CouldNotConnect, ErrorTypes::AlreadyClaimed}) {
        ClanWarClaims::TakeUnsaved(Stack());
        const auto again = Server.Take(Message::ClanWarClaimAsync);
        EXPECT_THAT(std::get<2>(again.Arguments).at(3), ElementsAre(TerritoryIDType(5)));
        EXPECT_TRUE(std::get<3>(again.Arguments));
        // Neither failure is wrapped in EXPECT_THROW: unlike the player's own click, a claim
        // repeated at the start raises no error.
        again.Fail(answer);
        Settle();
    }
    EXPECT_EQ(Player->Powers.at(KelvPowerType::MultiLevel), 2);
    EXPECT_TRUE(Player->HasReward("ClanWarClaim_3_5"));
    // Counted over the click and both repeats, so the rewards were granted and saved a single
    // time.
    EXPECT_EQ(Saves, 1);
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("2 multi-level powers")));
    Click("Okay");
    EXPECT_THAT(ClanWarClaims::Unsaved(), IsEmpty());
    ClanWarClaims::TakeUnsaved(Stack());
    EXPECT_THAT(Server.Pending(), IsEmpty()) << "taken once";

    // Refused outright, as for a clan left meanwhile: nothing granted, nothing left to send.
    ClanWarClaims::Note({.Territories = {{3, {TerritoryIDType(8)}}},
                         .Rewards = {{.EarnedFromTerritories = true,
                                      .NumTerritories = 2,
                                      .Type = ClanWarRewardType::MultiLevelPower,
                                      .Value = 1}}});
    // The noted claim for territory 8 is sent like the earlier one, but its refusal is final: the
    // powers stay at 2 instead of 3, and the note is removed without an alert.
    ClanWarClaims::TakeUnsaved(Stack());
    Server.Take(Message::ClanWarClaimAsync).Fail(ErrorTypes::ClanKeyNotFound);
    Settle();
    EXPECT_EQ(Player->Powers.at(KelvPowerType::MultiLevel), 2);
    EXPECT_THAT(ClanWarClaims::Unsaved(), IsEmpty());
    EXPECT_EQ(AlertText(), std::nullopt);
}

TEST_F(ClaimingNews, WithoutAnIdlePlayerNothingIsClaimed) {
    ClanWarIdle() = {};
    // OpenNews still expects the acknowledgement of territory 6, so a territory without rewards is
    // acknowledged even when there is no idle player. The claim is what gets held back.
    OpenNews(R"([{"NumTerritories":1,"Type":"EpicArtifact","Value":1}])");
    Click("ClaimBtn");
    EXPECT_THAT(AlertText(), testing::Optional(testing::HasSubstr("click the Idle link")));
    EXPECT_THAT(Server.Pending(), IsEmpty());
}

TEST_F(ClanWarScreens, GamesAreSortedAndNamedByWhoTheyShow) {
    const auto game = [](int timeslot, int templateID, std::optional<int> winner) {
        ClanWarGame made{.TemplateID = TemplateIDType(templateID), .TimeslotID = timeslot};
        if (winner) {
            made.WinningClanID = ClanIDType(*winner);
        }
        return made;
    };
    // Given out of order so that each rule shows: later timeslots first, then the lower template
    // ID, then the lower winning clan, with undecided games last. Timeslot 2 thus yields template
    // 11 with winners 3, 9 and none, then template 19, and the game of timeslot 1 ends the list.
    std::vector<ClanWarGame> games{game(1, 11, 2), game(2, 19, std::nullopt), game(2, 11, std::nullopt), game(2, 11, 9),
                                   game(2, 11, 3)};
    ClanWarGamesScene::Sort(games);
    std::vector<std::pair<int, std::optional<int>>> order;
    for (const ClanWarGame& made : games) {
        order.emplace_back(made.TemplateID.GetValue(),
                           made.WinningClanID ? std::optional(made.WinningClanID->GetValue()) : std::nullopt);
    }
    EXPECT_THAT(order, ElementsAre(std::pair(11, std::optional(3)), std::pair(11, std::optional(9)),
                                   std::pair(11, std::optional<int>()), std::pair(19, std::optional<int>()),
                                   std::pair(11, std::optional(2))));
    EXPECT_EQ(games.back().TimeslotID, 1);

    GetClanWarClanReturn data;
    data.PlayerMetadata.emplace(Pid(1), PlayerInfo2{.Name = "Ada"});
    data.PlayerMetadata.emplace(Pid(2), PlayerInfo2{.Name = "Bob"});
    ClanWarGame played{.GameID = GameIDType(5)};
    played.SetPlayersDict({{Pid(1), kClanWarScreensClan}, {Pid(2), ClanIDType(8)}});
    // Without a GameID there was no game to play, which is what makes this a free win.
    ClanWarGame freeWin;
    freeWin.SetPlayersDict({{Pid(1), kClanWarScreensClan}});
    // The filter chooses which players are named. For clan 7 it admits Ada and leaves out Bob, who
    // played for clan 8; a filter that admits nobody leaves the text without a name.
    const auto ofClan = [](PlayerIDType, ClanIDType clan) { return clan == kClanWarScreensClan; };
    const auto nobody = [](PlayerIDType, ClanIDType) { return false; };
    EXPECT_EQ(ClanWarGamesScene::Players(played, data, ofClan), "Game with Ada");
    EXPECT_EQ(ClanWarGamesScene::Players(freeWin, data, ofClan), "Free win by Ada");
    EXPECT_EQ(ClanWarGamesScene::Players(freeWin, data, nobody), "Free win");

    // A player's wins and games count only the games they played for the clan.
    data.Games = {played, freeWin};
    // Only the copy inside data gets a winner. Ada then has two games and one win, while Bob does
    // not appear, as he played for the other clan.
    data.Games[1].WinningClanID = kClanWarScreensClan;
    const auto counted = ClanWarPlayersScene::Count(data, kClanWarScreensClan);
    ASSERT_EQ(counted.size(), 1U);
    EXPECT_EQ(counted.front().Games, 2);
    EXPECT_EQ(counted.front().Wins, 1);

    // The offsets are the starts within a day of 1440 minutes, counted from 0. An interval of 60
    // gives 24 of them, the last at 23 times 60, or 1380; 90 gives 16; 1500 is longer than a day
    // and gives none.
    EXPECT_EQ(ClanWarNotificationsScene::Offsets(60).size(), 24U);
    EXPECT_EQ(ClanWarNotificationsScene::Offsets(60).back(), 1380);
    EXPECT_EQ(ClanWarNotificationsScene::Offsets(90).size(), 16U);
    EXPECT_THAT(ClanWarNotificationsScene::Offsets(1500), IsEmpty());
}

/// A season on the world map that the built-in templates play: the Wolves hold one territory, won by a free win in one
/// timeslot and a game in the next; the Ravens take part and hold none.
struct ClanWarMapAtEachSize : testing::TestWithParam<engine::ScreenInfo>, test::TestClient {
    // Shared with the package and never changed here; the constructor uses it to choose a
    // territory that really exists.
    std::shared_ptr<const MapDetails> Map;
    // The territory that the Wolves hold, simply the first in the map's collection.
    TerritoryIDType Held;

    // Builds the whole scene before a test begins. The maps are installed before one is looked up,
    // and the size is set before the page opens so that it is laid out for it.
    ClanWarMapAtEachSize() {
        test::InstallPackagedMaps();
        const MapIDType mapID = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().MapID;
        Map = test::PackagedMap(mapID);
        Held = Map->Territories.begin()->first;
        Ui.Resize(GetParam());
        SignInAs(1, "Ada").ClanID = kClanWarScreensClan;

        GetClanWarMapReturn data{.War = War()};
        // Replaces the settings of War, whose MapID is a plain 1, with the ID of the map loaded
        // above, so that Held belongs to the map on show.
        data.War.Settings =
            fmt::format(R"({{"WinsPerTerritory":[1],"MinutesBetweenTimeslots":120,"MapID":{}}})", mapID.GetValue());
        data.Clans = {{.ID = kClanWarScreensClan, .Name = "Wolves"}, {.ID = ClanIDType(8), .Name = "Ravens"}};
        // The Ravens come first here although they hold nothing, so the ranking has to come from
        // the territories and not from this order.
        data.ClanWars = {{.ClanID = ClanIDType(8), .ColorOpt = GameColor::FromIndex(1)},
                         {.ClanID = kClanWarScreensClan, .ColorOpt = GameColor::FromIndex(0)}};
        // The metadata lists two wins: timeslot 40 without a game ID, which is the free win, and
        // timeslot 41 with game 5, which can be viewed.
        ClanWarTerritory held{.ClanID = kClanWarScreensClan,
                              .DateEarned = DateTime::Utc({2026, 3, 14, 20, 0}),
                              .Metadata = R"({"Source":"ClanWarWins","Games":[{"ts":40},{"ts":41,"gid":5}]})",
                              .TerritoryID = Held};
        held.SetContributorsList({Pid(1)});
        data.Territories = {held};
        data.PlayerMetadata.emplace(Pid(1), PlayerInfo2{.Name = "Ada"});
        ClanWarMapScene::Init(3, Stack());
        Server.Take(Message::GetClanWarMapAsync).Answer(std::optional(data));
        // The map takes time to load, so the page is waited for before it is used.
        Ui.WaitUntil([this] { return Showing<ClanWarMapScene>() != nullptr; });
        Settle();
    }

    ClanWarMapScene& Screen() { return Shown<ClanWarMapScene>(); }
};

// The season's map shows the clans beside it, most territories first, and a tapped territory tells who earned it and
// by which timeslots and games, each a tap away; a tap on the sea brings the clans back.
TEST_P(ClanWarMapAtEachSize, ATappedTerritoryTellsWhoEarnedItAndHowBesideThePanel) {
    ClanWarMapScene& screen = Screen();
    // Pairs each clan with the number of its territories, so second is 1 for the Wolves and 0 for
    // the Ravens.
    const auto ranked = ClanWarMapScene::Ranked(screen.Data());
    ASSERT_EQ(ranked.size(), 2U);
    EXPECT_EQ(ranked[0].first.ClanID, kClanWarScreensClan);
    EXPECT_EQ(ranked[1].second, 0) << "a clan that holds nothing is listed with none";

    // On a desktop the whole map is drawn in the room that the panel leaves; a phone held upright shows a part of it
    // above the panel, and the player pans to the territory.
    if (GetParam().Size.x < GetParam().Size.y) {
        const TerritoryIDType ids[] = {Held};
        bool arrived = false;
        MapRenderRoot& root = *screen.Map().RootOpt();
        // The camera moves over several frames and reports its arrival through the callback. The
        // point of the territory on the screen is asked for only after that, as it shifts while
        // the camera moves.
        root.MapCamera().AnimateTo(root.GetBoundsWorld(ids), [&arrived] { arrived = true; });
        Ui.WaitUntil([&arrived] { return arrived; });
        Settle();
    }
    const std::optional<engine::Vector2> point = screen.Map().ScreenPointOf(Held);
    ASSERT_TRUE(point.has_value());
    // Makes sure that the point belongs to the map and is not covered by the panel or another
    // control, which would take the click instead.
    const engine::Object* hit = engine::HitTest(*point);
    ASSERT_TRUE(hit && hit->Name() == "MapArea") << (hit ? hit->Name() : "nothing");
    Ui.ClickAt(*point);
    Settle();
    // The clans and the territory's details are two bodies of the same panel, and a tap swaps one
    // for the other.
    EXPECT_FALSE(screen.MainBody->IsActiveSelf());
    EXPECT_TRUE(Ui.HasTextContaining("This territory was conquered by \"Wolves\" on "));
    EXPECT_TRUE(Ui.HasTextContaining("This territory was earned by winning the following clan war games:"));
    EXPECT_TRUE(Ui.HasTextContaining("Free win"));
    EXPECT_TRUE(Ui.Has("View Game"));
    EXPECT_THAT(Ui.LayoutProblems(), IsEmpty());
    // Pictures are saved only when this variable names a folder. The size is part of the file
    // name, so the desktop's picture and the phone's do not overwrite each other.
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("clan-war-map-territory-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }

    Click("Timeslot");
    EXPECT_THAT(Server.Pending(), ElementsAre(MessageTypes::GetClanWarTimeslot)) << "the free win's timeslot";
    // The timeslot is refused so that no other page covers the map; the alert is then dismissed
    // and the same panel is used further.
    Server.Take(Message::GetClanWarTimeslotAsync).Fail(ErrorTypes::ClanWarTimeslotKeyNotFound);
    Settle();
    Click("Okay");
    Click(screen.BackToClanRankingsBtn);
    Settle();
    EXPECT_TRUE(screen.MainBody->IsActiveSelf());
    EXPECT_FALSE(screen.TerritoryBody->IsActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ClanWarMapAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             // The name follows from the shape, Desktop if wider than tall, so the
                             // two sizes have to differ in that for the names to be distinct.
                             return info.param.Size.x > info.param.Size.y ? std::string("Desktop")
                                                                          : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
