#include <charconv>

#include "server/accounts/account_handlers.hpp"
#include "server/accounts/accounts.hpp"
#include "server/accounts/daily_room.hpp"
#include "server/accounts/player_reports.hpp"
#include "server/accounts/rating_asks.hpp"
#include "server/accounts/toasts.hpp"
#include "server/net/handler_table.hpp"
#include "server/net/rate_limits.hpp"
#include "server/net/server_core.hpp"
#include "shared/foundation/codecs/zk_encoding.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"

// What reaches a player besides games, and what players tell the server: notification choices, push devices, in-app
// notifications, toasts, bug reports, reports of players and page hits.

namespace quorvel::server {
namespace {

constexpr std::size_t kLongestReport = 64 * 1024;
constexpr std::size_t kLongestDeviceText = 500;
constexpr int kMostNotificationsPerPage = 100;
/// A kind's sub-parameter is a clan war's time slot, the minute of the day that it starts on, so that a player's
/// choices hold at most one for each minute of a day.
constexpr int kMinutesInADay = 24 * 60;
/// Each device that registers for pushes gives a key; a key that a device no longer uses is never taken back, so the
/// oldest go once a player has this many, which no player's devices reach.
constexpr std::size_t kMostPushDevices = 20;

/// Whether the text is a minute of the day as the client writes it: a number without a sign or leading zeros.
bool IsMinuteOfDay(const std::string& text) {
    int minute = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minute);
    return error == std::errc() && end == text.data() + text.size() && minute >= 0 && minute < kMinutesInADay &&
           std::to_string(minute) == text;
}

bool IsEmailSetting(EmailSetting setting) {
    switch (setting) {
        case EmailSetting::Off:
        case EmailSetting::On:
        case EmailSetting::After5:
        case EmailSetting::After15:
        case EmailSetting::After30:
        case EmailSetting::After60: return true;
    }
    return false;
}

void SetNotificationSettings(Caller& who, const std::string& notificationTypeID, bool push, bool inApp,
                             EmailSetting email, const std::optional<std::string>& subParameterOpt) {
    Require(IsEmailSetting(email), ErrorTypes::ArgumentError);
    const NotificationType* type = nullptr;
    for (const NotificationType& known : NotificationType::All()) {
        type = known.ID == notificationTypeID ? &known : type;
    }
    Require(type != nullptr, ErrorTypes::ArgumentError);
    Require(type->HasSubParameter == subParameterOpt.has_value(), ErrorTypes::ArgumentError);
    Require(!subParameterOpt || IsMinuteOfDay(*subParameterOpt), ErrorTypes::ArgumentError);
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    NotificationSettings settings(account.Player.NotificationSettings);
    settings.Set(*type, {push, inApp, email}, subParameterOpt);
    account.Player.NotificationSettings = settings.Serialize();
    accounts.Save(account);
}

std::string Checked(const std::string& text) {
    Require(!text.empty() && text.size() <= kLongestDeviceText, ErrorTypes::ArgumentError);
    return text;
}

void ChangePushNotifications(Caller& who, const std::string& pushNotificationID, const std::string& deviceName,
                             bool isKelv) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    auto devices = account.Player.PushNotificationDevices();
    // Registered again, a device goes last, so that those dropped are the ones that registered longest ago.
    const std::string key = Checked(pushNotificationID);
    devices.erase(key);
    devices.emplace(key, PlayerPushNotificationDevice::Create(Checked(deviceName), isKelv));
    while (devices.size() > kMostPushDevices) {
        devices.erase(devices.begin());
    }
    account.Player.SetPushNotificationDevices(devices);
    accounts.Save(account);
}

void RemovePushNotificationDevice(Caller& who, const std::string& pushNotificationID, bool disable) {
    Accounts accounts(who.Db);
    Account account = accounts.Get(who.ID);
    auto devices = account.Player.PushNotificationDevices();
    if (auto device = devices.find(pushNotificationID); device != devices.end()) {
        if (disable) {
            device.value().Disabled = true;
        } else {
            devices.erase(device);
        }
        account.Player.SetPushNotificationDevices(devices);
        accounts.Save(account);
    }
}

std::optional<GetInAppNotificationsReturn> GetInAppNotifications(Caller& who, int offset, int numPerPage) {
    Require(offset >= 0 && numPerPage > 0 && numPerPage <= kMostNotificationsPerPage, ErrorTypes::ArgumentError);
    const std::int64_t account = who.ID.GetValue();
    GetInAppNotificationsReturn reply{.Total = static_cast<int>(*who.Db.Integer(
                                          "SELECT COUNT(*) FROM in_app_notifications WHERE account = ?", {account}))};
    Rows rows = who.Db.Query(
        "SELECT id, created, subject, data, prereqs, unread FROM in_app_notifications WHERE account = ? "
        "ORDER BY id DESC LIMIT ? OFFSET ?",
        {account, std::int64_t{numPerPage}, std::int64_t{offset}});
    const auto text = [&](int column) {
        return rows.getColumn(column).isNull() ? std::nullopt : std::optional(rows.getColumn(column).getString());
    };
    while (rows.executeStep()) {
        reply.Notifications.push_back({.Created = DateTime(rows.getColumn(1).getInt64(), DateTimeKind::Utc),
                                       .Data = text(3),
                                       .ID = rows.getColumn(0).getInt64(),
                                       .PlayerID = who.ID,
                                       .Prereqs = text(4),
                                       .Subject = rows.getColumn(2).getString(),
                                       .Unread = rows.getColumn(5).getInt() != 0});
    }
    return reply;
}

/// A notification of another player's is never touched, and the reply does not tell whether it exists.
void DeleteInAppNotification(Caller& who, std::int64_t id) {
    who.Db.DropKept(who.ID, KeptReads::Mail);
    const int deleted = who.Db.Execute("DELETE FROM in_app_notifications WHERE id = ? AND account = ?",
                                       {id, std::int64_t{who.ID.GetValue()}});
    Require(deleted == 1, ErrorTypes::InAppNotificationKeyNotFound);
}

void AcknowledgeInAppNotifications(Caller& who, const std::vector<std::int64_t>& ids) {
    who.Db.DropKept(who.ID, KeptReads::Mail);
    for (const std::int64_t id : ids) {
        who.Db.Execute("UPDATE in_app_notifications SET unread = 0 WHERE id = ? AND account = ?",
                       {id, std::int64_t{who.ID.GetValue()}});
    }
}

std::string Bounded(const std::string& text) {
    Require(text.size() <= kLongestReport, ErrorTypes::StringTooLong);
    return text;
}

SqlValue Optional(const std::optional<std::string>& text) {
    return text ? SqlValue(Bounded(*text)) : SqlValue(nullptr);
}

/// A report needs no account, so what one address may store of them in a day is bounded.
void SpendOnReport(Guest& guest, std::initializer_list<std::size_t> sizes) {
    std::size_t bytes = 0;
    for (const std::size_t size : sizes) {
        bytes += size;
    }
    SpendDailyRoom(guest.Db, kReportsFromAnAddress, AddressKey(guest.Request.From.Address),
                   static_cast<std::int64_t>(bytes), TimeZk::UtcNow());
}

std::size_t SizeOf(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
}

/// A report carries no login record, so the player that it names is kept as a claim, not as its sender.
void ReportBug(Guest& guest, const std::optional<std::string>& replyToEmail,
               const std::optional<PlayerIDType>& playerID, Platform clientType, const std::string& browserOrDevice,
               const std::string& message, const std::optional<std::string>& nonBucketedInfoOpt) {
    Require(!Trim(message).empty(), ErrorTypes::ArgumentError);
    SpendOnReport(guest, {SizeOf(replyToEmail), browserOrDevice.size(), message.size(), SizeOf(nonBucketedInfoOpt)});
    guest.Db.Execute(
        "INSERT INTO reports (kind, claimed_account, reply_to, platform, source, message, details, at) "
        "VALUES ('bug', ?, ?, ?, ?, ?, ?, ?)",
        {playerID ? SqlValue(std::int64_t{playerID->GetValue()}) : SqlValue(nullptr), Optional(replyToEmail),
         std::int64_t{static_cast<int>(clientType)}, Bounded(browserOrDevice), Bounded(message),
         Optional(nonBucketedInfoOpt), std::int64_t{TimeZk::UtcNow().Ticks()}});
    guest.Request.Server.Log("Bug report {} received", guest.Db.LastInsertRowID());
}

void ReportClientException(Guest& guest, const std::optional<std::string>& email, const std::string& message,
                           const std::string& stackTrace, const std::optional<GameIDType>&,
                           const std::string& nonBucketedInfo, const std::string& source, const std::string& version) {
    SpendOnReport(guest, {SizeOf(email), source.size() + version.size(), message.size(),
                          stackTrace.size() + nonBucketedInfo.size()});
    guest.Db.Execute(
        "INSERT INTO reports (kind, reply_to, source, message, details, at) VALUES ('crash', ?, ?, ?, ?, ?)",
        {Optional(email), Bounded(source + " " + version), Bounded(message),
         Bounded(stackTrace + "\n" + nonBucketedInfo), std::int64_t{TimeZk::UtcNow().Ticks()}});
}

/// The kinds of advert that clients show, as their reports name them.
constexpr std::string_view kAdvertKinds[] = {"AdsenseInterstitial", "AdsenseRewarded"};

/// A report that names no known kind, or an outcome that is none of shown, failed and blocked, is not genuine and is
/// dropped; a one-way message answers nothing either way.
void Pala(Caller& who, const std::string& idEncoded, int indicator) {
    const auto kind = std::ranges::find_if(
        kAdvertKinds, [&](std::string_view known) { return ZkEncoding::Obfuscate(known) == idEncoded; });
    if (kind == std::end(kAdvertKinds) || indicator < -1 || indicator > 1) {
        return;
    }
    who.Db.Execute("INSERT INTO advert_events (account, kind, indicator, at) VALUES (?, ?, ?, ?)",
                   {std::int64_t{who.ID.GetValue()}, std::string(*kind), std::int64_t{indicator},
                    std::int64_t{TimeZk::UtcNow().Ticks()}});
}

}  // namespace

void AddNoticeHandlers(HandlerTable& table) {
    table.On(Message::SetNotificationSettingsAsync, SetNotificationSettings);
    table.On(Message::ChangePushNotificationsAsync, ChangePushNotifications);
    table.On(Message::RemovePushNotificationDeviceAsync, RemovePushNotificationDevice);
    table.OnRead(Message::GetInAppNotificationsAsync, GetInAppNotifications);
    table.On(Message::DeleteInAppNotificationAsync, DeleteInAppNotification);
    table.On(Message::AcknowledgeInAppNotificationsAsync, AcknowledgeInAppNotifications);
    table.On(Message::AcknowledgeToastAsync,
             [](Caller& who, const std::vector<std::int64_t>& ids) { AcknowledgeToasts(who.Db, who.ID, ids); });
    table.On(Message::ReportBugAsync, ReportBug);
    table.On(Message::ReportPlayerAsync, [](Caller& who, PlayerIDType reported, const std::optional<GameIDType>& game,
                                            const std::optional<DiscussionIDType>& discussion,
                                            const std::optional<int>& post, const std::string& reason) {
        const std::int64_t id = PlayerReports(who.Db).File(who.ID, reported, game, discussion, post, reason);
        who.Request.Server.Log("Report {} of player {} received", id, reported.GetValue());
    });
    table.On(Message::ReportClientExceptionAsync, ReportClientException);
    // Page hits are not kept, and no command is sent back.
    table.OnRead(Message::AnalyticsAsync,
                 [](Guest&, PlayerIDType, const std::string&) { return std::optional<std::string>(); });
    table.OnRead(Message::AnalyticsAnonAsync,
                 [](Guest&, const std::string&, const std::string&) { return std::optional<std::string>(); });
    table.On(Message::PalaAsync, Pala);
    table.On(Message::RatingAskAsync,
             [](Caller& who, Platform platform, RatingAskResult result, const std::optional<int>& stars) {
                 RecordRatingAnswer(who.Db, who.ID, platform, result, stars, TimeZk::UtcNow());
             });
}

}  // namespace quorvel::server
