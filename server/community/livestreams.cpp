#include "server/community/livestreams.hpp"

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "server/net/server_core.hpp"
#include "server/operating/server_settings.hpp"
#include "server/store/store.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"

namespace quorvel::server {
namespace {

/// The promoted stream as JSON, empty while there is none.
constexpr std::string_view kLivestreamSetting = "livestream";
/// The number of the last promotion, change or end, which outlives the end so that the next is newer.
constexpr std::string_view kLivestreamRevisionSetting = "livestream-revision";
/// How stale a process's copy may be: each process reads the database this often at most.
constexpr TimeSpan kLivestreamReread = TimeSpan::FromSeconds(30);
/// Bounds of what goes with replies. The strip shows the streamer's name cut to 40 characters.
constexpr int kLongestLivestreamLink = 500;
constexpr int kLongestStreamerName = 100;
constexpr int kLongestStreamName = 200;
constexpr int kMostLivestreamViewers = 1'000'000'000;

struct LivestreamCopy {
    std::mutex Lock;
    PromotedLivestream Promoted;
    std::optional<DateTime> ReadAt;
};

void RequireLivestreamText(std::string_view what, const std::string& text, int longest) {
    if (Trim(text).empty()) {
        throw std::invalid_argument(fmt::format("the livestream needs {}", what));
    }
    if (Utf16Length(text) > longest) {
        throw std::invalid_argument(fmt::format("the livestream's {} holds {} characters at most", what, longest));
    }
}

/// Devices open the address in the browser: a web address and nothing else, and nothing with blanks in it.
void RequireLivestreamLink(const std::string& link) {
    RequireLivestreamText("address", link, kLongestLivestreamLink);
    const std::string lowered = ToLower(link);
    const bool web = lowered.starts_with("https://") || lowered.starts_with("http://");
    if (!web || link.find_first_of(" \t\r\n") != std::string::npos) {
        throw std::invalid_argument("the livestream's address is a web address (https://...)");
    }
}

void RequireLivestreamViewers(int viewers) {
    if (viewers < 0 || viewers > kMostLivestreamViewers) {
        throw std::invalid_argument("a livestream has 0 to 1,000,000,000 viewers");
    }
}

nlohmann::ordered_json LivestreamJson(const Livestream& stream) {
    return {{"Link", stream.Link},
            {"NumViewers", stream.NumViewers},
            {"Started", SharedUtility::MillisecondsSinceEpoch(stream.Started)},
            {"StreamerName", stream.StreamerName},
            {"StreamName", stream.StreamName}};
}

Livestream LivestreamFromJson(const std::string& text) {
    const nlohmann::json json = nlohmann::json::parse(text);
    return {.Link = json.at("Link").get<std::string>(),
            .NumViewers = json.at("NumViewers").get<int>(),
            .Started = SharedUtility::DateFromMillisecondsSinceEpoch(json.at("Started").get<std::int64_t>(), false),
            .StreamerName = json.at("StreamerName").get<std::string>(),
            .StreamName = json.at("StreamName").get<std::string>()};
}

/// Saves the stream, or its end, under the next number; the number it was saved under.
int SaveLivestream(Transaction& db, const std::optional<Livestream>& stream) {
    const int revision = ReadPromotedLivestream(db).Revision + 1;
    SetServerSetting(db, kLivestreamRevisionSetting, std::to_string(revision));
    SetServerSetting(db, kLivestreamSetting, stream ? LivestreamJson(*stream).dump() : std::string());
    return revision;
}

int LivestreamRereadSeconds() {
    return static_cast<int>(kLivestreamReread.TotalSeconds());
}

std::string ReachesEveryone(int revision) {
    return fmt::format("Livestream {} goes to every player within {} seconds", revision, LivestreamRereadSeconds());
}

}  // namespace

PromotedLivestream ReadPromotedLivestream(Transaction& db) {
    PromotedLivestream promoted;
    promoted.Revision =
        SharedUtility::TryParseInt(ServerSetting(db, kLivestreamRevisionSetting).value_or("0")).value_or(0);
    if (const std::optional<std::string> stream = ServerSetting(db, kLivestreamSetting); stream && !stream->empty()) {
        // Every reply reads it: a row that somebody edited by hand out of shape is no stream, rather than a failure
        // of every request, until the next promotion writes it anew.
        try {
            promoted.Stream = LivestreamFromJson(*stream);
        } catch (const nlohmann::json::exception&) {
        } catch (const std::out_of_range&) {
        }
    }
    return promoted;
}

void AddLivestreams(ServerCore& core) {
    const auto copy = std::make_shared<LivestreamCopy>();
    core.ExtrasDown.emplace_back([&core, copy](const HandleMessageContext& context, std::optional<PlayerIDType>,
                                               MessageExtrasDown& extras, bool) {
        const DateTime now = TimeZk::UtcNow();
        std::optional<PromotedLivestream> promoted;
        {
            const std::scoped_lock held(copy->Lock);
            if (copy->ReadAt && now - *copy->ReadAt < kLivestreamReread && now >= *copy->ReadAt) {
                promoted = copy->Promoted;
            }
        }
        if (!promoted) {
            // Read without the lock, so that no reply waits for another's read.
            promoted = core.Db.ReadLatest([](Transaction& db) { return ReadPromotedLivestream(db); });
            const std::scoped_lock held(copy->Lock);
            copy->Promoted = *promoted;
            copy->ReadAt = now;
        }
        // A device that has had this number, or one from a process that has read the database since, has it.
        if (context.ExtrasUp.LivestreamRev >= promoted->Revision) {
            return;
        }
        ServerInfoForClient& info = extras.ServerInfo ? *extras.ServerInfo : extras.ServerInfo.emplace();
        info.LivestreamOpt = std::move(promoted->Stream);
        info.LivestreamRev = promoted->Revision;
    });
}

std::string PromoteLivestream(Store& store, const std::string& link, const std::string& streamerName,
                              const std::string& streamName, int viewers) {
    RequireLivestreamLink(link);
    RequireLivestreamText("streamer's name", streamerName, kLongestStreamerName);
    RequireLivestreamText("stream's name", streamName, kLongestStreamName);
    RequireLivestreamViewers(viewers);
    return store.Write([&](Transaction& db) {
        const std::optional<Livestream> before = ReadPromotedLivestream(db).Stream;
        const DateTime started = before && before->Link == link ? before->Started : TimeZk::UtcNow();
        const int revision = SaveLivestream(db, Livestream{.Link = link,
                                                           .NumViewers = viewers,
                                                           .Started = started,
                                                           .StreamerName = streamerName,
                                                           .StreamName = streamName});
        return fmt::format("{}: {} streams \"{}\" at {}", ReachesEveryone(revision), streamerName, streamName, link);
    });
}

std::string SetLivestreamViewers(Store& store, int viewers) {
    RequireLivestreamViewers(viewers);
    return store.Write([&](Transaction& db) {
        std::optional<Livestream> stream = ReadPromotedLivestream(db).Stream;
        if (!stream) {
            throw std::invalid_argument("no livestream is promoted");
        }
        stream->NumViewers = viewers;
        const int revision = SaveLivestream(db, stream);
        return fmt::format("{}, with {} watching", ReachesEveryone(revision), viewers);
    });
}

std::string EndLivestream(Store& store) {
    return store.Write([](Transaction& db) {
        if (!ReadPromotedLivestream(db).Stream) {
            return std::string("No livestream was promoted");
        }
        SaveLivestream(db, std::nullopt);
        return fmt::format("No livestream is promoted any longer; every player's game hides it within {} seconds",
                           LivestreamRereadSeconds());
    });
}

}  // namespace quorvel::server
