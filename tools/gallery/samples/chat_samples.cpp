/*
 * Shows the chat panel in its lobby, game, team, private and history states, and the small profile
 * dialog. ShowChat signs a player in, makes up a five-player game, pushes a host screen and builds
 * the panel into its body; a sample then hands messages to the chat's view model and opens or
 * refreshes the panel. Whether a message is public, for a team or private depends on its Team and
 * ToPlayerID fields. The profile sample uses no game: it answers the request that the dialog sends
 * to the test server.
 */
#include "client/chat/panel/chat_dialog.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using test::Pid;
using test::TestClient;

/// The screen around the chat: a page whose body the panel fills.
class ChatHost final : public Screen {
public:
    ChatHost(StackRef stack, std::string title) : Screen(stack, std::move(title)) {}

    // Filled in by Build, so it can be dereferenced only once the screen has been pushed and
    // built.
    ObjectRef Body;

private:
    void Build() override { FixedScreenPage(Column().GrowHeight().As(Body)); }
};

/// A game of five, the viewer on a team: Ada and Björn against Misaki and Oleg, and an AI on its own.
GameLinks& SampleGame(Driver& ui, GameState state) {
    test::GameBuilder builder(test::MapBuilder::Line(6).Bonus(1, 3, {1, 2, 3}));
    builder.Player(1, 0).Player(2, 0).Player(3, 1).Player(4, 1).AI(5).State(state);
    GameZk game = builder;
    const char* names[] = {"Ada", "Björn Järvinen", "美咲", "Олег", "AI 5"};
    // IDs start at 1 and the array at 0, so player 1 gets names[0] and the AI, player 5, gets
    // names[4].
    for (int id = 1; id <= 5; ++id) {
        game.Players.at(Pid(id)).Player->DisplayName = names[id - 1];
    }
    // A fixed server time, on the same evening as the conversation, keeps the output independent
    // of the day it is run.
    game.ServerTime = DateTime::Utc({2026, 3, 14, 21, 30});
    auto& links = ui.Keep<GameLinks>(GameIDType(40512));
    auto settings = std::make_shared<GameSettings>();
    // Must describe the same map as the builder above, six territories in a line with one bonus,
    // because the game's standing and these details refer to the same territories. The settings
    // take their MapID from it for the same reason.
    links.Map = std::make_shared<MapDetails>(test::MapBuilder::Line(6).Bonus(1, 3, {1, 2, 3}).Build());
    settings->MapID = links.Map->ID;
    links.Settings = settings;
    links.HasAnyChat = true;
    // Comes last, when map and settings are in place, and moves the game away, so nothing may read
    // it afterwards.
    links.UpdateGameReference(std::move(game));
    return links;
}

// The ID also sets the time: three minutes per ID after 20:00, so message 7 is dated 20:21 and a
// higher ID is a later message. No receiver is set here; a caller makes a message private by
// filling in ToPlayerID.
GameMessage Said(std::int64_t id, int from, std::string text, std::optional<int> turn = std::nullopt,
                 TeamIDType team = NoTeam) {
    return {.Date = DateTime::Utc({2026, 3, 14, 20, 0}) + TimeSpan::FromMinutes(static_cast<double>(id) * 3),
            .FromPlayerID = Pid(from),
            .GameID = GameIDType(40512),
            .ID = id,
            .Message = std::move(text),
            .Team = team,
            .TurnNumber = turn};
}

std::vector<GameMessage> PublicConversation(bool started) {
    // Before the game starts there are no turns, so the number is dropped: turn(1) gives 1 in a
    // running game and no value in the lobby.
    const auto turn = [started](int number) { return started ? std::optional(number) : std::nullopt; };
    return {
        Said(1, 2, "Good luck everyone, have fun!", turn(0)),
        Said(2, 3, "よろしくお願いします！ 楽しみましょう。", turn(0)),
        Said(3, 4, "Всем удачи. Играем без союзов до десятого хода?", turn(1)),
        Said(4, 1, "Agreed. The rules we play by are here: https://quorvel.example/forum/rules-of-the-table", turn(1)),
        Said(5, 2,
             "That was a long night. For the record: I moved everything out of the north because the bonus there "
             "is worth nothing once it is contested by two neighbours, and I would rather hold something small "
             "than bleed armies for something large.",
             turn(2)),
        Said(6, 3, "<b>bold</b> claims need </noparse><link>proof</link>", turn(2)),
    };
}

Chat& ShowChat(Driver& ui, const std::string& title, GameState state, bool open = true) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    GameLinks& links = SampleGame(ui, state);
    auto& host = client.Push<ChatHost>(title);
    // Both callbacks copy the flag, since the panel keeps calling them after this function has
    // returned. They answer alike, so the panel is either fully open or closed.
    Chat& chat = Chat::BuildInto(
        *host.Body, links,
        {.Stack = client.Stack(), .IsOpen = [open] { return open; }, .IsFullyOpen = [open] { return open; }});
    client.Settle();
    return chat;
}

const Sample kLobbyChat("chat/lobby", [](Driver& ui) {
    Chat& chat = ShowChat(ui, "Lobby chat", GameState::WaitingForPlayers);
    chat.VM().GotNewMessages(PublicConversation(false), true, false, false);
    chat.Opening();
    ui.Settle();
    // The tab is clicked after the panel has opened and settled, so the sample ends on public chat
    // whichever tab opening chose.
    ui.Click(chat.PublicChatTab);
    ui.Settle();
});

const Sample kGameChat("chat/game", [](Driver& ui) {
    // The panel is built closed, so the messages reach it unopened. The sample therefore refreshes
    // the tab numbers where the others call Opening.
    Chat& chat = ShowChat(ui, "Game chat", GameState::Playing, false);
    std::vector<GameMessage> all = PublicConversation(true);
    all.push_back(Said(7, 2, "Push on <a t=3> next turn, I will cover <a b=1>.", 2, TeamIDType(0)));
    all.push_back(Said(8, 3, "Between us: I won't attack you first.", 2));
    // Turns the message just added into a private one for player 1, the viewer.
    all.back().ToPlayerID = Pid(1);
    chat.VM().GotNewMessages(all, true, false, false);
    chat.RefreshTabNumbers();
    ui.Settle();
});

const Sample kTeamChat("chat/team", [](Driver& ui) {
    Chat& chat = ShowChat(ui, "Team chat", GameState::Playing);
    std::vector<GameMessage> all = PublicConversation(true);
    // Team 0 is the team of players 1 and 2, so the viewer can read this message and the reply
    // below.
    all.push_back(Said(7, 2, "Push on <a t=3> next turn, I will cover <a b=1>.", 2, TeamIDType(0)));
    all.push_back(Said(9, 1, "On it. Keep your reserves behind the river.", 3, TeamIDType(0)));
    chat.VM().GotNewMessages(all, true, false, false);
    chat.Opening();
    ui.Settle();
});

const Sample kPrivateChat("chat/private", [](Driver& ui) {
    Chat& chat = ShowChat(ui, "Private chat", GameState::Playing);
    GameMessage secret = Said(8, 3, "Between us: I won't attack you first. Deal?", 2);
    // The two messages name each other's sender as receiver, 3 to 1 and 1 to 3, and so form one
    // conversation.
    secret.ToPlayerID = Pid(1);
    GameMessage answer = Said(10, 1, "Deal, until turn 10.", 2);
    answer.ToPlayerID = Pid(3);
    chat.VM().GotNewMessages({secret, answer}, true, false, false);
    chat.Opening();
    ui.Settle();
});

const Sample kHistory("chat/history", [](Driver& ui) {
    Chat& chat = ShowChat(ui, "Game chat", GameState::Playing);
    std::vector<GameMessage> history;
    for (int id = 1; id <= 140; ++id) {
        // Senders rotate among the four humans: ID 1 comes from player 2 and ID 4 from player 1,
        // and the AI never speaks. Integer division puts twelve messages on a turn, except that
        // turn 0 has eleven; ID 140 falls on turn 11.
        history.push_back(Said(id, 1 + id % 4, fmt::format("Message {} of a long game.", id), id / 12));
    }
    chat.LaunchChatDialog(false, history);
    ui.Settle();
});

const Sample kMiniProfile("chat/mini-profile", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.SignInAs(1, "Ada");
    client.Show<MiniProfile>(Pid(3), "美咲 Takahashi", "美咲 Takahashi", 42, false, true,
                             std::optional<std::string>("On vacation until 3/20/2026"),
                             ClanPlayerInfo{.ClanID = ClanIDType(7), .Name = "Northern Lights", .IconIncre = 0});
    // The request has to be pending before it can be taken, so the dialog is shown first. Settling
    // afterwards lets the answer reach the screen.
    client.Server.Take(Message::GetProfileAsync)
        .Answer(Profile{.Country = "JP", .CountryDisplay = "Japan", .Tagline = "Patience wins more wars than armies."});
    client.Settle();
});

}  // namespace
}  // namespace quorvel::gallery
