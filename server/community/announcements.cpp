#include "server/community/announcements.hpp"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "server/net/server_core.hpp"
#include "server/operating/server_settings.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/messaging/message_extras.hpp"

namespace quorvel::server {
namespace {

/// The announcement, its number, "|" and its text, as devices read it; empty while there is none.
constexpr std::string_view kAnnouncementSetting = "announcement";
/// The number of the last announcement, which outlives its end so that the next is newer.
constexpr std::string_view kAnnouncementNumberSetting = "announcement-number";
/// It goes with every reply, so it is kept short.
constexpr int kLongestAnnouncement = 1000;
/// How stale a process's copy may be: each process reads the database this often at most.
constexpr TimeSpan kAnnouncementReread = TimeSpan::FromSeconds(30);

struct AnnouncementCopy {
    std::mutex Lock;
    std::optional<std::string> Text;
    std::optional<DateTime> ReadAt;
};

/// Devices put the text inside a root element and read it as XML; what they cannot read they would fail on.
void RequireReadableMarkup(const std::string& text) {
    pugi::xml_document document;
    const std::string wrapped = "<root>" + text + "</root>";
    if (const pugi::xml_parse_result parsed = document.load_buffer(wrapped.data(), wrapped.size()); !parsed) {
        throw std::invalid_argument(
            fmt::format("the announcement is not well-formed markup: {}", parsed.description()));
    }
}

}  // namespace

void AddAnnouncements(ServerCore& core) {
    const auto copy = std::make_shared<AnnouncementCopy>();
    core.ExtrasDown.emplace_back(
        [&core, copy](const HandleMessageContext&, std::optional<PlayerIDType>, MessageExtrasDown& extras, bool) {
            const DateTime now = TimeZk::UtcNow();
            std::optional<std::string> text;
            {
                const std::scoped_lock held(copy->Lock);
                if (copy->ReadAt && now - *copy->ReadAt < kAnnouncementReread && now >= *copy->ReadAt) {
                    text = copy->Text;
                }
            }
            if (!text) {
                // Read without the lock, so that no reply waits for another's read.
                text = core.Db.ReadLatest([](Transaction& db) { return ServerSetting(db, kAnnouncementSetting); })
                           .value_or("");
                const std::scoped_lock held(copy->Lock);
                copy->Text = text;
                copy->ReadAt = now;
            }
            if (!text->empty()) {
                // Beside whatever else of the server's information the reply carries.
                ServerInfoForClient& info = extras.ServerInfo ? *extras.ServerInfo : extras.ServerInfo.emplace();
                info.AnnouncementString = std::move(text);
            }
        });
}

std::string Announce(Store& store, const std::string& text) {
    if (Trim(text).empty()) {
        throw std::invalid_argument("an announcement needs a text");
    }
    if (Utf16Length(text) > kLongestAnnouncement) {
        throw std::invalid_argument(fmt::format("an announcement holds {} characters at most", kLongestAnnouncement));
    }
    RequireReadableMarkup(text);
    return store.Write([&](Transaction& db) {
        const int number =
            SharedUtility::TryParseInt(ServerSetting(db, kAnnouncementNumberSetting).value_or("0")).value_or(0) + 1;
        SetServerSetting(db, kAnnouncementNumberSetting, std::to_string(number));
        SetServerSetting(db, kAnnouncementSetting, fmt::format("{}|{}", number, text));
        return fmt::format("Announcement {} goes to every player within {} seconds", number,
                           static_cast<int>(kAnnouncementReread.TotalSeconds()));
    });
}

std::string EndAnnouncement(Store& store) {
    return store.Write([](Transaction& db) {
        SetServerSetting(db, kAnnouncementSetting, "");
        return std::string("No announcement goes out any longer");
    });
}

}  // namespace quorvel::server
