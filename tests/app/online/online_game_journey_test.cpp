#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/live/column/players_list_panel.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/order_entry.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/phase_bar_parts.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/end_game/end_game_dialog.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/players/players_panel.hpp"
#include "client/screens/games/lobby/lobby.hpp"
#include "client/screens/games/open_games/open_games_scene.hpp"
#include "client/screens/main_menu/multi_player_tab.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/slider.hpp"
#include "server/game_server.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/lobby_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/level_player.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/driver/at_both_sizes.hpp"
#include "tests/support/game_server/wire_player.hpp"

namespace quorvel {
namespace {

constexpr const char* kOnlineGamePassword = "Online-Game-5183";
/// What each seat of the big game starts with on each of its territories.
constexpr int kThousands = 4321;

/// Dara plays on her device, at a desktop's size or a phone's, against Ada and Cass, who act on the server's wire.
struct AnOnlineGameAtEachSize : test::OnlineFixture, testing::WithParamInterface<engine::ScreenInfo> {
    AnOnlineGameAtEachSize() { Screen = GetParam(); }

    /// A game that Ada makes and is in, with these invites, on the players' rules that `adjust` changes.
    GameIDType AdaMakes(const std::string& name, const std::vector<std::string>& others,
                        const std::function<void(GameStartSettings&)>& adjust = {}) {
        GameStartSettings settings = GameStartSettings::CreateFromTemplate(PlayersTemplate(name, Ada.ID), true);
        settings.Name = name;
        if (adjust) {
            adjust(settings);
        }
        std::vector<PlayerInvite> invites{{.InviteString = fmt::format("{}", Ada.ID)}};
        for (const std::string& other : others) {
            invites.push_back({.InviteString = other});
        }
        return Ada.Posts->Ask(Message::CreateGameAsync, Ada.Login, invites, 0, settings).Require().GameID;
    }

    /// From the multi-player tab, the game that she was invited to, joined from its lobby and entered.
    test::LevelPlayer& JoinAndEnter(const std::string& name) {
        ClickMyGame(name);
        Game().Ui.WaitUntil([this] { return Game().Showing<Lobby>() != nullptr; }, TimeSpan::FromSeconds(20));
        Await();
        Click(Game().Shown<Lobby>().JoinBtn);
        AgreeToTheRules();
        return EnterTheGame();
    }

    /// The window of the game's end, alone on screen: no question or window of the game is left open over it.
    void ExpectTheEndAlone(const std::string& shot) {
        Game().Ui.WaitUntil([this] { return Game().Showing<EndGameDialog>() != nullptr; }, TimeSpan::FromSeconds(30));
        Await();
        Game().Advance(1000);
        Game().Settle();
        EXPECT_EQ(Game().AlertText(), std::nullopt) << "a question stays open over the game's end";
        EXPECT_EQ(Game().Showing<VoteToEndDialog>(), nullptr) << "the vote to end stays open over the game's end";
        EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
        test::SaveAsShown(Game(), shot);
        Click(Game().Shown<EndGameDialog>().FooterCloseBtn);
        LeaveTheGame();
        BackToMenu();
        // The points that the end earned are told for a moment over the menu, which she waits out.
        Game().Ui.WaitUntil([this] { return !Game().Ui.Has("ToastDialog"); }, TimeSpan::FromSeconds(10));
    }

    void OpenGamesHintsLeaveTheNameInSight();
    void AttackDialogShowsThousandsWhole(test::LevelPlayer& dara);
    void WaitingNoteReadsWholeBesideASurrender(test::LevelPlayer& dara);

    test::WirePlayer Ada;
    test::WirePlayer Cass;
};

// Each hint of an open game's row, a seat's and a setting's, hovered as a player would, opens clear of the game's
// name and state, and of what it explains.
void AnOnlineGameAtEachSize::OpenGamesHintsLeaveTheNameInSight() {
    Click("Multi-player");
    Click("Open games");
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Ada waits for anyone"); },
                        TimeSpan::FromSeconds(20));
    Await();
    MyGamesGame* row = nullptr;
    for (MyGamesGame* each : Game().Shown<OpenGamesScene>().Owner().GetAllInChildren<MyGamesGame>()) {
        if (each->GameNameLabel->PlainText() == "Ada waits for anyone") {
            row = each;
        }
    }
    ASSERT_NE(row, nullptr);
    std::vector<TooltipTrigger*> hints = row->BoxesContainer->GetAllInChildren<TooltipTrigger>();
    for (TooltipTrigger* hint : row->SettingsIconsContainer->GetAllInChildren<TooltipTrigger>()) {
        hints.push_back(hint);
    }
    ASSERT_TRUE(std::ranges::any_of(hints, [](const TooltipTrigger* hint) { return hint->Text == "Open Seat"; }));
    for (TooltipTrigger* hint : hints) {
        SCOPED_TRACE(hint->Text);
        Game().Ui.Hover(hint->Owner());
        Game().Advance(600);
        ASSERT_EQ(TooltipTrigger::ShowingTooltip(), hint);
        const engine::Rect shown = Tooltip::Shared().RectTransform().ScreenRect();
        EXPECT_FALSE(shown.Overlaps(row->GameNameLabel->Owner().RectTransform().ScreenRect())) << "the name in sight";
        EXPECT_FALSE(shown.Overlaps(row->InfoLabel->Owner().RectTransform().ScreenRect())) << "the state in sight";
        EXPECT_FALSE(shown.Overlaps(hint->Owner().RectTransform().ScreenRect())) << "what it explains in sight";
        if (hint->Text == "Open Seat") {
            test::SaveAsShown(Game(), "online-game-open-seat-hint");
        }
        Game().Ui.Hover(row->MapThumbnail->Owner());
        Game().Advance(600);
    }
    BackToMenu();
}

// The attack dialog of a territory of thousands: the number to send and those under the ends of the slider read whole,
// inside the dialog and clear of the box and of each other, with all to send and with none.
void AnOnlineGameAtEachSize::AttackDialogShowsThousandsWhole(test::LevelPlayer& dara) {
    std::optional<std::pair<TerritoryIDType, TerritoryIDType>> front;
    for (const TerritoryIDType id : Keys(dara.Standing().Territories)) {
        if (!dara.Ours(id) || front) {
            continue;
        }
        for (const TerritoryIDType next : Keys(dara.Map().Territory(id).ConnectedTo)) {
            if (!dara.Ours(next)) {
                front.emplace(id, next);
                break;
            }
        }
    }
    ASSERT_TRUE(front) << "no territory of hers borders another's";
    Click("Deploy");
    dara.DeployOn(front->first, dara.Income());
    Click("Attack/Transfer");
    dara.ClickOn(front->first);
    dara.ClickOn(front->second);
    AttackTransferDialog* dialog = dara.Screen().Entry().AttackDialog();
    ASSERT_NE(dialog, nullptr);
    Game().Advance(1000);
    Game().Settle();
    const int most = static_cast<int>(dialog->Slider->Max());
    ASSERT_GE(most, kThousands);
    for (const std::string& typed : {std::string("0"), fmt::format("{}", most)}) {
        SCOPED_TRACE(fmt::format("{} armies to send", typed));
        Game().Fill(dialog->ArmiesBox, typed);
        Game().Settle();
        const engine::Rect shown = dialog->Owner().RectTransform().ScreenRect();
        const engine::Rect box = dialog->ArmiesBox->Owner().RectTransform().ScreenRect();
        std::vector<engine::Rect> written;
        for (const auto& tick : dialog->Slider->Owner().RequireInChildren<SliderTickMarks>().Ticks()) {
            if (!tick.Labelled) {
                continue;
            }
            const auto* label = Game().Ui.Find(tick.Name).Get<engine::Label>();
            ASSERT_NE(label, nullptr) << tick.Name;
            EXPECT_EQ(label->Shown().PlainText(), fmt::format("{}", tick.Value)) << "the number whole, not shortened";
            const engine::Rect area = label->Owner().RectTransform().ScreenRect();
            const float width = label->Shown().Size().x * area.Width / label->RectTransform().Width();
            const engine::Rect text{area.Center().x - width / 2, area.Y, width, area.Height};
            EXPECT_LE(width, area.Width + 1) << tick.Value << ": the digits fit the room the label has";
            EXPECT_GE(text.X, shown.X - 1) << tick.Value << " inside the dialog";
            EXPECT_LE(text.XMax(), shown.XMax() + 1) << tick.Value << " inside the dialog";
            EXPECT_FALSE(text.Overlaps(box)) << tick.Value << " clear of the box of the number to send";
            for (const engine::Rect& other : written) {
                EXPECT_FALSE(text.Overlaps(other)) << tick.Value << " clear of the next number";
            }
            written.push_back(text);
        }
        EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    }
    test::SaveAsShown(Game(), "online-game-attack-thousands");
    // She thinks better of it: the turn goes with its deployment alone.
    Click(dialog->CancelBtn);
}

// Cass gives up: her row says so in one line, and the note on whom the game waits for still reads whole beneath the
// players: on a desktop's column without scrolling, on a phone's once scrolled to.
void AnOnlineGameAtEachSize::WaitingNoteReadsWholeBesideASurrender(test::LevelPlayer& dara) {
    RightColumnManager& column = *dara.Screen().RightColumn;
    if (!column.PlayersListExpanded()) {
        Click(column.PlayersListCollapseButton);
        Game().Advance(600);
        Game().Settle();
    }
    ASSERT_FALSE(Cass.Posts->Ask(Message::SurrenderAsync, Cass.Login, dara.VM().Links.GameID, true, false).Error);
    Game().Ui.WaitUntil([this] { return Game().Ui.HasTextContaining("Surrendered"); }, TimeSpan::FromSeconds(20));
    Game().Advance(1000);
    Game().Settle();
    const engine::Label& status =
        *Game().Ui.Find("Player " + Cass.ID.ToString()).GetInParents<PlayersSummaryPlayer>()->StatusLabel;
    EXPECT_EQ(status.PlainText(), "Surrendered") << "no blank line for an income that the fog hides";
    ASSERT_TRUE(Game().Ui.HasTextContaining("* = we are waiting for this player to submit orders."));
    engine::ScrollView& list = column.PlayersListContent->Owner().RequireInChildren<engine::ScrollView>();
    const engine::Object& note = *column.PlayersListContent->WaitTextContainer;
    const auto whole = [&] {
        const engine::Rect shown = note.RectTransform().ScreenRect();
        const engine::Rect players = list.RectTransform().ScreenRect();
        return shown.Y >= players.Y && shown.YMax() <= players.YMax();
    };
    if (GetParam().Size.x > GetParam().Size.y) {
        EXPECT_LE(list.Range().y, 0.f) << "a desktop's list of three players scrolls";
    }
    for (int notch = 0; notch < 10 && !whole(); ++notch) {
        Game().Ui.Wheel(list, -1);
        Game().Settle();
    }
    EXPECT_TRUE(whole()) << "the note on whom the game waits for reads whole";
    EXPECT_THAT(Game().Ui.LayoutProblems(), testing::IsEmpty());
    test::SaveAsShown(Game(), "online-game-surrendered-row");
}

// Dara finds an open game and its hints, plays a game of thousands of armies in which Cass gives up, and a duel that
// ends by vote: each ends while something of hers is open, which gives way to the window of the end. She signs out
// and in again, and the notices that the ends left are flagged at once.
TEST_P(AnOnlineGameAtEachSize, ShowsItsNumbersNotesAndHintsWholeAndEndsUnderAQuestionOrAVoteWithTheEndAlone) {
    Start();
    SignUp("Dara", "dara@online-game.example", kOnlineGamePassword);
    const std::string dara = fmt::format("{}", SignIn::CurrentPlayer().ID);
    Ada = test::SignUpOnTheWire(Server->Port(), "Ada", "ada@online-game.example", kOnlineGamePassword);
    Cass = test::SignUpOnTheWire(Server->Port(), "Cass", "cass@online-game.example", kOnlineGamePassword);
    AdaMakes("Ada waits for anyone", {PlayerInvite::OpenSeat},
             [](GameStartSettings& settings) { settings.Commanders = true; });
    const GameIDType thousands =
        AdaMakes("Thousands each", {fmt::format("{}", Cass.ID), dara},
                 [](GameStartSettings& settings) { settings.InitialPlayerArmiesPerTerritory = kThousands; });
    ASSERT_FALSE(
        Cass.Posts->Ask(Message::AcceptGameAsync, Cass.Login, thousands, std::optional<GameColor>(), false).Error);
    const GameIDType duel = AdaMakes("Ada's duel", {dara});

    OpenGamesHintsLeaveTheNameInSight();

    test::LevelPlayer& big = JoinAndEnter("Thousands each");
    // The deployment balloon says what to do; the count under it says nothing more when hovered.
    PlayingCurrentStatus& status = *big.Screen().BuildingTurnCurrentStatus->PlayingContainer;
    ASSERT_TRUE(status.DeploymentBalloon);
    EXPECT_THAT(status.DeploymentBalloon->Label->PlainText(), testing::StartsWith("Deploy your "));
    Game().Ui.Hover(status.DeployLabel);
    Game().Advance(600);
    EXPECT_FALSE(Tooltip::Shared().Owner().IsActiveInHierarchy() && Tooltip::Shared().IsVisible())
        << "the deploy count's tooltip: " << Tooltip::Shared().Text->PlainText();
    ASSERT_NO_FATAL_FAILURE(AttackDialogShowsThousandsWhole(big));
    ASSERT_NO_FATAL_FAILURE(WaitingNoteReadsWholeBesideASurrender(big));

    // She commits without an attack, and while the game asks whether she means it, Ada gives up too.
    Click(big.Screen().BuildingTurnCurrentStatus->CommitButton());
    ASSERT_EQ(Game().AlertText(), "Are you sure you want to commit with no attack/transfers?");
    ASSERT_FALSE(Ada.Posts->Ask(Message::SurrenderAsync, Ada.Login, thousands, true, false).Error);
    ExpectTheEndAlone("online-game-over-after-a-question");

    // In the duel she votes to end and keeps the window open; Ada's vote ends the game.
    test::LevelPlayer& two = JoinAndEnter("Ada's duel");
    Click(two.Screen().MenuBtn);
    Click("Vote to end");
    Game().Ui.WaitUntil([this] { return Game().Showing<VoteToEndDialog>() != nullptr; }, TimeSpan::FromSeconds(10));
    Click(Game().Shown<VoteToEndDialog>().VoteToEndButton);
    Await();
    ASSERT_NE(Game().Showing<VoteToEndDialog>(), nullptr) << "the window stays open with her vote in it";
    ASSERT_FALSE(Ada.Posts->Ask(Message::VoteToEndGameAsync, Ada.Login, duel, true).Error);
    ExpectTheEndAlone("online-game-over-after-a-vote");

    // The ends left notices for her; signed out and in again, her corner tells of them from the first reply.
    Click("AccountBtn");
    Click("Sign out");
    SignInWithEmail("dara@online-game.example", kOnlineGamePassword);
    Click("AccountBtn");
    EXPECT_TRUE(Game().Ui.Has("Notifications (new)")) << "the unread notices are told a minute late";
    test::SaveAsShown(Game(), "online-game-notices-after-signing-in");
}

QUORVEL_AT_BOTH_SIZES(AnOnlineGameAtEachSize);

}  // namespace
}  // namespace quorvel
