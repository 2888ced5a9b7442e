#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/accounts/accounts.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/discussion_info.hpp"
#include "shared/protocol/community/forum_rights.hpp"

// The forums' threads and the private mail between players: discussions of numbered posts. Who may read and write
// each is decided here, before anything is read or changed.

namespace quorvel::server {

class Discussions {
public:
    static constexpr int kLongestSubject = 100;
    static constexpr int kLongestPost = 20000;
    static constexpr int kMostPerPage = 100;
    static constexpr int kMostRecipients = 20;

    explicit Discussions(Transaction& db) : _db(db) {}
    /// For the posts of a player who posts from `address`, which count against its room for a day as well as the
    /// player's (`kPostsFromAnAddress`).
    Discussions(Transaction& db, std::string address) : _db(db), _address(std::move(address)) {}

    std::vector<PublicForum> Forums();
    /// Absent for a forum that does not exist; without a forum, every forum's threads together.
    std::optional<DiscussionInfos> ForumThreads(std::optional<PlayerIDType> reader, std::optional<int> forum,
                                                int offset, int perPage);
    /// The threads of the clan's own forum, which only its members reach.
    DiscussionInfos ClanForumThreads(PlayerIDType reader, ClanIDType clan, int offset, int perPage);
    DiscussionIDType CreateClanForumThread(PlayerIDType author, ClanIDType clan, const std::string& subject,
                                           const std::string& post);
    DiscussionInfos PrivateMessages(PlayerIDType reader, int offset, int perPage);
    /// The mail that the reader and the other player both take part in, newest first.
    std::vector<DiscussionInfo> MailWith(PlayerIDType reader, PlayerIDType other);

    DiscussionIDType CreateForumThread(PlayerIDType author, int forum, const std::string& subject,
                                       const std::string& post);
    DiscussionIDType CreatePrivateDiscussion(PlayerIDType author, const std::string& subject,
                                             const std::vector<PlayerIDType>& players, const std::string& post);
    /// The socket channel of a thread's news, which those who may read it follow while it is open.
    static constexpr const char* kChannel = "Discussion_";
    /// The channel that hears of every new thread and post in the public forums, which anyone may read, and which an
    /// open community tab follows. Its notices name the forum and nothing of the thread.
    static constexpr const char* kForumsChannel = "Forums";
    /// The channel of a clan's own forum, followed by the clan's number, which only its members may follow while its
    /// list is open. Its notices name the clan alone.
    static constexpr const char* kClanForumChannel = "ClanForum_";
    bool MayFollow(std::optional<PlayerIDType> reader, DiscussionIDType discussion);

    /// Who is to hear of a new post: those who watch the thread and may still read it, besides its author.
    struct PostNews {
        std::string Subject;
        std::vector<PlayerIDType> Watchers;
        /// The public forum that the thread is in; none for mail or a clan's forum.
        std::optional<int> PublicForum;
        /// The clan whose own forum the thread is in.
        std::optional<ClanIDType> ClanForum;
    };
    PostNews CreatePost(PlayerIDType author, DiscussionIDType discussion, const std::string& post);
    void EditPost(PlayerIDType editor, DiscussionIDType discussion, int post, const std::string& text);
    void Vote(PlayerIDType voter, DiscussionIDType discussion, int post, DiscussionVote vote);
    void Watch(PlayerIDType player, DiscussionIDType discussion, bool watch);
    /// Takes the mail out of the player's list, and forgets it once nobody has it. Throws `DiscussionNotFound` for
    /// mail that the player does not have.
    void DeleteMail(PlayerIDType player, DiscussionIDType discussion);
    /// The operator takes a post's text away, and its votes, leaving a line that says so in its place so that the
    /// thread's numbering stays. False when there is no such post.
    bool RemovePost(DiscussionIDType discussion, int post);

    /// Who wrote a post that the reader may read; absent when there is no such post or the reader may not read it.
    std::optional<PlayerIDType> AuthorOf(std::optional<PlayerIDType> reader, DiscussionIDType discussion, int post);

    /// What a removed post says.
    static constexpr std::string_view kRemovedText = ForumRights::kRemovedPostText;

    /// A page of the thread, with the players it shows; absent for one that does not exist. Throws
    /// `PermissionDenied` for a reader who may not read it.
    std::optional<DiscussionForClient> Read(std::optional<PlayerIDType> reader, DiscussionIDType discussion, int offset,
                                            int perPage, bool skipMarkingRead);

private:
    struct Row {
        DiscussionIDType ID;
        DiscussionType Type{};
        std::optional<int> Forum;
        std::optional<ClanIDType> Clan;
        bool Locked = false;
        DateTime LastPost;

        ThreadStanding Standing() const { return {.Type = Type, .IsLocked = Locked, .LastPostDate = LastPost}; }
    };

    std::optional<Row> Find(DiscussionIDType discussion);
    bool MayRead(std::optional<PlayerIDType> reader, const Row& row);
    /// Throws unless the player may add a post to it now.
    void CheckMayPost(const Account& author, const Row& row);
    std::optional<PublicForum> FindForum(int forum);
    /// Counts the text that the player writes against the day's room for posts of the account and of the address.
    void SpendRoomForText(PlayerIDType writer, const std::string& text, DateTime now);
    void AddPost(DiscussionIDType discussion, PlayerIDType author, const std::string& text, DateTime now);
    std::vector<DiscussionInfo> Infos(std::optional<PlayerIDType> reader, const std::string& where,
                                      const std::vector<SqlValue>& values, int offset, int perPage);

    Transaction& _db;
    std::optional<std::string> _address;
};

/// Trims the text and throws `ArgumentError` for an empty one and `StringTooLong` past `longest` UTF-16 units.
std::string CheckedText(const std::string& text, int longest);

}  // namespace quorvel::server
