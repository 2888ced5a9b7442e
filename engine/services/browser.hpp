#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::engine::Browser {

/// Opens an http, https or mailto address outside the program. Addresses come from other players too, so any other
/// kind is refused. Returns whether it was handed on; without a real window or an opener it never is.
bool Open(std::string_view address);

/// For the rest of the run, hands accepted addresses to `opener` in place of the system.
void SetOpener(std::function<void(const std::string&)> opener);

}  // namespace quorvel::engine::Browser
