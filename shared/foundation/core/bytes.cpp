#include "shared/foundation/core/bytes.hpp"

#include <unicode/utf8.h>

namespace quorvel {
namespace {

/// Steps over one character, or over one sequence that is none; tells which it was.
bool SkipCharacter(ByteSpan bytes, std::size_t& position) {
    UChar32 character = 0;
    U8_NEXT(bytes.data(), position, bytes.size(), character);
    return character >= 0;
}

}  // namespace

std::string TextFromUtf8(ByteSpan bytes) {
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string text;
    std::size_t copied = 0;
    for (std::size_t position = 0; position < bytes.size();) {
        const std::size_t start = position;
        if (!SkipCharacter(bytes, position)) {
            text.append(raw, copied, start - copied).append("\uFFFD");
            copied = position;
        }
    }
    text.append(raw, copied);
    return text;
}

}  // namespace quorvel
