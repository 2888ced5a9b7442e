#pragma once

#include <functional>
#include <string_view>

#include <fmt/core.h>

#include "shared/foundation/core/ids.hpp"

/// The log, which error reports upload: never write a password, token or cookie to it.
namespace quorvel::LoggingVM {

using Sink = std::function<void(std::string_view area, std::string_view message)>;

/// Installs the sink for this run. Until then lines are dropped. It is called on whichever thread logs.
void Init(Sink log);
bool IsInited();

void Log(std::string_view area, std::string_view message);

/// Formats the line only if somebody is listening.
template <class First, class... Rest>
void Log(std::string_view area, fmt::format_string<const First&, const Rest&...> format, const First& first,
         const Rest&... rest) {
    if (IsInited()) {
        Log(area, fmt::vformat(format, fmt::make_format_args(first, rest...)));
    }
}

void LogGame(GameIDType gameID, std::string_view message);

/// How the log spells a Boolean.
constexpr std::string_view Bool(bool value) {
    return value ? "True" : "False";
}

}  // namespace quorvel::LoggingVM
