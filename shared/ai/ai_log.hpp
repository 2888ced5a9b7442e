#pragma once

#include <functional>
#include <string_view>

#include <fmt/format.h>

/// The bots' reasoning. It goes to whoever has installed a capture, and otherwise nowhere.
namespace quorvel::AILog {

using Capture = std::function<void(std::string_view area, std::string_view message)>;

/// There is one for the whole program. An empty one stops the capture.
void SetCaptureLog(Capture capture);
/// The capture in place now, for a caller that puts in its own for a while and then gives the slot back.
Capture CurrentCapture();
/// Ask before working out something that is only wanted for the log.
bool IsCapturing();

void Log(std::string_view area, std::string_view message);

/// Formats the line only if somebody is listening.
template <class First, class... Rest>
void Log(std::string_view area, fmt::format_string<const First&, const Rest&...> format, const First& first,
         const Rest&... rest) {
    if (IsCapturing()) {
        Log(area, fmt::vformat(format, fmt::make_format_args(first, rest...)));
    }
}

}  // namespace quorvel::AILog
