/*
 * Answers requests for a player's profile from a run-wide table while the entry is fresh, and
 * otherwise from the server. GetProfile passes each server reply through Keep, which stores a
 * found profile with its time of arrival before the caller's callback runs.
 */
#include "shared/viewmodels/caches/mini_profile_cache.hpp"

#include <exception>
#include <unordered_map>

#include <fmt/format.h>

#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"

namespace quorvel::MiniProfileCache {
namespace {

constexpr TimeSpan kKeptFor = TimeSpan::FromMinutes(10);

struct Entry {
    Profile Prof;
    TimeSpan FetchedAt;
};

struct State {
    std::unordered_map<PlayerIDType, Entry> Entries;
};

std::optional<Profile> Keep(PlayerIDType playerID, Reply<std::optional<Profile>> reply) {
    // An unknown player is an answer and not a failure. It isn't stored, so the next request for
    // that player asks the server again.
    if (reply.Is(ErrorTypes::ServerPlayerKeyNotFound)) {
        return std::nullopt;
    }
    try {
        RunState<State>().Entries[playerID] = {reply.Require(), TimeZk::Monotonic()};
    } catch (const ServerException& error) {
        // Nesting keeps the original ServerException attached to the new one.
        std::throw_with_nested(std::runtime_error(
            fmt::format("MiniProfileVM failed loading {} with {}", playerID, SharedUtility::FormatException(error))));
    }
    return std::move(reply.Value);
}

}  // namespace

void GetProfile(PlayerIDType playerID, std::function<void(std::optional<Profile>)> cont) {
    const auto& entries = RunState<State>().Entries;
    const auto entry = entries.find(playerID);
    // An entry nine minutes old is served, while one eleven minutes old is fetched again and stays
    // in the table until the reply overwrites it.
    if (entry != entries.end() && TimeZk::Monotonic() - entry->second.FetchedAt <= kKeptFor) {
        // The profile is copied into the callback because the entry may be replaced before the
        // timer fires.
        return TimerVM::Delay("MiniProfileVM", 1, [cont, profile = entry->second.Prof] { cont(profile); });
    }
    Message::GetProfileAsync(playerID, [playerID, cont](auto reply) { cont(Keep(playerID, std::move(reply))); });
}

}  // namespace quorvel::MiniProfileCache
