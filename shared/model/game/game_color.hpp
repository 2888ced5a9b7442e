#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

class BinaryIO;

/// A colour to draw with.
struct ColorZk {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;

    static constexpr ColorZk FromArgb(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        return {r, g, b, a};
    }

    bool operator==(const ColorZk&) const = default;
};

/// A player's colour, known by its place in one fixed palette. An index outside it shows as grey.
struct GameColor {
    /// The base colours are handed out first; the reserve serves games with more players than that.
    static constexpr int NumberOfBaseColors = 24;
    static constexpr int NumberOfReserveColors = 386;
    static constexpr int TotalNumberOfColors = NumberOfBaseColors + NumberOfReserveColors;

    int Index = 0;

    static constexpr bool IsValidIndex(int index) { return index >= 0 && index < TotalNumberOfColors; }
    static GameColor FromIndex(int index);
    static GameColor PickRandomBaseColor();

    // Sorted by `OrderBy`.
    static std::span<const GameColor> AllColors();
    static std::span<const GameColor> BaseColors();
    static std::span<const GameColor> ReserveColors();

    std::string Name() const;
    /// "#0000ff"
    std::string_view HtmlColor() const;
    /// 0xRRGGBB
    int IntColor() const;
    std::uint8_t R() const { return Channel(16); }
    std::uint8_t G() const { return Channel(8); }
    std::uint8_t B() const { return Channel(0); }
    std::uint8_t A() const { return 255; }
    /// The pattern drawn over the colour, or 0 for none.
    int Texture() const;

    bool IsBaseColor() const { return Index < NumberOfBaseColors; }
    bool IsReservedColor() const { return !IsBaseColor(); }
    /// The colour's place in lists, where the hard-to-see black ones and the novelties come last.
    int OrderBy() const;

    /// A light text colour for a dark background, or 0 where the default one reads well.
    static int ForegroundColorOrZero(int intColor);

    bool operator==(const GameColor&) const = default;
    std::string ToString() const;

    void Fields(auto& io) { io("Index", Index); }

private:
    std::uint8_t Channel(int shift) const;
};

}  // namespace quorvel
