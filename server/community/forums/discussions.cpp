/*
 * Keeps public forum threads, clan forum threads and private mail in one set of tables, told apart
 * by a discussion's type. Changes to an existing thread mostly load its `Row` with `Find`, put it
 * to `MayRead` or the stricter `CheckMayPost`, and only then touch its posts, votes, watchers or
 * members. The three ways to start a thread insert an empty discussion and hand its first text to
 * `AddPost`, which numbers posts, moves the thread's last-post fields and sets unread marks. Lists
 * go through `Infos`, while `Read` gathers a single thread. All of it works through the
 * transaction in `_db`, and where mail changes for a player, the kept reads of that player's mail
 * are dropped too.
 */
#include "server/community/forums/discussions.hpp"

#include <algorithm>

#include "server/accounts/daily_room.hpp"
#include "server/net/rate_limits.hpp"
#include "server/operating/server_settings.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/community/forum_rights.hpp"

namespace quorvel::server {
namespace {

// Times are stored as UTC ticks, so the kind has to be given back when they are read.
DateTime PostTime(std::int64_t ticks) {
    return DateTime(ticks, DateTimeKind::Utc);
}

// Refuses a negative offset and a page size outside 1 to `kMostPerPage`. An offset beyond the last
// row passes and gives an empty page.
void CheckPage(int offset, int perPage) {
    Require(offset >= 0 && perPage > 0 && perPage <= Discussions::kMostPerPage, ErrorTypes::ArgumentError);
}

// An account that is missing and one marked deleted both show as "(deleted)", so a list can still
// name the writer of an old thread.
std::string NameOf(Transaction& db, PlayerIDType player) {
    const std::optional<Account> account = Accounts(db).Find(player);
    return account && !account->Deleted ? account->Player.DisplayName(std::nullopt) : std::string("(deleted)");
}

}  // namespace

// Trims before testing, so text of nothing but white space counts as empty. The limit is in UTF-16
// units, not bytes or characters: a character outside the basic plane counts as two, so 16 of them
// make 32 and fail a limit of 30. Callers must store the returned text, since the argument stays
// untrimmed.
std::string CheckedText(const std::string& text, int longest) {
    std::string trimmed = Trim(text);
    Require(!trimmed.empty(), ErrorTypes::ArgumentError);
    Require(Utf16Length(trimmed) <= longest, ErrorTypes::StringTooLong);
    return trimmed;
}

std::vector<PublicForum> Discussions::Forums() {
    Rows rows = _db.Query("SELECT id, name, description, flag_to_post FROM forums ORDER BY id");
    std::vector<PublicForum> forums;
    while (rows.executeStep()) {
        PublicForum& forum = forums.emplace_back();
        forum.ID = rows.getColumn(0).getInt();
        forum.Name = rows.getColumn(1).getString();
        forum.Description = rows.getColumn(2).getString();
        // A null flag leaves `FlagToPost` as a new `PublicForum` has it, which keeps "no flag
        // given" apart from a stored number.
        if (!rows.getColumn(3).isNull()) {
            forum.FlagToPost = static_cast<PlayerFlags>(rows.getColumn(3).getInt());
        }
    }
    return forums;
}

// Reads all forums and picks one by its number. The found forum can be moved out because the list
// is a temporary of this call.
std::optional<PublicForum> Discussions::FindForum(int forum) {
    for (PublicForum& found : Forums()) {
        if (found.ID == forum) {
            return std::move(found);
        }
    }
    return std::nullopt;
}

// Loads just what the permission checks and callers need to decide. `Forum` and `Clan` stay empty
// where the column is null, and a missing discussion gives an empty result rather than an error.
std::optional<Discussions::Row> Discussions::Find(DiscussionIDType discussion) {
    Rows rows =
        _db.Query("SELECT type, forum, clan, locked, last_post FROM discussions WHERE id = ?", {Id(discussion)});
    if (!rows.executeStep()) {
        return std::nullopt;
    }
    Row row{.ID = discussion,
            .Type = static_cast<DiscussionType>(rows.getColumn(0).getInt()),
            .Locked = rows.getColumn(3).getInt() != 0,
            .LastPost = PostTime(rows.getColumn(4).getInt64())};
    if (!rows.getColumn(1).isNull()) {
        row.Forum = rows.getColumn(1).getInt();
    }
    if (!rows.getColumn(2).isNull()) {
        row.Clan = ClanIDType(rows.getColumn(2).getInt());
    }
    return row;
}

// Decides who may see a thread: anyone for a public one, even signed out; those with a member row
// for private mail; the clan's present members for a clan forum. Nothing is remembered between
// calls, so leaving a clan or deleting a mail ends access at once. An unknown type is refused.
bool Discussions::MayRead(std::optional<PlayerIDType> reader, const Row& row) {
    switch (row.Type) {
        case DiscussionType::PublicForum: return true;
        case DiscussionType::PrivateDiscussion:
            return reader && _db.Integer("SELECT 1 FROM discussion_members WHERE discussion = ? AND account = ?",
                                         {Id(row.ID), Id(*reader)});
        case DiscussionType::ClanForum: {
            const std::optional<Account> account = reader ? Accounts(_db).Find(*reader) : std::nullopt;
            // The clan is read from the player's own record. A row that names no clan is readable
            // by nobody, whatever the comparison would give.
            return account && row.Clan && account->Player.ClanID == row.Clan;
        }
        default: return false;
    }
}

// Stricter than `MayRead`, which it asks first: the forum's rules for replies must also find no
// reason against the author. Each failure throws the same `PermissionDenied`, so the caller does
// not learn which rule refused.
void Discussions::CheckMayPost(const Account& author, const Row& row) {
    Require(MayRead(author.ID(), row), ErrorTypes::PermissionDenied);
    const std::optional<PublicForum> forum = row.Forum ? FindForum(*row.Forum) : std::nullopt;
    // Clan threads and private mail pass a null forum to the reply rules below. A public thread
    // whose forum is not found must therefore be stopped here, or it would reach those rules
    // looking as they do.
    Require(row.Type != DiscussionType::PublicForum || forum.has_value(), ErrorTypes::PermissionDenied);
    Require(!ForumRights::WhyNoReply(author.Player, row.Standing(), forum ? &*forum : nullptr, true),
            ErrorTypes::PermissionDenied);
}

// Answers false for a discussion that does not exist, where most other methods throw.
bool Discussions::MayFollow(std::optional<PlayerIDType> reader, DiscussionIDType discussion) {
    const std::optional<Row> row = Find(discussion);
    return row && MayRead(reader, *row);
}

// Takes the text out of the day's allowance for its writer. The size is in bytes of the string,
// unlike the UTF-16 units of `CheckedText`, so a text within the length limit may use more room
// than its length suggests.
void Discussions::SpendRoomForText(PlayerIDType writer, const std::string& text, DateTime now) {
    const auto bytes = static_cast<std::int64_t>(text.size());
    SpendDailyRoom(_db, kPostsOfAnAccount, std::to_string(writer.GetValue()), bytes, now);
    // With a known address the same bytes are charged a second time under it, so accounts writing
    // from one address share that allowance. Without one, only the account is charged.
    if (_address) {
        SpendDailyRoom(_db, kPostsFromAnAddress, AddressKey(*_address), bytes, now);
    }
}

// Adds a post to a discussion whose row must already exist. It checks neither rights nor text, so
// callers do both first. `now` is passed in so that a new thread and its first post carry the same
// time.
void Discussions::AddPost(DiscussionIDType discussion, PlayerIDType author, const std::string& text, DateTime now) {
    SpendRoomForText(author, text, now);
    // The thread's row is changed before its next number is read, so that of two servers posting to it at once the
    // second waits for the first and, finding its row changed, tries again once the first's post is there to count.
    _db.Execute("UPDATE discussions SET posts = posts + 1, last_post = ?, last_post_by = ? WHERE id = ?",
                {now.Ticks(), Id(author), Id(discussion)});
    // Numbers start at 1 within each discussion and follow the highest one there: no posts gives 0
    // + 1 = 1, and a highest number of 7 gives 8. `RemovePost` keeps the row, so a removed post's
    // number is not given out again.
    const std::int64_t number =
        _db.Integer("SELECT COALESCE(MAX(number), 0) + 1 FROM discussion_posts WHERE discussion = ?", {Id(discussion)})
            .value_or(1);
    _db.Execute("INSERT INTO discussion_posts (discussion, number, author, created, text) VALUES (?, ?, ?, ?, ?)",
                {Id(discussion), number, Id(author), now.Ticks(), text});
    // Everyone else in a private discussion has something new to read.
    Rows members = _db.Query("SELECT account FROM discussion_members WHERE discussion = ?", {Id(discussion)});
    while (members.executeStep()) {
        // The author's kept mail is dropped as well, since the update below also changes the
        // author's own row. Discussions without member rows pass through this loop and that update
        // untouched.
        _db.DropKept(PlayerIDType(members.getColumn(0).getInt()), KeptReads::Mail);
    }
    // Writing counts as having read: with members 3, 5 and 9 and a post by 5, the marks of 3 and 9
    // become 1 and that of 5 becomes 0.
    _db.Execute("UPDATE discussion_members SET unread = CASE WHEN account != ? THEN 1 ELSE 0 END WHERE discussion = ?",
                {Id(author), Id(discussion)});
}

// Starts a public thread. The forum, the author's right to post there and both texts are checked
// before the first write.
DiscussionIDType Discussions::CreateForumThread(PlayerIDType authorID, int forumID, const std::string& subject,
                                                const std::string& post) {
    const Account author = Accounts(_db).Get(authorID);
    const std::optional<PublicForum> forum = FindForum(forumID);
    Require(forum.has_value(), ErrorTypes::ArgumentError);
    const std::optional<PublicForum::CannotPostToForumReason> cannotPost = forum->CanPostToForum(author.Player);
    Require(!cannotPost.has_value(), ErrorTypes::PermissionDenied);
    const std::string title = CheckedText(subject, kLongestSubject);
    const std::string text = CheckedText(post, kLongestPost);
    const DateTime now = TimeZk::UtcNow();
    // The row starts with 0 posts because `AddPost` counts the first one; starting at 1 would
    // leave the total one too high.
    _db.Execute(
        "INSERT INTO discussions (type, forum, subject, created_by, created, last_post_by, last_post, posts) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        {std::int64_t{static_cast<int>(DiscussionType::PublicForum)}, std::int64_t{forumID}, title, Id(authorID),
         now.Ticks(), Id(authorID), now.Ticks()});
    // The new id has to be taken before `AddPost` runs, since that inserts a row of its own and
    // would change the last inserted id.
    const DiscussionIDType id(static_cast<int>(_db.LastInsertRowID()));
    AddPost(id, authorID, text, now);
    return id;
}

// Starts a mail between the author and the named players. A single recipient who is missing or
// deleted refuses the whole mail, before anything is written.
DiscussionIDType Discussions::CreatePrivateDiscussion(PlayerIDType authorID, const std::string& subject,
                                                      const std::vector<PlayerIDType>& players,
                                                      const std::string& post) {
    // The limit counts the names as they were sent, before repeated ones are merged.
    Require(!players.empty() && players.size() <= kMostRecipients, ErrorTypes::ArgumentError);
    std::vector<PlayerIDType> members{authorID};
    for (const PlayerIDType named : players) {
        // The id that was named may stand for another account, so the lookup and the test for
        // duplicates use the result. Where ids stand for themselves, author 7 naming 7, 9 and 9
        // gives the members 7 and 9.
        const PlayerIDType player = AccountMeant(_db, named);
        const std::optional<Account> account = Accounts(_db).Find(player);
        Require(account && !account->Deleted, ErrorTypes::ServerPlayerKeyNotFound);
        if (std::ranges::find(members, player) == members.end()) {
            members.push_back(player);
        }
    }
    // The author is in the list from the start, so naming only oneself leaves one member and is
    // refused.
    Require(members.size() > 1, ErrorTypes::ArgumentError);
    const std::string title = CheckedText(subject, kLongestSubject);
    const std::string text = CheckedText(post, kLongestPost);
    const DateTime now = TimeZk::UtcNow();
    _db.Execute(
        "INSERT INTO discussions (type, subject, created_by, created, last_post_by, last_post, posts) "
        "VALUES (?, ?, ?, ?, ?, ?, 0)",
        {std::int64_t{static_cast<int>(DiscussionType::PrivateDiscussion)}, title, Id(authorID), now.Ticks(),
         Id(authorID), now.Ticks()});
    const DiscussionIDType id(static_cast<int>(_db.LastInsertRowID()));
    // The member rows must exist before `AddPost`, which sets unread marks on the rows it finds.
    // Inserted afterwards, they would all stay at 0 and no recipient would see new mail.
    for (const PlayerIDType member : members) {
        _db.Execute("INSERT INTO discussion_members (discussion, account, unread) VALUES (?, ?, 0)",
                    {Id(id), Id(member)});
    }
    AddPost(id, authorID, text, now);
    return id;
}

// Adds a reply and returns what a caller needs to tell others of it: the subject, the watchers
// apart from the author, and the public forum or clan that it belongs to.
Discussions::PostNews Discussions::CreatePost(PlayerIDType authorID, DiscussionIDType discussion,
                                              const std::string& post) {
    const std::optional<Row> row = Find(discussion);
    Require(row.has_value(), ErrorTypes::ArgumentError);
    CheckMayPost(Accounts(_db).Get(authorID), *row);
    AddPost(discussion, authorID, CheckedText(post, kLongestPost), TimeZk::UtcNow());
    PostNews news;
    Rows subject = _db.Query("SELECT subject FROM discussions WHERE id = ?", {Id(discussion)});
    if (subject.executeStep()) {
        news.Subject = subject.getColumn(0).getString();
    }
    // The author is left out here, so one who watches the thread gets no news of their own post.
    Rows watchers = _db.Query(
        "SELECT account FROM discussion_watchers WHERE discussion = ? AND account != ? "
        "ORDER BY account",
        {Id(discussion), Id(authorID)});
    while (watchers.executeStep()) {
        news.Watchers.emplace_back(watchers.getColumn(0).getInt());
    }
    // One who left the clan, say, no longer reads its forum.
    std::erase_if(news.Watchers, [&](PlayerIDType watcher) { return !MayRead(watcher, *row); });
    // For private mail neither field is set, which is how the caller can tell it from a forum
    // post.
    if (row->Type == DiscussionType::PublicForum) {
        news.PublicForum = row->Forum;
    } else if (row->Type == DiscussionType::ClanForum) {
        news.ClanForum = row->Clan;
    }
    return news;
}

// Replaces a post's text in place. The thread's last-post time and the unread marks are left
// alone, so an edit neither moves the thread up in the lists nor shows it as new.
void Discussions::EditPost(PlayerIDType editorID, DiscussionIDType discussion, int post, const std::string& text) {
    const std::optional<Row> row = Find(discussion);
    Require(row.has_value(), ErrorTypes::ArgumentError);
    Require(MayRead(editorID, *row), ErrorTypes::PermissionDenied);
    Rows found = _db.Query("SELECT author, text FROM discussion_posts WHERE discussion = ? AND number = ?",
                           {Id(discussion), std::int64_t{post}});
    Require(found.executeStep(), ErrorTypes::ArgumentError);
    const PlayerIDType author(found.getColumn(0).getInt());
    // The stored text doubles as the mark of a removed post: `RemovePost` writes `kRemovedText`,
    // and the comparison below recognizes it.
    const std::string was = found.getColumn(1).getString();
    // Its author is told that the operator removed it, rather than only that they may not.
    if (was == kRemovedText && author == editorID &&
        !Accounts(_db).Get(editorID).Player.Flags.IsEnabled(PlayerFlags::CanEditAnyPost)) {
        throw ServerException(ErrorTypes::PermissionDenied, std::string(ForumRights::kPostRemovedRefusal));
    }
    Require(ForumRights::MayEditPost(Accounts(_db).Get(editorID).Player, author, was, row->Standing(), true),
            ErrorTypes::PermissionDenied);
    const std::string checked = CheckedText(text, kLongestPost);
    // An edit writes the post's text anew, so it takes the day's room as a new post of it would.
    const DateTime now = TimeZk::UtcNow();
    // The room is charged to the editor, who need not be the post's author.
    SpendRoomForText(editorID, checked, now);
    _db.Execute("UPDATE discussion_posts SET text = ?, edited = ? WHERE discussion = ? AND number = ?",
                {checked, now.Ticks(), Id(discussion), std::int64_t{post}});
}

// Records an up or down vote; any other value is refused, so a vote can be changed here but not
// withdrawn.
void Discussions::Vote(PlayerIDType voter, DiscussionIDType discussion, int post, DiscussionVote vote) {
    Require(vote == DiscussionVote::Up || vote == DiscussionVote::Down, ErrorTypes::ArgumentError);
    const std::optional<Row> row = Find(discussion);
    Require(row.has_value(), ErrorTypes::ArgumentError);
    Require(MayRead(voter, *row), ErrorTypes::PermissionDenied);
    // Looking up the author also shows whether the post exists, and the author is then needed to
    // decide whether this voter may vote on it.
    const std::optional<std::int64_t> author =
        _db.Integer("SELECT author FROM discussion_posts WHERE discussion = ? AND number = ?",
                    {Id(discussion), std::int64_t{post}});
    Require(author.has_value(), ErrorTypes::ArgumentError);
    Require(ForumRights::MayVote(voter, PlayerIDType(static_cast<int>(*author)), row->Standing()),
            ErrorTypes::PermissionDenied);
    // A player's later vote on the same post overwrites the earlier one instead of adding to it:
    // Up followed by Down leaves a single Down.
    _db.Execute(
        "INSERT INTO discussion_votes (discussion, post, account, vote) VALUES (?, ?, ?, ?) "
        "ON CONFLICT DO UPDATE SET vote = excluded.vote",
        {Id(discussion), std::int64_t{post}, Id(voter), std::int64_t{static_cast<int>(vote)}});
}

// Starts or stops following a thread, and both need the right to read it. Repeating a request
// raises no error: the insert ignores a conflict, and the delete may match no row.
void Discussions::Watch(PlayerIDType player, DiscussionIDType discussion, bool watch) {
    const std::optional<Row> row = Find(discussion);
    Require(row.has_value(), ErrorTypes::ArgumentError);
    Require(MayRead(player, *row), ErrorTypes::PermissionDenied);
    if (watch) {
        _db.Execute("INSERT OR IGNORE INTO discussion_watchers (discussion, account) VALUES (?, ?)",
                    {Id(discussion), Id(player)});
    } else {
        _db.Execute("DELETE FROM discussion_watchers WHERE discussion = ? AND account = ?",
                    {Id(discussion), Id(player)});
    }
}

// Takes the mail away from this player only; the others keep it. Without a member row the player
// can no longer read it, and later posts no longer mark it unread for them. Once the last member
// has gone, the discussion itself is deleted.
void Discussions::DeleteMail(PlayerIDType player, DiscussionIDType discussion) {
    const std::optional<Row> row = Find(discussion);
    // A discussion that does not exist, one that is not mail and one the player is not in all give
    // the same error, so the answer does not reveal which it was.
    Require(row && row->Type == DiscussionType::PrivateDiscussion && MayRead(player, *row),
            ErrorTypes::DiscussionNotFound);
    _db.DropKept(player, KeptReads::Mail);
    _db.Execute("DELETE FROM discussion_members WHERE discussion = ? AND account = ?", {Id(discussion), Id(player)});
    _db.Execute("DELETE FROM discussion_watchers WHERE discussion = ? AND account = ?", {Id(discussion), Id(player)});
    // Any remaining member row keeps the posts in place for that member.
    if (_db.Integer("SELECT 1 FROM discussion_members WHERE discussion = ?", {Id(discussion)})) {
        return;
    }
    // The rows that refer to the discussion go before the discussion itself. The members' table is
    // not listed because the test above has just found it empty for this id. A table name cannot
    // be a bound value, so it is formatted in, from this fixed list.
    for (const char* table : {"discussion_votes", "discussion_posts", "discussion_watchers"}) {
        _db.Execute(fmt::format("DELETE FROM {} WHERE discussion = ?", table), {Id(discussion)});
    }
    _db.Execute("DELETE FROM discussions WHERE id = ?", {Id(discussion)});
}

// A missing discussion, one that the reader may not read and a missing post all give an empty
// result, without an error.
std::optional<PlayerIDType> Discussions::AuthorOf(std::optional<PlayerIDType> reader, DiscussionIDType discussion,
                                                  int post) {
    const std::optional<Row> row = Find(discussion);
    if (!row || !MayRead(reader, *row)) {
        return std::nullopt;
    }
    const std::optional<std::int64_t> author =
        _db.Integer("SELECT author FROM discussion_posts WHERE discussion = ? AND number = ?",
                    {Id(discussion), std::int64_t{post}});
    return author ? std::optional(PlayerIDType(static_cast<int>(*author))) : std::nullopt;
}

// Puts the removal notice in place of the text but keeps the row, so the other posts keep their
// numbers and the thread its count. It checks no rights itself, which leaves that to the caller.
// False means that there was no such post.
bool Discussions::RemovePost(DiscussionIDType discussion, int post) {
    const int changed = _db.Execute(
        "UPDATE discussion_posts SET text = ?, edited = ?, visibility = ? WHERE discussion = ? AND number = ?",
        {std::string(kRemovedText), TimeZk::UtcNow().Ticks(),
         std::int64_t{static_cast<int>(DiscussionVisibility::Normal)}, Id(discussion), std::int64_t{post}});
    if (changed == 0) {
        return false;
    }
    // Votes are kept apart from the post's row, so they must be deleted separately or they would
    // still be shown beside the notice.
    _db.Execute("DELETE FROM discussion_votes WHERE discussion = ? AND post = ?", {Id(discussion), std::int64_t{post}});
    return true;
}

// The common query behind the lists of threads. `where` becomes part of the SQL as it stands, so
// it must be text fixed in the code, with a `?` for each entry of `values` in the same order. It
// does not check the page or whether the reader may see the threads; callers choose a condition
// that settles this.
std::vector<DiscussionInfo> Discussions::Infos(std::optional<PlayerIDType> reader, const std::string& where,
                                               const std::vector<SqlValue>& values, int offset, int perPage) {
    // The reader's id comes first, for the column of the unread mark.
    std::vector<SqlValue> bound{reader ? Id(*reader) : std::int64_t{-1}};
    bound.insert(bound.end(), values.begin(), values.end());
    bound.emplace_back(std::int64_t{perPage});
    bound.emplace_back(std::int64_t{offset});
    // The id settles the order of threads last posted in at the same tick, so that such ties do
    // not shift between pages. The inner select gives null where the reader has no member row, as
    // for forum threads.
    Rows rows = _db.Query(
        fmt::format("SELECT d.id, d.created_by, d.created, d.forum, d.locked, d.last_post_by, d.last_post, d.posts, "
                    "d.subject, d.visibility, "
                    "(SELECT unread FROM discussion_members m WHERE m.discussion = d.id AND m.account = ?) "
                    "FROM discussions d WHERE {} ORDER BY d.last_post DESC, d.id DESC LIMIT ? OFFSET ?",
                    where),
        bound);
    std::vector<DiscussionInfo> infos;
    while (rows.executeStep()) {
        DiscussionInfo& info = infos.emplace_back();
        info.DiscussionID = DiscussionIDType(rows.getColumn(0).getInt());
        info.CreatedByID = PlayerIDType(rows.getColumn(1).getInt());
        info.CreatedDate = PostTime(rows.getColumn(2).getInt64());
        // In a list, 0 stands for "no forum", whereas `Read` leaves the field empty.
        info.ForumIDOpt = rows.getColumn(3).isNull() ? 0 : rows.getColumn(3).getInt();
        info.IsLocked = rows.getColumn(4).getInt() != 0;
        const PlayerIDType lastBy(rows.getColumn(5).getInt());
        info.LastPostDate = PostTime(rows.getColumn(6).getInt64());
        info.NumPosts = rows.getColumn(7).getInt();
        info.Subject = rows.getColumn(8).getString();
        info.Visibility = static_cast<DiscussionVisibility>(rows.getColumn(9).getInt());
        info.Unread = !rows.getColumn(10).isNull() && rows.getColumn(10).getInt() != 0;
        // Each row costs two account lookups, so the page size also bounds these.
        info.CreatedBy = NameOf(_db, info.CreatedByID);
        info.LastPostBy = NameOf(_db, lastBy);
    }
    return infos;
}

// Lists the threads of one forum, or of all public forums when none is given. Only an unknown
// forum gives an empty result, so a caller that names no forum may use the result directly.
std::optional<DiscussionInfos> Discussions::ForumThreads(std::optional<PlayerIDType> reader, std::optional<int> forum,
                                                         int offset, int perPage) {
    CheckPage(offset, perPage);
    if (forum && !FindForum(*forum)) {
        return std::nullopt;
    }
    const std::string where = forum ? "d.type = 0 AND d.forum = ?" : "d.type = 0";
    const std::vector<SqlValue> values = forum ? std::vector<SqlValue>{std::int64_t{*forum}} : std::vector<SqlValue>{};
    DiscussionInfos infos;
    infos.Discussions = Infos(reader, where, values, offset, perPage);
    // Counts with the same condition and values but without the page: of 12 threads, offset 10
    // with 5 per page gives 2 rows and a total of 12.
    infos.TotalDiscussions = static_cast<int>(
        _db.Integer(fmt::format("SELECT COUNT(*) FROM discussions d WHERE {}", where), values).value_or(0));
    return infos;
}

// Does not check that the reader belongs to the clan; the reader's id serves only for the unread
// column. Membership is the caller's to settle first.
DiscussionInfos Discussions::ClanForumThreads(PlayerIDType reader, ClanIDType clan, int offset, int perPage) {
    CheckPage(offset, perPage);
    const std::string where = fmt::format("d.type = {} AND d.clan = ?", static_cast<int>(DiscussionType::ClanForum));
    const std::vector<SqlValue> values{std::int64_t{clan.GetValue()}};
    DiscussionInfos infos;
    infos.Discussions = Infos(reader, where, values, offset, perPage);
    infos.TotalDiscussions = static_cast<int>(
        _db.Integer(fmt::format("SELECT COUNT(*) FROM discussions d WHERE {}", where), values).value_or(0));
    return infos;
}

// Unlike `CreateForumThread`, this checks only the two texts. Whether the author is in the clan
// and may post there must be decided before the call.
DiscussionIDType Discussions::CreateClanForumThread(PlayerIDType authorID, ClanIDType clan, const std::string& subject,
                                                    const std::string& post) {
    const std::string title = CheckedText(subject, kLongestSubject);
    const std::string text = CheckedText(post, kLongestPost);
    const DateTime now = TimeZk::UtcNow();
    _db.Execute(
        "INSERT INTO discussions (type, clan, subject, created_by, created, last_post_by, last_post, posts) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
        {std::int64_t{static_cast<int>(DiscussionType::ClanForum)}, std::int64_t{clan.GetValue()}, title, Id(authorID),
         now.Ticks(), Id(authorID), now.Ticks()});
    const DiscussionIDType id(static_cast<int>(_db.LastInsertRowID()));
    AddPost(id, authorID, text, now);
    return id;
}

DiscussionInfos Discussions::PrivateMessages(PlayerIDType reader, int offset, int perPage) {
    CheckPage(offset, perPage);
    const std::string where = "d.type = 1 AND d.id IN (SELECT discussion FROM discussion_members WHERE account = ?)";
    DiscussionInfos infos;
    // The reader is bound twice in this query, once by `Infos` for the unread column and once for
    // the condition. The count below has no such column and takes the id once.
    infos.Discussions = Infos(reader, where, {Id(reader)}, offset, perPage);
    infos.TotalDiscussions = static_cast<int>(
        _db.Integer(fmt::format("SELECT COUNT(*) FROM discussions d WHERE {}", where), {Id(reader)}).value_or(0));
    return infos;
}

// Finds mail in which both players are still members, which includes mail shared with others. Mail
// that either has deleted no longer matches. At most `kMostPerPage` discussions come back, those
// last posted in first, with no total.
std::vector<DiscussionInfo> Discussions::MailWith(PlayerIDType reader, PlayerIDType other) {
    return Infos(reader,
                 "d.type = 1 AND d.id IN (SELECT discussion FROM discussion_members WHERE account = ?) "
                 "AND d.id IN (SELECT discussion FROM discussion_members WHERE account = ?)",
                 {Id(reader), Id(other)}, 0, kMostPerPage);
}

// Returns one page of posts with the votes, members, watchers and player details that go with it.
// A missing discussion gives an empty result, but one that the reader may not read throws. Unless
// told to skip it, reading also clears the reader's unread mark, so this method can write.
std::optional<DiscussionForClient> Discussions::Read(std::optional<PlayerIDType> reader, DiscussionIDType discussion,
                                                     int offset, int perPage, bool skipMarkingRead) {
    CheckPage(offset, perPage);
    const std::optional<Row> row = Find(discussion);
    if (!row) {
        return std::nullopt;
    }
    Require(MayRead(reader, *row), ErrorTypes::PermissionDenied);
    DiscussionForClient result;
    Discussion& thread = result.Discussion;
    {
        Rows rows = _db.Query(
            "SELECT created_by, created, last_post_by, posts, subject, visibility FROM discussions WHERE id = ?",
            {Id(discussion)});
        rows.executeStep();
        thread.ID = discussion;
        thread.Type = row->Type;
        thread.ForumIDOpt = row->Forum;
        thread.ClanIDOpt = row->Clan;
        thread.IsLocked = row->Locked;
        thread.LastPostDate = row->LastPost;
        thread.CreatedBy = PlayerIDType(rows.getColumn(0).getInt());
        thread.CreatedDate = PostTime(rows.getColumn(1).getInt64());
        thread.LastPostBy = PlayerIDType(rows.getColumn(2).getInt());
        thread.NumberOfPosts = rows.getColumn(3).getInt();
        thread.Subject = rows.getColumn(4).getString();
        thread.Visibility = static_cast<DiscussionVisibility>(rows.getColumn(5).getInt());
        // True for public forums only; a clan forum's thread is told by its type and `ClanIDOpt`.
        thread.IsForum = row->Type == DiscussionType::PublicForum;
    }
    Rows posts = _db.Query(
        "SELECT number, author, created, edited, text, visibility FROM discussion_posts WHERE discussion = ? "
        "ORDER BY number LIMIT ? OFFSET ?",
        {Id(discussion), std::int64_t{perPage}, std::int64_t{offset}});
    // Collects the players whose details the page needs: the authors of the posts shown and, for
    // private mail, its members. Repeats are allowed and skipped further down.
    std::vector<PlayerIDType> shown;
    while (posts.executeStep()) {
        DiscussionPost& post = thread.Posts.emplace_back();
        post.ID = posts.getColumn(0).getInt();
        post.CreatedBy = PlayerIDType(posts.getColumn(1).getInt());
        post.CreatedDate = PostTime(posts.getColumn(2).getInt64());
        if (!posts.getColumn(3).isNull()) {
            post.EditedDateOpt = PostTime(posts.getColumn(3).getInt64());
        }
        post.Text = posts.getColumn(4).getString();
        post.Visibility = static_cast<DiscussionVisibility>(posts.getColumn(5).getInt());
        shown.push_back(post.CreatedBy);
    }
    // Votes are read only for the posts on this page. `VotesOpt` is created with the first vote,
    // so a post without votes keeps it empty.
    for (DiscussionPost& post : thread.Posts) {
        Rows votes = _db.Query(
            "SELECT account, vote FROM discussion_votes WHERE discussion = ? AND post = ? "
            "ORDER BY account",
            {Id(discussion), std::int64_t{post.ID}});
        while (votes.executeStep()) {
            (post.VotesOpt ? *post.VotesOpt : post.VotesOpt.emplace())[PlayerIDType(votes.getColumn(0).getInt())] =
                static_cast<DiscussionVote>(votes.getColumn(1).getInt());
        }
    }
    if (row->Type == DiscussionType::PrivateDiscussion) {
        Rows members =
            _db.Query("SELECT account FROM discussion_members WHERE discussion = ? ORDER BY account", {Id(discussion)});
        std::vector<PlayerIDType>& ids = thread.PrivateDiscussionPlayerIDsOpt.emplace();
        while (members.executeStep()) {
            ids.push_back(PlayerIDType(members.getColumn(0).getInt()));
        }
        // Members who wrote nothing on this page must be added too, or their ids would be sent
        // without details.
        shown.insert(shown.end(), ids.begin(), ids.end());
    }
    Dictionary<PlayerIDType, PlayerInfo2> metadata;
    for (const PlayerIDType player : shown) {
        if (metadata.contains(player)) {
            continue;
        }
        // Missing and deleted accounts get no entry, so the receiver must expect ids in the posts
        // or the member list that have no details.
        if (const std::optional<Account> account = Accounts(_db).Find(player); account && !account->Deleted) {
            metadata.emplace(player, account->Player.InfoWithoutClan());
        }
    }
    result.PlayerMetadata = std::move(metadata);
    Rows watchers =
        _db.Query("SELECT account FROM discussion_watchers WHERE discussion = ? ORDER BY account", {Id(discussion)});
    std::vector<std::string> watching;
    while (watchers.executeStep()) {
        watching.push_back(fmt::format("{}", watchers.getColumn(0).getInt()));
    }
    // The watchers are sent as text in the form of a JSON array: 3 and 8 give "[3,8]", and no
    // watchers give "[]".
    result.WatchingOpt = "[" + fmt::format("{}", fmt::join(watching, ",")) + "]";
    // Reading any page marks the whole discussion read. The test for `unread != 0` makes the count
    // of changed rows 0 when the mark was already clear or there is no member row, so the reader's
    // kept mail is dropped only when something changed.
    if (reader && !skipMarkingRead &&
        _db.Execute("UPDATE discussion_members SET unread = 0 WHERE discussion = ? AND account = ? AND unread != 0",
                    {Id(discussion), Id(*reader)}) > 0) {
        _db.DropKept(*reader, KeptReads::Mail);
    }
    return result;
}

}  // namespace quorvel::server
