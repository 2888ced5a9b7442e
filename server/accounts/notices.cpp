#include "server/accounts/notices.hpp"

#include <chrono>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/accounts.hpp"
#include "server/mail/mailer.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/notifications.hpp"
#include "shared/protocol/requests/pushed_messages.hpp"

namespace quorvel::server {

bool LeaveNotice(Transaction& db, PlayerIDType player, const NotificationType& kind, const std::string& subject,
                 const nlohmann::ordered_json& data) {
    const Account account = Accounts(db).Get(player);
    if (!NotificationSettings(account.Player.NotificationSettings).Get(kind).InApp) {
        return false;
    }
    const std::string json = data.dump();
    db.DropKept(player, KeptReads::Mail);
    db.Execute("INSERT INTO in_app_notifications (account, created, subject, data) VALUES (?, ?, ?, ?)",
               {Id(player), std::int64_t{TimeZk::UtcNow().Ticks()}, subject, json});
    db.Execute(
        "DELETE FROM in_app_notifications WHERE account = ? AND id NOT IN (SELECT id FROM "
        "in_app_notifications WHERE account = ? ORDER BY id DESC LIMIT ?)",
        {Id(player), Id(player), std::int64_t{kMostNotices}});
    return true;
}

namespace {

/// Mails the notice when the player chose to have its kind by e-mail: at once, or after the minutes that they chose
/// unless they have read it in the game by then.
void MailNotice(ServerCore& core, Transaction& db, AfterCommitActions& after, PlayerIDType player,
                const NotificationType& kind, const std::string& subject, const nlohmann::ordered_json& data,
                bool left) {
    Mailer& mail = *core.Mail;
    if (!mail.Sends()) {
        return;
    }
    const Account account = Accounts(db).Get(player);
    const EmailSetting chosen = NotificationSettings(account.Player.NotificationSettings).Get(kind).Email;
    if (chosen == EmailSetting::Off || !account.Email || account.Player.Silent || account.Deleted) {
        return;
    }
    std::string link = core.Options.Mail.Site;
    if (const auto url = data.find("Url"); url != data.end() && url->is_string()) {
        const std::string own = url->get<std::string>();
        if (own.starts_with("https://") || own.starts_with("http://")) {
            link = own;
        }
    }
    MailMessage message{
        .To = *account.Email,
        .Subject = subject,
        .Body = fmt::format("{}\n\nOpen Quorvel to see more: {}\n\nYou get this e-mail because of your notification "
                            "settings, which you can change in the game's account settings.\n",
                            subject, link)};
    if (chosen != EmailSetting::On) {
        message.After = std::chrono::minutes(static_cast<int>(chosen));
    }
    // A notice that is not left in the game cannot be read there first, so that one goes unchecked.
    if (chosen != EmailSetting::On && left) {
        // The notice was left a moment before, in this transaction.
        const std::int64_t since = (TimeZk::UtcNow() - TimeSpan::FromSeconds(5)).Ticks();
        message.StillWanted = [&core, player, subject, since] {
            return core.Db.Read([&](Transaction& read) {
                return read.Integer(
                               "SELECT COUNT(*) FROM in_app_notifications WHERE account = ? AND subject = ? AND "
                               "created >= ? AND unread = 1",
                               {Id(player), subject, since})
                           .value_or(0) > 0;
            });
        };
    }
    after.push_back([&mail, message = std::move(message)]() mutable { mail.Send(std::move(message)); });
}

}  // namespace

void Notify(ServerCore& core, Transaction& db, AfterCommitActions& after, PlayerIDType player,
            const NotificationType& kind, const std::string& subject, const nlohmann::ordered_json& data) {
    const bool left = LeaveNotice(db, player, kind, subject, data);
    MailNotice(core, db, after, player, kind, subject, data, left);
    if (!left) {
        return;
    }
    const nlohmann::ordered_json notice = {{"command", kNoticeCommand}, {"Subject", subject}, {"Data", data}};
    after.push_back([&core, player, frame = Message::HandleGenericDown.Frame(notice.dump())] {
        core.Sockets.PushToPlayer(player, frame);
    });
}

}  // namespace quorvel::server
