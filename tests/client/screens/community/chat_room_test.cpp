/*
 * Drives the chat room window through a test client and checks what a player would see, hear and
 * send. A test opens the window, takes the request this raises from the test server and answers
 * it, then pushes further lines at the window and reads the bubbles back by ID and by displayed
 * text. A request has to exist before it can be taken, and Settle lets the interface catch up
 * before most checks. The block list, the censoring option, the seen marks and the sign-in live
 * outside the window, so tests set them directly. Tests on the parameterised fixture run once at
 * desktop size and once at phone size.
 */
#include "client/screens/community/chat/chat_room.hpp"

#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/application/app_state.hpp"
#include "client/platform/application/community_news.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/screens/community/chat/chat_room_message_control.hpp"
#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "client/screens/community/chat/chat_room_scene.hpp"
#include "client/screens/community/chat/chat_room_tab.hpp"
#include "client/ui/docking/dockable_panel.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/text/text_layout.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/idle_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using test::Pid;
using testing::ElementsAre;

// Builds a line of the global room, so that Said(10, 2, "first") has ID 10 and comes from Pid(2),
// named "P2". The date is the same for every line, which leaves the ID as the one thing that can
// order them. Tests that need another room, link or type change the field afterwards.
ChatRoomMessage Said(std::int64_t id, int from, std::string text) {
    return {.ChatRoomID = ChatRoomMessage::GlobalChatRoomID,
            .Date = DateTime::Utc({2026, 3, 14, 20, 0}),
            .FromPlayerID = Pid(from),
            .FromPlayerInfo = PlayerInfo2{.Name = fmt::format("P{}", from)},
            .ID = id,
            .Message = std::move(text)};
}

class ChatRoomScreen : public testing::Test, public test::TestClient {
protected:
    // The viewer is player 1. A line built with from = 1 is therefore the viewer's own, and any
    // other number is someone else. Tests that need a moderator or a clan member sign in again
    // before they open the window.
    ChatRoomScreen() { SignInAs(1, "Ada"); }

    /// Opens the window and answers its first load of the global room.
    ChatRoomTab& Open(std::vector<ChatRoomMessage> messages) {
        // Opening is what raises the request that is taken below, so it comes first. This works
        // for a window that does not exist yet: one that is merely hidden is shown again without a
        // load, and there would be no request to answer.
        ChatRoom::OpenIfClosed(Stack());
        GetChatRoomReturn room;
        room.Messages = std::move(messages);
        Server.Take(Message::GetChatRoomAsync).Answer(std::optional(room));
        Settle();
        return Window().GlobalChat();
    }

    // Dereferences without a check, so the window must exist. Of gives null once the window has
    // been destroyed, and tests that expect that compare the pointer themselves.
    ChatRoom& Window() { return *ChatRoom::Of(Stack()); }

    // Keeps the order of the container's children, so a comparison with ElementsAre checks the
    // order of the bubbles as well as which are there. Children that carry no message control are
    // passed over.
    static std::vector<std::int64_t> Ids(const ChatRoomTab& tab) {
        std::vector<std::int64_t> ids;
        for (engine::Object* child : tab.ChatContainer->Children()) {
            if (const auto* bubble = child->Get<ChatRoomMessageControl>()) {
                ids.push_back(bubble->Shown().ID);
            }
        }
        return ids;
    }

    // Throws when no bubble has the ID, which ends the test at that point, since the callers go on
    // to click or read the control they get.
    static ChatRoomMessageControl& Bubble(const ChatRoomTab& tab, std::int64_t id) {
        for (engine::Object* child : tab.ChatContainer->Children()) {
            if (auto* bubble = child->Get<ChatRoomMessageControl>(); bubble && bubble->Shown().ID == id) {
                return *bubble;
            }
        }
        throw std::runtime_error("no bubble");
    }

    // Lays the bubble's raw text out as rich text and returns what remains visible. Markup that
    // took effect would vanish from the result, while markup that was made literal comes back as
    // typed, so comparing with the sent text shows whether the tags were neutralised. A missing
    // bubble gives "(none)", which then appears in the failed comparison.
    static std::string Reads(const ChatRoomTab& tab, std::int64_t id) {
        for (engine::Object* child : tab.ChatContainer->Children()) {
            if (const auto* bubble = child->Get<ChatRoomMessageControl>(); bubble && bubble->Shown().ID == id) {
                engine::TextStyle style;
                style.Rich = true;
                return engine::TextLayout(bubble->Message->Text(), style).PlainText();
            }
        }
        return "(none)";
    }
};

TEST_F(ChatRoomScreen, ShowsTheRoomOnceLoadedInIdOrderWithoutDuplicatesAndAtMostAHundred) {
    ChatRoomTab& tab = Open({Said(10, 2, "first"), Said(12, 3, "second")});
    EXPECT_TRUE(Window().IsOpen());
    // Showing a loaded room moves its seen mark to the highest ID in the load, here 12.
    EXPECT_EQ(ChatRoomIDStorage::HighestSeenID(0), 12);

    EXPECT_FALSE(Window().NewMessageReceived(Said(12, 3, "second")));  // pushed after the load gave it
    // The line with ID 11 arrives after 12 is on show, and must be placed between 10 and 12 rather
    // than at the end.
    EXPECT_TRUE(Window().NewMessageReceived(Said(11, 4, "late")));
    EXPECT_TRUE(Window().NewMessageReceived(Said(13, 2, "newest")));
    EXPECT_THAT(Ids(tab), ElementsAre(10, 11, 12, 13));

    // Adds IDs 14 to 113. With the four lines already there that makes 104, so the four oldest, 10
    // to 13, must go, which leaves a hundred lines starting at 14.
    for (int id = 14; id < 14 + 100; ++id) {
        Window().NewMessageReceived(Said(id, 2, "more"));
    }
    const std::vector<std::int64_t> ids = Ids(tab);
    ASSERT_EQ(ids.size(), 100U);
    EXPECT_EQ(ids.front(), 14);
}

TEST_F(ChatRoomScreen, TypedMarkupStaysLiteralAndOnlyAddressesBecomeLinks) {
    // The last piece hides one closing tag inside another: taking "/noparse" out of it once would
    // join the rest into a working closing tag. It must come through unchanged like the plain tags
    // before it.
    ChatRoomTab& tab = Open({Said(1, 2, "<b>bold</b> </noparse><link>x</link> [url]y[/url] </no/noparseparse>"),
                             Said(2, 2, "see https://a.example/x, then")});
    EXPECT_EQ(Reads(tab, 1), "<b>bold</b> </noparse><link>x</link> [url]y[/url] </no/noparseparse>");
    EXPECT_EQ(Reads(tab, 2), "see https://a.example/x, then");
}

TEST_F(ChatRoomScreen, AMessageWithLinksIsCensoredThroughout) {
    ConfigurationVM::CensorInappropriateWords.Set(true);
    // The word stands before the first address and after the last one, so the pieces of text on
    // both sides of the links are checked. Its four letters become four asterisks and the
    // addresses stay as they were.
    ChatRoomTab& tab = Open({Said(1, 2, "shit at the start, then https://a.example/x and https://b.example/y, shit")});
    EXPECT_EQ(Reads(tab, 1), "**** at the start, then https://a.example/x and https://b.example/y, ****");
}

TEST_F(ChatRoomScreen, ALinkThatCameWithAMessageOpensOnlyWebPagesAndOurScreens) {
    ChatRoomMessage web = Said(1, 2, "look");
    web.Url = "https://quorvel.example/page";
    ChatRoomMessage script = Said(2, 2, "look");
    script.Url = "javascript:alert(1)";
    ChatRoomMessage file = Said(3, 2, "look");
    file.Url = "file:///etc/passwd";
    ChatRoomTab& tab = Open({web, script, file});
    // Collects, in ID order, whether each bubble's button is on show. The https page has one; the
    // script and the file address have none, though all three lines carry a link.
    std::vector<bool> shown;
    for (engine::Object* child : tab.ChatContainer->Children()) {
        if (const auto* bubble = child->Get<ChatRoomMessageControl>()) {
            shown.push_back(bubble->ViewBtn->Owner().IsActiveSelf());
        }
    }
    EXPECT_THAT(shown, ElementsAre(true, false, false));
}

TEST_F(ChatRoomScreen, ALongPressCopiesTheTextAsSentFlashesTheBubbleAndHoldsBackTheSendersCard) {
    ChatRoomMessage said = Said(1, 2, "<b>typed</b> and https://a.example/x, then");
    // Gives the bubble the sender's own colour, so the later check proves that the flash returns
    // to that colour and not to a general default. The colour is read before the press, because
    // the flash changes it for a while.
    said.FromPlayerInfo->ColorOpt = GameColor::FromIndex(3);
    ChatRoomTab& tab = Open({said});
    ChatRoomMessageControl& bubble = Bubble(tab, 1);
    const engine::Color own = bubble.BubbleImage->GetColor();

    Ui.LongPress(*bubble.Message);
    Settle();
    EXPECT_EQ(engine::Clipboard::Text(), "<b>typed</b> and https://a.example/x, then");
    Advance(400);
    EXPECT_EQ(bubble.BubbleImage->GetColor(), own) << "the flash ends on the bubble's own colour";

    // A long press ends with a release that could also count as a click on the bubble. The click
    // right after it must therefore open nothing, and the same click three seconds later must open
    // the card again.
    Click(bubble.LeftCol);
    EXPECT_EQ(Showing<ChatRoomPlayerPopup>(), nullptr) << "the click that ends a long press opens no card";
    Skip(TimeSpan::FromSeconds(3));
    Click(bubble.LeftCol);
    EXPECT_NE(Showing<ChatRoomPlayerPopup>(), nullptr);
    test::LookAtEachSize(*this, test::kBothSizes, "A sender's card beside a bubble in their colour", "chat-room-card",
                         {.Rest = [this] { Settle(); }});
    EXPECT_NE(Showing<ChatRoomPlayerPopup>(), nullptr);
}

TEST_F(ChatRoomScreen, AnIdleRequestOffersAGiftThatTheIdleModeFillsOnce) {
    // Makes a line whose link carries the ID of an idle request in its query. The button is
    // labelled from this kind of link, and the number after "ID=" is what the hook receives below.
    const auto asking = [](std::int64_t id, int from, std::string url) {
        ChatRoomMessage message = Said(id, from, "Could anyone spare armies?");
        message.ChatRoomID = 40;
        message.Url = std::move(url);
        return message;
    };
    ChatRoomTab& tab = Open({asking(1, 2, "https://quorvel.example/Idle/ClanRequest?ID=12"),
                             asking(2, 1, "https://quorvel.example/Idle/ClanRequest?ID=13"),
                             asking(3, 3, "https://quorvel.example/Idle/ClanRequest?ID=14")});
    ChatRoomMessageControl& theirs = Bubble(tab, 1);
    EXPECT_EQ(theirs.ViewBtn->Text(), "Gift");
    EXPECT_FALSE(Bubble(tab, 2).ViewBtn->IsInteractable()) << "one's own request";

    // Until the Idle mode fills the hook, the player is told so and nothing is asked of the server.
    Click(theirs.ViewBtn);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("not available yet"));
    EXPECT_TRUE(Server.Pending().empty());
    // Dismisses the notice, so that the next click on the button is a new attempt, this time with
    // the hook filled.
    Click("Okay");

    // The Idle mode is given the request's ID; the button tells what came of it.
    std::vector<std::int64_t> asked;
    // Stands in for the Idle mode and answers at once: true for request 12 and false for any
    // other. That gives one bubble the outcome "Filled!" and the other "Filled", and in both cases
    // the button can no longer be pressed.
    Open::FillClanRequest.Fill([&](StackRef, std::int64_t requestID, const std::function<void(bool)>& done) {
        asked.push_back(requestID);
        done(requestID == 12);
    });
    Click(theirs.ViewBtn);
    Settle();
    EXPECT_EQ(theirs.ViewBtn->Text(), "Filled!");
    EXPECT_FALSE(theirs.ViewBtn->IsInteractable());

    ChatRoomMessageControl& gone = Bubble(tab, 3);
    Click(gone.ViewBtn);
    Settle();
    EXPECT_EQ(gone.ViewBtn->Text(), "Filled");
    EXPECT_FALSE(gone.ViewBtn->IsInteractable());
    // Two entries mean that each of the two requests was passed on once, and that the viewer's own
    // request, 13, was not passed on at all.
    EXPECT_THAT(asked, ElementsAre(12, 14));
}

/// The chat room as a player on a desktop or a phone sees it: docked beside the screen on the one, floating on the
/// other.
struct ChatRoomScreenAtEachSize : ChatRoomScreen, testing::WithParamInterface<engine::ScreenInfo> {};

// The card opens from a line and its View full profile is reached by a click at either size.
TEST_P(ChatRoomScreenAtEachSize, TheSendersCardShowsTheirTagLinePhotoAndFlagOnceTheProfileArrives) {
    // The size is set before the window opens, so the window is built for that size rather than
    // changed to it afterwards.
    Ui.Resize(GetParam());
    ChatRoomMessage said = Said(1, 2, "hello");
    said.FromPlayerInfo->Name = "<b>Bob</b>";
    // This flag is what puts the member icon on the card. The second sender, further down, does
    // not have it and must have no icon.
    said.FromPlayerInfo->Reserved = true;
    ChatRoomTab& tab = Open({said});
    Click(Bubble(tab, 1).LeftCol);
    Settle();
    ChatRoomPlayerPopup& card = Shown<ChatRoomPlayerPopup>();
    EXPECT_TRUE(Ui.HasTextContaining("<b>Bob</b>"));
    EXPECT_TRUE(card.PlayerNameAndInfo->Find("MemberIcon")) << "a member's card says so";
    // The card is shown from what the message itself carries while the profile is still on its
    // way. The button to the full profile stays hidden until the answer arrives.
    EXPECT_FALSE(card.ViewFullProfileBtn->Owner().IsActiveSelf());
    EXPECT_FALSE(card.TimeoutRow->IsActiveSelf()) << "only a moderator may time a player out";
    Profile profile;
    // A tag line is text a player typed, so its markup must show as written, as it does in a
    // message.
    profile.Tagline = "[url]mine[/url] <i>tag</i>";
    profile.Country = "FR";
    profile.CountryDisplay = "France";
    profile.Incre = 3;
    const auto call = Server.Take(Message::GetProfileAsync);
    EXPECT_EQ(std::get<0>(call.Arguments), Pid(2));
    call.Answer(std::optional(profile));
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("Tagline: [url]mine[/url] <i>tag</i>"));
    EXPECT_TRUE(card.ViewFullProfileBtn->Owner().IsActiveSelf());
    EXPECT_TRUE(card.FlagImage);
    EXPECT_TRUE(card.TaglineLabel->Owner().IsActiveSelf());
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    std::optional<PlayerIDType> opened;
    Open::FullProfile.Fill([&](StackRef, PlayerIDType player) { opened = player; });
    Click(card.ViewFullProfileBtn);
    Settle();
    EXPECT_EQ(opened, Pid(2));

    // Without a tag line, the card has no line for it.
    ASSERT_FALSE(Showing<ChatRoomPlayerPopup>()) << "the card closes as the profile opens";
    ASSERT_TRUE(Window().NewMessageReceived(Said(2, 3, "hi")));
    Settle();
    Click(Bubble(tab, 2).LeftCol);
    Settle();
    // An empty profile still counts as an answer. It has no tag line, so the label's object must
    // be switched off and not left as an empty line.
    Server.Take(Message::GetProfileAsync).Answer(std::optional(Profile{}));
    Settle();
    EXPECT_FALSE(Shown<ChatRoomPlayerPopup>().TaglineLabel->Owner().IsActiveSelf());
    EXPECT_FALSE(Shown<ChatRoomPlayerPopup>().PlayerNameAndInfo->Find("MemberIcon"));
}

// The name is what the card is about: it heads the card at a heading's size, and a long one shrinks to fit whole.
TEST_P(ChatRoomScreenAtEachSize, TheSendersNameHeadsTheirCardAndALongOneFitsWhole) {
    Ui.Resize(GetParam());
    ChatRoomMessage shortName = Said(1, 2, "hello");
    shortName.FromPlayerInfo->Name = "Bob";
    shortName.FromPlayerInfo->Level = 12;
    ChatRoomMessage longName = Said(2, 3, "hi");
    longName.FromPlayerInfo->Name = "Maximilian Wolfgang Amadeus";
    ChatRoomTab& tab = Open({shortName, longName});
    // Opens the card from a bubble, answers its profile request and returns the layout of the name
    // as drawn, so the caller can ask for its size and whether it was cut. The label reading "L12"
    // is the level given to Bob above and is skipped; the first other label is taken as the name.
    const auto nameOnCard = [&](std::int64_t id) -> engine::TextLayout {
        Click(Bubble(tab, id).LeftCol);
        Settle();
        Server.Take(Message::GetProfileAsync).Answer(std::optional(Profile{}));
        Settle();
        const ChatRoomPlayerPopup& card = Shown<ChatRoomPlayerPopup>();
        for (engine::Object* part : card.PlayerNameAndInfo->Children()) {
            const auto* label = part->Get<engine::Label>();
            if (label && label->PlainText() != "L12") {
                return label->Shown();
            }
        }
        throw std::runtime_error("no name on the card");
    };
    const engine::TextLayout bob = nameOnCard(1);
    EXPECT_EQ(bob.PlainText(), "Bob");
    EXPECT_GE(bob.FontSize(), engine::Theme::kHeadingType.Size);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    // Saves a picture only when the environment variable names a folder. The screen's width is
    // part of the file name, which keeps the desktop and phone runs from overwriting each other.
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("chat-sender-card-{}.png", GetParam().Size.x));
    }

    // Closes the first card. Otherwise the second lookup could find Bob's card still on show.
    Press(engine::KeyCode::Escape);
    Settle();
    ASSERT_FALSE(Showing<ChatRoomPlayerPopup>());
    const engine::TextLayout max = nameOnCard(2);
    EXPECT_EQ(max.PlainText(), "Maximilian Wolfgang Amadeus");
    EXPECT_FALSE(max.IsTruncated());
    // A long name may be drawn smaller than a heading, but it must stay whole and no smaller than
    // a caption.
    EXPECT_GE(max.FontSize(), engine::Theme::kCaptionType.Size);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
        Ui.SaveScreenshot(std::filesystem::path(folder) /
                          fmt::format("chat-sender-card-long-{}.png", GetParam().Size.x));
    }
}

// Runs each test of the parameterised fixture at both sizes, including those defined further down,
// since GoogleTest does not mind the order.
INSTANTIATE_TEST_SUITE_P(AtBothSizes, ChatRoomScreenAtEachSize,
                         testing::Values(test::kDesktopScreen, test::kPhoneScreen), [](const auto& info) {
                             // Names the runs by position, so the desktop size has to stay first
                             // in the list of values. Swapping the two would mislabel the results.
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

// A moderator times a sender out from the sender's card, for the length last chosen, at either size.
TEST_P(ChatRoomScreenAtEachSize, AModeratorTimesTheSenderOutForTheChosenLengthFromTheirCard) {
    Ui.Resize(GetParam());
    // Signing in again gives back the player, whose flag is set before the window opens. Without
    // it the time-out row is hidden, as the card test for an ordinary viewer checks.
    SignInAs(1, "Ada").Flags.Enable(PlayerFlags::GlobalChatModerator);
    ChatRoomTab& tab = Open({Said(1, 2, "spam"), Said(2, 3, "fine")});
    Click(Bubble(tab, 1).LeftCol);
    Settle();
    ChatRoomPlayerPopup& card = Shown<ChatRoomPlayerPopup>();
    ASSERT_TRUE(card.TimeoutRow->IsActiveSelf());
    EXPECT_EQ(card.TimeoutDurationBtn->Text(), "15 minutes");
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

    Click(card.TimeoutDurationBtn);
    EXPECT_TRUE(Ui.Has("Choose duration to time out for"));
    // Zero is the telling choice, because it could be mistaken for no choice. The request must
    // still go out and carry a time span of zero.
    Click("0 minutes");
    EXPECT_EQ(card.TimeoutDurationBtn->Text(), "0 minutes");
    Click(card.TimeoutBtn);
    EXPECT_EQ(WaitText(), "Timing out...");
    // The first request is refused to show that the card and the chosen length survive an error.
    // The second click then sends a request of its own, and its success closes the card.
    auto refused = Server.Take(Message::ChatRoomTimeoutAsync);
    EXPECT_EQ(std::get<1>(refused.Arguments), ChatRoomMessage::GlobalChatRoomID);
    EXPECT_EQ(std::get<2>(refused.Arguments), Pid(2));
    EXPECT_EQ(std::get<3>(refused.Arguments), TimeSpan()) << "no time at all is still a time-out";
    refused.Fail(ErrorTypes::PermissionDenied);
    Settle();
    EXPECT_EQ(AlertText(), "You do not have permission to timeout");
    Click("Okay");
    ASSERT_TRUE(Showing<ChatRoomPlayerPopup>()) << "the card stays for another try";

    Click(card.TimeoutBtn);
    Server.Take(Message::ChatRoomTimeoutAsync).Answer();
    Settle();
    EXPECT_FALSE(Showing<ChatRoomPlayerPopup>());

    // The next card offers the length chosen last.
    Click(Bubble(tab, 2).LeftCol);
    Settle();
    EXPECT_EQ(Shown<ChatRoomPlayerPopup>().TimeoutDurationBtn->Text(), "0 minutes");
}

TEST_F(ChatRoomScreen, ATimeOutBlanksThePlayersMessagesAndItsNoticeShowsOnlyToThem) {
    ChatRoomTab& tab = Open({Said(1, 2, "spam"), Said(2, 3, "fine"), Said(3, 2, "more spam")});
    ChatRoomMessage notice = Said(4, 2, "P2 was timed out.");
    notice.Type = ChatRoomMessageType::PlayerTimedOut;
    // The return value tells whether the line was shown, not whether it had an effect. The notice
    // is refused for this viewer, yet both lines of player 2 are blanked and the line of player 3
    // is left alone.
    EXPECT_FALSE(Window().NewMessageReceived(notice));
    EXPECT_EQ(Reads(tab, 1), "-- deleted --");
    EXPECT_EQ(Reads(tab, 3), "-- deleted --");
    EXPECT_EQ(Reads(tab, 2), "fine");

    // A new ID keeps this notice from being taken for the one pushed before. It now names the
    // viewer as the player timed out, so it is shown.
    notice.ID = 5;
    notice.FromPlayerID = Pid(1);
    EXPECT_TRUE(Window().NewMessageReceived(notice));  // the viewer is the one timed out
}

TEST_F(ChatRoomScreen, ABlockedPlayersMessageIsNeverShownYetCountsAsSeen) {
    ConfigurationVM::Settings().BlacklistedPlayers.insert(Pid(5));
    ChatRoomTab& tab = Open({Said(1, 2, "hello")});
    EXPECT_FALSE(Window().NewMessageReceived(Said(2, 5, "blocked")));
    EXPECT_THAT(Ids(tab), ElementsAre(1));
    // The mark moves to 2 although the line was not shown. If it stayed at 1, a line the player
    // cannot see would go on counting as unread.
    EXPECT_EQ(ChatRoomIDStorage::HighestSeenID(0), 2);
}

// The room shows what a read of it would at every moment: a player blocked while the window is open loses their
// lines at once, and one unblocked gets back, in order, those held back meanwhile; a read two minutes after the
// window closed shows the same.
TEST_P(ChatRoomScreenAtEachSize, TheBlockListTakesLinesAwayAndBringsThemBackAtOnceAsAReadWould) {
    Ui.Resize(GetParam());
    ChatRoomTab& tab = Open({Said(1, 2, "hello"), Said(2, 5, "spam")});
    ConfigurationVM::Settings().AddToBlackList(Pid(5));
    CommunityNews::BlockListChanged().Raise();
    EXPECT_THAT(Ids(tab), ElementsAre(1));
    // Pushed while its sender is blocked, so it is held back, and the line after it goes in as
    // usual.
    EXPECT_FALSE(Window().NewMessageReceived(Said(3, 5, "more spam")));
    EXPECT_TRUE(Window().NewMessageReceived(Said(4, 2, "anyone?")));
    Settle();
    EXPECT_THAT(Ids(tab), ElementsAre(1, 4));

    Window().Close();
    // Waits just past the delay after which a closed window is destroyed. A window that was still
    // hidden would be shown again without a load, and the next Open would have no request to
    // answer.
    Advance(ChatRoom::kDestroyAfterMs + 10);
    Settle();
    ASSERT_EQ(ChatRoom::Of(Stack()), nullptr);
    ChatRoomTab& again =
        Open({Said(1, 2, "hello"), Said(2, 5, "spam"), Said(3, 5, "more spam"), Said(4, 2, "anyone?")});
    EXPECT_THAT(Ids(again), ElementsAre(1, 4)) << "still blocked, still out of sight";

    ConfigurationVM::Settings().RemoveFromBlackList(Pid(5));
    CommunityNews::BlockListChanged().Raise();
    Settle();
    EXPECT_THAT(Ids(again), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(Reads(again, 3), "more spam");
}

TEST_F(ChatRoomScreen, AFailedFirstLoadIsTriedAgainAtTheNextOpening) {
    ChatRoom::OpenIfClosed(Stack());
    Server.Take(Message::GetChatRoomAsync).Fail(ErrorTypes::PermissionDenied);
    Settle();
    ASSERT_TRUE(Ui.Has("Sorry, you don't have permission to view this chat room anymore."));
    // Opening again must raise a new request, because the first load failed and left nothing to
    // show. A window whose load succeeded is reopened without one.
    ChatRoom::OpenIfClosed(Stack());
    GetChatRoomReturn room;
    room.Messages = {Said(1, 2, "hello")};
    Server.Take(Message::GetChatRoomAsync).Answer(std::optional(room));
    Settle();
    EXPECT_THAT(Ids(Window().GlobalChat()), ElementsAre(1));
}

// An iPhone's socket sleeps with the application, so a room is read again, quietly, when it comes back; elsewhere the
// socket brought what was said.
TEST_F(ChatRoomScreen, OnAnIPhoneTheRoomIsReadAgainWhenTheApplicationComesBack) {
    ChatRoomTab& tab = Open({Said(1, 2, "before")});
    App().AppPausedOrExited.Raise({.Paused = true});
    App().AppPausedOrExited.Raise({.Resumed = true});
    Settle();
    EXPECT_TRUE(Server.Pending().empty()) << "a desktop's socket stays open";

    // The system is changed while the window is open, so the same window now behaves differently:
    // the choice is made when the event arrives, not when the window is built.
    App().Profile.System = TargetSystem::IOS;
    App().AppPausedOrExited.Raise({.Paused = true});
    Settle();
    EXPECT_TRUE(Server.Pending().empty()) << "only the return reads";
    App().AppPausedOrExited.Raise({.Resumed = true});
    GetChatRoomReturn room;
    room.Messages = {Said(1, 2, "before"), Said(2, 3, "meanwhile")};
    Server.Take(Message::GetChatRoomAsync).Answer(std::optional(room));
    Settle();
    EXPECT_THAT(Ids(tab), ElementsAre(1, 2));
    EXPECT_FALSE(Ui.Has("Getting chat...")) << "no wait for what the player did not ask";

    App().AppPausedOrExited.Raise({.Resumed = true});
    Server.Take(Message::GetChatRoomAsync).Fail(ErrorTypes::CouldNotConnect);
    Settle();
    EXPECT_FALSE(Ui.Has("Okay")) << "a failed quiet read says nothing";
    EXPECT_THAT(Ids(tab), ElementsAre(1, 2));
}

TEST_F(ChatRoomScreen, SendingShowsTheMessageAtOnceAndItsPushIsDropped) {
    ChatRoomTab& tab = Open({});
    Click(tab.SendChatText);
    Ui.Type("   ");
    Click(tab.SendChatButton);
    Settle();
    EXPECT_TRUE(Server.Pending().empty());  // only blanks: nothing is sent

    // The spaces around the text must be gone from the line as shown. The bubble takes its ID, 77,
    // from the server's answer, and that is how the push of the same line is recognised and
    // dropped afterwards.
    tab.SendChatText->SetText("  hello room  ");
    Click(tab.SendChatButton);
    Server.Take(Message::SendChatRoomMessageAsync).Answer(std::int64_t{77});
    Settle();
    EXPECT_THAT(Ids(tab), ElementsAre(77));
    EXPECT_EQ(Reads(tab, 77), "hello room");
    EXPECT_EQ(tab.SendChatText->Text(), "");
    EXPECT_FALSE(Window().NewMessageReceived(Said(77, 1, "hello room")));
    EXPECT_EQ(tab.NumberOfMessagesWeDidntSendWithIDsHigherThan(0), 0);
}

// A pushed line is counted once, whichever windows show it, and heard only where its room is in sight: a line already
// shown is neither, one of the room behind the other tab is counted in silence, and the raffle's replies are quiet.
TEST_F(ChatRoomScreen, APushedLineIsCountedOnceAndHeardOnlyWhereItsRoomIsShown) {
    std::vector<AudioVM::Sound> sounds;
    // Puts a recorder in place of the sound output, so the test can count the chat sounds among
    // those asked for.
    AudioVM::Init([&sounds](AudioVM::Sound sound) { sounds.push_back(sound); });
    const auto chimes = [&sounds] { return std::ranges::count(sounds, AudioVM::Sound::Chat); };
    Open({Said(1, 2, "hello")});
    // Starts the unread count from a known mark, so that the number at the end depends only on the
    // lines pushed here.
    MessageExtrasVM::Up().HighestKnownGlobalChatRoomMessageID = 0;
    const int before = ChatRoomNumber::GlobalChatNumber();

    // Goes in by the route a pushed message takes, which does the counting and the sound and hands
    // the line to the open window. Calling the window directly would skip the first two.
    ChatRoomNumber::NewMessageReceivedFromSocket(Said(1, 2, "hello"));
    EXPECT_EQ(chimes(), 0) << "already shown";
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), before);

    ChatRoomNumber::NewMessageReceivedFromSocket(Said(2, 2, "anyone?"));
    EXPECT_EQ(chimes(), 1);
    ChatRoomMessage raffle = Said(3, 0, "@Ada you won 5 coins");
    raffle.FromPlayerID = Constants::RaffleChatBotID;
    ChatRoomNumber::NewMessageReceivedFromSocket(raffle);
    EXPECT_EQ(chimes(), 1) << "the raffle's reply";

    Click(Window().ClanChatTab);
    Settle();
    ASSERT_TRUE(Window().ClanTabActive());
    ChatRoomNumber::NewMessageReceivedFromSocket(Said(4, 2, "while you look at the clan"));
    EXPECT_EQ(chimes(), 1) << "the global room is behind the clan tab";
    EXPECT_THAT(Ids(Window().GlobalChat()), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(ChatRoomNumber::GlobalChatNumber(), 1) << "only the line that came while the room was out of sight";
}

TEST_F(ChatRoomScreen, ClosingHidesTheWindowWhichIsDestroyedTwoMinutesLaterUnlessReopened) {
    Open({Said(1, 2, "hello")});
    Window().Close();
    Settle();
    // Closing alone keeps the object alive, only hidden. That is what lets the next call show it
    // again without a request.
    ASSERT_NE(ChatRoom::Of(Stack()), nullptr);
    EXPECT_FALSE(Window().IsOpen());
    ChatRoom::OpenIfClosed(Stack());  // shown again at once, without a load
    Settle();
    EXPECT_TRUE(Window().IsOpen());
    Window().Close();
    Advance(ChatRoom::kDestroyAfterMs + 10);
    Settle();
    EXPECT_EQ(ChatRoom::Of(Stack()), nullptr);
}

TEST_F(ChatRoomScreen, TheWindowDocksOnAWideScreenAndFloatsOnANarrowOneAsTheScreenChanges) {
    Open({Said(1, 2, "hello")});
    // Reads the panel anew at each call, because the side changes as the screen is resized.
    const auto docked = [this] { return Window().Owner().Require<DockablePanel>().Docked(); };
    EXPECT_EQ(docked(), SideDockedTo::Right);
    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_EQ(docked(), SideDockedTo::None);
    EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
    Ui.Resize(test::kDesktopScreen);
    Settle();
    EXPECT_EQ(docked(), SideDockedTo::Right);
}

/// A screen that a player opens from the window, such as a player's profile.
class OpenedScreen final : public Screen {
public:
    // The least a screen needs: a title and one paragraph. It is there to be pushed over the chat.
    explicit OpenedScreen(StackRef stack) : Screen(stack, "Opened") {}

private:
    void Build() override { ScreenPage(engine::Paragraph("What the player opened")); }
};

TEST_F(ChatRoomScreen, AFloatingWindowGivesWayToAScreenOpenedOverItAndADockedOneStaysBesideIt) {
    Open({Said(1, 2, "hello")});
    // At desktop size the window is docked beside the screens, so a new one does not cover it and
    // it stays open.
    Push<OpenedScreen>();
    EXPECT_TRUE(Window().IsOpen());
    // Made narrow, the window would float over the screen opened after it.
    Ui.Resize(test::kPhoneScreen);
    Settle();
    EXPECT_FALSE(Window().IsOpen());

    // Opened again on the phone, it floats until the next screen opens.
    ChatRoom::OpenIfClosed(Stack());
    Settle();
    EXPECT_TRUE(Window().IsOpen());
    EXPECT_EQ(Window().Owner().Require<DockablePanel>().Docked(), SideDockedTo::None);
    Push<OpenedScreen>();
    EXPECT_FALSE(Window().IsOpen());
    // Opening the chat over a screen that is already there is the player's own wish, so the window
    // stays. It gives way to screens opened after it.
    ChatRoom::OpenIfClosed(Stack());
    Settle();
    EXPECT_TRUE(Window().IsOpen());
}

TEST_F(ChatRoomScreen, APlayerInNoClanStartsOnGlobalAndTheClanTabAsksThemToJoinOne) {
    for (const auto size : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(size.Size.x);
        Ui.Resize(size);
        Open({Said(1, 2, "welcome")});
        ASSERT_FALSE(Window().ClanTabActive());
        ASSERT_TRUE(Window().ClanChatTab->Owner().IsActiveInHierarchy());
        Click(Window().ClanChatTab);
        Settle();
        EXPECT_TRUE(Window().ClanTabActive());
        EXPECT_TRUE(Ui.Has("NoneLabel"));
        EXPECT_TRUE(Ui.HasTextContaining("Join a clan to participate in clan chat"));
        Click(Window().GlobalChatTab);
        Settle();
        // Destroys the window at once, so the next round gets a new one with a first load to
        // answer. An ordinary Close would leave it hidden for the waiting time.
        ChatRoom::ForceCloseIfOpen(Stack());
        Settle();
    }
}

TEST_F(ChatRoomScreen, TheChosenRoomStaysShownThroughResizesWhileTheOtherRoomsLinesWaitUnread) {
    // With a clan, the window starts on the clan tab and loads that room first, under the clan's
    // ID, 7. The Open helper is for the global room, so this test answers both loads itself. The
    // global room is read once its tab is clicked.
    SignInAs(1, "Ada").ClanID = ClanIDType(7);
    ChatRoom::OpenIfClosed(Stack());
    ChatRoomMessage old = Said(2, 2, "clan history");
    old.ChatRoomID = 7;
    GetChatRoomReturn clanRoom;
    clanRoom.Messages = {old};
    Server.Take(Message::GetChatRoomAsync).Answer(std::optional(clanRoom));
    Settle();
    ASSERT_TRUE(Window().ClanTabActive());
    Click(Window().GlobalChatTab);
    GetChatRoomReturn globalRoom;
    globalRoom.Messages = {Said(1, 2, "welcome")};
    Server.Take(Message::GetChatRoomAsync).Answer(std::optional(globalRoom));
    Settle();
    Ui.Resize(test::kPhoneScreen);
    Settle();
    Ui.Resize(test::kDesktopScreen);
    Settle();
    ASSERT_TRUE(Window().GlobalChatVisible());
    // Pushes two clan lines while the global room is on show. They are added to the clan tab, but
    // its seen mark stays at 2, the highest ID there when the player last looked, so both remain
    // unread.
    for (const std::int64_t id : {3, 4}) {
        ChatRoomMessage line = Said(id, 2, "one");
        line.ChatRoomID = 7;
        EXPECT_TRUE(Window().NewMessageReceived(line));
    }
    Settle();
    EXPECT_FALSE(Window().ClanTabActive());
    EXPECT_EQ(ChatRoomIDStorage::HighestSeenID(7), 2);
    EXPECT_THAT(Ids(Window().ClanChat()), ElementsAre(2, 3, 4));
}

// A developer tries the chat out as a screen of its own: it comes once its room has loaded, with the page's back arrow
// in place of the window's close button, and the window that sits beside the other screens is not touched.
TEST_F(ChatRoomScreen, AsAScreenOfItsOwnItShowsOnceLoadedAndLeavesTheWindowAlone) {
    for (const auto size : {test::kDesktopScreen, test::kPhoneScreen}) {
        SCOPED_TRACE(size.Size.x);
        Ui.Resize(size);
        ChatRoomScene::Open(Stack());
        Settle();
        // The scene must not appear before its room has loaded, so nothing is showing while the
        // request is still open.
        EXPECT_EQ(Showing<ChatRoomScene>(), nullptr);
        GetChatRoomReturn loaded;
        loaded.Messages = {Said(1, 2, "welcome"), Said(2, 3, "hello there")};
        Server.Take(Message::GetChatRoomAsync).Answer(std::optional(loaded));
        Settle();

        ChatRoomScene& screen = Shown<ChatRoomScene>();
        ChatRoom& room = screen.Room();
        EXPECT_EQ(SceneName(), "Chat Room");
        // The scene holds a room of its own that is not registered as the window of this stack.
        // Code that looks for the window must not find this one, and the room has no dockable
        // panel either.
        EXPECT_EQ(ChatRoom::Of(Stack()), nullptr);
        EXPECT_EQ(room.Owner().Get<DockablePanel>(), nullptr);
        EXPECT_FALSE(room.CloseBtn->Owner().IsActiveSelf());
        EXPECT_FALSE(room.ClanChatHighlightNumberContainer->IsActiveSelf());
        EXPECT_THAT(Ids(room.GlobalChat()), ElementsAre(1, 2));
        EXPECT_TRUE(room.IsOpen());
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("chat-room-scene-{}.png", size.Size.x));
        }

        Click(room.ClanChatTab);
        Settle();
        EXPECT_TRUE(room.ClanTabActive());
        EXPECT_TRUE(Ui.HasTextContaining("Join a clan to participate in clan chat"));
        Click(room.GlobalChatTab);
        Settle();
        Click(screen.CloseBtn);
        Settle();
        EXPECT_EQ(Showing<ChatRoomScene>(), nullptr);
        // Closing the scene must also take its room off the list of windows that receive pushed
        // lines. A room left there would still be listed in the second round.
        EXPECT_THAT(ChatRoomNumber::Windows(), testing::IsEmpty());
    }
}

}  // namespace
}  // namespace quorvel
