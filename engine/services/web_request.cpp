/*
 * Checks what goes into a request and where it may connect, and finds headers in a reply. Cookies
 * are checked as headers first and then joined into one line. An address is compared bit by bit
 * with lists of reserved ranges, and a 16-byte address that embeds a 4-byte one is judged by the
 * embedded part.
 */
#include "engine/services/web_request.hpp"

#include <algorithm>
#include <array>

#include "shared/foundation/text/unicode.hpp"

namespace quorvel::engine {

bool IsValidHeader(const WebField& header) {
    const auto isTokenCharacter = [](unsigned char c) {
        return c > ' ' && c < 0x7f && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
    };
    // Carriage returns and line feeds count as control characters, so a value cannot end its line
    // and begin another header. Bytes from 0x80 up are allowed in values but not in names.
    const auto isControl = [](unsigned char c) { return c < ' ' || c == 0x7f; };
    return !header.Name.empty() && std::ranges::all_of(header.Name, isTokenCharacter) &&
           std::ranges::none_of(header.Value, isControl);
}

bool IsValidCookie(const WebField& cookie) {
    // A semicolon separates cookies, so one inside a value would begin another cookie.
    return IsValidHeader(cookie) && cookie.Value.find(';') == std::string::npos;
}

std::optional<std::string> CookieHeader(std::span<const WebField> cookies) {
    std::string header;
    for (const WebField& cookie : cookies) {
        if (!IsValidCookie(cookie)) {
            return std::nullopt;
        }
        header += (header.empty() ? "" : "; ") + cookie.Name + "=" + cookie.Value;
    }
    // An empty list gives an empty string, not nullopt.
    return header;
}

namespace {

struct Range {
    std::array<std::uint8_t, 4> Prefix;
    int Bits;
};

bool InRange(std::span<const std::uint8_t> address, std::span<const std::uint8_t> prefix, int bits) {
    for (int bit = 0; bit < bits; ++bit) {
        // Bits are taken from the highest down. For the prefix 172, 16 with 12 bits, a second byte
        // of 20 matches, as its upper half is 0001 like that of 16, while 32 has 0010 and does
        // not. Both spans must hold all the bytes that the bits reach into.
        const int mask = 0x80 >> (bit % 8);
        if ((address[bit / 8] & mask) != (prefix[bit / 8] & mask)) {
            return false;
        }
    }
    return true;
}

bool IsPublicV4(std::span<const std::uint8_t> address) {
    static constexpr Range kNotPublic[] = {
        {{0, 0, 0, 0}, 8},      {{10, 0, 0, 0}, 8},     {{100, 64, 0, 0}, 10}, {{127, 0, 0, 0}, 8},
        {{169, 254, 0, 0}, 16}, {{172, 16, 0, 0}, 12},  {{192, 0, 0, 0}, 24},  {{192, 0, 2, 0}, 24},
        {{192, 88, 99, 0}, 24}, {{192, 168, 0, 0}, 16}, {{198, 18, 0, 0}, 15}, {{198, 51, 100, 0}, 24},
        {{203, 0, 113, 0}, 24}, {{224, 0, 0, 0}, 4},    {{240, 0, 0, 0}, 4},
    };
    return std::ranges::none_of(kNotPublic,
                                [&](const Range& range) { return InRange(address, range.Prefix, range.Bits); });
}

}  // namespace

bool IsPublicAddress(std::span<const std::uint8_t> address) {
    if (address.size() == 4) {
        return IsPublicV4(address);
    }
    if (address.size() != 16) {
        // An address of any other length counts as not public.
        return false;
    }
    const auto starts = [&](std::initializer_list<std::uint8_t> prefix, int bits) {
        return InRange(address, std::span(prefix.begin(), prefix.size()), bits);
    };
    // An address that carries one of the older kind is judged by that one.
    if (starts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}, 96) ||
        starts({0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0}, 96)) {
        // The last four bytes are the embedded address: if they are 10, 0, 0, 1, the whole is not
        // public.
        return IsPublicV4(address.subspan(12));
    }
    // Here the embedded address follows the two prefix bytes, in bytes 2 to 5.
    if (starts({0x20, 0x02}, 16)) {
        return IsPublicV4(address.subspan(2, 4));
    }
    // The unspecified and loopback addresses and the old compatible form, unique local, link and site local,
    // multicast, documentation, discard, and the relays whose far end cannot be known.
    return !starts({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 96) && !starts({0xfc}, 7) && !starts({0xfe, 0x80}, 10) &&
           !starts({0xfe, 0xc0}, 10) && !starts({0xff}, 8) && !starts({0x20, 0x01, 0x0d, 0xb8}, 32) &&
           !starts({0x01, 0x00, 0, 0, 0, 0, 0, 0}, 64) && !starts({0x20, 0x01, 0, 0}, 32) && !starts({0x3f, 0xff}, 20);
}

std::optional<std::string> WebResponse::Header(std::string_view name) const {
    // The first match wins, so a repeated header gives only its first value.
    const auto found =
        std::ranges::find_if(Headers, [&](const WebField& field) { return EqualsIgnoreCase(field.Name, name); });
    return found == Headers.end() ? std::nullopt : std::optional(found->Value);
}

}  // namespace quorvel::engine
