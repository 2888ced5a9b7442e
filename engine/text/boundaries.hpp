#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel::engine {

/// Where a caret may stop in UTF-8 text. Offsets are in bytes. A character is what a reader takes for one: a letter
/// with its accents, or a whole emoji.
std::size_t NextCharacter(std::string_view text, std::size_t offset);
std::size_t PreviousCharacter(std::string_view text, std::size_t offset);
/// The end of the word that the offset is in or before.
std::size_t NextWord(std::string_view text, std::size_t offset);
/// The start of the word that the offset is in or after.
std::size_t PreviousWord(std::string_view text, std::size_t offset);

struct TextRange {
    std::size_t Start = 0;
    std::size_t End = 0;

    bool operator==(const TextRange&) const = default;
};

/// What a double click selects.
TextRange WordAt(std::string_view text, std::size_t offset);

}  // namespace quorvel::engine
