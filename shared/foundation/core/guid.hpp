#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace quorvel {

/// A 128-bit unique identifier. The default value is all zeros.
struct Guid {
    /// In the order in which the text form shows them.
    std::array<std::uint8_t, 16> Octets{};

    /// Drawn from the shared generator, so a seeded game gets the same ones every time.
    static Guid NewGuid();

    /// Reads 32 hexadecimal digits of either case, with or without the hyphens. `Parse` throws `FormatError`.
    static Guid Parse(std::string_view text);
    static std::optional<Guid> TryParse(std::string_view text);

    /// Lower-case digits in groups of 8-4-4-4-12.
    std::string ToString() const;
    std::size_t Hash() const;

    auto operator<=>(const Guid&) const = default;
};

}  // namespace quorvel

template <>
struct std::hash<quorvel::Guid> {
    std::size_t operator()(const quorvel::Guid& guid) const noexcept { return guid.Hash(); }
};

template <>
struct fmt::formatter<quorvel::Guid> : fmt::formatter<std::string> {
    auto format(const quorvel::Guid& guid, format_context& context) const {
        return formatter<std::string>::format(guid.ToString(), context);
    }
};
