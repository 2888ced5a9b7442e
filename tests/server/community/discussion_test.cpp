/*
 * Exercises forum threads and private mail from the outside: accounts send requests through the
 * shared client, and the answers, stored notices and socket pushes are compared with what each
 * player should see. Public threads and mail use the same discussion requests for reading and
 * replying, so many checks concern who is allowed or told what. Socket tests connect and subscribe
 * before the action they observe, since they read pushes in order of arrival. Where a test needs a
 * moderator flag or a locked thread, it writes to the server's database directly.
 */
#include <gmock/gmock.h>

#include "server/accounts/accounts.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/protocol/requests/connection_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "tests/server/server_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::Field;

constexpr int kHelp = 11;   // everyone may post there
constexpr int kLadder = 9;  // only players of the ladders

// Adds the two steps that recur in these tests, opening a public thread and reading one page of a
// discussion. Both work for whichever account or login is passed in.
class Forums : public ServerTest {
protected:
    // Opens a thread in the help forum, where a new account may post, and returns its id. The text
    // given becomes post 1, so replies start at 2. A failure is noted with EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    DiscussionIDType NewThread(const Account& who, const std::string& subject, const std::string& post) {
        const auto reply = Client->Ask(Message::CreateForumThreadAsync, who.Login(), kHelp, subject, post);
        EXPECT_FALSE(reply.Error);
        return reply.Value;
    }

    // The offset counts posts, not pages: 0 starts at post 1 and 40 at post 41. An empty Auth()
    // reads as a guest. Reading mail through this as a member also clears its unread mark, so
    // inbox checks depend on when it is called.
    DiscussionForClient Page(const Auth& login, DiscussionIDType thread, int offset) {
        const auto reply =
            Client->Ask(Message::GetDiscussionAsync, login, thread, offset, Discussion::MaxPostsPerPage, false);
        EXPECT_FALSE(reply.Error);
        return reply.Value.value();
    }
};

TEST_F(Forums, AThreadOfMoreThanFortyPostsIsReadPageByPage) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const DiscussionIDType thread = NewThread(ann, "  How do cards work?  ", "[b]Asking[/b] <i>for</i> a friend");
    // Starts at 2 because the opening post is number 1, so the text "reply 7" belongs to post 7
    // and the thread ends with 45 posts. Odd numbers are Ann's and even ones Bob's, which makes
    // Ann the writer of post 45 and the name expected in LastPostBy.
    for (int i = 2; i <= 45; ++i) {
        ASSERT_FALSE(
            Client->Ask(Message::CreatePostAsync, (i % 2 ? ann : bob).Login(), thread, fmt::format("reply {}", i))
                .Error);
    }
    const DiscussionForClient first = Page(Auth(), thread, 0);  // a guest reads public threads
    // The subject was sent with blanks at both ends, which the server trims; the post's markup
    // below is left untouched.
    EXPECT_EQ(first.Discussion.Subject, "How do cards work?");
    EXPECT_EQ(first.Discussion.NumberOfPosts, 45);
    // A page holds 20 posts at most, while NumberOfPosts still counts the whole thread.
    ASSERT_EQ(first.Discussion.Posts.size(), 20U);
    EXPECT_EQ(first.Discussion.Posts[0].Text, "[b]Asking[/b] <i>for</i> a friend");  // kept as written
    // The names of a page's writers come along with it, keyed by player id; Bob wrote post 2.
    EXPECT_EQ(first.PlayerMetadata.at(bob.ID).Name, "Bob");
    // Skipping 40 of 45 posts leaves a short last page with posts 41 to 45.
    const DiscussionForClient last = Page(Auth(), thread, 40);
    EXPECT_THAT(last.Discussion.Posts, ElementsAre(Field(&DiscussionPost::ID, 41), Field(&DiscussionPost::ID, 42),
                                                   Field(&DiscussionPost::ID, 43), Field(&DiscussionPost::ID, 44),
                                                   Field(&DiscussionPost::ID, 45)));

    // The forum is optional. With kHelp only that forum is listed, without a value the list spans
    // forums, and an unknown forum such as 999 yields no list. A negative offset is an argument
    // error.
    const auto list = Client->Ask(Message::GetForumThreadsAsync, Auth(), std::optional(kHelp), 0, 50).Value.value();
    EXPECT_EQ(list.TotalDiscussions, 1);
    EXPECT_EQ(list.Discussions.at(0).NumPosts, 45);
    EXPECT_EQ(list.Discussions.at(0).LastPostBy, "Ann");
    EXPECT_EQ(Client->Ask(Message::GetForumThreadsAsync, Auth(), std::optional<int>(), 0, 50).Value->TotalDiscussions,
              1);
    EXPECT_FALSE(Client->Ask(Message::GetForumThreadsAsync, Auth(), std::optional(999), 0, 50).Value);
    EXPECT_TRUE(
        Client->Ask(Message::GetForumThreadsAsync, Auth(), std::optional(kHelp), -1, 50).Is(ErrorTypes::ArgumentError));
}

TEST_F(Forums, PostingRightsEditsAndVotesAreCheckedOnTheServer) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Three refusals with different causes: Ann has no right to post in the ladder forum, a
    // subject of one blank counts as empty, and a subject of 101 characters is too long.
    EXPECT_TRUE(Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kLadder, std::string("s"), std::string("p"))
                    .Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kHelp, std::string(" "), std::string("p"))
                    .Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(
        Client->Ask(Message::CreateForumThreadAsync, ann.Login(), kHelp, std::string(101, 's'), std::string("p"))
            .Is(ErrorTypes::StringTooLong));
    const DiscussionIDType thread = NewThread(ann, "Subject", "First");

    // Bob's refused edit comes before Ann's own, and the text read back at the end must be hers.
    EXPECT_TRUE(Client->Ask(Message::EditPostAsync, bob.Login(), thread, 1, std::string("mine now"))
                    .Is(ErrorTypes::PermissionDenied));
    EXPECT_FALSE(Client->Ask(Message::EditPostAsync, ann.Login(), thread, 1, std::string("First, edited")).Error);
    // Bob may vote on Ann's post, but Ann may not vote on her own. Post 9 does not exist in this
    // thread of one post, so a vote there is an argument error rather than a question of rights.
    EXPECT_FALSE(Client->Ask(Message::ForumVoteAsync, bob.Login(), thread, 1, DiscussionVote::Up).Error);
    EXPECT_TRUE(Client->Ask(Message::ForumVoteAsync, ann.Login(), thread, 1, DiscussionVote::Up)
                    .Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(
        Client->Ask(Message::ForumVoteAsync, bob.Login(), thread, 9, DiscussionVote::Up).Is(ErrorTypes::ArgumentError));
    EXPECT_FALSE(Client->Ask(Message::WatchForumThreadAsync, bob.Login(), thread, true).Error);

    // Read as Bob, since the watch being checked is his. One read then shows the results of the
    // edit, the vote and the watch together.
    const DiscussionForClient read = Page(bob.Login(), thread, 0);
    const DiscussionPost& post = read.Discussion.Posts.at(0);
    EXPECT_EQ(post.Text, "First, edited");
    EXPECT_TRUE(post.EditedDateOpt);
    // Votes are keyed by the voter's id, so one player's vote can be looked up directly.
    EXPECT_EQ(post.VotesOpt->at(bob.ID), DiscussionVote::Up);
    // The watchers arrive as text in the form of a list: a lone watcher with id 7 would read
    // "[7]".
    EXPECT_EQ(read.WatchingOpt, fmt::format("[{}]", bob.ID));
}

TEST_F(Forums, AWatchedThreadTellsItsWatchersOfEachReplyButNotTheReplysAuthor) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account cat = MakeAccount("cat@example.org", "Cat");
    const DiscussionIDType thread = NewThread(ann, "Openings", "First");
    // Ann and Bob watch; Cat does not, so she must stay without notices even though she replies.
    for (const Account& who : {ann, bob}) {
        ASSERT_FALSE(Client->Ask(Message::WatchForumThreadAsync, who.Login(), thread, true).Error);
    }
    // Connected before the first reply, so that the push for Cat's post finds the device online.
    SocketClient bobsDevice(Port(), bob.Cookie());
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, cat.Login(), thread, std::string("Second")).Error);
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), thread, std::string("Third")).Error);

    // Newest first. Cat's reply gives a notice to Ann and Bob, while Bob's own reply gives one to
    // Ann only, which makes two for her and one for him.
    EXPECT_THAT(NoticeSubjects(ann),
                ElementsAre("Bob replied to the thread Openings", "Cat replied to the thread Openings"));
    EXPECT_THAT(NoticeSubjects(bob), ElementsAre("Cat replied to the thread Openings"));
    EXPECT_THAT(NoticeSubjects(cat), testing::IsEmpty());
    // Bob's device gets one push, for Cat's reply. The wait of 300 milliseconds after it shows
    // that his own reply sent him nothing.
    const std::optional<nlohmann::json> pushed = NextNotice(bobsDevice);
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->at("Data").at("DiscussionID"), thread.GetValue());
    EXPECT_FALSE(NextNotice(bobsDevice, std::chrono::milliseconds(300)));

    // One who stops watching hears no more.
    ASSERT_FALSE(Client->Ask(Message::WatchForumThreadAsync, ann.Login(), thread, false).Error);
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, cat.Login(), thread, std::string("Fourth")).Error);
    // Still the two notices from before; Cat's fourth post added none.
    EXPECT_EQ(NoticeSubjects(ann).size(), 2u);
}

// The thread's screen offers the editor to the author and to a player who may edit any post; the server holds to
// the same rule.
TEST_F(Forums, APlayerWhoMayEditAnyPostEditsAnotherOnesPostUntilTheThreadIsLocked) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account mod = MakeAccount("mod@example.org", "Mod");
    // The flag is set on the stored account itself. The account is loaded, changed and saved
    // within one write, so the rest of its data is kept.
    Core().Db.Write([&](server::Transaction& db) {
        server::Account account = server::Accounts(db).Get(mod.ID);
        account.Player.Flags.Enable(PlayerFlags::CanEditAnyPost);
        server::Accounts(db).Save(account);
    });
    const DiscussionIDType thread = NewThread(ann, "Subject", "First");
    // Tries to replace the text of post 1, Ann's, as the given player. The reply is returned
    // unchecked, so each caller can expect either success or a refusal.
    const auto edit = [&](const Account& who, const std::string& text) {
        return Client->Ask(Message::EditPostAsync, who.Login(), thread, 1, text);
    };

    // Bob, who is neither the author nor flagged, shows that the flag is what lets Mod through
    // next.
    EXPECT_TRUE(edit(bob, "mine now").Is(ErrorTypes::PermissionDenied));
    EXPECT_FALSE(edit(mod, "Tidied by a moderator").Error);
    EXPECT_EQ(Page(ann.Login(), thread, 0).Discussion.Posts.at(0).Text, "Tidied by a moderator");

    // Locks the thread by SQL, with its id bound as a parameter in the 64-bit integer form.
    Core().Db.Write([&](server::Transaction& db) {
        db.Execute("UPDATE discussions SET locked = 1 WHERE id = ?", {std::int64_t{thread.GetValue()}});
    });
    // The lock outranks both rights: neither the flag nor authorship allows an edit any more, and
    // Bob's vote, which needs neither, is refused as well.
    EXPECT_TRUE(edit(mod, "again").Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(edit(ann, "again").Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::ForumVoteAsync, bob.Login(), thread, 1, DiscussionVote::Up)
                    .Is(ErrorTypes::PermissionDenied));
}

TEST_F(Forums, MailIsReadOnlyByItsMembersAndFoundBySearch) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const Account eve = MakeAccount("eve@example.org", "Eve");
    // The list names the recipients only; the sender becomes a member without being named, as the
    // member list read further down shows.
    const auto made = Client->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Alliance?"),
                                  std::vector<PlayerIDType>{bob.ID}, std::string("Shall we?"));
    ASSERT_FALSE(made.Error);
    const DiscussionIDType mail = made.Value;
    // Mail addressed to nobody but its sender is refused as a bad argument, whereas an unknown
    // player id gives a not-found error of its own.
    EXPECT_TRUE(Client
                    ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Me"),
                          std::vector<PlayerIDType>{ann.ID}, std::string("Note"))
                    .Is(ErrorTypes::ArgumentError));
    EXPECT_TRUE(Client
                    ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Ghost"),
                          std::vector<PlayerIDType>{PlayerIDType(987654)}, std::string("Hi"))
                    .Is(ErrorTypes::ServerPlayerKeyNotFound));

    // Bob has it unread until he reads it; Eve can neither read nor answer it.
    auto inbox = Client->Ask(Message::GetPrivateMessagesAsync, bob.Login(), 0, 30).Value.value();
    // A count of one also shows that the two refused mails left nothing in Ann's dealings with
    // Bob's inbox. Listing the inbox does not mark mail as read.
    ASSERT_EQ(inbox.TotalDiscussions, 1);
    EXPECT_TRUE(inbox.Discussions.at(0).Unread);
    EXPECT_TRUE(
        Client->Ask(Message::GetDiscussionAsync, eve.Login(), mail, 0, 20, false).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(Client->Ask(Message::GetDiscussionAsync, Auth(), mail, 0, 20, false).Is(ErrorTypes::PermissionDenied));
    EXPECT_TRUE(
        Client->Ask(Message::CreatePostAsync, eve.Login(), mail, std::string("hi")).Is(ErrorTypes::PermissionDenied));
    // This read is the step that clears Bob's unread mark, so it has to stand between the two
    // inbox requests.
    EXPECT_EQ(Page(bob.Login(), mail, 0).Discussion.PrivateDiscussionPlayerIDsOpt,
              (std::vector<PlayerIDType>{ann.ID, bob.ID}));
    inbox = Client->Ask(Message::GetPrivateMessagesAsync, bob.Login(), 0, 30).Value.value();
    EXPECT_FALSE(inbox.Discussions.at(0).Unread);

    // A reply makes the mail unread for the other member, here Ann, who had started it.
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), mail, std::string("Yes.")).Error);
    EXPECT_TRUE(Client->Ask(Message::GetPrivateMessagesAsync, ann.Login(), 0, 30).Value->Discussions.at(0).Unread);

    // Search takes the other player's id and looks only through the caller's own mail. Ann finds
    // the mail she shares with Bob, while Eve gets an empty list for the same id, not an error.
    EXPECT_THAT(Client->Ask(Message::SearchPrivateDiscussionsAsync, ann.Login(), bob.ID).Value.value(),
                ElementsAre(Field(&DiscussionInfo::DiscussionID, mail)));
    EXPECT_TRUE(Client->Ask(Message::SearchPrivateDiscussionsAsync, eve.Login(), bob.ID).Value->empty());
    EXPECT_TRUE(Client->Ask(Message::GetPrivateMessagesAsync, eve.Login(), 0, 30).Value->Discussions.empty());
}

TEST_F(Forums, MailTellsTheDevicesOfItsOtherMembersAsItArrives) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Both devices connect before the mail is sent. Ann's is open from the start too, so a push
    // about her own mail would arrive ahead of Bob's answer.
    SocketClient annsDevice(Port(), ann.Cookie());
    SocketClient bobsDevice(Port(), bob.Cookie());
    const DiscussionIDType mail = Client
                                      ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Hi"),
                                            std::vector<PlayerIDType>{bob.ID}, std::string("Hello"))
                                      .Require();
    const std::optional<nlohmann::json> told = NextGenericDown(bobsDevice);
    ASSERT_TRUE(told);
    EXPECT_EQ(told->at("command"), "MailArrived");
    EXPECT_EQ(told->at("Subject"), "Hi");
    EXPECT_EQ(told->at("From"), "Ann");
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), mail, std::string("Hey")).Error);
    // The first push Ann's device sees is from Bob, so her own opening mail was not announced to
    // her.
    const std::optional<nlohmann::json> answered = NextGenericDown(annsDevice);
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->at("From"), "Bob");
    EXPECT_FALSE(NextGenericDown(bobsDevice, std::chrono::milliseconds(300))) << "a writer is not told of their own";
}

// Anyone, signed in or not, may follow the public forums and hears of each new thread and post there by its forum
// alone; mail says nothing on that channel.
TEST_F(Forums, ThePublicForumsTellTheirFollowersOfNewThreadsAndPostsButNotOfMail) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Without a cookie the socket belongs to nobody signed in; only Bob's carries an account.
    SocketClient guest(Port());
    SocketClient bobsDevice(Port(), bob.Cookie());
    SocketClient stranger(Port());
    // The answer to a subscription holds the channels that were refused, so an empty one means
    // success. The unknown "Forums_1" is therefore expected to appear in the stranger's answer.
    for (SocketClient* device : {&guest, &bobsDevice}) {
        ASSERT_TRUE(device->Ask(Message::SubscribeAsync, std::vector<std::string>{"Forums"}).Value->empty());
    }
    EXPECT_TRUE(stranger.Ask(Message::SubscribeAsync, std::vector<std::string>{"Forums_1"}).Value->contains("Forums_1"))
        << "no such channel";
    // Takes the next push from the device and checks it against the forum. The size of 2 proves
    // that it carries nothing besides the command and the forum number, so neither subject nor
    // text leaks into it. No push in time counts as false.
    const auto toldOf = [](SocketClient& device, int forum) {
        const std::optional<nlohmann::json> pushed = NextGenericDown(device);
        return pushed && pushed->at("command") == "ForumPosted" && pushed->at("ForumID") == forum &&
               pushed->size() == 2;
    };

    const DiscussionIDType thread = NewThread(ann, "Openings", "First");
    EXPECT_TRUE(toldOf(guest, kHelp)) << "a new thread";
    EXPECT_TRUE(toldOf(bobsDevice, kHelp)) << "a new thread";
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), thread, std::string("Second")).Error);
    EXPECT_TRUE(toldOf(guest, kHelp)) << "a reply, to its writer's devices too";
    EXPECT_TRUE(toldOf(bobsDevice, kHelp)) << "a reply, to its writer's devices too";
    // A post of one blank is refused, and the silence that follows shows that followers hear only
    // of posts that were stored.
    EXPECT_TRUE(Client->Ask(Message::CreatePostAsync, bob.Login(), thread, std::string(" ")).Error.has_value());
    EXPECT_FALSE(NextGenericDown(guest, std::chrono::milliseconds(300))) << "a refused post is not told";

    const DiscussionIDType mail = Client
                                      ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Secret"),
                                            std::vector<PlayerIDType>{bob.ID}, std::string("Hello"))
                                      .Require();
    // Covers a reply to mail as well as its creation, since replies to mail and to public threads
    // go through the same request.
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, ann.Login(), mail, std::string("Again")).Error);
    EXPECT_FALSE(NextGenericDown(guest, std::chrono::milliseconds(300))) << "mail is not told on the forums' channel";
    // The stranger's socket is read here for the first time since its refused subscription, so
    // this covers the public posts as well as the mail.
    EXPECT_FALSE(NextGenericDown(stranger, std::chrono::milliseconds(100)));
}

// Whoever has a thread open hears of each reply, edit and vote there by the thread's number alone, so that the page
// is read again; the forums' channel, whose row shows no text or vote, hears only of new posts.
TEST_F(Forums, AnOpenThreadHearsOfItsEditsAndVotesAndTheForumsChannelOnlyOfNewPosts) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const DiscussionIDType thread = NewThread(ann, "Openings", "First");
    // The sockets subscribe after the thread exists, so its creation is not among the pushes they
    // read.
    SocketClient reader(Port());
    SocketClient forums(Port());
    // The channel name is built from the thread's id: thread 7 is followed as "Discussion_7".
    const std::string channel = fmt::format("Discussion_{}", thread.GetValue());
    ASSERT_TRUE(reader.Ask(Message::SubscribeAsync, std::vector<std::string>{channel}).Value->empty());
    ASSERT_TRUE(forums.Ask(Message::SubscribeAsync, std::vector<std::string>{"Forums"}).Value->empty());
    // Reads one push from the reader per call, so each call has to follow exactly one accepted
    // change. With two fields allowed, the push can name the thread but not carry the new text or
    // vote.
    const auto updated = [&] {
        const std::optional<nlohmann::json> pushed = NextGenericDown(reader);
        return pushed && pushed->at("command") == "DiscussionUpdated" &&
               pushed->at("DiscussionID") == thread.GetValue() && pushed->size() == 2;
    };

    ASSERT_FALSE(Client->Ask(Message::EditPostAsync, ann.Login(), thread, 1, std::string("First, edited")).Error);
    EXPECT_TRUE(updated()) << "an edit";
    ASSERT_FALSE(Client->Ask(Message::ForumVoteAsync, bob.Login(), thread, 1, DiscussionVote::Up).Error);
    EXPECT_TRUE(updated()) << "a vote";
    // Both are refused for lack of rights: Ann votes on her own post and Bob edits hers.
    EXPECT_TRUE(Client->Ask(Message::ForumVoteAsync, ann.Login(), thread, 1, DiscussionVote::Up).Error.has_value());
    EXPECT_TRUE(Client->Ask(Message::EditPostAsync, bob.Login(), thread, 1, std::string("mine")).Error.has_value());
    EXPECT_FALSE(NextGenericDown(reader, std::chrono::milliseconds(300))) << "a refused vote or edit is not told";
    // Checked before the reply below, which is the first thing this channel may announce.
    EXPECT_FALSE(NextGenericDown(forums, std::chrono::milliseconds(100))) << "edits and votes change no row";

    // One reply reaches both channels, each with its own command: DiscussionUpdated for the open
    // thread and ForumPosted for the forums.
    ASSERT_FALSE(Client->Ask(Message::CreatePostAsync, bob.Login(), thread, std::string("Second")).Error);
    EXPECT_TRUE(updated()) << "a reply";
    const std::optional<nlohmann::json> posted = NextGenericDown(forums);
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->at("command"), "ForumPosted");
}

TEST_F(Forums, DeletedMailLeavesOnlyTheDeletersListAndIsForgottenOnceNobodyHasIt) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    const DiscussionIDType mail = Client
                                      ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Truce"),
                                            std::vector<PlayerIDType>{bob.ID}, std::string("Until spring"))
                                      .Value;
    // Deleting is for mail and for its members. A public thread, even the caller's own, and mail
    // the caller has no part in are both answered as not found.
    const DiscussionIDType thread = NewThread(ann, "Public", "Not mail");
    EXPECT_TRUE(
        Client->Ask(Message::DeletePrivateDiscussionAsync, ann.Login(), thread).Is(ErrorTypes::DiscussionNotFound));
    EXPECT_TRUE(Client->Ask(Message::DeletePrivateDiscussionAsync, MakeAccount("eve@example.org").Login(), mail)
                    .Is(ErrorTypes::DiscussionNotFound));

    // Deletion removes Ann's membership only: she loses the mail from her list and the right to
    // read it, and a second attempt finds nothing, while Bob can still read the text.
    ASSERT_FALSE(Client->Ask(Message::DeletePrivateDiscussionAsync, ann.Login(), mail).Error);
    EXPECT_TRUE(Client->Ask(Message::GetPrivateMessagesAsync, ann.Login(), 0, 30).Value->Discussions.empty());
    EXPECT_TRUE(
        Client->Ask(Message::GetDiscussionAsync, ann.Login(), mail, 0, 20, false).Is(ErrorTypes::PermissionDenied));
    EXPECT_EQ(Page(bob.Login(), mail, 0).Discussion.Posts.at(0).Text, "Until spring");
    EXPECT_TRUE(
        Client->Ask(Message::DeletePrivateDiscussionAsync, ann.Login(), mail).Is(ErrorTypes::DiscussionNotFound));

    // Bob is the last member, so his deletion takes the posts and member rows with it.
    ASSERT_FALSE(Client->Ask(Message::DeletePrivateDiscussionAsync, bob.Login(), mail).Error);
    // Counts the rows a table still holds for this mail. The table name is formatted into the
    // query because SQL parameters can stand only for values; the id is bound.
    const auto remaining = [&](const char* table) {
        return Core().Db.Read([&](server::Transaction& db) {
            return *db.Integer(fmt::format("SELECT COUNT(*) FROM {} WHERE discussion = ?", table),
                               {std::int64_t{mail.GetValue()}});
        });
    };
    EXPECT_EQ(remaining("discussion_posts"), 0);
    EXPECT_EQ(remaining("discussion_members"), 0);
    EXPECT_FALSE(Client->Ask(Message::GetDiscussionAsync, bob.Login(), mail, 0, 20, false).Value);
}

TEST_F(Forums, RepliesTellWhetherMailWaitsWhenTheDeviceAsks) {
    const Account ann = MakeAccount("ann@example.org", "Ann");
    const Account bob = MakeAccount("bob@example.org", "Bob");
    // Builds a request frame by hand, because the extras with the next check time have to be set.
    // They go in after the header and before the arguments, and the reply's extras are likewise
    // read first. The result is empty when the reply says nothing about mail.
    const auto mailCheck = [&](const Account& who, DateTime nextCheck) {
        BinaryIO writer = FrameHeader{Message::GetPrivateMessagesAsync.Type, 99}.StartFrame();
        MessageExtrasUp up;
        up.NextMailCheck = nextCheck;
        writer.Bare(up);
        writer.Write(who.Login(), 0, 30);
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        return extras ? extras->UnreadMailOpt : std::nullopt;
    };
    // Taken before the checks, so a NextCheck later than this is bound to be a freshly set time.
    const DateTime now = TimeZk::UtcNow();
    // A default DateTime makes the check due at once. With no mail yet, the answer is present and
    // says false, which differs from no answer at all.
    EXPECT_FALSE(mailCheck(bob, DateTime()).value().HasUnreadMail);
    const DiscussionIDType mail =
        Client
            ->Ask(Message::CreatePrivateDiscussionAsync, ann.Login(), std::string("Alliance?"),
                  std::vector<PlayerIDType>{bob.ID}, std::string("Shall we?"))
            .Require();
    const std::optional<UnreadMailCheckResults> due = mailCheck(bob, DateTime());
    ASSERT_TRUE(due);
    EXPECT_TRUE(due->HasUnreadMail);
    EXPECT_FALSE(due->UnackedInAppNotifications);
    EXPECT_GT(due->NextCheck, now);
    // The writer has read what she wrote; until the next check is due, nothing is said.
    EXPECT_FALSE(mailCheck(ann, DateTime()).value().HasUnreadMail);
    // Bob's mail is still unread, yet the time he sends has not come, so the reply leaves the
    // check out.
    EXPECT_FALSE(mailCheck(bob, due->NextCheck));

    // A write's reply tells the mail as the write left it: unread beside a write that leaves it be, and none once
    // the write itself has taken it away.
    const auto writesMailCheck = [&](auto message, auto... arguments) {
        BinaryIO writer = FrameHeader{message.Type, 98}.StartFrame();
        MessageExtrasUp up;
        up.NextMailCheck = DateTime();
        writer.Bare(up);
        writer.Write(bob.Login(), arguments...);
        const PostClient::Answer answer = Client->Post(writer.TakeBytes());
        OpenedFrame reply(answer.Body);
        const auto extras = reply.Reader.Read<std::optional<MessageExtrasDown>>();
        // The status byte comes right after the extras, so it can be read only once they have been
        // taken from the stream.
        EXPECT_NE(reply.Reader.Read<std::uint8_t>(), kErrorStatus) << "the write's own answer follows its extras";
        return extras ? extras->UnreadMailOpt : std::nullopt;
    };
    // Changing the time zone does not touch mail, so Bob's stays unread.
    const std::optional<UnreadMailCheckResults> besideAWrite = writesMailCheck(Message::ChangeTimezoneAsync, 60);
    ASSERT_TRUE(besideAWrite);
    EXPECT_TRUE(besideAWrite->HasUnreadMail);
    EXPECT_GT(besideAWrite->NextCheck, now);
    // This was Bob's only mail. An answer worked out before the deletion would still say unread,
    // so false shows that the check follows the write.
    const std::optional<UnreadMailCheckResults> deleted = writesMailCheck(Message::DeletePrivateDiscussionAsync, mail);
    ASSERT_TRUE(deleted);
    EXPECT_FALSE(deleted->HasUnreadMail);
}

}  // namespace
}  // namespace quorvel::test
