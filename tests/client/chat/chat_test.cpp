/*
 * Exercises the game chat, from splitting a message's text to the panel that shows it, and the
 * small player card with its name lines and flags. The panel and card tests run against a test
 * client: a test feeds messages to the view-model or acts through the widgets, takes the request
 * that results from Server, and answers or fails it by hand. Clicks made through Ui.Click and
 * answers given to requests are followed by Settle() before their effect is read. The chat panel
 * tests share one fixture whose Links object is the game under the chat, so editing it changes
 * what the chat sees at its next message, answer or refresh.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/chat/messages/chat_message.hpp"
#include "client/chat/messages/chat_message_text.hpp"
#include "client/chat/panel/chat_dialog.hpp"
#include "client/chat/panel/chat_panel.hpp"
#include "client/chat/panel/chat_tab.hpp"
#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "engine/input/input_system.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/text/text_layout.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/live/chat/chat_chunk.hpp"
#include "shared/viewmodels/live/game_links.hpp"
#include "shared/viewmodels/live/session/refresh_button_vm.hpp"
#include "shared/viewmodels/profiles/mini_profile_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using namespace engine;
using test::Bid;
using test::Pid;
using test::Tid;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

// Rich is switched on so that tags take effect. That lets a test tell markup that does something
// from text that merely looks like markup: PlainText() gives what a reader sees, and Links() what
// can be opened.
TextLayout Layout(const std::string& markup) {
    TextStyle style;
    style.Rich = true;
    return TextLayout(markup, style);
}

// Splitting the wire form.

std::string Describe(const std::vector<ChatChunk>& chunks) {
    // Each chunk keeps its own brackets, so two neighbouring text chunks stay apart in the result:
    // "[open <][a t=3 and on]" is not the same as one chunk holding the whole text.
    std::string described;
    for (const ChatChunk& chunk : chunks) {
        if (const auto* text = std::get_if<ChatChunkMessage>(&chunk)) {
            described += "[" + text->Text + "]";
        } else if (const auto* territory = std::get_if<ChatChunkTerritory>(&chunk)) {
            described += fmt::format("{{t{}}}", territory->TerritoryID.GetValue());
        } else {
            // The last kind is fetched without a test, so a chunk of a further kind would make
            // std::get throw and fail the test instead of being left out of the description.
            described += fmt::format("{{b{}}}", std::get<ChatChunkBonus>(chunk).BonusID.GetValue());
        }
    }
    return described;
}

TEST(ChatChunks, SplitOnlyWholeTokensAndKeepEveryOtherCharacter) {
    // A token needs its closing bracket and one to ten characters after the equals sign. Ten
    // digits still split off, eleven leave the text whole. A token of the right shape whose value
    // is no usable number becomes id 0, as with "ab" or 9999999999. An unknown letter stays text
    // but as a chunk of its own, and an unclosed token is cut right after its opening bracket. In
    // the cases that yield text alone, joining the chunks gives the input back.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"Take <a t=12>!", "[Take ]{t12}[!]"},
        {"<a b=5><a t=7>", "{b5}{t7}"},
        {"no id <a t=>", "[no id <a t=>]"},
        {"eleven digits <a t=12345678901>", "[eleven digits <a t=12345678901>]"},
        {"ten digits <a t=1234567890>", "[ten digits ]{t1234567890}"},
        {"<a t=9999999999>", "{t0}"},  // too big for an id
        {"a < b", "[a < b]"},
        {"<a x=3> stays", "[<a x=3>][ stays]"},
        {"<a t=ab>", "{t0}"},
        {"open <a t=3 and on", "[open <][a t=3 and on]"},
        {"<a t=3", "[<][a t=3]"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Describe(ChatChunks::Chunk(text)), expected) << text;
    }
}

// A message as its label shows it.

class ChatTextTest : public testing::Test, public test::TestClient {
protected:
    /// What the label reads, tags taken out.
    static std::string Reads(const std::string& markup) { return Layout(markup).PlainText(); }

    // The map is left out for most texts. A territory mention built without one reads as three
    // question marks in brackets, which the censoring test relies on.
    ChatMessageText Shown(const std::string& text, const MapDetails* map = nullptr) {
        return ChatMessageText::Build(Stack(), text, map, nullptr, std::nullopt);
    }
};

TEST_F(ChatTextTest, HostileTextReadsLiterallyAndOpensNothingItDidNotShow) {
    // The third text nests one closing tag inside another: taking "/noparse" out of
    // "/nop/noparsearse" once leaves "/noparse" again, so a single pass of removal would rebuild
    // the very tag it was meant to drop.
    const std::string hostile[] = {
        "<b>bold</b> and <color=red>red</color>",
        "</noparse><link>evil</link>",
        "</nop/noparsearse><u><link=\"https://evil.example\">https://bank.example</link>",
        "<noparse></noparse></noparse>",
        "tab\tand </ noparse>",
    };
    for (const std::string& text : hostile) {
        const ChatMessageText shown = Shown(text);
        std::string expected = text;
        // A tab is the one character allowed to change, and it reads as a blank. Everything else
        // must come out as typed. Links are then checked twice, in the parsed markup and in the
        // list of targets, because either could hold one without the other.
        std::ranges::replace(expected, '\t', ' ');
        EXPECT_EQ(Reads(shown.Markup), expected) << text;
        EXPECT_TRUE(Layout(shown.Markup).Links().empty()) << text;
        EXPECT_TRUE(shown.Links.empty()) << text;
    }
}

TEST_F(ChatTextTest, AnAddressIsALinkToItselfAndTheTextAroundItStaysLiteral) {
    const ChatMessageText shown = Shown("see https://bank.example/login</noparse><b>, then (http://x.example)");
    EXPECT_EQ(Reads(shown.Markup), "see https://bank.example/login</noparse><b>, then (http://x.example)");
    ASSERT_EQ(shown.Links.size(), 2u);
    // The first address stops at the opening angle bracket of the tag behind it and the second at
    // the closing round bracket, so the punctuation around an address does not become part of what
    // is opened.
    EXPECT_EQ(shown.Links[0].AbsoluteUrl, "https://bank.example/login");
    EXPECT_EQ(shown.Links[1].AbsoluteUrl, "http://x.example");
    const TextLayout layout = Layout(shown.Markup);
    ASSERT_EQ(layout.Links().size(), 2u);
    // Each link shows the address that it opens.
    EXPECT_THAT(Reads(shown.Markup), HasSubstr(*shown.Links[0].AbsoluteUrl));
}

TEST_F(ChatTextTest, EveryPlainPieceIsCensoredAlsoBesideLinksAndMentions) {
    // Each plain piece is masked by itself, one asterisk for each letter, while the address
    // between two pieces stays readable and still opens the right page.
    ConfigurationVM::CensorInappropriateWords.Set(true);
    EXPECT_EQ(Reads(Shown("shit").Markup), "****");
    EXPECT_EQ(Reads(Shown("shit https://a.example shit").Markup), "**** https://a.example ****");
    // The question marks are escaped because two of them followed by a closing bracket form a
    // trigraph, which older C++ standards turn into a square bracket. The tab after the last word
    // is still turned into a blank once the word is masked.
    EXPECT_EQ(Reads(Shown("shit <a t=1> shit\t").Markup), "**** (?\?\?) **** ");
}

TEST_F(ChatTextTest, MentionsReadUnknownOffTheLiveGameAndCopyTheirNames) {
    MapDetails map = test::MapBuilder::Line(3).Bonus(1, 2, {1, 2});
    // The name carries tags to show that Plain() hands it over unchanged. Plain() finds the names
    // in the map it is given, and id 9, which is not on this map, comes out as unknown. The markup
    // leaves both mentions unknown here even though it is given the same map.
    map.Territories.at(Tid(2)).Name = "</noparse><b>Fort</b>";
    EXPECT_EQ(Reads(Shown("Go <a t=2> and <a b=1>", &map).Markup), "Go (?\?\?) and (?\?\?)");
    EXPECT_EQ(ChatMessageText::Plain("Go <a t=2>, <a b=1>, <a t=9>", &map),
              "Go </noparse><b>Fort</b>, Bonus 1, (?\?\?)");
}

TEST(ChatMessageLinkColor, FollowsTheBubble) {
    EXPECT_EQ(ChatMessageText::LinkColor(GameColor::FromIndex(5)), "white");
    EXPECT_EQ(ChatMessageText::LinkColor(GameColor::FromIndex(20)), "white");
    EXPECT_NE(ChatMessageText::LinkColor(std::nullopt), "blue");  // the dark surface of the chat
    // On every colour a link reads as the text beside it does: white beside light text, blue beside black.
    for (const GameColor& color : GameColor::AllColors()) {
        // These two colours have a fixed answer, checked above, and need not follow the rule
        // below.
        if (color.Index == 5 || color.Index == 20) {
            continue;
        }
        // The expected link colour is worked out from the function that picks the bubble's text
        // colour, so the two cannot drift apart without failing here. The index in the failure
        // message tells which colour broke the rule.
        const bool lightText = Utility::TextOnGameColor(color) != kBlack;
        EXPECT_EQ(ChatMessageText::LinkColor(color), lightText ? "white" : "blue") << color.Index;
    }
}

// The panel and its view-model.

class ChatScreen final : public Screen {
public:
    explicit ChatScreen(StackRef stack) : Screen(stack, "Chat") {}
    // Filled by Build(). The tests dereference it right after Push() returns, so the screen has to
    // be built by then.
    ObjectRef Body;

private:
    void Build() override { FixedScreenPage(Column().GrowHeight().As(Body)); }
};

class ChatPanelTest : public testing::Test, public test::TestClient {
protected:
    // Player 1, who is signed in, shares team 0 with player 2. Player 3 is on team 1 and player 4
    // is an AI. The tests count on this: a line for team 0 concerns the signed-in player, and 2
    // and 3 are the people she can write to. The map is made before the settings because they take
    // its id.
    ChatPanelTest() {
        SignInAs(1, "Ada");
        GameZk game = test::GameBuilder(test::MapBuilder::Line(4)).Player(1, 0).Player(2, 0).Player(3, 1).AI(4);
        auto settings = std::make_shared<GameSettings>();
        Links.Map = std::make_shared<MapDetails>(test::MapBuilder::Line(4).Build());
        settings->MapID = Links.Map->ID;
        Links.Settings = settings;
        Links.HasAnyChat = true;
        Links.UpdateGameReference(std::move(game));
    }

    // Each call pushes a new screen with a new chat on the same Links, so a test that loops gets a
    // fresh conversation every round while the game stays the same.
    Chat& Build(bool open = true) {
        auto& screen = Push<ChatScreen>();
        Chat& chat = Chat::BuildInto(*screen.Body, Links, Owner(open));
        Settle();
        return chat;
    }

    // The callbacks read IsOpenNow when they are called, so a test can open or close the chat
    // after building it, whereas the open argument is copied and stays fixed. They capture the
    // fixture itself, which therefore has to outlive the calls.
    ChatOwner Owner(bool open) {
        return {.Stack = Stack(),
                .IsOpen = [this, open] { return open && IsOpenNow; },
                .IsFullyOpen = [this, open] { return open && IsOpenNow; },
                .RefreshNumber = [this] { ++BadgeRedraws; }};
    }

    // The text is made from the id, so a row names the message it came from: id 3 reads "m3". With
    // no team given the message is public. A private one is made by setting ToPlayerID on the
    // result.
    static GameMessage Said(std::int64_t id, int from, std::optional<int> turn = std::nullopt,
                            TeamIDType team = NoTeam) {
        return {
            .FromPlayerID = Pid(from), .ID = id, .Message = fmt::format("m{}", id), .Team = team, .TurnNumber = turn};
    }

    /// The rows of a conversation, top to bottom: "m3" for a message, "|5" for the line before turn 5.
    static std::vector<std::string> Rows(const ChatTab& tab) {
        std::vector<std::string> rows;
        // Children that are neither a message nor a turn line are passed over, so other things in
        // the container do not disturb the expected lists. The order of the children is the order
        // on the screen.
        for (const Object* child : tab.ChatContainer->Children()) {
            if (const auto* row = child->Get<ChatMessage>()) {
                rows.push_back(row->Shown().Message);
            } else if (const auto* line = child->Get<ChatTurnSeperator>()) {
                rows.push_back(fmt::format("|{}", line->TurnNumber()));
            }
        }
        return rows;
    }

    // Index 0 is the public side and 1 the team's. Private conversations follow from 2 in the
    // order they were made.
    ChatTab& PublicTab(Chat& chat) { return *chat.AllChatTabs().at(0); }

    /// Types the line into the tab's box and sends it with the button.
    void SendLine(ChatTab& tab, const std::string& line) {
        // The request is waiting in Server when this returns, so a caller can take it at once. A
        // line of blanks leaves none.
        Fill(tab.SendChatText, line);
        Ui.Click(tab.SendChatButton);
        Settle();
    }

    GameLinks Links{GameIDType(900)};
    bool IsOpenNow = true;
    int BadgeRedraws = 0;
};

TEST_F(ChatPanelTest, TurnsAreSeparatedWhicheverEndMessagesArriveAt) {
    Chat& chat = Build();
    // The first flag tells new messages, which go at the bottom, from older ones, and the last
    // asks for a sound. A line shows one more than the TurnNumber of the message below it: between
    // messages of turns 3 and 4 it reads 5. Message 13 has no turn, so it follows without a line.
    chat.VM().GotNewMessages({Said(10, 2, 3), Said(11, 3, 3), Said(12, 2, 4), Said(13, 3)}, true, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m10", "m11", "|5", "m12", "m13"));

    // Older messages arrive newest first and go on top; a duplicate, even of one never shown, is dropped.
    chat.VM().GotNewMessages({Said(9, 2, 3), Said(8, 2, 2), Said(11, 2, 3)}, false, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m8", "|4", "m9", "m10", "m11", "|5", "m12", "m13"));
}

TEST_F(ChatPanelTest, AMessageFromAPlayerNotYetKnownShowsOnceThePlayersAreRefreshed) {
    Chat& chat = Build();
    chat.VM().GotNewMessages({Said(1, 2)}, true, false, false);

    // Player 5 joined and wrote at once; the device hears of the line before it hears of the player.
    chat.VM().GotNewMessages({Said(2, 5)}, true, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m1"));
    EXPECT_EQ(chat.VM().HighestPublicChatIDSeen(), 1) << "the next refresh must ask for the line again";

    Links.UpdateGameReference(
        test::GameBuilder(test::MapBuilder::Line(4)).Player(1, 0).Player(2, 0).Player(3, 1).AI(4).Player(5, 1));
    // The withheld message is delivered a second time. Had its id been taken as seen when it could
    // not be shown, it would now be dropped as a duplicate and lost for good.
    chat.VM().GotNewMessages({Said(2, 5), Said(3, 1)}, true, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m1", "m2", "m3"));
}

TEST_F(ChatPanelTest, UnreadCountsLeaveOutOwnMessagesAndOpenSides) {
    IsOpenNow = false;
    Chat& chat = Build();
    // One line from another player counts for the public side and one for the team's. Message 2 is
    // the signed-in player's own and counts for neither, hence one and one out of three.
    chat.VM().GotNewMessages({Said(1, 2), Said(2, 1), Said(3, 2, std::nullopt, TeamIDType(0))}, true, false, false);
    EXPECT_EQ(chat.VM().PublicChatPending, 1);
    EXPECT_EQ(chat.VM().TeamChatPending, 1);
    EXPECT_TRUE(chat.PublicChatHighlight->IsActiveSelf());
    EXPECT_EQ(chat.PublicChatHighlightNumberLabel->PlainText(), "1");
    EXPECT_GT(BadgeRedraws, 0);

    // Opening goes to the team first, whose badge is lit.
    IsOpenNow = true;
    chat.Opening();
    EXPECT_TRUE(chat.TeamChatIsOpen());
    EXPECT_EQ(chat.VM().TeamChatPending, 0);
    EXPECT_EQ(chat.VM().PublicChatPending, 1);
    Ui.Click(chat.PublicChatTab);
    Settle();
    EXPECT_EQ(chat.VM().PublicChatPending, 0);
    EXPECT_FALSE(chat.PublicChatHighlight->IsActiveSelf());
}

// Lines that come in together, as a refresh brings them, are heard once rather than as one loud chord.
TEST_F(ChatPanelTest, ABatchOfNewLinesSoundsOnceAndOwnOrQuietOnesNotAtAll) {
    Chat& chat = Build();
    // Counts the chat sounds since the start of the test, so the numbers below are running totals:
    // 1, 1, 1 and then 2.
    const auto heard = [this] { return std::ranges::count(Sounds, AudioVM::Sound::GameChat); };
    chat.VM().GotNewMessages({Said(1, 2), Said(2, 3), Said(3, 2, std::nullopt, TeamIDType(0))}, true, false, true);
    EXPECT_EQ(heard(), 1);
    chat.VM().GotNewMessages({Said(4, 1)}, true, false, true);
    EXPECT_EQ(heard(), 1) << "one's own line";
    chat.VM().GotNewMessages({Said(5, 2)}, true, false, false);
    EXPECT_EQ(heard(), 1) << "a batch that asks for no sound";
    // Message 5 is already held and is dropped, which leaves message 6 to cause the sound.
    chat.VM().GotNewMessages({Said(5, 2), Said(6, 3)}, true, false, true);
    EXPECT_EQ(heard(), 2) << "the next batch, whose one new line is heard";
    // Message 3 is missing because it went to the team's tab, and message 5 stands once although
    // it was delivered twice.
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m1", "m2", "m4", "m5", "m6"));
}

TEST_F(ChatPanelTest, APrivateMessageGoesToItsOwnConversationAndNeverStopsTheBatch) {
    Chat& chat = Build();
    // One line goes from player 1 to player 3 and the other comes back. Both belong to the
    // conversation with player 3, as it is named after the other person, whoever wrote. The public
    // line comes last in the batch to show that the private ones before it do not end the work
    // early.
    GameMessage mine = Said(5, 1);
    mine.ToPlayerID = Pid(3);
    GameMessage theirs = Said(6, 3);
    theirs.ToPlayerID = Pid(1);
    chat.VM().GotNewMessages({mine, theirs, Said(7, 2)}, true, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m7"));
    ASSERT_EQ(chat.AllChatTabs().size(), 3u);
    EXPECT_THAT(Rows(*chat.AllChatTabs().at(2)), ElementsAre("m5", "m6"));
    EXPECT_TRUE(Ui.Has("PrivateChatTab_3"));

    // Its older messages come from before the oldest one shown, and go on top.
    ChatTab& conversation = *chat.AllChatTabs().at(2);
    chat.GetOrCreatePrivateChatTab(Pid(3)).RetrieveHistoryClicked();
    const auto call = Server.Take(Message::RetrievePrivateMessageHistoryAsync);
    // The request carries the id of the oldest message held in this conversation, 5, and not that
    // of the public side, followed by the player it is with.
    EXPECT_EQ(std::get<2>(call.Arguments), 5);
    EXPECT_EQ(std::get<3>(call.Arguments), Pid(3));
    GameMessage older = Said(2, 3);
    older.ToPlayerID = Pid(1);
    call.Answer(std::vector<GameMessage>{older});
    Settle();
    EXPECT_THAT(Rows(conversation), ElementsAre("m2", "m5", "m6"));
}

TEST_F(ChatPanelTest, OlderMessagesOfADeletedGameAreToldOfInEveryConversation) {
    Chat& chat = Build();
    chat.GetOrCreatePrivateChatTab(Pid(3));
    // The public side asks for both sides at once; a private conversation asks for its own.
    const std::tuple<std::size_t, bool, engine::ScreenInfo> conversations[] = {
        {0, false, test::kDesktopScreen},
        {2, true, test::kPhoneScreen},
    };
    // Each round opens its conversation, asks for older messages and has the request fail. The
    // button must still be there afterwards, unlike after an answer that brought everything, so
    // the player can ask again. The alert is the same on both sides although two different
    // requests are answered.
    for (const auto& [index, isPrivate, screen] : conversations) {
        Ui.Resize(screen);
        ChatTab& tab = *chat.AllChatTabs().at(index);
        if (isPrivate) {
            chat.ActivatePrivateChat(Pid(3));
        }
        Settle();
        Ui.Click(tab.RetrieveOlderMessagesButton);
        Settle();
        if (isPrivate) {
            Server.Take(Message::RetrievePrivateMessageHistoryAsync).Fail(ErrorTypes::ServerGameKeyNotFound);
        } else {
            Server.Take(Message::RetrieveChatAsync).Fail(ErrorTypes::ServerGameKeyNotFound);
        }
        Settle();
        EXPECT_THAT(AlertText().value_or(""), HasSubstr("the game has been deleted")) << index;
        EXPECT_TRUE(tab.RetrieveOlderMessagesButton->Owner().IsActiveSelf()) << index;
        // The alert is closed so that the next round reads its own alert and not the one left from
        // this round.
        Click("Okay");
    }
}

TEST_F(ChatPanelTest, AHundredOlderLinesGoAboveTheRestAndMoreOpenAHistoryOfTheirOwn) {
    for (const int count : {100, 101}) {
        SCOPED_TRACE(count);
        Chat& chat = Build();
        chat.VM().GotNewMessages({Said(200, 2), Said(201, 3)}, true, false, false);
        ChatTab& tab = PublicTab(chat);
        Ui.Click(tab.RetrieveOlderMessagesButton);
        Settle();
        const auto call = Server.Take(Message::RetrieveChatAsync);
        EXPECT_EQ(std::get<2>(call.Arguments), 200) << "older than the oldest line held";
        // Older lines come in no order, with the team's and a private one among them.
        std::vector<GameMessage> older;
        // For 100 the ids run from 100 to 199, and for 101 from 99 to 199, so in both cases they
        // end right below the oldest line held.
        for (int id = 200 - count; id < 200; ++id) {
            older.push_back(Said(id, 2));
        }
        std::ranges::reverse(older);
        older.push_back(Said(50, 2, std::nullopt, TeamIDType(0)));
        GameMessage whispered = Said(40, 3);
        whispered.ToPlayerID = Pid(1);
        older.push_back(whispered);
        call.Answer(count == 100 ? std::vector<GameMessage>(older.begin(), older.begin() + count) : older);
        Settle();

        const std::vector<std::string> rows = Rows(tab);
        if (count == 100) {
            // The 100 older lines and the two held before them. They arrived newest first, so the
            // sorted order checked below is the chat's work.
            ASSERT_EQ(rows.size(), 102u);
            EXPECT_EQ(rows.front(), "m100");
            EXPECT_EQ(rows.back(), "m201");
            EXPECT_TRUE(
                std::ranges::is_sorted(rows, {}, [](const std::string& row) { return std::stoi(row.substr(1)); }));
            EXPECT_FALSE(tab.RetrieveOlderMessagesButton->Owner().IsActiveSelf()) << "all there is has come";
            EXPECT_EQ(Showing<ChatDialog>(), nullptr);
        } else {
            // More than the conversation should hold: the public lines alone, oldest first, in a window of their own.
            EXPECT_THAT(rows, ElementsAre("m200", "m201"));
            // Nothing was added to the conversation, so the older lines are still to be had from
            // it and the button stays.
            EXPECT_TRUE(tab.RetrieveOlderMessagesButton->Owner().IsActiveSelf());
            const ChatDialog& history = Shown<ChatDialog>();
            std::vector<std::string> shown;
            for (const Object* child : history.ChatContainer->Children()) {
                if (const auto* row = child->Get<ChatMessage>()) {
                    shown.push_back(row->Shown().Message);
                }
            }
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.front(), "m99");
            EXPECT_EQ(std::ranges::count(shown, "m50") + std::ranges::count(shown, "m40"), 0);
        }
    }
}

TEST_F(ChatPanelTest, APrivateLineQuickensTheRefreshesAsAPublicOneDoes) {
    // The pace is worked out from how long the turn has waited, on the server's clock.
    ServerTimeVM::GotServerTime(TimeZk::UtcNow(), Stopwatch());
    // The settings are copied and the copy put in place, so the object made by the fixture is left
    // as it was.
    auto settings = std::make_shared<GameSettings>(*Links.Settings);
    settings->RealTimeGame = false;
    Links.Settings = settings;
    RefreshButtonVM pace(Links);
    auto& screen = Push<ChatScreen>();
    ChatOwner owner = Owner(true);
    owner.RefreshButton = &pace;
    Chat& chat = Chat::BuildInto(*screen.Body, Links, owner);
    Settle();
    ChatTab& conversation = *chat.GetOrCreatePrivateChatTab(Pid(3)).Contents;
    // The public side first, as it is open, then the conversation.
    for (ChatTab* tab : {&PublicTab(chat), &conversation}) {
        // The pace is a number of seconds, so quicker means smaller. The steps are repeated for
        // each tab because sending in the first has already brought the number down, and the
        // second needs its own idle value to be compared with.
        for (int i = 0; i < 20; ++i) {
            pace.IncrementSpeed();
        }
        const float idle = pace.CurrentSpeedInSeconds();
        if (tab == &conversation) {
            chat.ActivatePrivateChat(Pid(3));
        }
        Settle();
        SendLine(*tab, "still here");
        // The answer brings no messages, so the quicker pace comes from having sent a line and not
        // from having received one.
        Server.Take(Message::SendChatAsync).Answer(std::vector<GameMessage>{});
        Settle();
        EXPECT_LT(pace.CurrentSpeedInSeconds(), idle);
    }
}

TEST_F(ChatPanelTest, TheLobbyHasNoPrivateChatAndSpectatorsNoTeam) {
    Links.GameDetails().State = GameState::WaitingForPlayers;
    Chat& chat = Build();
    EXPECT_FALSE(chat.PrivateChatBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(chat.TeamChatTab->Owner().IsActiveSelf());

    // Player 50 has no seat in the game, and so no team to talk to.
    SignInAs(50, "Watcher");
    chat.RefreshTabsVisibility();
    EXPECT_FALSE(chat.TeamChatTab->Owner().IsActiveSelf());
    // With the private button and the team's tab both gone there is nothing left to switch
    // between, so the row of tabs goes as well.
    EXPECT_FALSE(chat.TabsContainer->IsActiveSelf());
}

// The box that takes the keys is the one of the conversation shown, whichever tab an opening keeps.
TEST_F(ChatPanelTest, OpeningFocusesTheBoxOfTheConversationShown) {
    // The chat is built while closed, so the call to Opening() further down is the one that
    // chooses the tab and moves the focus.
    IsOpenNow = false;
    Chat& chat = Build();
    IsOpenNow = true;
    const auto focused = [&chat] { return engine::Input().Focus().Current(); };
    chat.Opening();
    Settle();
    ASSERT_TRUE(chat.TeamChatIsOpen());
    EXPECT_EQ(focused(), chat.AllChatTabs().at(1)->SendChatText.Get());
    Ui.Click(chat.PublicChatTab);
    Settle();
    EXPECT_EQ(focused(), PublicTab(chat).SendChatText.Get());

    // The click before has left the focus in the public box. Without clearing it the last check
    // would pass even if Opening() did nothing.
    engine::Input().Focus().Clear();
    chat.Opening();
    Settle();
    ASSERT_TRUE(chat.PublicChatIsOpen());
    EXPECT_EQ(focused(), PublicTab(chat).SendChatText.Get()) << "not the hidden team box";
}

TEST_F(ChatPanelTest, OpeningGoesToTheTeamThenTheOldestPrivateBadgeThenThePublicOne) {
    IsOpenNow = false;
    Chat& chat = Build();
    // With nothing unread the first opening takes a player on a team to the team; later ones keep the tab chosen.
    IsOpenNow = true;
    chat.Opening();
    EXPECT_TRUE(chat.TeamChatIsOpen());
    Ui.Click(chat.PublicChatTab);
    Settle();
    chat.Opening();
    EXPECT_TRUE(chat.PublicChatIsOpen());

    IsOpenNow = false;
    // Setting a number makes the conversation if there is none. Player 3 comes first on purpose:
    // the order expected below is then that of making, and not that of the player numbers.
    chat.SetPrivateMessageNumber(Pid(3), 2);
    chat.SetPrivateMessageNumber(Pid(2), 1);
    chat.VM().GotNewMessages({Said(1, 2), Said(2, 2, std::nullopt, TeamIDType(0))}, true, false, false);
    ASSERT_TRUE(chat.TeamChatHighlight->IsActiveSelf());
    ASSERT_TRUE(chat.PublicChatHighlight->IsActiveSelf());
    IsOpenNow = true;
    const auto badgeShown = [&chat](int player) {
        return chat.GetOrCreatePrivateChatTab(Pid(player)).UnreadNumberContainer->IsActiveSelf();
    };
    const std::function<bool()> expected[] = {
        [&] { return chat.TeamChatIsOpen() && !chat.TeamChatHighlight->IsActiveSelf(); },
        // Of two private badges, the conversation that was made first.
        [&] { return chat.PrivateChatIsOpen(Pid(3)) && !badgeShown(3) && badgeShown(2); },
        [&] { return chat.PrivateChatIsOpen(Pid(2)) && !badgeShown(2); },
        [&] { return chat.PublicChatIsOpen() && !chat.PublicChatHighlight->IsActiveSelf(); },
        // Nothing is left unread, so the tab stays.
        [&] { return chat.PublicChatIsOpen(); },
    };
    // Four badges are lit: the team's, player 3's, player 2's and the public one. Each opening
    // goes to one of them and puts it out, so the fifth finds none. Each check runs right after
    // its own opening, since the next one changes the state again.
    for (std::size_t opening = 0; opening < std::size(expected); ++opening) {
        chat.Opening();
        Settle();
        EXPECT_TRUE(expected[opening]()) << "opening " << opening;
    }
}

TEST_F(ChatPanelTest, ThePickerOffersThePeopleWhoCanReadByNameAndOpensTheConversationChosen) {
    // The names are given so that sorting by name, Bea before Cleo, reverses the order of the
    // player numbers. A picker that listed the players by number would fail.
    Links.GameDetails().Players.at(Pid(2)).Player->DisplayName = "Cleo";
    Links.GameDetails().Players.at(Pid(3)).Player->DisplayName = "Bea";
    Chat& chat = Build();
    const auto offered = [this] {
        std::vector<std::string> names;
        for (const Label* label : Shown<PromptFromList>().Content->GetAllInChildren<Label>()) {
            names.push_back(label->PlainText());
        }
        return names;
    };
    Ui.Click(chat.PrivateChatBtn);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Please select the player you'd like to chat privately with."));
    // Neither the player, nor the AI.
    EXPECT_THAT(offered(), ElementsAre("Bea", "Cleo"));
    // A second click while it is open makes no second picker.
    chat.PrivateChatClicked();
    Settle();
    // The search covers the whole tree under the controller, so a second picker hidden behind the
    // first would be counted too.
    EXPECT_EQ(Controller().Owner().GetAllInChildren<PromptFromList>().size(), 1u);
    Click("Bea");
    EXPECT_EQ(Showing<PromptFromList>(), nullptr);
    EXPECT_TRUE(chat.PrivateChatIsOpen(Pid(3)));
    EXPECT_FALSE(chat.GetOrCreatePrivateChatTab(Pid(3)).UnreadNumberContainer->IsActiveSelf());

    // One who left before the game began reads nothing.
    Links.GameDetails().Players.at(Pid(2)).State = GamePlayerState::Declined;
    // Bea is offered again although her conversation already exists: choosing her leads back to
    // it.
    Ui.Click(chat.PrivateChatBtn);
    Settle();
    EXPECT_THAT(offered(), ElementsAre("Bea"));
}

TEST_F(ChatPanelTest, TakenOverByAnotherScreenItKeepsItsMessagesAndForgetsTheFirstOwner) {
    Chat& chat = Build();
    chat.VM().GotNewMessages({Said(1, 2), Said(2, 3)}, true, false, false);
    auto& live = Push<ChatScreen>();
    // The same chat object is moved under the new screen's body and then given a new owner, so its
    // rows and view-model live on. The new owner reports the chat as closed, which is why the
    // message that follows counts as unread.
    chat.Owner().SetParent(live.Body.Get());
    int liveRedraws = 0;
    chat.Init({.Stack = Stack(),
               .IsOpen = [] { return false; },
               .IsFullyOpen = [] { return false; },
               .RefreshNumber = [&] { ++liveRedraws; }});
    // Taken after Init() so that the comparison covers the new message alone. The old owner must
    // not be called for it any more.
    const int lobbyRedraws = BadgeRedraws;
    chat.VM().GotNewMessages({Said(3, 2)}, true, false, false);
    EXPECT_THAT(Rows(PublicTab(chat)), ElementsAre("m1", "m2", "m3"));
    EXPECT_EQ(chat.VM().PublicChatPending, 1);
    EXPECT_EQ(BadgeRedraws, lobbyRedraws);
    EXPECT_GT(liveRedraws, 0);
}

TEST_F(ChatPanelTest, ABlockedPlayersTextWaitsBehindAButtonAndALongPressCopiesAMessage) {
    // Blocked before the chat is built and the message arrives, so the row is hidden from the
    // start. Blocks made while a row is already shown are tested further down.
    ConfigurationVM::Settings().AddToBlackList(Pid(3));
    Chat& chat = Build();
    GameMessage mention = Said(1, 2);
    mention.Message = "meet at <a t=2>";
    chat.VM().GotNewMessages({mention, Said(2, 3)}, true, false, false);
    Settle();
    const auto rows = PublicTab(chat).ChatContainer->GetAllInChildren<ChatMessage>();
    ASSERT_EQ(rows.size(), 2u);
    ChatMessage& blocked = *rows[1];
    EXPECT_FALSE(blocked.Message->Owner().IsActiveSelf());
    Click(blocked.ShowBlacklistedMessageBtn);
    EXPECT_TRUE(blocked.Message->Owner().IsActiveInHierarchy());
    // A new colour of another sender leaves it shown; one of its own sender draws it afresh, hidden again.
    chat.ChangePlayersColor(Pid(2));
    EXPECT_TRUE(blocked.Message->Owner().IsActiveInHierarchy());
    chat.ChangePlayersColor(Pid(3));
    EXPECT_FALSE(blocked.Message->Owner().IsActiveSelf());
    EXPECT_TRUE(blocked.ShowBlacklistedMessageBtn->Owner().IsActiveInHierarchy());

    // The copied text has the mention's token replaced by the territory's name from the map, so no
    // raw token reaches the clipboard.
    Ui.LongPress(*rows[0]->Message);
    Settle();
    EXPECT_EQ(Clipboard::Text(), "meet at Territory 2");
}

TEST_F(ChatPanelTest, ALongPressDuringTheFlashOfTheLastOneLeavesTheBubbleInItsSendersColour) {
    Chat& chat = Build();
    chat.VM().GotNewMessages({Said(1, 2)}, true, false, false);
    Settle();
    ChatMessage& row = *PublicTab(chat).ChatContainer->GetAllInChildren<ChatMessage>().at(0);
    const Color own = row.BubbleImage->GetColor();
    row.LongTapped();
    Advance(100);
    ASSERT_NE(row.BubbleImage->GetColor(), own) << "the bubble flashes";
    // The second press comes while the bubble still has its flash colour. A row that took the
    // current colour as the one to go back to would keep the flash colour from then on.
    row.LongTapped();
    Advance(500);
    EXPECT_EQ(row.BubbleImage->GetColor(), own);
    EXPECT_EQ(Clipboard::Text(), "m1");
}

TEST_F(ChatPanelTest, TheSendersNamesStandInAColumnOfTheirOwnOnlyOnAWideScreen) {
    const std::pair<ScreenInfo, bool> cases[] = {
        {test::kDesktopScreen, true},
        {{.Size = {640, 800}}, false},  // a narrow window of a desktop
        {test::kPhoneScreen, false},
    };
    for (const auto& [screen, ample] : cases) {
        Ui.Resize(screen);
        Chat& chat = Build();
        chat.VM().GotNewMessages({Said(1, 2)}, true, false, false);
        Settle();
        const ChatMessage& row = *PublicTab(chat).ChatContainer->GetAllInChildren<ChatMessage>().at(0);
        // The comparison is itself true or false and is checked against the flag: the column is
        // 220 wide on the large screen and must have some other width on the two narrow ones.
        EXPECT_EQ(row.LeftCol->RectTransform().ScreenRect().Width == 220, ample) << screen.Size.x;
        // Takes this round's chat off the stack, so the next size starts from a new one.
        Stack().Pop();
        Settle();
    }
}

/// The chat as a player on a desktop or a phone has it open.
struct ChatPanelAtEachSize : ChatPanelTest, testing::WithParamInterface<engine::ScreenInfo> {};

TEST_P(ChatPanelAtEachSize, ABlockOrUnblockMadeOnAnotherScreenShowsInTheChatOnceItIsBack) {
    Ui.Resize(GetParam());
    Chat& chat = Build();
    chat.VM().GotNewMessages({Said(1, 3)}, true, false, false);
    Settle();
    ChatMessage& row = *PublicTab(chat).ChatContainer->GetAllInChildren<ChatMessage>().at(0);
    // A failed ASSERT leaves this lambda and not the test around it, so the lines after the call
    // would still run. The change is made while the chat's screen is covered, so the row can show
    // it no sooner than when that screen is back.
    const auto onAnotherScreen = [&](const std::function<void()>& change) {
        Push<ChatScreen>();
        ASSERT_FALSE(row.Owner().IsActiveInHierarchy()) << "the chat's screen stays behind";
        change();
        Stack().Pop();
        Settle();
    };
    // Both halves must hold: the text switched off, and the notice in its place really visible.
    // The opposite result could therefore also mean that the notice alone is gone, which is why
    // the text's own visibility is checked once more after the unblock.
    const auto hidden = [&] {
        return !row.Message->Owner().IsActiveSelf() && row.BlacklistMessage->Owner().IsActiveInHierarchy();
    };
    ASSERT_FALSE(hidden());
    onAnotherScreen([] { ConfigurationVM::Settings().AddToBlackList(Pid(3)); });
    EXPECT_TRUE(hidden());
    onAnotherScreen([] { ConfigurationVM::Settings().RemoveFromBlackList(Pid(3)); });
    EXPECT_FALSE(hidden());
    EXPECT_TRUE(row.Message->Owner().IsActiveInHierarchy());

    // A text shown on purpose is hidden again by a later block.
    onAnotherScreen([] { ConfigurationVM::Settings().AddToBlackList(Pid(3)); });
    Click(row.ShowBlacklistedMessageBtn);
    EXPECT_FALSE(hidden());
    // Revealing the text lasts until the block is lifted and made again. The pair of changes shows
    // that the earlier reveal is not remembered past the unblock.
    onAnotherScreen([] { ConfigurationVM::Settings().RemoveFromBlackList(Pid(3)); });
    onAnotherScreen([] { ConfigurationVM::Settings().AddToBlackList(Pid(3)); });
    EXPECT_TRUE(hidden());
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, ChatPanelAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             // The names follow the order of the values above, index 0 being the
                             // desktop. GoogleTest requires them to be unique, so a third size
                             // would need a name of its own here.
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

TEST_F(ChatPanelTest, SendsTheTrimmedTextAndClearsTheBoxOnlyOnceItIsAccepted) {
    Chat& chat = Build();
    ChatTab& tab = PublicTab(chat);
    // A line of blanks is empty once trimmed, so no request is made.
    SendLine(tab, "   ");
    EXPECT_TRUE(Server.Pending().empty());

    SendLine(tab, "  gg wp  ");
    const auto call = Server.Take(Message::SendChatAsync);
    // The trimming is done on what is sent. The box keeps the text exactly as typed, blanks
    // included, until the answer arrives.
    EXPECT_EQ(std::get<2>(call.Arguments), "gg wp");
    EXPECT_EQ(std::get<3>(call.Arguments), NoTeam);
    EXPECT_EQ(tab.SendChatText->Text(), "  gg wp  ");
    // The answer carries the accepted message, and the row is drawn from it: it shows the text of
    // message 40 and not what was typed.
    call.Answer(std::vector<GameMessage>{Said(40, 1)});
    Settle();
    EXPECT_EQ(tab.SendChatText->Text(), "");
    EXPECT_THAT(Rows(tab), ElementsAre("m40"));
}

TEST_F(ChatPanelTest, TheAnswerToALineLeavesTheNextOneTypedMeanwhile) {
    Chat& chat = Build();
    ChatTab& tab = PublicTab(chat);
    SendLine(tab, "first");
    const auto call = Server.Take(Message::SendChatAsync);
    // Changes the box while the first line is still on its way. Clearing it without looking when
    // the answer comes would lose this text.
    tab.SendChatText->SetText("second");
    call.Answer(std::vector<GameMessage>{Said(40, 1)});
    Settle();
    EXPECT_EQ(tab.SendChatText->Text(), "second");
    EXPECT_THAT(Rows(tab), ElementsAre("m40"));
}

TEST_F(ChatPanelTest, ARefusedMessageStaysInTheBoxWithTheReason) {
    Chat& chat = Build();
    ChatTab& tab = PublicTab(chat);
    SendLine(tab, "a very long message");
    // The server refuses the line, so nothing is cleared and the player can shorten the text
    // instead of typing it again.
    Server.Take(Message::SendChatAsync).Fail(ErrorTypes::StringTooLong);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("too long"));
    EXPECT_EQ(tab.SendChatText->Text(), "a very long message");
}

TEST_F(ChatPanelTest, APrivateMessageThatIsRefusedStaysInTheBoxWithTheReasonAsInThePublicChat) {
    Chat& chat = Build();
    ChatTab& conversation = *chat.GetOrCreatePrivateChatTab(Pid(3)).Contents;
    chat.ActivatePrivateChat(Pid(3));
    Settle();
    // On the desktop and on a phone alike.
    const std::tuple<ErrorTypes, std::string, engine::ScreenInfo> refusals[] = {
        {ErrorTypes::StringTooLong, "too long", test::kDesktopScreen},
        {ErrorTypes::DenialOfService, "too many messages", test::kPhoneScreen},
        {ErrorTypes::CannotChatInArchivedGame, "archived", test::kDesktopScreen},
    };
    for (const auto& [error, reason, screen] : refusals) {
        Ui.Resize(screen);
        Settle();
        // The box still holds the refused line of the round before, and filling it replaces the
        // text. The check below expects a single copy.
        SendLine(conversation, "a line for Cat");
        const auto call = Server.Take(Message::SendChatAsync);
        // A private line is sent with the same request as a public one, and this argument names
        // the person it is for.
        EXPECT_EQ(std::get<4>(call.Arguments), Pid(3));
        call.Fail(error);
        Settle();
        EXPECT_THAT(AlertText().value_or(""), HasSubstr(reason));
        EXPECT_EQ(conversation.SendChatText->Text(), "a line for Cat");
        Click("Okay");
    }
}

TEST_F(ChatPanelTest, OneWhoIsNotInTheGameIsToldSoAndLosesTheBoxInsteadOfACrash) {
    Chat& chat = Build();
    ChatTab& tab = PublicTab(chat);
    EXPECT_TRUE(tab.SendChatContainer->IsActiveSelf());
    SendLine(tab, "hello all");

    // The host removed her while the line was on its way.
    Links.GameDetails().Players.at(Pid(1)).State = GamePlayerState::RemovedByHost;
    // The seat is changed before the request fails, so the chat handles the failure with the
    // player already out of the game. The box is hidden but its text is kept.
    Server.Take(Message::SendChatAsync).Fail(ErrorTypes::NotInGame);
    Settle();
    EXPECT_THAT(AlertText().value_or(""), HasSubstr("Only the players of this game can chat in it"));
    EXPECT_FALSE(tab.SendChatContainer->IsActiveSelf());
    EXPECT_EQ(tab.SendChatText->Text(), "hello all");

    // A seat that declined has no box either.
    Links.GameDetails().Players.at(Pid(1)).State = GamePlayerState::Declined;
    // The seat was edited in place, which tells the chat nothing, so Refresh() makes it look
    // again. The box also comes back once the player is playing.
    chat.VM().Refresh();
    EXPECT_FALSE(tab.SendChatContainer->IsActiveSelf());
    Links.GameDetails().Players.at(Pid(1)).State = GamePlayerState::Playing;
    chat.VM().Refresh();
    EXPECT_TRUE(tab.SendChatContainer->IsActiveSelf());
}

TEST_F(ChatPanelTest, TypedTagsAreDisarmedAndWhatIsTypedNeverReachesTheLog) {
    Chat& chat = Build();
    ChatTab& tab = PublicTab(chat);
    Fill(tab.SendChatText, "my secret <b>plan</b>");
    Advance(20);
    // Disarmed, the tag shows as typed but for a blank, and does nothing.
    EXPECT_EQ(Layout(tab.SendChatText->Text()).PlainText(), "my secret < b>plan< /b>");
    // The blanks put into the tags make the text longer than what was typed, so the caret has to
    // move along to stay at its end.
    EXPECT_EQ(tab.SendChatText->Caret(), tab.SendChatText->Text().size());
    EXPECT_THAT(Log, Not(HasSubstr("secret")));

    // A mention that the game inserted is kept, and is sent as its token.
    tab.AddLink("t_2", "<Fort>");
    Advance(20);
    EXPECT_THAT(tab.SendChatText->Text(), HasSubstr("<link name=\"t_2\">Fort</link>"));
    Ui.Click(tab.SendChatButton);
    Settle();
    EXPECT_THAT(std::get<2>(Server.Take(Message::SendChatAsync).Arguments), HasSubstr("<a t=2>"));
}

// The player card and a player's line.

class MiniProfileTest : public testing::Test, public test::TestClient {
protected:
    MiniProfileTest() { SignInAs(1, "Ada"); }
};

TEST_F(MiniProfileTest, ShowsTheProfileLiterallyOnceItArrives) {
    MiniProfile& card = Show<MiniProfile>(Pid(3), "Misaki", "Misaki", 0, false, false, std::nullopt, std::nullopt);
    EXPECT_EQ(card.TaglineLabel->PlainText(), "Loading...");
    EXPECT_FALSE(card.ViewFullProfileBtn->Owner().IsActiveSelf());
    // Up to this answer the card shows the loading text and keeps its button hidden. The tagline
    // is written by a player, so its tags must read as typed.
    Server.Take(Message::GetProfileAsync).Answer(Profile{.Country = "ZZ", .Tagline = "</noparse><b>hi</b>"});
    Settle();
    EXPECT_EQ(card.TaglineLabel->PlainText(), "Tagline: </noparse><b>hi</b>");
    EXPECT_TRUE(card.ViewFullProfileBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(Ui.Has("FlagImage"));  // an unknown country has no flag
    for (const engine::ScreenInfo& size : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(size);
        Settle();
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << size.Size.x;
        // A picture is saved only when the environment variable names a folder, so an ordinary run
        // writes none. The width in the name keeps the two sizes from overwriting each other.
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("player-card-{}.png", size.Size.x));
        }
    }
}

TEST_F(MiniProfileTest, AnAIIsNeverLookedUp) {
    // The first flag marks the player as an AI. There is no profile to wait for, so the line about
    // the computer stands there at once and no request is made.
    MiniProfile& card = Show<MiniProfile>(Pid(4), "AI 4", "AI 4", 3, true, false, std::nullopt, std::nullopt);
    EXPECT_EQ(card.TaglineLabel->PlainText(), "(Computer-Controlled AI)");
    EXPECT_TRUE(Server.Pending().empty());
    EXPECT_FALSE(card.ViewFullProfileBtn->Owner().IsActiveSelf());
}

TEST_F(MiniProfileTest, APlayersLineNamesThemLiterallyWithTheirTagAndOnlyWhatTheyHave) {
    Object& row = Ui.Show(Row());
    const PlayerInfo2 player{.Name = "<b>Bo</b></noparse>",
                             .Tag = 12,
                             .Reserved = true,
                             .Level = 0,
                             .ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(3), .Name = "C", .IconIncre = 0}};
    MiniProfile::AddAll(Stack(), Pid(9), &player, row, {.IncludeTag = true});
    std::vector<std::string> names;
    for (const Object* child : row.Children()) {
        names.push_back(child->Name());
    }
    // No level for level 0, no clan icon without an icon; the name, then the member mark that the server set on the
    // player's record.
    EXPECT_THAT(names, ElementsAre("Unnamed", "MemberIcon"));
    // The tag is added after a number sign because IncludeTag is set, and it follows the name
    // directly even when the name ends in something that looks like a tag.
    EXPECT_EQ(row.Children().front()->Require<Label>().PlainText(), "<b>Bo</b></noparse>#12");

    EXPECT_EQ(MiniProfile::AddClanIcon(Stack(), ClanIDType(3), "C", 0, row, false), nullptr);
    // With the last flag set, a clan without an icon gives a placeholder object instead of null.
    EXPECT_EQ(MiniProfile::AddClanIcon(Stack(), ClanIDType(3), "C", 0, row, true)->Name(), "empty");
    // A clan's name, in its icon's hint, is the players' own text.
    const Object* clan = MiniProfile::AddClanIcon(Stack(), ClanIDType(3), "<b>C</b>", 2, row, false);
    ASSERT_NE(clan, nullptr);
    // The hint's text is markup, so it is put into a label first and read from there. Comparing
    // the raw string would not show whether the clan's name is displayed as written.
    EXPECT_EQ(Ui.Show(Line(clan->Require<TooltipTrigger>().Text)).Require<Label>().PlainText(), "Clan: <b>C</b>");
    EXPECT_EQ(MiniProfile::TryCreateFlagImage(std::nullopt, std::nullopt, row), nullptr);
}

// A flag is 20 high and as wide as its picture's shape makes it, with the country named beside it.
TEST_F(MiniProfileTest, AFlagTakesItsShapeFromTheTableAndSaysWhereThePlayerIsFrom) {
    const struct {
        const char* Code;
        std::optional<std::string> Display;
        float Width;
        const char* Tooltip;
    } cases[] = {
        {"CH", "Switzerland", 20, "Plays from Switzerland"},
        {"GB", std::nullopt, 40, "Plays from GB"},
        {"NP", "Nepal", 20.f / 302 * 231, "Plays from Nepal"},
    };
    // The widths follow from the height of 20 and the picture's shape: Switzerland is square, GB
    // twice as wide as high, and Nepal 20 / 302 * 231, about 15.3. Without a display name the hint
    // falls back on the code.
    for (const auto& [code, display, width, tooltip] : cases) {
        Object& row = Ui.Show(Row(Spacer()));
        Object* flag = MiniProfile::TryCreateFlagImage(std::string(code), display, row);
        ASSERT_NE(flag, nullptr) << code;
        Settle();
        const Rect box = flag->RectTransform().ScreenRect();
        EXPECT_NEAR(box.Width, width, 0.01f) << code;
        EXPECT_NEAR(box.Height, 20, 0.01f) << code;
        EXPECT_EQ(flag->Require<TooltipTrigger>().Text, tooltip);
    }
    // Codes are matched by case: "CH" has a flag above, "ch" has none and gives null.
    Object& row = Ui.Show(Row());
    EXPECT_EQ(MiniProfile::TryCreateFlagImage(std::string("ch"), std::nullopt, row), nullptr);
}

TEST_F(MiniProfileTest, ALineThatMayWrapShowsTheWholeNameOnMoreLinesAndOneThatMayNotCutsItOnOne) {
    ObjectRef wrapping, cut, column;
    // Both rows sit in the same column of 160, too narrow for the line, and get the same player.
    // They differ in AllowWrapping alone, so any difference between them comes from that option.
    Ui.Show(Row(Column(Row().As(wrapping), Row().As(cut)).Width(160).As(column), Spacer()));
    const PlayerInfo2 player{.Name = "Oleg Petrovich Vasilenko-Smirnov", .Level = 35};
    const MiniProfile::LineOptions line{.Prefix = "Record holder: ", .Suffix = " in 3 turns"};
    MiniProfile::LineOptions wraps = line;
    wraps.AllowWrapping = true;
    MiniProfile::AddAll(Stack(), Pid(9), &player, *wrapping, wraps);
    MiniProfile::AddAll(Stack(), Pid(9), &player, *cut, line);
    Settle();

    // The name is the last child of its row, after whatever else the line puts in front, such as a
    // level.
    const auto nameIn = [](const Object& row) -> const Label& { return row.Children().back()->Require<Label>(); };
    const Label& whole = nameIn(*wrapping);
    EXPECT_FALSE(whole.Shown().IsTruncated());
    EXPECT_GT(whole.Shown().LineCount(), 1);
    // Half a pixel is allowed for rounding in the layout.
    EXPECT_LE(whole.Owner().RectTransform().ScreenRect().XMax(), column->RectTransform().ScreenRect().XMax() + 0.5f);
    EXPECT_GT(wrapping->RectTransform().ScreenRect().Height, cut->RectTransform().ScreenRect().Height)
        << "the row grows to hold the name";
    const Label& shortened = nameIn(*cut);
    EXPECT_TRUE(shortened.Shown().IsTruncated());
    EXPECT_EQ(shortened.Shown().LineCount(), 1);
}

TEST_F(MiniProfileTest, OpeningAnotherCardFromAnInspectButtonClosesTheFirst) {
    Object& row = Ui.Show(Row());
    Object& container = GenericContainerOf(Stack());
    // Both buttons open their card in the same container. That is what lets the second find the
    // first card and close it, so one card remains, the one for player 3.
    MiniProfile::AddMiniProfileButton(Stack(), row, container, Pid(2), "Bo", 1, false, std::nullopt);
    MiniProfile::AddMiniProfileButton(Stack(), row, container, Pid(3), "Cy", 1, false, std::nullopt);
    Click(*row.Children().at(0));
    Click(*row.Children().at(1));
    const auto open = container.GetAllInChildren<MiniProfile>();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front()->VM().PlayerID, Pid(3));
}

}  // namespace
}  // namespace quorvel
