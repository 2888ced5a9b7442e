#include "shared/foundation/errors/server_refusals.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace quorvel::ServerRefusals {
namespace {

constexpr std::string_view kTooMany = "Too many attempts; try again in ";
constexpr std::string_view kUnexpected = "Something went wrong on the server. ";
constexpr std::string_view kListIsFull = "The server keeps no more than ";
constexpr std::string_view kDailyRoomSpent = "The server takes no more ";

}  // namespace

std::string TooManyAttempts(int seconds) {
    return fmt::format("{}{} s", kTooMany, std::max(seconds, 1));
}

std::string ListIsFull(int most, std::string_view what) {
    return fmt::format("{}{} {}", kListIsFull, most, what);
}

std::string DailyRoomSpent(std::string_view what, int seconds) {
    constexpr int kMinute = 60;
    constexpr int kHour = 60 * kMinute;
    const int wait = std::max(seconds, 1);
    const std::string after = wait < 2 * kHour ? fmt::format("{} min", (wait + kMinute - 1) / kMinute)
                                               : fmt::format("{} h", (wait + kHour - 1) / kHour);
    return fmt::format("{}{} today; try again in {}", kDailyRoomSpent, what, after);
}

std::string Unexpected(std::string_view ticket) {
    return fmt::format("{}If it goes on, tell the server's operator the ticket {}.", kUnexpected, ticket);
}

std::optional<std::string> ForThePlayer(std::string_view errorText) {
    for (const std::string_view opening : {kTooMany, kUnexpected, kListIsFull, kDailyRoomSpent}) {
        const std::size_t start = errorText.find(opening);
        if (start != std::string_view::npos) {
            const std::string_view rest = errorText.substr(start);
            return std::string(rest.substr(0, rest.find('\n')));
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::ServerRefusals
