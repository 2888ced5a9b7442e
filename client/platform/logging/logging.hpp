#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

/// The client's log, from any thread. Error reports upload its newest entries: never write a password, token or cookie
/// to it. Errors are handled in error_handler.hpp.
namespace quorvel::Logging {

enum class Level { Plain, Warning, Error, Assert, Exception };

/// Where lines go besides the buffer.
struct Outputs {
    std::filesystem::path FileOpt;
    bool Terminal = false;
};

/// Also takes in the lines of `LoggingVM` and of the bots.
void Init(const Outputs& outputs = {});

void Log(std::string_view area, std::string_view message);

template <class First, class... Rest>
void Log(std::string_view area, fmt::format_string<const First&, const Rest&...> format, const First& first,
         const Rest&... rest) {
    Log(area, fmt::vformat(format, fmt::make_format_args(first, rest...)));
}

void LogWarning(std::string_view area, std::string_view message);

/// An error also goes to `HandleError`, and so to the player.
void LogError(std::string_view area, std::string_view message);

/// Takes a message as it stands, without the time and area.
void OnEngineLogMessage(std::string_view condition, std::string_view stackTrace, Level level);

/// Whether plain lines carry the calls that led to them, as warnings and errors may. Off at the start of each run.
void SetStackTracesEnabled(bool enabled);
bool StackTracesEnabled();

/// The debug menu's listener. It is called on whichever thread logs; an empty one ends the listening.
void SetLogHandler(std::function<void(std::string_view line)> handler);

/// The newest entries, oldest first. Long ones are cut, unless they contain "-NoTruncate-".
std::vector<std::string> GetBufferLines();
std::string GetBuffer();

}  // namespace quorvel::Logging
