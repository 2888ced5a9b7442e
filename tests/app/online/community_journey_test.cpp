#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/network/sockets.hpp"
#include "client/screens/account/profile/full_profile_scene.hpp"
#include "client/screens/account/sign_in/sign_in_scenes.hpp"
#include "client/screens/community/chat/chat_room.hpp"
#include "client/screens/community/chat/chat_room_message_control.hpp"
#include "client/screens/community/chat/chat_room_numbers.hpp"
#include "client/screens/community/chat/chat_room_tab.hpp"
#include "client/screens/community/forums/discussion_post_view.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/forums/forum_scenes.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/text/text_layout.hpp"
#include "server/accounts/accounts.hpp"
#include "server/game_server.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/app/constants.hpp"
#include "shared/foundation/bytes/bytes.hpp"
#include "shared/foundation/messages/pushed_message_types.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/protocol/players/sign_in_records.hpp"
#include "shared/protocol/requests/chat_room_requests.hpp"
#include "shared/protocol/requests/clan_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/online_fixture.hpp"
#include "tests/support/game_server/wire_client.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;

/// What a player typed that would be markup anywhere it was read as such.
constexpr std::string_view kMarkup = "<b>bold</b> </noparse><color=red>x</color> [url]y[/url]";
constexpr int kClan = 7;
const std::string kCommunityPassword = "Community-Password-5521";

/// The other player: a device that speaks to the server over the wire, with a socket that hears both rooms.
struct Wire {
    PlayerIDType ID;
    Auth Login;
    std::unique_ptr<test::PostClient> Posts;
    std::unique_ptr<test::SocketClient> Socket;

    /// The messages pushed to this player's socket, in order, until none comes for a while.
    std::vector<ChatRoomMessage> Heard() {
        std::vector<ChatRoomMessage> heard;
        while (const std::optional<Bytes> pushed = Socket->NextPush(std::chrono::milliseconds(1500))) {
            OpenedFrame frame(*pushed);
            if (frame.Header.Type == MessageTypes::ChatRoomNewMessage) {
                MessageExtrasUp extras;
                frame.Reader.Bare(extras);
                heard.push_back(std::get<0>(Message::HandleChatRoomNewMessage.ReadArguments(frame.Reader)).value());
            }
        }
        return heard;
    }
};

struct Community : test::OnlineFixture {
    /// A player signed up on the wire, in the clan, with a socket that hears both rooms.
    Wire Join(const std::string& name, const std::string& email) {
        Wire wire;
        wire.Posts = std::make_unique<test::PostClient>(Server->Port());
        const SignUpReturn made =
            *wire.Posts
                 ->Ask(Message::SignUpAsync, email, std::optional<std::string>(), name, GameColor{3},
                       kCommunityPassword, std::optional<std::string>(), Platform::Tests, std::optional<std::string>(),
                       std::optional<std::string>(), std::optional<Bytes>())
                 .Value;
        JoinClan(made.PlayerInstance->ID);
        Listen(wire, made.PlayerInstance->ID, email, made.AuthToken);
        return wire;
    }

    /// The same, for a player who signed up on a device: the wire signs in with the password.
    Wire SignInOnTheWire(const std::string& email) {
        Wire wire;
        wire.Posts = std::make_unique<test::PostClient>(Server->Port());
        const SignInReturn signedIn = *wire.Posts
                                           ->Ask(Message::SignInAsync, Auth(ClearText{email, kCommunityPassword}),
                                                 false, false, false, Platform::Tests, std::optional<PlayerIDType>())
                                           .Value;
        Listen(wire, signedIn.PlayerInstance->ID, email, signedIn.Token);
        return wire;
    }

    void Listen(Wire& wire, PlayerIDType id, const std::string& email, const std::string& token) {
        wire.ID = id;
        wire.Login = EncodedAuth(email, token);
        wire.Socket = std::make_unique<test::SocketClient>(Server->Port(), fmt::format("{}|{}", email, token));
        const auto refused = wire.Socket->Ask(
            Message::SubscribeAsync, std::vector<std::string>{"ChatRoom_0", fmt::format("ChatRoom_{}", kClan)});
        EXPECT_TRUE(!refused.Value || refused.Value->empty());
    }

    void SignInOnTheDevice(const std::string& email) {
        Click("AccountBtn");
        Click("Sign in");
        Click("Sign in with e-mail");
        SignInEmailScene& signIn = Game().Shown<SignInEmailScene>();
        Game().Fill(signIn.EmailBox, email);
        Game().Fill(signIn.PasswordBox, kCommunityPassword);
        Click("Sign in");
        BackToMenu();
    }

    /// Clans are made on their own screens, and mail wants a player who has played for a while: these players are
    /// put in a clan, and on the level that mail asks for, directly.
    void JoinClan(PlayerIDType player) {
        Server->Core().Db.Write([&](server::Transaction& db) {
            server::Accounts accounts(db);
            server::Account account = accounts.Get(player);
            account.Player.ClanID = ClanIDType(kClan);
            account.Player.Level = Constants::MinimumLevelForMail;
            accounts.Save(account);
        });
    }

    void Say(Wire& who, int room, const std::string& text) {
        ASSERT_FALSE(who.Posts->Ask(Message::SendChatRoomMessageAsync, who.Login, room, text).Error);
    }

    ChatRoom& Window() { return *ChatRoom::Of(Game().Stack()); }

    static std::vector<std::string> Bubbles(const ChatRoomTab& tab) {
        std::vector<std::string> texts;
        for (engine::Object* child : tab.ChatContainer->Children()) {
            if (const auto* bubble = child->Get<ChatRoomMessageControl>()) {
                engine::TextStyle style;
                style.Rich = true;
                texts.push_back(engine::TextLayout(bubble->Message->Text(), style).PlainText());
            }
        }
        return texts;
    }

    void Send(ChatRoomTab& tab, std::string_view text) {
        Game().Fill(tab.SendChatText, text);
        Click(tab.SendChatButton);
        // The first message of a run waits for the player to agree to the rules.
        if (Game().Ui.Has("I agree")) {
            Click("I agree");
        }
    }

    /// The "View" button of the row that shows the text.
    void ViewRowOf(const std::string& text) {
        for (engine::Object* row = &Game().Ui.Find(text); row; row = row->Parent()) {
            for (engine::Button* button : row->GetAllInChildren<engine::Button>()) {
                if (button->Owner().IsActiveInHierarchy() && ContainsText(button->Text(), "View")) {
                    Click(*button);
                    return;
                }
            }
        }
        FAIL() << "No row shows " << text;
    }

    void AwaitBubbles(const ChatRoomTab& tab, std::size_t count) {
        Game().Ui.WaitUntil([&] { return Bubbles(tab).size() >= count; }, TimeSpan::FromSeconds(20));
        Game().Settle();
    }
};

TEST_F(Community, TheCornersChatButtonOpensAndClosesTheWindowAndSigningOutGivesUpItsRooms) {
    Start();
    SignUp("Cleo", "cleo@community.example", kCommunityPassword);
    Click("forum");
    ASSERT_NE(ChatRoom::Of(Game().Stack()), nullptr);
    ASSERT_TRUE(Window().IsOpen());
    // The same button closes the window it opened, and opens it again.
    Click("forum");
    ASSERT_NE(ChatRoom::Of(Game().Stack()), nullptr);
    EXPECT_FALSE(Window().IsOpen());
    Click("forum");
    ASSERT_TRUE(Window().IsOpen());
    ASSERT_TRUE(Sockets::WantsToBeSubscribedTo("ChatRoom_0"));
    Click("AccountBtn");
    Click("Sign out");
    EXPECT_EQ(ChatRoom::Of(Game().Stack()), nullptr);
    EXPECT_FALSE(Sockets::WantsToBeSubscribedTo("ChatRoom_0"));
}

TEST_F(Community, TwoPlayersChatInTwoRoomsWriteInAForumAndMailEachOtherByClicks) {
    Wire bob = Join("Bob", "bob@community.example");
    Say(bob, 0, "Welcome, everyone");
    Say(bob, kClan, std::string(kMarkup));

    Start();
    SignUp("Ada", "ada@community.example", kCommunityPassword);
    const PlayerIDType ada = SignIn::CurrentPlayer().ID;
    JoinClan(ada);
    // The game learns of the clan as Ada signs in again.
    Click("AccountBtn");
    Click("Sign out");
    SignInOnTheDevice("ada@community.example");
    ASSERT_EQ(SignIn::CurrentPlayer().ClanID, ClanIDType(kClan));

    // The chat window opens on the clan's room, with its history; the bubble shows Bob's markup as he typed it.
    Click("forum");
    ASSERT_NE(ChatRoom::Of(Game().Stack()), nullptr);
    ChatRoomTab& clan = Window().ClanChat();
    EXPECT_TRUE(Window().IsOpen());
    EXPECT_THAT(Bubbles(clan), ElementsAre(std::string(kMarkup)));
    Look("chat-clan-history");

    // Ada's message reaches Bob's socket; his reply is pushed to Ada's window.
    Send(clan, "Hello clan </noparse><b>");
    EXPECT_THAT(Bubbles(clan), ElementsAre(std::string(kMarkup), "Hello clan </noparse><b>"));
    std::vector<ChatRoomMessage> heard = bob.Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().Message, "Hello clan </noparse><b>");
    EXPECT_EQ(heard.back().FromPlayerID, ada);
    Say(bob, kClan, "Hello Ada [url]http://evil.example[/url]");
    AwaitBubbles(clan, 3);
    EXPECT_EQ(Bubbles(clan).back(), "Hello Ada [url]http://evil.example[/url]");

    // The global room: its history, and a message each way.
    Click(Window().GlobalChatTab);
    ChatRoomTab& global = Window().GlobalChat();
    AwaitBubbles(global, 1);
    EXPECT_THAT(Bubbles(global), ElementsAre("Welcome, everyone"));
    Send(global, "Hi all");
    heard = bob.Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().ChatRoomID, 0);
    Say(bob, 0, "Hi Ada");
    AwaitBubbles(global, 3);
    Look("chat-global");

    // While Ada reads the global room, what Bob says in the clan's is counted, and read once she looks.
    Say(bob, kClan, "one");
    Say(bob, kClan, "two");
    Game().Ui.WaitUntil([] { return ChatRoomNumber::ClanChatNumber() == 2; }, TimeSpan::FromSeconds(20));
    Look("chat-clan-unread");
    Click(Window().ClanChatTab);
    EXPECT_EQ(ChatRoomNumber::ClanChatNumber(), 0);
    // With the window closed, its rooms still hear and count.
    Window().Close();
    Await();
    Say(bob, 0, "anyone?");
    Game().Ui.WaitUntil([] { return ChatRoomNumber::GlobalChatNumber() == 1; }, TimeSpan::FromSeconds(20));

    // A thread of 45 posts opens on its last page; Ada pages back, replies and follows a link in a post.
    const DiscussionIDType thread =
        bob.Posts
            ->Ask(Message::CreateForumThreadAsync, bob.Login, 11, std::string("Cards <i>explained</i>"),
                  fmt::format("Start here: https://quorvel.example/cards, and [b]read[/b] it. "
                              "[img]http://127.0.0.1:{}/status.png[/img]",
                              Server->Port()))
            .Value;
    for (int post = 2; post <= 45; ++post) {
        ASSERT_FALSE(
            bob.Posts->Ask(Message::CreatePostAsync, bob.Login, thread, fmt::format("Post {} {}", post, kMarkup))
                .Error);
    }
    BackToMenu();
    Click("AccountBtn");
    Click("Help");
    Click("Contact us");
    Click("Ask the forum");
    ASSERT_EQ(Game().SceneName(), "Forums");
    Look("forums");
    ViewRowOf("Help");
    ASSERT_NE(Game().Showing<ForumScene>(), nullptr);
    Look("forum");
    // The forum's name is shown as it is written, in the title and on the tab alike.
    EXPECT_FALSE(Game().Ui.HasTextContaining("noparse"));
    ViewRowOf("Cards <i>explained</i>");
    ASSERT_EQ(Game().SceneName(), "Discussion");
    DiscussionScene& scene = Game().Shown<DiscussionScene>();
    EXPECT_EQ(scene.Shown().Discussion.Posts.front().ID, 41);
    EXPECT_TRUE(Game().Ui.HasTextContaining(fmt::format("Post 45 {}", kMarkup)));
    Look("discussion-last-page");
    Click("<< Prev");
    Click("<< Prev");
    EXPECT_EQ(scene.Shown().Discussion.Posts.front().ID, 1);
    // The subject and the first post: the address is a link, what Bob typed in brackets is markup of the forum's own.
    EXPECT_TRUE(Game().Ui.HasTextContaining("Cards <i>explained</i>"));
    auto* links = Game().Ui.Find("BBCodeLine").Get<ExternalRichTextLink>();
    ASSERT_NE(links, nullptr);
    ASSERT_EQ(links->Links.size(), 1u);
    EXPECT_EQ(links->Links[0].AbsoluteUrl, "https://quorvel.example/cards");
    // The picture Bob put in it lives on a machine of the local network, which the game does not ask for it.
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("The picture is not on the public internet"); },
                        TimeSpan::FromSeconds(20));
    EXPECT_FALSE(Game().Ui.HasTextContaining("Loading picture"));
    Look("discussion-first-page");
    Click(scene.ReplyBtn);
    Game().Fill(scene.ReplyInputField, std::string("Thanks! ") + std::string(kMarkup));
    Look("discussion-reply");
    Click(scene.SubmitReplyBtn);
    EXPECT_EQ(scene.Shown().Discussion.NumberOfPosts, 46);
    EXPECT_EQ(scene.Shown().Discussion.Posts.back().CreatedBy, ada);
    EXPECT_TRUE(Game().Ui.HasTextContaining(std::string("Thanks! ") + std::string(kMarkup)));

    // She watches the thread: Bob's next reply comes in while it is open, and a notice tells her of it.
    scene.WatchThreadToggle->SetIsOn(true);
    Await();
    ASSERT_FALSE(bob.Posts->Ask(Message::CreatePostAsync, bob.Login, thread, std::string("You are welcome")).Error);
    Game().Ui.WaitUntil([&] { return Game().Ui.HasTextContaining("You are welcome"); }, TimeSpan::FromSeconds(20));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Bob replied to the thread Cards <i>explained</i>"));
    Game().Ui.WaitUntil([] { return BannerNotification::ActiveOpt() == nullptr; }, TimeSpan::FromSeconds(30));
    Look("discussion-watched-reply");

    // A thread of her own in the same forum, its subject as she typed it.
    Back();
    ASSERT_NE(Game().Showing<ForumScene>(), nullptr);
    Click(Game().Shown<ForumScene>().CreateNewBtn);
    CreateDiscussionScene& newThread = Game().Shown<CreateDiscussionScene>();
    Game().Fill(newThread.SubjectField, std::string("Ada asks ") + std::string(kMarkup));
    Game().Fill(newThread.InputField, "How do [i]bonuses[/i] add up? </noparse><b>");
    Look("forum-new-thread");
    Click(newThread.SubmitBtn);
    ASSERT_EQ(Game().SceneName(), "Discussion");
    EXPECT_TRUE(Game().Ui.HasTextContaining(std::string("Ada asks ") + std::string(kMarkup)));
    EXPECT_TRUE(Game().Ui.HasTextContaining("How do bonuses add up? </noparse><b>"));

    // Mail to Bob from his card in the chat, then found again by searching for him.
    BackToMenu();
    Click("forum");
    Click(Window().ClanChatTab);
    const auto bobs = [&]() -> engine::Object& {
        for (engine::Object* child : Window().ClanChat().ChatContainer->Children()) {
            if (auto* bubble = child->Get<ChatRoomMessageControl>(); bubble && bubble->Shown().FromPlayerID == bob.ID) {
                return *bubble->LeftCol;
            }
        }
        throw std::runtime_error("Bob said nothing");
    };
    // His card asks for his profile in the background; its button comes with the answer.
    const auto openBobsCard = [&] {
        Click(bobs());
        Game().Ui.WaitFor("View full profile");
    };
    openBobsCard();
    Look("chat-player-card");
    Click("View full profile");
    Click("Mail");
    CreateDiscussionScene& form = Game().Shown<CreateDiscussionScene>();
    Game().Fill(form.SubjectField, std::string("Alliance ") + std::string(kMarkup));
    Game().Fill(form.InputField, "Shall we take the north together?");
    Look("mail-new");
    Click(form.SubmitBtn);
    EXPECT_EQ(Game().AlertText(), "Sent!");
    Click("Okay");
    const auto mail = bob.Posts->Ask(Message::GetPrivateMessagesAsync, bob.Login, 0, 30);
    ASSERT_EQ(mail.Value->Discussions.size(), 1u);
    const DiscussionInfo& letter = mail.Value->Discussions.front();
    EXPECT_EQ(letter.Subject, std::string("Alliance ") + std::string(kMarkup));
    ASSERT_FALSE(
        bob.Posts->Ask(Message::CreatePostAsync, bob.Login, letter.DiscussionID, std::string("Yes </noparse>!")).Error);

    BackToMenu();
    Click("AccountBtn");
    Click(Game().Ui.HasTextContaining("Mail (unread)") ? "Mail (unread)" : "Mail");
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    Look("mail");
    ViewRowOf(std::string("Alliance ") + std::string(kMarkup));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Yes </noparse>!"));
    Look("mail-thread");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Only these players are able to read or reply to this thread"));
    // From Bob's profile again: the mail form offers the earlier mail with him.
    BackToMenu();
    Click("forum");
    Click(Window().ClanChatTab);
    openBobsCard();
    Click("View full profile");
    Click("Mail");
    Click("Earlier mail");
    ASSERT_NE(Game().Showing<SearchPrivateDiscussionsScene>(), nullptr);
    EXPECT_TRUE(Game().Ui.HasTextContaining("1 results"));
    Look("mail-search");
    ViewRowOf(std::string("Alliance ") + std::string(kMarkup));
    ASSERT_EQ(Game().SceneName(), "Discussion");
    EXPECT_TRUE(Game().Ui.HasTextContaining("Shall we take the north together?"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Yes </noparse>!"));

    // Bob's own device, by clicks, while Ada speaks on the wire: her words are pushed to his window, his to her.
    Start();
    SignInOnTheDevice("bob@community.example");
    ASSERT_EQ(SignIn::CurrentPlayer().ID, bob.ID);
    // Before his chat window was ever opened on this device, the server's replies tell it of the clan room's news.
    Click("AccountBtn");
    Click("Mail");
    Game().Ui.WaitUntil([] { return ChatRoomNumber::ClanChatNumber() > 0; }, TimeSpan::FromSeconds(20));
    BackToMenu();
    Wire adaWire = SignInOnTheWire("ada@community.example");
    Click("forum");
    ChatRoomTab& bobsClan = Window().ClanChat();
    AwaitBubbles(bobsClan, 5);
    EXPECT_EQ(Bubbles(bobsClan).front(), std::string(kMarkup));
    Say(adaWire, kClan, "Bob, are you there? [b]<i>");
    AwaitBubbles(bobsClan, 6);
    EXPECT_EQ(Bubbles(bobsClan).back(), "Bob, are you there? [b]<i>");
    Look("chat-pushed");
    Send(bobsClan, "Here!");
    heard = adaWire.Heard();
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().Message, "Here!");
    EXPECT_EQ(heard.back().FromPlayerID, bob.ID);

    // Bob's mail: Ada's letter, with both posts; once read, nothing is unread, and he deletes it.
    BackToMenu();
    Click("AccountBtn");
    Click(Game().Ui.HasTextContaining("Mail (unread)") ? "Mail (unread)" : "Mail");
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    ViewRowOf(std::string("Alliance ") + std::string(kMarkup));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Shall we take the north together?"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Yes </noparse>!"));
    Back();
    Await();
    EXPECT_FALSE(Game().Ui.Has("New"));
    EXPECT_FALSE(MessageExtrasVM::Get().UnreadMailFlag);
    ViewRowOf(std::string("Alliance ") + std::string(kMarkup));
    Click(Game().Shown<DiscussionScene>().DeleteMailBtn);
    Look("mail-delete");
    Click("Delete");
    Await();
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    EXPECT_TRUE(Game().Ui.Has("No mail yet"));
    Look("mail-deleted");
    // Ada keeps her copy.
    EXPECT_EQ(adaWire.Posts->Ask(Message::GetPrivateMessagesAsync, adaWire.Login, 0, 30).Value->TotalDiscussions, 1);
}

/// The community's screens clicked on a desktop or on a phone.
struct CommunityAtEachSize : Community, testing::WithParamInterface<engine::ScreenInfo> {
    CommunityAtEachSize() { Screen = GetParam(); }
};

// New mail reaches the open screen at once: a banner says who wrote what, the account menu says unread, and the
// letter is there to read. A menu that is open as the mail and a notice come follows both.
TEST_P(CommunityAtEachSize, MailArrivingShowsABannerAndTheMenuSaysUnreadWithoutARefresh) {
    Wire ada = Join("Ada", "ada@community.example");
    Start();
    SignUp("Bob", "bob@community.example", kCommunityPassword);
    const PlayerIDType bob = SignIn::CurrentPlayer().ID;
    Click("AccountBtn");
    EXPECT_FALSE(Game().Ui.HasTextContaining("Mail (unread)"));
    EXPECT_FALSE(Game().Ui.Has("Notifications (new)"));

    // He leaves the menu open while Ada writes to him, and then invites him to her clan.
    ASSERT_FALSE(ada.Posts
                     ->Ask(Message::CreatePrivateDiscussionAsync, ada.Login, std::string("Tonight?"),
                           std::vector<PlayerIDType>{bob}, std::string("A game at eight?"))
                     .Error);
    Game().Ui.WaitUntil([] { return MessageExtrasVM::Get().UnreadMailFlag; }, TimeSpan::FromSeconds(20));
    Game().Settle();
    EXPECT_TRUE(Game().Ui.HasTextContaining("Mail from Ada: Tonight?"));
    EXPECT_TRUE(Game().Ui.HasTextContaining("Mail (unread)")) << "the open menu follows the mail";
    ClanOf(ada.ID, "Ada's Own");
    ASSERT_FALSE(ada.Posts->Ask(Message::InviteToClanAsync, ada.Login, bob).Error);
    Game().Ui.WaitUntil([] { return MessageExtrasVM::Get().UnackedInAppNotifications; }, TimeSpan::FromSeconds(20));
    Game().Settle();
    EXPECT_TRUE(Game().Ui.Has("Notifications (new)")) << "the open menu follows the notices";
    Look("mail-arrived-menu", [&] { Click("AccountBtn"); });
    Back();
    Look("mail-arrived");
    Click("AccountBtn");
    Click("Mail (unread)");
    ASSERT_NE(Game().Showing<PrivateMailScene>(), nullptr);
    ViewRowOf("Tonight?");
    EXPECT_TRUE(Game().Ui.HasTextContaining("A game at eight?"));
    Back();
    Await();
    EXPECT_FALSE(MessageExtrasVM::Get().UnreadMailFlag) << "read once opened";
}

// A player blocked from her profile loses her lines in the chat at once, and what she says meanwhile is held back;
// unblocked, every line of hers comes back in its place at once, not first when the closed window is let go of and
// the room read again.
TEST_P(CommunityAtEachSize, ABlockedPlayersLinesGoAtOnceAndComeBackAtOnceWhenSheIsUnblocked) {
    Wire ada = Join("Ada", "ada@community.example");
    Wire cat = Join("Cat", "cat@community.example");
    Say(ada, 0, "Cheap coins, ask me how");
    Say(cat, 0, "Good morning");
    Start();
    SignUp("Bob", "bob@community.example", kCommunityPassword);
    const auto openTheRoom = [&]() -> ChatRoomTab& {
        if (!ChatRoom::Of(Game().Stack()) || !Window().IsOpen()) {
            Click("forum");
        }
        if (!Window().GlobalChat().Owner().IsActiveInHierarchy()) {
            Click(Window().GlobalChatTab);
        }
        return Window().GlobalChat();
    };
    ChatRoomTab& global = openTheRoom();
    AwaitBubbles(global, 2);
    ASSERT_THAT(Bubbles(global), ElementsAre("Cheap coins, ask me how", "Good morning"));
    for (engine::Object* child : global.ChatContainer->Children()) {
        if (auto* bubble = child->Get<ChatRoomMessageControl>(); bubble && bubble->Shown().FromPlayerID == ada.ID) {
            Click(*bubble->LeftCol);
            break;
        }
    }
    Game().Ui.WaitFor("View full profile");
    Click("View full profile");
    FullProfileScene& hers = Game().Shown<FullProfileScene>();
    Click(hers.BlacklistBtn);
    Game().Ui.WaitFor("Added to block list");
    EXPECT_THAT(Bubbles(openTheRoom()), ElementsAre("Good morning")) << "her line goes at once";
    Say(ada, 0, "Still cheap");
    Say(cat, 0, "Anyone for a game?");
    AwaitBubbles(Window().GlobalChat(), 2);
    EXPECT_THAT(Bubbles(Window().GlobalChat()), ElementsAre("Good morning", "Anyone for a game?"));

    // He closes the window and takes her off the block list on the profile behind it.
    Click(Window().CloseBtn);
    Click(hers.BlacklistBtn);
    Game().Ui.WaitFor("Removed from block list");
    EXPECT_THAT(Bubbles(openTheRoom()),
                ElementsAre("Cheap coins, ask me how", "Good morning", "Still cheap", "Anyone for a game?"))
        << "her lines come back at once, in their places";
    Look("chat-unblocked");
}

INSTANTIATE_TEST_SUITE_P(AtBothSizes, CommunityAtEachSize, testing::Values(test::kDesktopScreen, test::kPhoneScreen),
                         [](const auto& info) {
                             return info.index == 0 ? std::string("Desktop") : std::string("Phone");
                         });

}  // namespace
}  // namespace quorvel
