#pragma once

#include <string>
#include <string_view>

/// The system's clipboard; without a real window, one private to the process.
namespace quorvel::engine::Clipboard {

std::string Text();
void SetText(std::string_view text);

}  // namespace quorvel::engine::Clipboard
