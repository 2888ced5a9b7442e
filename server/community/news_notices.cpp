#include "server/community/news_notices.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/accounts/notices.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/protocol/players/notifications.hpp"

namespace quorvel::server {
namespace {

/// A notice's subject is a line of the list; its text and address are the notice's own page.
constexpr int kLongestNewsSubject = 200;
constexpr int kLongestNewsText = 2000;
constexpr int kLongestNewsLink = 500;
/// Accounts are told in commits of so many, so that a large server's other writers wait for none of them long.
constexpr int kNewsAccountsPerCommit = 500;

void RequireNewsText(std::string_view what, const std::string& text, int longest) {
    if (Trim(text).empty()) {
        throw std::invalid_argument(fmt::format("the notice needs {}", what));
    }
    if (Utf16Length(text) > longest) {
        throw std::invalid_argument(fmt::format("the notice's {} holds {} characters at most", what, longest));
    }
}

/// The game follows a web address, or a page of its own site; nothing else, and nothing with blanks in it.
void RequireNewsLink(const std::string& link) {
    RequireNewsText("address", link, kLongestNewsLink);
    const bool web = link.starts_with("https://") || link.starts_with("http://");
    const bool own = link.starts_with('/') && !link.starts_with("//");
    if ((!web && !own) || link.find_first_of(" \t\r\n") != std::string::npos) {
        throw std::invalid_argument(
            "the notice's address is a web address (https://...) or a page of the game's own site (/...)");
    }
}

/// Leaves the notice for every account that is not deleted, a commit at a time; says for how many it was left.
std::string LeaveNoticeForEveryone(Store& store, const NotificationType& kind, const std::string& subject,
                                   const nlohmann::ordered_json& data) {
    std::int64_t after = 0;
    int told = 0;
    for (;;) {
        // A commit that is tried again counts afresh.
        const auto [last, toldNow] = store.Write([&](Transaction& db) {
            std::vector<std::int64_t> ids;
            Rows rows = db.Query("SELECT id FROM accounts WHERE id > ? AND deleted IS NULL ORDER BY id LIMIT ?",
                                 {after, std::int64_t{kNewsAccountsPerCommit}});
            while (rows.executeStep()) {
                ids.push_back(rows.getColumn(0).getInt64());
            }
            int left = 0;
            for (const std::int64_t id : ids) {
                left += LeaveNotice(db, PlayerIDType(static_cast<int>(id)), kind, subject, data) ? 1 : 0;
            }
            return std::pair{ids.empty() ? std::optional<std::int64_t>() : ids.back(), left};
        });
        if (!last) {
            break;
        }
        after = *last;
        told += toldNow;
    }
    return fmt::format("The notice \"{}\" was left for {} player{}", subject, told, told == 1 ? "" : "s");
}

}  // namespace

std::string TellNewFeatures(Store& store, const std::string& subject, const std::string& text) {
    RequireNewsText("subject", subject, kLongestNewsSubject);
    RequireNewsText("text", text, kLongestNewsText);
    return LeaveNoticeForEveryone(store, NotificationType::GetByID("NewFeatures"), subject, {{"Body", text}});
}

std::string TellBlogPost(Store& store, const std::string& title, const std::string& link) {
    RequireNewsText("title", title, kLongestNewsSubject);
    RequireNewsLink(link);
    return LeaveNoticeForEveryone(store, NotificationType::GetByID("BlogPost"),
                                  fmt::format("New on the Quorvel Blog: {}", title),
                                  {{"Url", link}, {"UrlText", "Read the post"}});
}

}  // namespace quorvel::server
