#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/community/community_handlers.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/server_core.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_span.hpp"
#include "shared/protocol/messaging/message_extras.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

// Private mail: discussions that only their members read.

namespace quorvel::server {
namespace {

/// How often a device asks again whether mail waits.
const TimeSpan kMailCheckEvery = TimeSpan::FromMinutes(1);
/// Whether mail and whether in-app notifications wait, in one statement, which every request of a signed-in device
/// asks once its last answer is due.
constexpr std::string_view kUnreadSql =
    "SELECT EXISTS (SELECT 1 FROM discussion_members m JOIN discussions d "
    "ON d.id = m.discussion WHERE m.account = ? AND m.unread != 0 AND d.type = 1), "
    "EXISTS (SELECT 1 FROM in_app_notifications WHERE account = ? AND unread != 0)";

/// What the unread question answered, kept for the account until a change of either drops it.
struct UnreadKept {
    bool Mail = false;
    bool Notices = false;
};

std::shared_ptr<const UnreadKept> KeptUnread(Transaction& db, PlayerIDType account) {
    KeptReads* kept = db.Kept();
    return kept ? kept->Find<UnreadKept>(account, KeptReads::Of::UnreadMail) : nullptr;
}

}  // namespace

void TellOfMail(Caller& who, DiscussionIDType discussion) {
    const std::vector<SqlValue> key{std::int64_t{discussion.GetValue()}};
    Rows found = who.Db.Query("SELECT subject FROM discussions WHERE id = ? AND type = 1", key);
    if (!found.executeStep()) {
        return;
    }
    const nlohmann::ordered_json news = {{"command", kMailArrivedCommand},
                                         {"Subject", found.getColumn(0).getString()},
                                         {"From", Accounts(who.Db).Get(who.ID).Player.DisplayName(std::nullopt)}};
    Rows members = who.Db.Query("SELECT account FROM discussion_members WHERE discussion = ? AND account <> ?",
                                {std::int64_t{discussion.GetValue()}, std::int64_t{who.ID.GetValue()}});
    while (members.executeStep()) {
        who.Request.AfterCommit.push_back(
            [&core = who.Request.Server, member = PlayerIDType(members.getColumn(0).getInt()),
             frame = Message::HandleGenericDown.Frame(news.dump())] { core.Sockets.PushToPlayer(member, frame); });
    }
}

void AddMailHandlers(ServerCore& core) {
    HandlerTable& table = core.Handlers;
    table.On(
        Message::CreatePrivateDiscussionAsync,
        [](Caller& who, const std::string& subject, const std::vector<PlayerIDType>& players, const std::string& post) {
            const DiscussionIDType mail =
                Discussions(who.Db, who.Request.From.Address).CreatePrivateDiscussion(who.ID, subject, players, post);
            TellOfMail(who, mail);
            return mail;
        });
    table.OnRead(Message::GetPrivateMessagesAsync, [](Caller& who, int offset, int perPage) {
        return std::optional(Discussions(who.Db).PrivateMessages(who.ID, offset, perPage));
    });
    table.On(Message::DeletePrivateDiscussionAsync,
             [](Caller& who, DiscussionIDType discussion) { Discussions(who.Db).DeleteMail(who.ID, discussion); });
    table.OnRead(Message::SearchPrivateDiscussionsAsync, [](Caller& who, PlayerIDType other) {
        return std::optional(Discussions(who.Db).MailWith(who.ID, other));
    });
    // A signed-in player's device asks, with each request once its last answer is due, whether mail or in-app
    // notifications wait for them. In a read, the question goes with the request's own statements; in a write, with
    // the write's commit, after every statement of the write, so that it tells what the write itself changed.
    core.ExtrasAhead.emplace_back([](const HandleMessageContext& context, PlayerIDType signedIn, Transaction& db) {
        if (context.ExtrasUp.NextMailCheck <= TimeZk::UtcNow() && !KeptUnread(db, signedIn)) {
            const std::int64_t account = signedIn.GetValue();
            db.Ahead(kUnreadSql, {account, account});
        }
    });
    core.ExtrasDown.emplace_back([&core](const HandleMessageContext& context, std::optional<PlayerIDType> signedIn,
                                         MessageExtrasDown& extras, bool untilCommit) {
        const DateTime now = TimeZk::UtcNow();
        if (!signedIn || context.ExtrasUp.NextMailCheck > now) {
            return;
        }
        const std::int64_t account = signedIn->GetValue();
        const auto tell = [&extras, now](const UnreadKept& unread) {
            extras.UnreadMailOpt = UnreadMailCheckResults{.HasUnreadMail = unread.Mail,
                                                          .NextCheck = now + kMailCheckEvery,
                                                          .UnackedInAppNotifications = unread.Notices};
        };
        const auto read = [](Rows& rows) {
            const bool found = rows.executeStep();
            return UnreadKept{.Mail = found && rows.getColumn(0).getInt() != 0,
                              .Notices = found && rows.getColumn(1).getInt() != 0};
        };
        core.Db.ReadLatest([&](Transaction& db) {
            if (const std::shared_ptr<const UnreadKept> kept = KeptUnread(db, *signedIn)) {
                // A write that changed the mail has dropped what was kept of it already.
                tell(*kept);
            } else if (untilCommit) {
                // Told as the write leaves it, once the commit is back; kept by the next read.
                db.Later(kUnreadSql, {account, account}, [tell, read](Rows& rows) { tell(read(rows)); });
            } else {
                Rows rows = db.Query(kUnreadSql, {account, account});
                const UnreadKept unread = read(rows);
                if (KeptReads* keeping = db.Kept()) {
                    keeping->Keep(*signedIn, KeptReads::Of::UnreadMail, unread, db.KeptFrom());
                }
                tell(unread);
            }
        });
    });
}

}  // namespace quorvel::server
