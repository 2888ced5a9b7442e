#include "server/accounts/player_reports.hpp"

#include <fmt/format.h>

#include "server/accounts/accounts.hpp"
#include "server/community/forums/discussions.hpp"
#include "server/net/rate_limits.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/server_exception.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {

std::int64_t PlayerReports::File(PlayerIDType reporter, PlayerIDType reported, std::optional<GameIDType> game,
                                 std::optional<DiscussionIDType> discussion, std::optional<int> post,
                                 const std::string& reason) {
    Require(reported != reporter, ErrorTypes::ArgumentError);
    Require(discussion.has_value() == post.has_value(), ErrorTypes::ArgumentError);
    const std::string text = CheckedText(reason, kLongestReason);
    Require(Accounts(_db).Find(reported).has_value(), ErrorTypes::ServerPlayerKeyNotFound);
    if (game) {
        const std::int64_t seated =
            _db.Integer("SELECT COUNT(*) FROM game_members WHERE game = ? AND account IN (?, ?)",
                        {Id(*game), Id(reporter), Id(reported)})
                .value_or(0);
        Require(seated == 2, ErrorTypes::NotInGame);
    }
    if (discussion) {
        Require(Discussions(_db).AuthorOf(reporter, *discussion, *post) == reported, ErrorTypes::ArgumentError);
    }

    const DateTime now = TimeZk::UtcNow();
    const DateTime dayAgo = now - TimeSpan::FromDays(1);
    Rows recent = _db.Query("SELECT at FROM player_reports WHERE reporter = ? AND at > ? ORDER BY at LIMIT ?",
                            {Id(reporter), dayAgo.Ticks(), std::int64_t{kMostPerDay}});
    std::vector<std::int64_t> times;
    while (recent.executeStep()) {
        times.push_back(recent.getColumn(0).getInt64());
    }
    if (static_cast<int>(times.size()) >= kMostPerDay) {
        RefuseTooMany(DateTime(times.front(), DateTimeKind::Utc) - dayAgo);
    }

    _db.Execute(
        "INSERT INTO player_reports (reporter, reported, game, discussion, post, reason, at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {Id(reporter), Id(reported), game ? SqlValue(Id(*game)) : SqlValue(nullptr),
         discussion ? SqlValue(Id(*discussion)) : SqlValue(nullptr),
         post ? SqlValue(std::int64_t{*post}) : SqlValue(nullptr), text, now.Ticks()});
    return _db.LastInsertRowID();
}

namespace {

constexpr std::string_view kReportColumns = "id, reporter, reported, game, discussion, post, reason, at, tier, closed";

std::vector<PlayerReport> ReportsOf(Rows& rows) {
    std::vector<PlayerReport> reports;
    while (rows.executeStep()) {
        const auto optionalInt = [&](int column) {
            return rows.getColumn(column).isNull() ? std::nullopt
                                                   : std::optional(static_cast<int>(rows.getColumn(column).getInt64()));
        };
        PlayerReport& report = reports.emplace_back();
        report.ID = rows.getColumn(0).getInt64();
        report.Reporter = PlayerIDType(static_cast<int>(rows.getColumn(1).getInt64()));
        report.Reported = PlayerIDType(static_cast<int>(rows.getColumn(2).getInt64()));
        if (const auto game = optionalInt(3)) {
            report.Game = GameIDType(*game);
        }
        if (const auto discussion = optionalInt(4)) {
            report.Discussion = DiscussionIDType(*discussion);
        }
        report.Post = optionalInt(5);
        report.Reason = rows.getColumn(6).getString();
        report.At = DateTime(rows.getColumn(7).getInt64(), DateTimeKind::Utc);
        report.Tier = static_cast<int>(rows.getColumn(8).getInt64());
        if (!rows.getColumn(9).isNull()) {
            report.Closed = DateTime(rows.getColumn(9).getInt64(), DateTimeKind::Utc);
        }
    }
    return reports;
}

}  // namespace

std::vector<PlayerReport> PlayerReports::Newest(int count) {
    Rows rows = _db.Query(fmt::format("SELECT {} FROM player_reports ORDER BY id DESC LIMIT ?", kReportColumns),
                          {std::int64_t{count}});
    return ReportsOf(rows);
}

int PlayerReports::Waiting(int tier) {
    return static_cast<int>(
        _db.Integer("SELECT COUNT(*) FROM player_reports WHERE tier = ? AND closed IS NULL", {std::int64_t{tier}})
            .value_or(0));
}

std::vector<PlayerReport> PlayerReports::WaitingAt(int tier, int count) {
    Rows rows =
        _db.Query(fmt::format("SELECT {} FROM player_reports WHERE tier = ? AND closed IS NULL ORDER BY id LIMIT ?",
                              kReportColumns),
                  {std::int64_t{tier}, std::int64_t{count}});
    return ReportsOf(rows);
}

bool PlayerReports::PassOn(std::int64_t id, PlayerIDType triager) {
    return _db.Execute(
               "UPDATE player_reports SET tier = ? WHERE id = ? AND tier = ? AND closed IS NULL "
               "AND reporter <> ? AND reported <> ?",
               {std::int64_t{kSecondTier}, id, std::int64_t{kFirstTier}, Id(triager), Id(triager)}) > 0;
}

bool PlayerReports::Close(std::int64_t id, int tier, PlayerIDType triager) {
    return _db.Execute(
               "UPDATE player_reports SET closed = ? WHERE id = ? AND tier = ? AND closed IS NULL "
               "AND reporter <> ? AND reported <> ?",
               {TimeZk::UtcNow().Ticks(), id, std::int64_t{tier}, Id(triager), Id(triager)}) > 0;
}

}  // namespace quorvel::server
