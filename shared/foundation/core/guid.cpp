/*
 * Makes, reads and prints GUIDs octet by octet, in the order of the text. `TryParse` does the
 * reading and answers bad text with an empty result, which `Parse` turns into an exception.
 * `FollowsHyphen` places the hyphens for both reading and printing, so `TryParse` accepts what
 * `ToString` writes.
 */
#include "shared/foundation/core/guid.hpp"

#include <bit>
#include <charconv>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/random.hpp"

namespace quorvel {
namespace {

constexpr std::size_t kPlainLength = 32;
constexpr std::size_t kHyphenatedLength = 36;

bool FollowsHyphen(std::size_t octet) {
    return octet == 4 || octet == 6 || octet == 8 || octet == 10;
}

}  // namespace

Guid Guid::NewGuid() {
    Rng& rng = RandomUtility::RandomGenerator();
    auto guid = std::bit_cast<Guid>(std::array{rng.NextBits(), rng.NextBits()});
    // An octet of 0xAB becomes 0x4B here, and 0xFF in the next line becomes 0xBF.
    guid.Octets[6] = (guid.Octets[6] & 0x0F) | 0x40;  // Version 4: random.
    guid.Octets[8] = (guid.Octets[8] & 0x3F) | 0x80;  // The standard variant.
    return guid;
}

Guid Guid::Parse(std::string_view text) {
    if (const auto guid = TryParse(text)) {
        return *guid;
    }
    throw FormatError(fmt::format("Not a GUID: {}", text));
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    const bool hyphenated = text.size() == kHyphenatedLength;
    if (!hyphenated && text.size() != kPlainLength) {
        return std::nullopt;
    }
    Guid guid;
    const char* digits = text.data();
    for (std::size_t i = 0; i < guid.Octets.size(); ++i, digits += 2) {
        // The increment runs only where a hyphen is due and steps over it; a hyphen anywhere else
        // fails as a digit below.
        if (hyphenated && FollowsHyphen(i) && *digits++ != '-') {
            return std::nullopt;
        }
        // Both characters must be used up: `5g` stops after one digit and is refused.
        if (std::from_chars(digits, digits + 2, guid.Octets[i], 16).ptr != digits + 2) {
            return std::nullopt;
        }
    }
    return guid;
}

std::string Guid::ToString() const {
    std::string text;
    for (std::size_t i = 0; i < Octets.size(); ++i) {
        text += fmt::format("{}{:02x}", FollowsHyphen(i) ? "-" : "", Octets[i]);
    }
    return text;
}

std::size_t Guid::Hash() const {
    const auto words = std::bit_cast<std::array<std::uint32_t, 4>>(Octets);
    return words[0] ^ words[1] ^ words[2] ^ words[3];
}

}  // namespace quorvel
