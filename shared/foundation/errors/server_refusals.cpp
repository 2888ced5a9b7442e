#include "shared/foundation/errors/server_refusals.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace quorvel::ServerRefusals {
namespace {

constexpr std::string_view kTooMany = "Too many attempts; try again in ";
constexpr std::string_view kUnexpected = "Something went wrong on the server. ";

}  // namespace

std::string TooManyAttempts(int seconds) {
    return fmt::format("{}{} s", kTooMany, std::max(seconds, 1));
}

std::string Unexpected(std::string_view ticket) {
    return fmt::format("{}If it goes on, tell the server's operator the ticket {}.", kUnexpected, ticket);
}

std::optional<std::string> ForThePlayer(std::string_view errorText) {
    for (const std::string_view opening : {kTooMany, kUnexpected}) {
        const std::size_t start = errorText.find(opening);
        if (start != std::string_view::npos) {
            const std::string_view rest = errorText.substr(start);
            return std::string(rest.substr(0, rest.find('\n')));
        }
    }
    return std::nullopt;
}

}  // namespace quorvel::ServerRefusals
