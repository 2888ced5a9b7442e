#include "client/live/chat/live_chat.hpp"

#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/live/clock/clock_hover_dialog.hpp"
#include "client/live/column/players_list_panel.hpp"
#include "client/live/column/right_column_manager.hpp"
#include "client/live/game_root.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_inspector.hpp"
#include "client/live/panels/building_turn_status.hpp"
#include "client/live/panels/history_choosers.hpp"
#include "client/live/panels/history_status.hpp"
#include "client/live/panels/phase_bar_parts.hpp"
#include "client/live/panels/playing_status.hpp"
#include "client/live_dialogs/autopilot/autopilot_dialog.hpp"
#include "client/live_dialogs/info/info_dialogs.hpp"
#include "client/live_dialogs/players/player_popup.hpp"
#include "client/map/view/inspector/map_inspector.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/ai/bot_factory.hpp"
#include "shared/authority/local/server_game_sp.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_action_requests.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/players/players_summary_vm.hpp"
#include "shared/viewmodels/live/players/private_chat_dialog_vm.hpp"
#include "shared/viewmodels/live/selected_info_vm.hpp"
#include "shared/viewmodels/live/session/clock_vm.hpp"
#include "shared/viewmodels/live/states/history_state.hpp"
#include "shared/viewmodels/map/map_objects.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/singleplayer/spe_vm.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/sim/core/game_setup.hpp"
#include "tools/sim/core/options.hpp"
#include "tools/sim/core/simulator.hpp"

namespace quorvel {
namespace {

/// A player of the game who is not us.
PlayerIDType OtherPlayer(LiveVM& vm) {
    PlayerIDType other;
    for (const auto& [id, player] : vm.Links.GameDetails().Players) {
        if (!vm.Links.IsUs(id)) {
            other = id;
        }
    }
    return other;
}

/// A game whose turns this device plays, shown as one played with others, so that it has the chat drawer; what the
/// chat sends goes to the fake server.
struct AGameWithChat : testing::Test, test::TestApp {
    const ScopedRandomSeed Seed{1};
    /// Made after the application, so that the chat's requests come here.
    test::FakeServer Server;

    explicit AGameWithChat(const engine::ScreenInfo& screen = test::kDesktopScreen) : TestApp(screen) {}

    /// `tune` changes the game and its settings before the screen opens.
    Live& Open(const std::function<void(GameZk&, GameSettings&)>& tune = {}) {
        sim::Options options;
        options.Template = BuiltInTemplate::Default;
        auto game = std::make_shared<ServerGameSP>(sim::StartGame(options));
        bool loaded = false;
        auto links = GameLinks::Create(game->Game.ID, game, [&loaded](auto) { loaded = true; });
        Ui.WaitUntil([&loaded] { return loaded; });
        GamePlayer* human = links->Us();
        auto settings = std::make_shared<GameSettings>(*links->Settings);
        settings->SinglePlayer = false;
        settings->PrivateMessaging = true;
        if (tune) {
            tune(game->Game, *settings);
        }
        links->Settings = settings;
        // The player plays the seat of the game's human, as a player of a game with others is signed in.
        SignIn::DoSignIn(Player::Create(human->ID(), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "pw"));
        Push<Live>(LiveOptions{.Links = links});
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(30));
        Settle();
        return *Showing<Live>();
    }

    static GameMessage Said(std::int64_t id, PlayerIDType from, std::string text) {
        return {.FromPlayerID = from, .ID = id, .Message = std::move(text)};
    }
};

TEST_F(AGameWithChat, OpensItsDrawerAndSendsWhatIsTyped) {
    Live& live = Open();
    // Among the open screens, starred while the player's orders are awaited.
    EXPECT_EQ(live.GetScene()->Name(), "* Multi-Player: " + live.VM()->Links.Settings->Name);
    LiveChat& drawer = *live.ChatDrawer;
    ASSERT_TRUE(drawer.IsShown());
    EXPECT_FALSE(drawer.IsOpen());
    const float closedTop = drawer.Owner().RectTransform().ScreenRect().YMax();

    Click("CollapseButton");
    Advance(500);
    EXPECT_TRUE(drawer.IsFullyOpen());
    EXPECT_GT(drawer.Owner().RectTransform().ScreenRect().YMax(), closedTop + 100);
    // The camera keeps clear of the open drawer.
    EXPECT_GE(live.GetScene()->ReservedSpace.Bottom, drawer.Height() - 1);

    ChatTab& tab = drawer.ChatPanel->ActiveChatTab();
    Fill(tab.SendChatText, "Good luck, all");
    Ui.Click(tab.SendChatButton);
    Settle();
    const auto sent = Server.Take(Message::SendChatAsync);
    EXPECT_EQ(std::get<2>(sent.Arguments), "Good luck, all");
    const PlayerIDType us = live.VM()->Links.RequireUs().ID();
    sent.Answer(std::vector<GameMessage>{Said(1, us, "Good luck, all")});
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Good luck, all"));

    // A Ctrl-click on a bonus links it into the message instead of selecting it.
    BonusLinkSvgObjectVM& link = *live.VM()->MapRender.BonusLinks().front();
    link.InvokeClick({.Ctrl = true});
    Settle();
    EXPECT_THAT(tab.SendChatText->Text(), testing::HasSubstr(fmt::format("b_{}", link.Bonus().ID.GetValue())));
    EXPECT_FALSE(live.VM()->SelectedInfo.AnythingSelected());
    link.InvokeClick();
    Settle();
    EXPECT_NE(live.VM()->SelectedInfo.Bonus(), nullptr) << "a plain click selects";
    live.VM()->Deselect();

    // Escape closes the drawer first.
    Press(engine::KeyCode::Escape);
    EXPECT_FALSE(drawer.IsOpen());
    Advance(500);
    EXPECT_FALSE(drawer.ChatPanel->Owner().IsActiveSelf());
    EXPECT_LT(live.GetScene()->ReservedSpace.Bottom, drawer.Height());
}

/// What the closed drawer counts as unread, and how reading it in the open drawer clears the count. On a desktop the
/// T key opens it; on a phone, a tap on its bar.
void CountsWhatIsUnreadOnTheClosedDrawer(AGameWithChat& app, bool byKey) {
    Live& live = app.Open();
    LiveChat& drawer = *live.ChatDrawer;
    const PlayerIDType other = OtherPlayer(*live.VM());
    live.VM()->GotNewChat(
        std::vector<GameMessage>{AGameWithChat::Said(1, other, "hi"), AGameWithChat::Said(2, other, "there"),
                                 AGameWithChat::Said(3, other, "?")},
        false);
    app.Settle();
    EXPECT_TRUE(drawer.ChatHighlightNumberContainer->IsActiveSelf());
    EXPECT_EQ(drawer.ChatHighlightNumberLabel->PlainText(), "3");

    // The drawer opens, where the messages are read.
    if (byKey) {
        app.Press(engine::KeyCode::T);
    } else {
        app.Click("CollapseButton");
    }
    app.Advance(500);
    EXPECT_TRUE(drawer.IsOpen());
    EXPECT_FALSE(drawer.ChatHighlightNumberContainer->IsActiveSelf());
    auto opened = app.Server.Take(Message::RegisterChatViewAsync);
    EXPECT_EQ(std::get<2>(opened.Arguments), 3);
    opened.Answer();
    app.Settle();

    // A line that comes while the drawer is open is read as it arrives, and the server hears so, or the games list
    // would call it unread.
    live.VM()->GotNewChat(std::vector<GameMessage>{AGameWithChat::Said(4, other, "now")}, false);
    app.Settle();
    EXPECT_FALSE(drawer.ChatHighlightNumberContainer->IsActiveSelf());
    EXPECT_EQ(std::get<2>(app.Server.Take(Message::RegisterChatViewAsync).Arguments), 4);
}

/// A vote to end, cast from its dialog and refused when taken back: the dialog shows the vote before the game is
/// refreshed, and tells why the server would not have it.
void VotesToEndFromItsDialog(AGameWithChat& app, const std::string& screenshot) {
    Live& live = app.Open();
    app.Click(live.MenuBtn);
    app.Click("Vote to end");
    VoteToEndDialog& dialog = app.Shown<VoteToEndDialog>();
    EXPECT_THAT(dialog.MainLabel->PlainText(), testing::HasSubstr("No players have voted to end the game yet."));

    app.Click(dialog.VoteToEndButton);
    const auto vote = app.Server.Take(Message::VoteToEndGameAsync);
    EXPECT_TRUE(std::get<2>(vote.Arguments));
    // The game's own record, which the refresh that follows brings, holds the vote as the server would.
    const PlayerIDType us = live.VM()->Links.RequireUs().ID();
    live.VM()->Links.SinglePlayerGameOpt->Game.VotedToEndGame[us] = TimeZk::Now();
    vote.Answer();
    app.Settle();
    EXPECT_THAT(dialog.MainLabel->PlainText(),
                testing::HasSubstr("The following players have voted to end the game:\n\n    " +
                                   live.VM()->Links.GameDetails().Players.at(us).DisplayName(nullptr, true)));
    EXPECT_EQ(dialog.VoteToEndButton->Text(), "Un-vote to End");
    EXPECT_THAT(app.Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        app.Ui.SaveScreenshot(std::filesystem::path(folder) / screenshot);
    }

    app.Click(dialog.VoteToEndButton);
    const auto withdrawal = app.Server.Take(Message::VoteToEndGameAsync);
    EXPECT_FALSE(std::get<2>(withdrawal.Arguments));
    withdrawal.Fail(ErrorTypes::InvalidGameState);
    app.Settle();
    EXPECT_EQ(app.AlertText(), "Could not vote because the game is already over.");
    app.Click("Okay");
    EXPECT_EQ(dialog.VoteToEndButton->Text(), "Un-vote to End") << "a refused withdrawal leaves the vote";
}

TEST_F(AGameWithChat, VotesToEndFromItsDialog) {
    VotesToEndFromItsDialog(*this, "vote-to-end-desktop.png");
}

TEST_F(AGameWithChat, CountsWhatIsUnreadOnTheClosedDrawer) {
    CountsWhatIsUnreadOnTheClosedDrawer(*this, true);
}

/// The live game's conversation keeps a short window of lines, and fetches older ones on demand.
void KeepsTheNewestLinesAndWhatWasSaidLately(AGameWithChat& app, const std::string& screenshot) {
    Live& live = app.Open();
    LiveVM& vm = *live.VM();
    const PlayerIDType other = OtherPlayer(vm);
    const auto said = [&](std::int64_t id, TimeSpan ago) {
        GameMessage line = AGameWithChat::Said(id, other, fmt::format("line {}", id));
        line.Date = vm.Links.GameDetails().ServerTime - ago;
        return line;
    };
    ChatTab& tab = *live.ChatDrawer->ChatPanel->AllChatTabs().at(0);
    const auto shown = [&tab] {
        std::vector<std::int64_t> ids;
        for (const engine::Object* child : tab.ChatContainer->Children()) {
            if (const auto* row = child->Get<ChatMessage>()) {
                ids.push_back(row->Shown().ID);
            }
        }
        return ids;
    };

    // Thirty-one lines, the oldest said four minutes ago: none is old enough to let go.
    std::vector<GameMessage> lines;
    for (std::int64_t id = 1; id <= 31; ++id) {
        lines.push_back(said(id, TimeSpan::FromMinutes(4)));
    }
    vm.GotNewChat(lines, false);
    app.Settle();
    EXPECT_EQ(shown().size(), 31u);
    EXPECT_FALSE(tab.RetrieveOlderMessagesButton->Owner().IsActiveSelf()) << "there was nothing before these";

    // Ten minutes on, a new line leaves the thirty newest.
    vm.Links.GameDetails().ServerTime += TimeSpan::FromMinutes(10);
    vm.GotNewChat(std::vector<GameMessage>{said(32, TimeSpan::FromSeconds(5))}, false);
    app.Settle();
    ASSERT_EQ(shown().size(), 30u);
    EXPECT_EQ(shown().front(), 3);

    // What was let go is fetched again from before the oldest line shown, and from then on nothing is let go. The
    // game had no chat when it was opened, so the button to fetch older chat is offered only now.
    app.Click("CollapseButton");
    app.Advance(500);
    app.Ui.Wheel(*tab.ChatContainer, 40);
    EXPECT_THAT(app.Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        app.Ui.SaveScreenshot(std::filesystem::path(folder) / screenshot);
    }
    app.Ui.Click(tab.RetrieveOlderMessagesButton);
    app.Settle();
    const auto fetch = app.Server.Take(Message::RetrieveChatAsync);
    EXPECT_EQ(std::get<2>(fetch.Arguments), 3);
    fetch.Answer(std::vector<GameMessage>{said(2, TimeSpan::FromMinutes(14)), said(1, TimeSpan::FromMinutes(14))});
    app.Settle();
    vm.GotNewChat(std::vector<GameMessage>{said(33, TimeSpan::Zero)}, false);
    app.Settle();
    EXPECT_EQ(shown().size(), 33u);
    EXPECT_EQ(shown().front(), 1);
}

TEST_F(AGameWithChat, KeepsTheNewestLinesAndWhatWasSaidLatelyUntilOlderChatIsFetched) {
    KeepsTheNewestLinesAndWhatWasSaidLately(*this, "chat-window-desktop.png");
}

TEST_F(AGameWithChat, ALocalColourRepaintsTheSendersBubbles) {
    Live& live = Open();
    const PlayerIDType other = OtherPlayer(*live.VM());
    const PlayerIDType us = live.VM()->Links.RequireUs().ID();
    live.VM()->GotNewChat(std::vector<GameMessage>{Said(1, other, "hi"), Said(2, us, "hello")}, false);
    Click("CollapseButton");
    Advance(500);
    const auto rows = live.ChatDrawer->ChatPanel->ActiveChatTab().ChatContainer->GetAllInChildren<ChatMessage>();
    ASSERT_EQ(rows.size(), 2u);
    const engine::Color theirs = rows[0]->BubbleImage->GetColor();
    const engine::Color ours = rows[1]->BubbleImage->GetColor();

    const GameColor chosen = GameColor::FromIndex(42);
    ASSERT_NE(live.VM()->Links.GameDetails().Players.at(other).Color, chosen);
    live.SetLocalColor(other, chosen);
    Settle();
    EXPECT_NE(rows[0]->BubbleImage->GetColor(), theirs);
    EXPECT_EQ(rows[0]->BubbleImage->GetColor(), Utility::ColorFromGameColor(chosen));
    EXPECT_EQ(rows[1]->BubbleImage->GetColor(), ours);
}

TEST_F(AGameWithChat, ATerritoryOrBonusNamedInALineIsSelectedAndMarkedOnTheMap) {
    Live& live = Open();
    const MapDetails& map = live.VM()->MapRender.MapData();
    const TerritoryDetails& territory = map.Territories.begin()->second;
    const BonusDetails& bonus = map.Bonuses.begin()->second;
    live.VM()->GotNewChat(std::vector<GameMessage>{Said(
                              1, OtherPlayer(*live.VM()),
                              fmt::format("Hold <a t={}> for <a b={}>", territory.ID.GetValue(), bonus.ID.GetValue()))},
                          false);
    Click("CollapseButton");
    Advance(500);
    const auto rows = live.ChatDrawer->ChatPanel->ActiveChatTab().ChatContainer->GetAllInChildren<ChatMessage>();
    ASSERT_EQ(rows.size(), 1u);
    const auto* links = rows[0]->Message->Owner().Get<ExternalRichTextLink>();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->Links.size(), 2u);
    engine::Object& mapObject = dynamic_cast<MapRenderRoot&>(live.VM()->MapRender.View).Owner();

    for (std::size_t link : {0u, 1u}) {
        links->LinkClicked(link);
        Settle();
        EXPECT_NE(mapObject.Find("LocatorIndicator"), nullptr) << "link " << link;
        Advance(3000);
        EXPECT_EQ(mapObject.Find("LocatorIndicator"), nullptr) << "the marker fades";
    }
    EXPECT_NE(live.VM()->SelectedInfo.Bonus(), nullptr);
}

TEST_F(AGameWithChat, APrivateConversationsTabTakesItsPlayersColourAndFollowsAChangeOfIt) {
    Live& live = Open();
    LiveVM& vm = *live.VM();
    const PlayerIDType other = OtherPlayer(vm);
    PrivateChat& conversation = live.ChatDrawer->ChatPanel->GetOrCreatePrivateChatTab(other);
    Settle();
    const auto mark = [&] {
        return conversation.TabButton->Owner().Find("Underline")->Require<engine::Panel>().GetColor();
    };
    const auto box = [&] {
        return conversation.Contents->SendChatContainer->Require<engine::Panel>().Style().BorderColor;
    };
    const std::optional<GameColor>& before = vm.Links.GameDetails().Players.at(other).Color;
    ASSERT_TRUE(before);
    EXPECT_EQ(mark(), Utility::ColorFromGameColor(*before));

    const GameColor chosen = GameColor::FromIndex(42);
    ASSERT_NE(before, chosen);
    live.SetLocalColor(other, chosen);
    Settle();
    EXPECT_EQ(mark(), Utility::ColorFromGameColor(chosen));
    EXPECT_EQ(box().WithAlpha(1), Utility::ColorFromGameColor(chosen).WithAlpha(1));
}

TEST_F(AGameWithChat, APrivateMessageFlashesOnThePlayersRowUntilItsConversationIsOpened) {
    Live& live = Open();
    LiveVM& vm = *live.VM();
    LiveChat& drawer = *live.ChatDrawer;
    const PlayerIDType other = OtherPlayer(vm);
    const PlayerIDType us = vm.Links.RequireUs().ID();
    const auto pm = [&](std::int64_t id, PlayerIDType from, PlayerIDType to) {
        GameMessage msg = Said(id, from, "psst " + std::to_string(id));
        msg.ToPlayerID = to;
        return msg;
    };
    PlayersSummaryPlayerVM& row = PlayersSummaryVM::Of(vm)->FindPlayer(other);

    // Ours to them and theirs to us both land in the one conversation, and a repeat counts once.
    vm.GotNewChat(std::vector<GameMessage>{pm(10, other, us), pm(10, other, us), pm(11, us, other)}, false);
    Settle();
    ASSERT_NE(row.PrivateChatDialog, nullptr);
    EXPECT_EQ(row.PrivateChatDialog->HighestKnown, 11);
    EXPECT_EQ(row.FlashingPMNotification.CurrentValue(), 2);
    EXPECT_EQ(drawer.ChatPanel->GetOrCreatePrivateChatTab(other).Unread(), row.FlashingPMNotification.CurrentValue());
    EXPECT_TRUE(drawer.ChatHighlightNumberContainer->IsActiveSelf());

    // The row of the players panel shows it, and its popup opens the conversation: one can write to people only.
    GamePlayer& person = vm.Links.GameDetails().Players.at(other);
    person.Player = GamePlayerPlayer{.PlayerID = other, .DisplayName = "Brannoc"};
    person.PlayerID = other;
    person.AIPlayerID.reset();
    // The players stand in the right column.
    ASSERT_TRUE(live.RightColumn->PlayersListExpanded());
    EXPECT_TRUE(Ui.Has("FlashingPMNotification"));
    Click("Player " + other.ToString());
    ASSERT_NE(Showing<PlayerPopup>(), nullptr);
    Click("PrivateMessageBtn");
    Advance(500);
    EXPECT_TRUE(drawer.IsOpen());
    EXPECT_TRUE(drawer.ChatPanel->PrivateChatIsOpen(other));
    EXPECT_TRUE(row.PrivateChatIsUp());
    EXPECT_EQ(row.FlashingPMNotification.CurrentValue(), 0);
    EXPECT_EQ(drawer.ChatPanel->GetOrCreatePrivateChatTab(other).Unread(), 0);
    // The server hears that the conversation has been read.
    const auto seen = Server.Take(Message::RegisterChatViewAsync);
    EXPECT_THAT(std::get<4>(seen.Arguments), testing::Optional(testing::ElementsAre(testing::Pair(other, 11))));

    // What comes while it is open is read as it arrives.
    vm.GotNewChat(std::vector<GameMessage>{pm(12, other, us)}, false);
    Settle();
    EXPECT_EQ(row.FlashingPMNotification.CurrentValue(), 0);
    EXPECT_EQ(row.PrivateChatDialog->HighestKnown, 12);
}

/// Writes to another player from the drawer and fetches the conversation's older messages.
void TalkPrivately(AGameWithChat& t) {
    Live& live = t.Open();
    LiveVM& vm = *live.VM();
    LiveChat& drawer = *live.ChatDrawer;
    const PlayerIDType other = OtherPlayer(vm);
    GamePlayer& person = vm.Links.GameDetails().Players.at(other);
    person.Player = GamePlayerPlayer{.PlayerID = other, .DisplayName = "Brannoc"};
    person.PlayerID = other;
    person.AIPlayerID.reset();
    const PlayerIDType us = vm.Links.RequireUs().ID();
    const auto pm = [&](std::int64_t id, PlayerIDType from, PlayerIDType to) {
        GameMessage msg = AGameWithChat::Said(id, from, "psst " + std::to_string(id));
        msg.ToPlayerID = to;
        return msg;
    };
    drawer.OpenPrivateChat(other);
    t.Advance(500);
    PrivateChat& chat = drawer.ChatPanel->GetOrCreatePrivateChatTab(other);
    ChatTab& tab = *chat.Contents;
    EXPECT_TRUE(tab.NoMessagesState->IsActiveSelf());

    // Written from the drawer, it goes by the row's conversation, which names the other player on its tab.
    t.Fill(tab.SendChatText, "Truce on the east?");
    t.Ui.Click(tab.SendChatButton);
    EXPECT_EQ(t.WaitText(), "Sending private message...");
    const auto sent = t.Server.Take(Message::SendChatAsync);
    EXPECT_EQ(std::get<2>(sent.Arguments), "Truce on the east?");
    EXPECT_EQ(std::get<4>(sent.Arguments), other);
    sent.Answer(std::vector<GameMessage>{pm(20, us, other)});
    t.Settle();
    EXPECT_EQ(tab.SendChatText->Text(), "") << "the box gives up what has gone";
    EXPECT_FALSE(tab.NoMessagesState->IsActiveSelf());
    PlayersSummaryPlayerVM& row = PlayersSummaryVM::Of(vm)->FindPlayer(other);
    ASSERT_NE(row.PrivateChatDialog, nullptr);
    EXPECT_EQ(row.PrivateChatDialog->HighestKnown, 20);
    EXPECT_THAT(chat.TabButton->Owner().Require<engine::Button>().Text(), testing::HasSubstr("Brannoc"));

    // Older messages come above, oldest first as the server sends them, and one fetch of a few disables the button.
    t.Ui.Click(tab.RetrieveOlderMessagesButton);
    EXPECT_EQ(t.WaitText(), "Getting private message history...");
    const auto history = t.Server.Take(Message::RetrievePrivateMessageHistoryAsync);
    EXPECT_EQ(std::get<2>(history.Arguments), 20);
    history.Answer(std::vector<GameMessage>{pm(11, us, other), pm(12, other, us)});
    t.Settle();
    EXPECT_EQ(row.PrivateChatDialog->LowestKnown, 11);
    EXPECT_EQ(tab.OldestMessageDisplayed().ID, 11);
    EXPECT_EQ(tab.NumMessagesDisplayed(), 3);
    EXPECT_FALSE(tab.RetrieveOlderMessagesButton->Owner().IsActiveSelf());
}

TEST_F(AGameWithChat, APrivateConversationSendsAndFetchesThroughThePlayersRow) {
    TalkPrivately(*this);
}

TEST_F(AGameWithChat, APrivateLineThatShowsANewerTurnRefreshesTheGame) {
    Live& live = Open();
    LiveVM& vm = *live.VM();
    const PlayerIDType other = OtherPlayer(vm);
    int refreshes = 0;
    vm.Refreshed.Add(vm, [&refreshes](const RefreshChanges&) { ++refreshes; });
    LiveChat& drawer = *live.ChatDrawer;
    Click("CollapseButton");
    Advance(500);
    drawer.ChatPanel->ActivatePrivateChat(other);
    Settle();
    ChatTab& conversation = *drawer.ChatPanel->GetOrCreatePrivateChatTab(other).Contents;
    const int turn = vm.Links.GameDetails().NumberOfTurns;
    const PlayerIDType us = vm.Links.RequireUs().ID();
    // An answer of this turn changes nothing; one of a later turn brings the game up to it.
    for (const auto& [shownTurn, refreshed] : {std::pair{turn, 0}, std::pair{turn + 5, 1}}) {
        Fill(conversation.SendChatText, "psst");
        Ui.Click(conversation.SendChatButton);
        Settle();
        GameMessage line = Said(30 + shownTurn, us, "psst");
        line.ToPlayerID = other;
        line.TurnNumber = shownTurn;
        Server.Take(Message::SendChatAsync).Answer(std::vector<GameMessage>{line});
        Settle();
        EXPECT_EQ(refreshes, refreshed) << shownTurn;
    }
}

TEST_F(AGameWithChat, HidesThePlayersWhileTheScreenSaysSoAndTheUKeyTogglesTheAutopilot) {
    Live& live = Open();
    // The players stand in the lower half of the right column.
    ASSERT_TRUE(live.RightColumn->PlayersListExpanded());
    PlayersListPanel& players = *live.RightColumn->PlayersListContent;
    const auto alpha = [&players] {
        const engine::CanvasGroup* group = players.TeamsContainer->Get<engine::CanvasGroup>();
        return group ? group->Alpha() : 1.f;
    };
    EXPECT_EQ(alpha(), 1.f);
    live.ShowOrHidePlayers(false);
    EXPECT_EQ(alpha(), 0.f);
    live.ShowOrHidePlayers(true);
    EXPECT_EQ(alpha(), 1.f);

    Press(engine::KeyCode::U);
    Settle();
    const engine::Handle<AutopilotDialog> autopilot = Showing<AutopilotDialog>();
    ASSERT_TRUE(autopilot);
    EXPECT_TRUE(live.AutopilotButtonShown);

    // Out of the game, the menu's entry goes at the next refresh, and the autopilot five seconds later.
    live.VM()->Links.RequireUs().State = GamePlayerState::Eliminated;
    live.VM()->Refreshed.Raise(RefreshChanges{});
    EXPECT_FALSE(live.AutopilotButtonShown);
    Advance(4000);
    ASSERT_TRUE(autopilot);
    EXPECT_TRUE(autopilot->IsOpenOrOpening());
    Advance(1500);
    Settle();
    EXPECT_TRUE(!autopilot || !autopilot->IsOpenOrOpening());
}

TEST_F(AGameWithChat, IsResizedWithinTheScreenAndLeavesCleanlyWhileOpen) {
    Live& live = Open();
    LiveChat& drawer = *live.ChatDrawer;
    // Closed, the grip is out of sight and a drag does nothing.
    const float closedHeight = drawer.Height();
    const engine::Rect bar = drawer.CollapseButton->Owner().RectTransform().ScreenRect();
    Ui.Drag({bar.X + bar.Width / 2, bar.Y + 4}, {bar.X + bar.Width / 2, bar.Y + 204});
    Settle();
    EXPECT_EQ(drawer.Height(), closedHeight);
    Click("CollapseButton");
    Advance(500);
    drawer.SetSize(5000);
    EXPECT_EQ(drawer.Height(), drawer.MaxHeight());
    drawer.SetSize(10);
    EXPECT_EQ(drawer.Height(), drawer.MinHeight);
    // A drag from the top edge makes it taller.
    const engine::Rect handle = drawer.ResizeHandle->RectTransform().ScreenRect();
    const engine::Vector2 grip{handle.X + handle.Width / 2, handle.Y + handle.Height / 2};
    Ui.Drag(grip, grip + engine::Vector2(0, 200));
    Settle();
    EXPECT_GT(drawer.Height(), drawer.MinHeight + 150);

    live.CloseGame(false);
    Settle();
    Advance(1000);
    EXPECT_EQ(Showing<Live>(), nullptr);
}

TEST_F(AGameWithChat, LeavingWithAPlayersPopupOpenIsClean) {
    Live& live = Open();
    LiveVM& vm = *live.VM();
    const PlayerIDType other = OtherPlayer(vm);
    ASSERT_TRUE(live.RightColumn->PlayersListExpanded());
    Click("Player " + other.ToString());
    const engine::Handle<PlayerPopup> popup = Showing<PlayerPopup>();
    ASSERT_TRUE(popup);
    // The rows and their popup go with the game; the players' model still ticks its waiting text meanwhile.
    live.CloseGame(false);
    Advance(6000);
    Settle();
    EXPECT_EQ(Showing<Live>(), nullptr);
    EXPECT_FALSE(popup);
}

TEST_F(AGameWithChat, SaysWhoCanBeBootedWhileThePointerIsOnTheClock) {
    Live& live = Open();
    ASSERT_TRUE(live.ClockLabel->Owner().IsActiveInHierarchy());
    Ui.Hover(live.ClockLabel);
    Settle();
    ASSERT_NE(Showing<ClockHoverDialog>(), nullptr);
    const GameSettings& settings = *live.VM()->Links.Settings;
    EXPECT_TRUE(Ui.HasTextContaining(ClockHoverDialog::HeaderText(settings.BankingBootTimes.has_value(),
                                                                  settings.AutoBootTime == settings.DirectBootTime)));
    EXPECT_TRUE(Ui.HasTextContaining("Avg: "));
    Ui.Hover(live.MapArea);
    Settle();
    EXPECT_EQ(Showing<ClockHoverDialog>(), nullptr);
}

/// A game of days that banks boot time, whose players hold the banks that the server keeps for them, at the
/// desktop's size and the phone's.
struct ABankingGame : AGameWithChat, testing::WithParamInterface<engine::ScreenInfo> {
    ABankingGame() : AGameWithChat(GetParam()) {}
};

TEST_P(ABankingGame, ShowsEachPlayersBankOnTheClockAndItsHover) {
    const TimeSpan ours = TimeSpan::FromMinutes(150);
    const TimeSpan theirs = TimeSpan::FromMinutes(45);
    Live& live = Open([&](GameZk& game, GameSettings& settings) {
        settings.RealTimeGame = false;
        settings.DirectBootTime = settings.AutoBootTime = TimeSpan::FromDays(3);
        settings.BankingBootTimes = 60;
        for (GamePlayer& seat : Values(game.Players)) {
            seat.TimeBanked = seat.IsAI() ? theirs : ours;
        }
    });
    Advance(1000);
    // A clan's icon stands beside the name of a player in one.
    const PlayerIDType us = live.VM()->Links.RequireUs().ID();
    live.VM()->Links.SharedGameDetails()->Players.at(us).Player->ClanOpt =
        ClanPlayerInfo{.ClanID = ClanIDType(5), .Name = "Wardens", .IconIncre = 1};
    // The turn clock, and the bank after it.
    const std::string clock = live.ClockLabel->Text();
    EXPECT_THAT(clock, testing::EndsWith(" + " + ClockVM::ClockString(ours.TotalSeconds()))) << clock;

    // The details show while the pointer is on the clock, or on a phone at a tap.
    if (Utility::IsPhone()) {
        Ui.Click(live.ClockLabel);
    } else {
        Ui.Hover(live.ClockLabel);
    }
    Settle();
    ASSERT_NE(Showing<ClockHoverDialog>(), nullptr);
    EXPECT_TRUE(Ui.HasTextContaining("Banked: " + ClockVM::ClockString(ours.TotalSeconds())));
    EXPECT_TRUE(Ui.HasTextContaining("Banked: " + ClockVM::ClockString(theirs.TotalSeconds())));
    const engine::Object& row = Ui.Find(fmt::format("ClockHoverRow_{}", OtherPlayer(*live.VM()).GetValue()));
    EXPECT_EQ(row.Find("ClanIcon"), nullptr) << "a player in no clan";
    EXPECT_NE(Ui.Find(fmt::format("ClockHoverRow_{}", us.GetValue())).Find("ClanIcon"), nullptr);
    const engine::Rect shown = row.RectTransform().ScreenRect();
    EXPECT_GE(shown.X, 0);
    EXPECT_LE(shown.XMax(), static_cast<float>(GetParam().Size.x));
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("live-clock-banked-{}x{}.png", GetParam().Size.x, GetParam().Size.y));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ABankingGame, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return fmt::format("{}x{}", info.param.Size.x, info.param.Size.y);
                         });

TEST(ClockHoverDialogText, TellsWhetherTheBootIsCertain) {
    EXPECT_EQ(ClockHoverDialog::HeaderText(false, true), "You will be booted when the timer runs out.");
    EXPECT_EQ(ClockHoverDialog::HeaderText(true, false),
              "When the Turn clock hits 0, you'll start eating into your banked time. If both clocks hit zero, you "
              "could be booted.");
}

struct AGameWithChatOnAPhone : AGameWithChat {
    AGameWithChatOnAPhone() : AGameWithChat(test::kPhoneScreen) {}
};

TEST_F(AGameWithChatOnAPhone, APrivateConversationSendsAndFetchesThroughThePlayersRow) {
    TalkPrivately(*this);
}

TEST_F(AGameWithChatOnAPhone, VotesToEndFromItsDialog) {
    VotesToEndFromItsDialog(*this, "vote-to-end-phone.png");
}

TEST_F(AGameWithChatOnAPhone, KeepsTheNewestLinesAndWhatWasSaidLatelyUntilOlderChatIsFetched) {
    KeepsTheNewestLinesAndWhatWasSaidLately(*this, "chat-window-phone.png");
}

TEST_F(AGameWithChatOnAPhone, CountsWhatIsUnreadOnTheClosedDrawer) {
    CountsWhatIsUnreadOnTheClosedDrawer(*this, false);
}

TEST_F(AGameWithChatOnAPhone, KeepsTheDrawerWithinTheScreen) {
    Live& live = Open();
    LiveChat& drawer = *live.ChatDrawer;
    Click("CollapseButton");
    Advance(500);
    const engine::Rect shown = drawer.Owner().RectTransform().ScreenRect();
    EXPECT_GE(shown.X, 0);
    EXPECT_LE(shown.XMax(), 390 * 1.f);
    EXPECT_GE(shown.Width, LiveChat::kMinWidth);
}

/// The bar's balloons of a first game beside the chat drawer, at the desktop's size, a small laptop's and the phone's:
/// whatever the drawer's state, a balloon that shows reads whole, clear of the drawer and within the screen.
struct BalloonsBesideTheChat : AGameWithChat, testing::WithParamInterface<engine::ScreenInfo> {
    BalloonsBesideTheChat() : AGameWithChat(GetParam()) {}
};

TEST_P(BalloonsBesideTheChat, ReadWholeWhicheverStateTheDrawerIsIn) {
    Live& live = Open();
    LiveChat& drawer = *live.ChatDrawer;
    PlayingCurrentStatus& bar = *live.BuildingTurnCurrentStatus->PlayingContainer;
    const std::string size = fmt::format("{}x{}", GetParam().Size.x, GetParam().Size.y);
    const engine::Rect screen{0, 0, static_cast<float>(GetParam().Size.x), static_cast<float>(GetParam().Size.y)};
    const auto shot = [&](const std::string& what) {
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("live-chat-{}-{}.png", what, size));
        }
    };
    const PlayerIDType other = OtherPlayer(*live.VM());
    live.VM()->GotNewChat(std::vector<GameMessage>{Said(1, other, "Good luck"), Said(2, other, "You will need it")},
                          false);
    Settle();
    ASSERT_TRUE(drawer.ChatHighlightNumberContainer->IsActiveSelf());

    struct Phase {
        std::string Name;
        engine::Button* Button;
        PhaseBalloon* Balloon;
    };
    const std::vector<Phase> phases{{"deploy", bar.Phase_Deploy.Get(), bar.DeploymentBalloon.Get()},
                                    {"attack", bar.Phase_Attack.Get(), bar.AttackTransferBalloon.Get()},
                                    {"inspect", bar.Phase_Inspect.Get(), bar.InspectBalloon.Get()}};
    const std::vector<std::pair<std::string, std::function<void()>>> states{
        {"closed", [] {}},
        {"open", [&] { Click("CollapseButton"); }},
        {"low",
         [&] {
             Click("CollapseButton");
             drawer.SetSize(drawer.MinHeight);
         }},
        {"tall",
         [&] {
             Click("CollapseButton");
             drawer.SetSize(drawer.MaxHeight());
         }},
    };
    for (const auto& [phase, button, balloon] : phases) {
        for (const auto& [state, put] : states) {
            // The phase is chosen on the bar, which the open drawer covers.
            if (drawer.IsOpen()) {
                Click("CollapseButton");
                Advance(600);
            }
            Click(*button);
            put();
            Advance(600);
            shot(phase + "-" + state);
            const engine::Rect covered = drawer.Owner().RectTransform().ScreenRect();
            if (state == "closed") {
                EXPECT_TRUE(balloon->IsOpenOrOpening()) << size << ": the " << phase << " phase has its balloon";
            }
            for (const PhaseBalloon* each :
                 {bar.InspectBalloon.Get(), bar.DeploymentBalloon.Get(), bar.AttackTransferBalloon.Get()}) {
                if (!each->IsOpenOrOpening() || !each->Owner().IsActiveInHierarchy()) {
                    continue;
                }
                const engine::Rect shown = each->RectTransform().ScreenRect();
                EXPECT_FALSE(shown.Overlaps(covered))
                    << size << ", " << phase << " with the drawer " << state << ": the balloon lies under the chat";
                EXPECT_TRUE(shown.X >= screen.X && shown.Y >= screen.Y && shown.XMax() <= screen.XMax() &&
                            shown.YMax() <= screen.YMax())
                    << size << ", " << phase << " with the drawer " << state << ": the balloon leaves the screen";
            }
        }
        // The drawer goes down again, and the phase's balloon comes back.
        Click("CollapseButton");
        Advance(600);
        EXPECT_TRUE(balloon->IsOpenOrOpening()) << size << ": the " << phase << " balloon is back";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, BalloonsBesideTheChat,
                         testing::Values(test::kDesktopScreen, engine::ScreenInfo{.Size = {1024, 768}},
                                         test::kPhoneScreen),
                         [](const testing::TestParamInfo<engine::ScreenInfo>& info) {
                             return fmt::format("{}x{}", info.param.Size.x, info.param.Size.y);
                         });

/// A game that the bots have played to its end on this device, opened in its history.
struct AFinishedGame : testing::Test, test::TestApp {
    const ScopedRandomSeed Seed{1};

    explicit AFinishedGame(const engine::ScreenInfo& screen = test::kDesktopScreen) : TestApp(screen) {}

    /// An arena of the Idle mode plays its games on the same screen.
    Live& Open(bool inArena = false) {
        sim::Options options;
        options.Template = BuiltInTemplate::Default;
        auto game = std::make_shared<ServerGameSP>(sim::StartGame(options));
        const BotMaker bot = BotFactory::MakerOf(Bot::Prod2_0);
        sim::PlayGame(*game, {bot, bot}, 300);
        if (inArena) {
            const auto root = GameRoot::Create(Stack(), game);
            root->IsKelvArena = true;
            StackOf(Stack()).Push(root);
        } else {
            SPEVM::Installed().LaunchGame(Stack(), game);
        }
        Ui.WaitUntil([this] { return Showing<Live>() && Showing<Live>()->IsLoaded(); }, TimeSpan::FromSeconds(60));
        Settle();
        return *Showing<Live>();
    }
};

struct AFinishedGameOnAPhone : AFinishedGame {
    AFinishedGameOnAPhone() : AFinishedGame(test::kPhoneScreen) {}
};

/// The way back is the back button, which then rings, on any screen; leaving by it tells the Idle mode, which pays
/// the arena's reward for a win.
void PointsTheWayBackToTheArena(test::TestApp& app, Live& live) {
    ASSERT_TRUE(live.VM()->Links.IsFinished());
    EXPECT_TRUE(live.HighlightCloseBtn->IsActiveInHierarchy());
    std::vector<GameIDType> closed;
    GameRoot::Installed().KelvArenaClosed = [&closed](const GameLinks& links) { closed.push_back(links.GameID); };
    const GameIDType game = live.VM()->Links.GameID;
    if (app.Ui.Has("Close")) {
        app.Click("Close");
    }
    app.Click(live.CloseBtn);
    EXPECT_EQ(app.Showing<Live>(), nullptr);
    EXPECT_THAT(closed, testing::ElementsAre(game));
    GameRoot::Installed().KelvArenaClosed = nullptr;
}

TEST_F(AFinishedGame, OfAnArenaPointsTheWayBackToItsReward) {
    PointsTheWayBackToTheArena(*this, Open(true));
}

TEST_F(AFinishedGameOnAPhone, OfAnArenaPointsTheWayBackToItsReward) {
    PointsTheWayBackToTheArena(*this, Open(true));
}

TEST_F(AFinishedGame, IsSeenThroughTheFogOfEachTeamInTurn) {
    Live& live = Open();
    ASSERT_TRUE(live.VM()->Links.IsFinished());
    EXPECT_FALSE(live.HighlightCloseBtn->IsActiveSelf()) << "only an arena's game points the way back";
    // The window that says how it ended goes first.
    if (Ui.Has("Close")) {
        Click("Close");
    }
    Press(engine::KeyCode::G);
    Ui.WaitUntil([&live] { return live.VM()->IsIn(LiveStateKind::History); });
    Press(engine::KeyCode::RightArrow);
    Press(engine::KeyCode::RightArrow);
    Settle();
    HistoryCurrentStatus& panel = *live.HistoryCurrentStatus;
    ASSERT_TRUE(panel.ViewPerspectiveButton->Owner().IsActiveInHierarchy());
    EXPECT_EQ(panel.ViewPerspectiveButton->Owner().GetInChildren<engine::Label>()->PlainText(), "Perspective: All");

    // The viewer's own side comes first, and 1 sees through its fog.
    const auto teams = HistoryChoosers::PerspectiveTeams(*live.VM());
    ASSERT_GE(teams.size(), 2u);
    EXPECT_TRUE(live.VM()->Links.IsUs(teams.front().front()->ID()));
    Press(engine::KeyCode::Alpha1);
    EXPECT_EQ(live.VM()->History().CurrentPerspective(), teams.front().front()->ID());
    Press(engine::KeyCode::Keypad2);
    EXPECT_EQ(live.VM()->History().CurrentPerspective(), teams[1].front()->ID());
    EXPECT_THAT(panel.ViewPerspectiveButton->Owner().GetInChildren<engine::Label>()->PlainText(),
                testing::StartsWith("Perspective: "));
    // A number beyond the teams changes nothing; 0 sees everything again.
    Press(engine::KeyCode::Alpha9);
    EXPECT_EQ(live.VM()->History().CurrentPerspective(), teams[1].front()->ID());
    Press(engine::KeyCode::Keypad0);
    EXPECT_EQ(live.VM()->History().CurrentPerspective(), std::nullopt);

    Click(panel.ViewPerspectiveButton);
    EXPECT_TRUE(Ui.HasTextContaining("Please select the player you'd like to view:"));
    Click("View All");
    EXPECT_EQ(live.VM()->History().CurrentPerspective(), std::nullopt);
}

TEST_F(AFinishedGame, DescribesWhatThePlayerSelectsInTheHistory) {
    Live& live = Open();
    if (Ui.Has("Close")) {
        Click("Close");
    }
    Press(engine::KeyCode::G);
    Ui.WaitUntil([&live] { return live.VM()->IsIn(LiveStateKind::History); });
    LiveInspector& inspector = *live.Inspector();
    ASSERT_TRUE(inspector.InspectMode());
    const MapDetails& map = *live.VM()->Links.Map;
    live.VM()->SelectTerritory(map.Territories.begin()->first);
    Settle();
    EXPECT_TRUE(inspector.Manager().IsOpen());
    live.VM()->Deselect();
    Settle();
    EXPECT_FALSE(inspector.Manager().IsOpen());

    // A bonus is worth its value each turn, in armies.
    const BonusIDType bonus = map.Bonuses.begin()->first;
    const int value = live.VM()->Links.GameDetails().BonusValue(bonus);
    EXPECT_EQ(LiveInspector::BonusText(live.VM()->Links, bonus),
              value == 1 ? std::string("1 army per turn") : fmt::format("{} armies per turn", value));
}

}  // namespace
}  // namespace quorvel
