/*
 * Plays one player's client of a live game against a scripted server and checks what she sees when
 * she commits orders or picks, surrenders, steps into the past or refreshes. Tests change the
 * server's side through `Game.Game` and `Game.Standing`, and the client learns of it from a later
 * answer, so a change has to be made before that answer is given. `Game.Server.Take` hands over
 * one pending request to be answered or failed by hand, while `Game.Answer` serves what is
 * waiting; `Settle` then lets the client catch up before anything is checked. The picking and
 * long-past fixtures build on the turn-ending one and alter the game in their constructors, before
 * `Open` loads it.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/menu/live_menu.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/phase_bar_parts.hpp"
#include "client/live/panels/picking_status.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "engine/canvas/label.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/messages/game_action_message_types.hpp"
#include "shared/foundation/messages/game_message_types.hpp"
#include "shared/foundation/messages/turn_message_types.hpp"
#include "shared/model/orders/placement_orders.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/end_game_records.hpp"
#include "shared/protocol/games/game_details.hpp"
#include "shared/protocol/games/latest_game_info.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/turn_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/history/history_manager.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/states/building_turn_state.hpp"
#include "shared/viewmodels/messaging/message_blocker.hpp"
#include "tests/support/app/online_game.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"

namespace quorvel {
namespace {

using namespace engine;

// Keys `Players`, marks the territories she owns and signs the orders built here. The ids 8 and 10
// used further down are opponents in the same game.
constexpr PlayerIDType kAda{7};

/// Ada's fourth turn of the game of four, which she commits or gives up; the server answers as each test says.
struct EndingATurn : testing::Test, test::TestApp {
    // Base classes are constructed before members, so the app is ready when the game is given it,
    // and the game is destroyed first.
    test::OnlineGame Game{*this};

    LiveVM& VM() const { return Game.VM(); }
    BuildingTurnState& Building() const { return VM().BuildingTurn(); }

    // Changes meant to be in the first load must be made before this call. Picking counts as
    // building a turn too, so the picking fixture opens the same way. A failed ASSERT in here
    // returns from this helper alone; the test body runs on.
    void Open() {
        Game.Open();
        Game.Answer();
        Settle();
        // Cassia's surrender is put to Ada first.
        if (Ui.Has("Not now")) {
            Click("Not now");
        }
        ASSERT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
    }

    // Searches the standing the client holds, not the server's copy, and returns the first match
    // in the map's order. Throwing keeps a test from building an order on a made-up territory.
    TerritoryIDType OneOfAdas() const {
        for (const auto& [id, territory] : VM().Links.LatestStanding().Territories) {
            if (territory.OwnerPlayerID == kAda) {
                return id;
            }
        }
        throw std::runtime_error("Ada owns nothing");
    }

    /// The whole income on one of her territories, as though the deploy phase had placed it.
    void DeployEverything() {
        // Read before the order is loaded, because afterwards the tracker counts these armies as
        // placed. Without income the final check would hold with nothing deployed, hence the
        // assertion that there is some.
        const int income = Building().Deploying.IncomeTracker.RemainingUndeployed();
        ASSERT_GT(income, 0);
        // The list holds exactly one order, and the tests rely on that when they expect one order
        // sent, kept or shown.
        Building().LoadOrders({std::make_shared<GameOrderDeploy>(kAda, income, OneOfAdas())});
        Settle();
        ASSERT_TRUE(Building().Deploying.IncomeTracker.FullyDeployed());
    }

    // Goes through the button, so the question about missing attacks is asked as well; calling
    // `CommitOrders` with its skip flag passes that question by.
    void ClickCommit() { Click(Game.Screen().BuildingTurnCurrentStatus->CommitButton()); }

    // Only looks at the waiting requests and removes none, so a later `Take` or `Game.Answer`
    // still finds them. Once a request has been answered this no longer reports it.
    bool Asked(MessageType type) const { return std::ranges::count(Game.Server.Pending(), type) > 0; }

    /// The refresh that an answer sets off, under its wait.
    void ExpectRefreshed() {
        // Both checks must come before the answer, which takes the request away and ends the wait.
        // The check after it catches a wait that stays up.
        EXPECT_EQ(WaitText(), "Refreshing...");
        EXPECT_TRUE(Asked(MessageTypes::GameRefresh));
        Game.Answer();
        Settle();
        EXPECT_EQ(WaitText(), std::nullopt);
    }

    // The same item gives up and takes back: `kSurrenderItem` still finds it when its text reads
    // "Un-Surrender".
    void OpenMenuItem() {
        Click(Game.Screen().MenuBtn);
        Click(std::string(LiveMenu::kSurrenderItem));
    }
};

TEST_F(EndingATurn, ATurnWithoutAttacksIsAskedAboutThenSentForTheTurnToComeAndShownAsCommitted) {
    Open();
    DeployEverything();
    // Kept from before the commit, since the state is left once the orders are accepted. The
    // request must carry the number after it: if the screen is on turn n, n + 1 is sent.
    const int turnShown = Building().OrdersTurnNumber();

    ClickCommit();
    EXPECT_EQ(AlertText(), "Are you sure you want to commit with no attack/transfers?");
    Click("Cancel");
    Settle();
    EXPECT_FALSE(Asked(MessageTypes::SendOrders)) << "Cancel sends nothing";
    EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));

    // Cancelling must not count as having been asked, so the second click has to bring up the
    // question again for the next line to find its button.
    ClickCommit();
    Click("Yes, I don't need to attack this turn");
    EXPECT_EQ(WaitText(), "Sending orders...");
    const auto sent = Game.Server.Take(Message::SendOrdersAsync);
    // A structured binding has to name every element, so `auth` and `useMods` appear though
    // nothing checks them, and an argument added to the request stops this from compiling.
    const auto& [auth, gameID, orders, turnNumber, autopilotUsed, useMods] = sent.Arguments;
    EXPECT_EQ(gameID, test::OnlineGame::kGameID);
    EXPECT_EQ(turnNumber, turnShown + 1);
    EXPECT_FALSE(autopilotUsed);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_TRUE(orders.front()->Is<GameOrderDeploy>());

    // The server has it now: the refresh that follows finds her committed.
    Game.Game.Players.at(kAda).HasCommittedOrders = true;
    // The flag tells whether committing ended her vacation. With `false` no message may follow;
    // the picks test below answers `true` and expects the welcome back.
    sent.Answer(false);
    Settle();
    // Checked while the refresh is still unanswered: the reply to the commit alone must end the
    // editing. The same check at the end shows that the refreshed game does not bring it back.
    EXPECT_TRUE(VM().IsIn(LiveStateKind::Static));
    ExpectRefreshed();
    EXPECT_EQ(AlertText(), std::nullopt) << "Her vacation was not ended";
    EXPECT_TRUE(VM().Links.RequireUs().HasCommittedOrders);
    // The assertions guard the dereferences that follow.
    ASSERT_TRUE(VM().Links.Latest->ActiveOrders);
    ASSERT_EQ(VM().Links.Latest->ActiveOrders->size(), 1u);
    // Orders are held by pointer, so their text is compared to show that the active order says the
    // same as the one sent.
    EXPECT_EQ(VM().Links.Latest->ActiveOrders->front()->ToString(), orders.front()->ToString());
    EXPECT_TRUE(VM().IsIn(LiveStateKind::Static));
}

/// The same, laid out on a desktop or on a phone.
struct EndingATurnAtEachSize : EndingATurn, testing::WithParamInterface<engine::ScreenInfo> {
    // The size is set before `Open`, so the game screen is first laid out at the size under test.
    EndingATurnAtEachSize() { Ui.Resize(GetParam()); }
};

TEST_P(EndingATurnAtEachSize, TheDeployCountHasNoTooltipToSayAgainWhatTheBalloonSays) {
    Open();
    PlayingCurrentStatus& status = *Game.Screen().BuildingTurnCurrentStatus->PlayingContainer;
    ASSERT_TRUE(status.DeploymentBalloon);
    EXPECT_THAT(status.DeploymentBalloon->Label->PlainText(), testing::StartsWith("Deploy your "));
    // The hover is held for a while before looking, so that a tooltip which appears with a delay
    // would have come up by then.
    Ui.Hover(status.DeployLabel);
    Advance(600);
    const Tooltip& tooltip = Tooltip::Shared();
    // The tooltip is one shared object, so it counts as showing only if it is visible and its
    // owner is active too. On failure its text is printed to tell which one it was.
    EXPECT_FALSE(tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible()) << tooltip.Text->PlainText();
}

TEST_P(EndingATurnAtEachSize, AGameThatEndsWhileItAsksSomethingClosesTheQuestionAndTheVoteForTheWindowOfItsEnd) {
    Open();
    DeployEverything();
    ClickCommit();
    ASSERT_EQ(AlertText(), "Are you sure you want to commit with no attack/transfers?");
    // Opened on top of the unanswered question, so two different kinds of window are up when the
    // game ends and both have to go.
    VoteToEndDialog::Open(Stack(), VM());
    Settle();
    ASSERT_TRUE(Ui.Has("VoteToEndDialog"));

    // The others end it meanwhile, and the server says so.
    Game.Game.State = GameState::Finished;
    Game.Game.Players.at(kAda).State = GamePlayerState::Won;
    // The finished state is already set on the server, so the answer to this refresh is what tells
    // the client that the game is over.
    VM().Refresh(RefreshSource::PushNotification);
    Game.Answer();
    Settle();
    // The client asks for this data only after learning of the end, so the request exists only
    // once the refresh has been answered and settled. Empty data is enough, as only the window's
    // arrival is checked.
    Game.Server.Take(Message::GetEndGameWindowDataAsync).Answer(std::optional(EndGameWindowData{}));
    Settle();
    // One `Settle` may not be enough for the window to open, so it is waited for, with a limit of
    // twenty seconds.
    Ui.WaitUntil([this] { return Ui.Has("EndGameDialog"); }, TimeSpan::FromSeconds(20));
    Settle();
    EXPECT_EQ(AlertText(), std::nullopt);
    EXPECT_FALSE(Ui.Has("VoteToEndDialog"));
    test::SaveAtBothSizes(*this, "game-over-after-a-question");
}

// Parameterised tests have no cases until their suite is instantiated; this gives both tests above
// their screen sizes.
QUORVEL_AT_BOTH_SIZES(EndingATurnAtEachSize);

TEST_F(EndingATurn, OrdersTheServerRefusesAreExplainedAndTheGameRefreshedWithTheOrdersKept) {
    Open();
    DeployEverything();
    // Taken from the game's own settings so that the expected text follows them. `{0}` stands
    // twice for this one argument: a limit of 5 would give "hold 5 cards" and "only have 5".
    const int cards = Game.Game.LinkedSettings().MaxCardsHold;
    const struct {
        ErrorTypes Error;
        std::string Popup;
    } cases[] = {
        {ErrorTypes::InvalidGameState, "Cannot commit orders because the game is over."},
        {ErrorTypes::HumanTurnedIntoAICannotDoThat,
         "Cannot commit orders because you are no longer active in the game."},
        {ErrorTypes::OrdersDeployIncorrectNumberOfUnits,
         "Your orders deploy more or fewer armies than you are receiving this turn.  Please verify your orders deploy "
         "the correct number."},
        {ErrorTypes::MustUseCard, fmt::format("You may only hold {0} cards at a time.  Please play or discard enough "
                                              "cards so that you only have {0} and try again.",
                                              cards)},
        {ErrorTypes::SendOrdersInvalidTurn, "The game has already advanced to the next turn.  Please refresh."},
        {ErrorTypes::InsufficientGold,
         "You don't have enough gold to commit those orders!  Try deploying fewer armies."},
    };
    // The cases share one open game and one set of orders. Each must therefore end as it began,
    // still building with the order in place and uncommitted, or the next commit would start from
    // something else.
    for (const auto& c : cases) {
        SCOPED_TRACE(ToString(c.Error));
        // These orders only deploy, so without the skip the question about attacks would come up
        // and no request would be there to take.
        Building().CommitOrders(/*skipNoAttackWarning=*/true);
        Game.Server.Take(Message::SendOrdersAsync).Fail(c.Error);
        Settle();
        ExpectRefreshed();
        // The explanation has to outlast the refresh, which is answered before this is read.
        EXPECT_EQ(AlertText(), c.Popup);
        Click("Okay");
        Settle();
        EXPECT_TRUE(VM().IsIn(LiveStateKind::BuildingTurn));
        EXPECT_EQ(Building().Orders().size(), 1u);
        EXPECT_FALSE(VM().Links.RequireUs().HasCommittedOrders);
    }
}

TEST_F(EndingATurn, GivingUpAsksInTheGamesTermsAndTakingItBackIsOfferedUntilTheOthersAccept) {
    Open();
    OpenMenuItem();
    // Four are still playing, and a surrender here waits for the others.
    EXPECT_EQ(AlertText(),
              "Your surrender must be accepted by all other players for it to take effect. Even if you are losing, you "
              "can still have a big effect on the game. Are you sure that you want to surrender?");
    Click("Cancel");
    Settle();
    EXPECT_FALSE(Asked(MessageTypes::Surrender));

    OpenMenuItem();
    Click("Yes, I give up");
    EXPECT_EQ(WaitText(), "Surrendering...");
    const auto given = Game.Server.Take(Message::SurrenderAsync);
    // The third argument gives the direction of one shared request: true gives up, false further
    // down takes it back.
    EXPECT_TRUE(std::get<2>(given.Arguments));
    // Set before the reply so that the refresh it sets off also reports her as surrendered, rather
    // than undoing what the client shows.
    Game.Game.Players.at(kAda).Surrendered = true;
    given.Answer();
    Settle();
    // The refresh is still unanswered here, so the client has marked the surrender from the reply
    // itself.
    EXPECT_TRUE(VM().Links.RequireUs().Surrendered);
    ExpectRefreshed();
    EXPECT_EQ(AlertText(),
              "You have surrendered. Please note that you are still expected to continue taking your turns until your "
              "surrender is accepted by all players.");
    Click("Okay, I will continue taking my turns");
    Settle();

    // Taken back, too late: the server no longer has her in the game.
    Click(Game.Screen().MenuBtn);
    EXPECT_TRUE(Ui.HasTextContaining("Un-Surrender"));
    Click(std::string(LiveMenu::kSurrenderItem));
    EXPECT_EQ(AlertText(),
              "Since some players have not yet accepted your surrender, you can un-surrender and remain in the game. "
              "Are you sure you want to un-surrender?");
    Click("Yes, I want to live!");
    EXPECT_EQ(WaitText(), "Un-surrendering...");
    const auto takenBack = Game.Server.Take(Message::SurrenderAsync);
    EXPECT_FALSE(std::get<2>(takenBack.Arguments));
    // The server's copy is left as it was, so she counts as surrendered both before and after the
    // refresh, and the explanation is shown once that is done.
    takenBack.Fail(ErrorTypes::InvalidPlayerState);
    Settle();
    EXPECT_TRUE(VM().Links.RequireUs().Surrendered) << "Nothing changed on the server";
    ExpectRefreshed();
    EXPECT_EQ(AlertText(), "Could not un-surrender because you are no longer in the game.");
}

TEST_F(EndingATurn, AnInstantSurrenderBetweenTwoSaysOnlyWhatItAsks) {
    // Works on a clone that is then linked in place of the old settings, so the object the game
    // was using is not edited.
    auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings().Clone());
    settings->InstantSurrender = true;
    Game.Game.LinkSettings(settings);
    Game.Game.Players.at(PlayerIDType(8)).State = GamePlayerState::Eliminated;
    // With two of the four players out, Ada and one opponent remain. Then neither the wait for
    // acceptance nor the advice to a losing player belongs in the question.
    Game.Game.Players.at(PlayerIDType(10)).State = GamePlayerState::Eliminated;
    Open();
    OpenMenuItem();
    EXPECT_EQ(AlertText(), "Are you sure that you want to surrender?");
}

/// The same game while its territories are still being picked, three of them at least.
struct APickingTurn : EndingATurn {
    APickingTurn() { PickAtLeast(3); }

    // Must run before `Open`. It may run again after the constructor: it clones the settings
    // linked last and sets the same fields, so the later minimum replaces the earlier one.
    void PickAtLeast(int territories) {
        auto settings = std::make_shared<GameSettings>(Game.Game.LinkedSettings().Clone());
        settings->AutomaticTerritoryDistribution = false;
        settings->LimitDistributionTerritories = territories;
        Game.Game.LinkSettings(settings);
        Game.Game.State = GameState::DistributingTerritories;
        Game.Game.NumberOfTurns = -1;
        for (auto it = Game.Standing.Territories.begin(); it != Game.Standing.Territories.end(); ++it) {
            // No territory keeps an owner, so whichever ones `Pick` takes are free to be picked.
            it.value().OwnerPlayerID = TerritoryStanding::AvailableForDistribution;
        }
    }

    // Picks the first `count` territories in the standing's order and returns their ids, most
    // wanted first. `Pick(0)` loads an empty list, and asking for more than there are yields them
    // all.
    std::vector<TerritoryIDType> Pick(int count) {
        std::vector<TerritoryIDType> picks;
        OrderList orders;
        for (const TerritoryIDType id : Keys(Game.Standing.Territories)) {
            if (static_cast<int>(picks.size()) == count) {
                break;
            }
            // The size before the push is the rank, counted from zero: `Pick(4)` makes orders
            // ranked 0, 1, 2 and 3.
            orders.push_back(std::make_shared<GameOrderPick>(kAda, id, static_cast<int>(picks.size())));
            picks.push_back(id);
        }
        Building().LoadOrders(orders);
        Settle();
        return picks;
    }

    void ClickCommitPicks() { Click(Game.Screen().BuildingTurnCurrentStatus->PickingContainer->CommitBtn); }
};

TEST_F(APickingTurn, TooFewPicksAreRefusedWithTheLeastToPick) {
    Open();
    ASSERT_TRUE(VM().Links.IsDistributing());
    Pick(2);
    // Two picks fall short of three. The button can still be clicked, and it answers with the
    // reason instead of sending.
    EXPECT_FALSE(Building().CanCommit());
    ClickCommitPicks();
    EXPECT_EQ(AlertText(),
              "You must pick at least 3 territories, but it is recommended you pick at least double that amount.");
    Click("Okay");
    Settle();
    EXPECT_FALSE(Asked(MessageTypes::SendTerritoryPicks));
}

TEST_F(APickingTurn, OfOneTerritoryTheLeastIsSaidInTheSingular) {
    // Replaces the constructor's minimum of three, so that zero picks are one short and the text
    // must say "territory".
    PickAtLeast(1);
    Open();
    Pick(0);
    ClickCommitPicks();
    EXPECT_EQ(AlertText(),
              "You must pick at least 1 territory, but it is recommended you pick at least double that amount.");
}

TEST_F(APickingTurn, PicksAreSentInTheOrderOfPreferenceAndARefusalIsExplainedWithoutARefresh) {
    Open();
    const std::vector<TerritoryIDType> picks = Pick(4);
    EXPECT_TRUE(Building().CanCommit());
    ClickCommitPicks();
    EXPECT_EQ(WaitText(), "Sending territory picks...");
    const auto refused = Game.Server.Take(Message::SendTerritoryPicksAsync);
    // The ids must arrive in the order of their ranks, since that order is the preference.
    EXPECT_EQ(std::get<2>(refused.Arguments), picks);
    refused.Fail(ErrorTypes::NotEnoughPicks);
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(AlertText(), "Please pick more territories and try again.");
    // Unlike refused orders, refused picks set off no refresh, so the wait must already be gone
    // and the message up.
    EXPECT_FALSE(Asked(MessageTypes::GameRefresh));
    Click("Okay");
    Settle();

    // Nothing is loaded again: the refused picks must still be in place for this click to send
    // them.
    ClickCommitPicks();
    const auto taken = Game.Server.Take(Message::SendTerritoryPicksAsync);
    Game.Game.Players.at(kAda).HasCommittedOrders = true;
    taken.Answer(true);
    Settle();
    EXPECT_TRUE(VM().IsIn(LiveStateKind::Static));
    // Still before the refresh is answered, so the active picks come from what was sent.
    EXPECT_EQ(VM().Links.Latest->ActivePicks, picks);
    ExpectRefreshed();
    EXPECT_EQ(AlertText(),
              "This action has ended your vacation.  Welcome back!  You will become bootable in one hour, so make sure "
              "to take your turns before then.");
}

/// The same game after 2,500 turns, whose past is downloaded when Ada steps back into it.
struct ALongPast : EndingATurn {
    static constexpr int kTurns = 2'500;
    // One inner list for each request answered, in the order served. Both records grow for the
    // whole test, so later checks count totals.
    std::vector<std::vector<int>> StandingsAsked;
    std::vector<std::vector<int>> TurnsAsked;

    ALongPast() {
        Game.Game.NumberOfTurns = kTurns;
        // `numbers.value()` throws if a request names no turns, so one for an unspecified range
        // fails here. The reply has one entry for each number asked, each the same standing, as
        // the contents do not matter.
        Game.Server.On(
            Message::GetGameStandingsAuthenticatedAsync,
            [this](const auto&, const auto&, const std::optional<std::vector<int>>& numbers) {
                StandingsAsked.push_back(numbers.value());
                return std::optional(std::vector<std::optional<GameStanding>>(numbers.value().size(), Game.Standing));
            });
        Game.Server.On(Message::GetTurnsAuthenticatedAsync,
                       [this](const auto&, const auto&, const std::optional<std::vector<int>>& numbers) {
                           TurnsAsked.push_back(numbers.value());
                           std::vector<std::optional<GameTurn>> turns;
                           for (const int number : numbers.value()) {
                               turns.emplace_back(GameTurn{.TurnNumber = number});
                           }
                           return std::optional(std::move(turns));
                       });
    }

    /// The first and last turn of each batch asked for, in the order asked.
    std::vector<std::pair<int, int>> Batches() const {
        std::vector<std::pair<int, int>> batches;
        for (const std::vector<int>& batch : TurnsAsked) {
            EXPECT_TRUE(std::ranges::is_sorted(batch));
            EXPECT_EQ(batch.back() - batch.front() + 1, static_cast<int>(batch.size())) << "one run of turns";
            batches.emplace_back(batch.front(), batch.back());
        }
        return batches;
    }
};

TEST_F(ALongPast, IsDownloadedInBatchesOfAThousandOnceAndAgainUnfoggedWhenTheGameEnds) {
    // With no fog there would be nothing more to see at the end, and the second download would
    // have no cause.
    ASSERT_NE(Game.Game.LinkedSettings().FogLevel, GameFogLevel::NoFog);
    Open();
    Press(KeyCode::LeftArrow);
    EXPECT_EQ(WaitText(), "Downloading history...");
    Game.Answer();
    Settle();
    // The download takes several requests, so the test waits for the state and for the wait text
    // to go, not for one answer.
    Ui.WaitUntil([this] { return VM().IsIn(LiveStateKind::History) && !WaitText(); });
    // A single standing is asked for, that of turn 0. The 2,500 turns are numbered 0 to 2499,
    // which makes two batches of 1,000 and a last one of 500.
    EXPECT_THAT(StandingsAsked, testing::ElementsAre(std::vector{0}));
    EXPECT_THAT(Batches(), testing::ElementsAre(std::pair(0, 999), std::pair(1000, 1999), std::pair(2000, 2499)));
    EXPECT_TRUE(VM().PastTurns().AllTurnsLoaded());

    Press(KeyCode::LeftArrow);
    Game.Answer();
    Settle();
    EXPECT_EQ(TurnsAsked.size(), 3u) << "What is here is not asked for again";

    // Seen while the game ran, the past was fogged for Ada; once it is over the whole of it may be seen.
    Game.Game.State = GameState::Finished;
    Game.Game.Players.at(kAda).State = GamePlayerState::Won;
    VM().Refresh(RefreshSource::UserClick);
    Game.Answer();
    Settle();
    ASSERT_TRUE(VM().Links.IsFinished());
    // Finishing the game must discard the fogged past; otherwise the next load would find
    // everything present and ask for nothing.
    EXPECT_FALSE(VM().PastTurns().AllTurnsLoaded());
    bool loaded = false;
    VM().PastTurns().LoadAllTurns(false, {}, [&loaded] { loaded = true; });
    Game.Answer();
    Settle();
    EXPECT_TRUE(loaded);
    // The totals include the first download: 1 + 1 standings and 3 + 3 batches of turns.
    EXPECT_EQ(StandingsAsked.size(), 2u);
    EXPECT_EQ(TurnsAsked.size(), 6u);
    EXPECT_TRUE(VM().PastTurns().AllTurnsLoaded());
}

TEST_F(ALongPast, ThatTheServerCannotGiveIsSaidSoAndLeavesNoWaitBehind) {
    // Takes the place of the handler set by the fixture. The return type is spelled out because a
    // lambda that only throws would otherwise be deduced to return void.
    Game.Server.On(Message::GetGameStandingsAuthenticatedAsync,
                   [](auto&&...) -> std::optional<std::vector<std::optional<GameStanding>>> {
                       throw ServerException(ErrorTypes::CannotDownloadHistory);
                   });
    Open();
    Press(KeyCode::LeftArrow);
    Game.Answer();
    Settle();
    EXPECT_EQ(WaitText(), std::nullopt);
    EXPECT_EQ(AlertText(), "Sorry, this game's history cannot be downloaded.");
    // The standing is asked for first, and its failure must stop the download before any turns are
    // requested.
    EXPECT_TRUE(TurnsAsked.empty());
}

/// The game opened as a player opens it, from its entry, which paces its refreshes.
struct RefreshingAGame : testing::Test, test::TestApp {
    test::OnlineGame Game{*this};

    // Counts requests still waiting, not those ever sent, so it drops back to zero once they are
    // answered.
    std::ptrdiff_t Refreshes() const { return std::ranges::count(Game.Server.Pending(), MessageTypes::GameRefresh); }
};

TEST_F(RefreshingAGame, TheButtonCountsAsTheLastRefreshAsTheKeyDoes) {
    Live& live = Game.OpenThroughItsEntry();
    if (Ui.Has("Not now")) {
        Click("Not now");
    }
    Game.Answer();
    Settle();
    // Lets the pause since the last refresh run out, so that the click is not held back and the
    // key press that follows it can be.
    Advance(2500);
    Click(live.RefreshBtn);
    ASSERT_EQ(Refreshes(), 1);
    Game.Answer();
    Settle();
    Press(KeyCode::R);
    EXPECT_EQ(Refreshes(), 0) << "too soon after the button's";
    Advance(2500);
    Press(KeyCode::R);
    EXPECT_EQ(Refreshes(), 1);
}

// The server's news of a change that comes while a refresh is on its way may be newer than what that refresh brings:
// the game asks once more as soon as it is back, not at the timer's next tick, minutes later for a game of days. A
// tick of the timer itself is met by the refresh on its way.
TEST_F(RefreshingAGame, NewsFromTheServerWhileARefreshIsOnItsWayIsFetchedOnceThatOneIsBack) {
    Game.OpenThroughItsEntry();
    if (Ui.Has("Not now")) {
        Click("Not now");
    }
    Game.Answer();
    Settle();
    GameRoot& entry = *Stack().EntriesOf<GameRoot>().front();
    const struct {
        const char* Name;
        std::function<void()> Arrive;
        bool FetchedAgain;
    } cases[] = {
        {"a push from the socket", [&] { entry.RefreshFromSocket(false, true); }, true},
        {"the timer's tick", [&] { Game.VM().Refresh(RefreshSource::AutomaticTimer); }, false},
    };
    for (const auto& c : cases) {
        Advance(2500);
        Game.VM().Refresh(RefreshSource::UserClick);
        ASSERT_EQ(Refreshes(), 1) << c.Name;
        // A copy of the game as it stood when the refresh went out. Answering with it plays a
        // reply that left the server before the change.
        const GameZk before = Game.Game;
        GamePlayer& brannoc = Game.Game.Players.at(PlayerIDType(8));
        // Toggled rather than set, so that each pass through the loop makes a real change.
        brannoc.HasCommittedOrders = !brannoc.HasCommittedOrders;
        // Has to happen while the refresh is pending, hence before the `Take` below.
        c.Arrive();
        Game.Server.Take(Message::GameRefreshAsync).Answer(GameDetailsAndChat{.GameDetails = before});
        Settle();
        Advance(1000);
        EXPECT_EQ(Refreshes(), c.FetchedAgain ? 1 : 0) << c.Name;
        Game.Answer();
        Settle();
        EXPECT_EQ(Refreshes(), 0) << c.Name << ": only once";
        // After the push the client has the new value. The tick causes no second request, so the
        // client keeps the value in `before` although the server has moved on.
        EXPECT_EQ(Game.VM().Links.GameDetails().Players.at(PlayerIDType(8)).HasCommittedOrders,
                  c.FetchedAgain ? brannoc.HasCommittedOrders : before.Players.at(PlayerIDType(8)).HasCommittedOrders)
            << c.Name;
    }
}

// The load of a game that opens may have been answered before a change that the server then tells of: the news is
// fetched as soon as the game has loaded.
TEST_F(RefreshingAGame, NewsFromTheServerWhileTheGameLoadsIsFetchedOnceItHasLoaded) {
    const bool committed = !Game.Game.Players.at(PlayerIDType(8)).HasCommittedOrders;
    int told = 0;
    Game.Server.On(Message::GetLatestGameInfoAuthenticatedAsync, [&](auto&&...) {
        // Only the first request makes the change and delivers the news, so both fall in the
        // middle of loading. A second load would raise `told` without repeating them.
        if (told++ == 0) {
            Game.Game.Players.at(PlayerIDType(8)).HasCommittedOrders = committed;
            Stack().EntriesOf<GameRoot>().front()->RefreshFromSocket(false, true);
        }
        return LatestGameInfo{.LatestStanding = Game.Standing, .TurnNumber = Game.Game.NumberOfTurns};
    });
    Game.OpenThroughItsEntry();
    Game.Answer();
    Settle();
    // One load request in all: the news is fetched by a refresh and not by loading the game again.
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Game.VM().Links.GameDetails().Players.at(PlayerIDType(8)).HasCommittedOrders, committed);
}

// The message blocker holds back a background refresh while another request of the kind is under way, here or in
// another open game: the server's news of this game waits for it rather than for the timer's next tick.
TEST_F(RefreshingAGame, NewsFromTheServerThatTheMessageBlockerHoldsBackIsFetchedOnceItLetsGo) {
    Game.OpenThroughItsEntry();
    if (Ui.Has("Not now")) {
        Click("Not now");
    }
    Game.Answer();
    Settle();
    GameRoot& entry = *Stack().EntriesOf<GameRoot>().front();
    GamePlayer& brannoc = Game.Game.Players.at(PlayerIDType(8));
    brannoc.HasCommittedOrders = !brannoc.HasCommittedOrders;

    // Claims the blocker under another game's name. It is asserted because the test would show
    // nothing if the claim failed. The blocker is shared, so it has to be released before the test
    // ends; only EXPECT is used until then, so a failed check cannot skip `Stop`.
    ASSERT_TRUE(MessageBlocker::Start("another game", false));
    entry.RefreshFromSocket(false, true);
    // A second piece of news during the same hold, with the flags the other way round: the two
    // must be merged into one request.
    entry.RefreshFromSocket(true, false);
    Advance(1000);
    EXPECT_EQ(Refreshes(), 0) << "held back";
    MessageBlocker::Stop();
    // The held refresh goes out once time moves on after the release, with no further news needed.
    Advance(1000);
    ASSERT_EQ(Refreshes(), 1);
    Game.Answer();
    Settle();
    Advance(1000);
    EXPECT_EQ(Refreshes(), 0) << "only once";
    EXPECT_EQ(Game.VM().Links.GameDetails().Players.at(PlayerIDType(8)).HasCommittedOrders, brannoc.HasCommittedOrders);
}

}  // namespace
}  // namespace quorvel
