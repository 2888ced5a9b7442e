#pragma once

#include <string>
#include <string_view>

/// Turns foreign letters and look-alike symbols into plain ASCII, to catch names that only imitate a reserved one.
namespace quorvel::Ununicode {

/// The ASCII character that a UTF-16 unit reads or looks like; a blank when no single one does.
char TransformChar(char16_t unit);

/// One ASCII character for each UTF-16 unit of the text.
std::string Strip(std::string_view text);

}  // namespace quorvel::Ununicode
