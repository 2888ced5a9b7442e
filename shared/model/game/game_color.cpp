#include "shared/model/game/game_color.hpp"

#include <charconv>
#include <vector>

#include "shared/foundation/binary/binary_io.hpp"
#include "shared/foundation/collections/sequences.hpp"
#include "shared/foundation/core/random.hpp"

namespace quorvel {
namespace {

struct Swatch {
    std::string_view Name;
    std::string_view Html;
    int Texture = 0;
};

struct Pattern {
    std::string_view Suffix;
    int Texture;
};

// The palette is the plain colours, then ten novelties, then all the plain colours again under each pattern.
constexpr int kPlainColors = 50;
constexpr int kFirstPatterned = 60;
constexpr int kSmokyBlack = 49;

constexpr Swatch kSwatches[kFirstPatterned] = {
    {"Blue", "#0000ff"},
    {"Aqua", "#4effff"},
    {"Purple", "#59009d"},
    {"Dark Green", "#008000"},
    {"Orange", "#ff7d00"},
    {"Red", "#ff0000"},
    {"Dark Gray", "#606060"},
    {"Green", "#00ff05"},
    {"Hot Pink", "#ff697a"},
    {"Saddle Brown", "#94652e"},
    {"Sea Green", "#00ff8c"},
    {"Orange Red", "#ff4700"},
    {"Teal", "#009b9d"},
    {"Light Blue", "#23a0ff"},
    {"Dark Magenta", "#ac0059"},
    {"Orchid", "#ff87ff"},
    {"Yellow", "#ffff00"},
    {"Brown", "#943e3e"},
    {"Ivory", "#feff9b"},
    {"Copper Rose", "#ad7e7e"},
    {"Electric Purple", "#b70aff"},
    {"Tan", "#ffaf56"},
    {"Deep Pink", "#ff00b1"},
    {"Lime", "#8ebe57"},
    {"Goldenrod", "#DAA520"},
    {"Tyrian Purple", "#990024"},
    {"Cyan", "#00FFFF"},
    {"Artichoke", "#8F9779"},
    {"Mardi Gras", "#880085"},
    {"Rain Forest", "#00755E"},
    {"Peach", "#FFE5B4"},
    {"Royal Blue", "#4169E1"},
    {"Wild Strawberry", "#FF43A4"},
    {"Apple Green", "#8DB600"},
    {"Viridian", "#40826D"},
    {"Mahogany", "#C04000"},
    {"Pink Lace", "#FFDDF4"},
    {"Bronze", "#CD7F32"},
    {"Wood Brown", "#C19A6B"},
    {"Tuscany", "#C09999"},
    {"Acid Green", "#B0BF1A"},
    {"Amazon", "#3B7A57"},
    {"Army Green", "#4B5320"},
    {"Donkey Brown", "#664C28"},
    {"Cordovan", "#893F45"},
    {"Cinnamon", "#D2691E"},
    {"Charcoal", "#36454F"},
    {"Fuchsia", "#FF00FF"},
    {"Screamin' Green", "#76FF7A"},
    {"Smoky Black", "#100C08"},
    {"Green Prison", "#00ff05", 3},
    {"Blue Diagonals", "#0000ff", 4},
    {"Green Diagonals", "#00ff05", 4},
    {"Hearts (Wild Strawberry)", "#FF43A4", 5},
    {"Hearts (Orchid)", "#ff87ff", 5},
    {"Sendrak", "#ff0000", 34},
    {"Dice (Orange)", "#ff7d00", 20},
    {"Dice (Pink)", "#ff00b1", 20},
    {"Archer (Orange Red)", "#ff4700", 17},
    {"Archer (Green)", "#00ff05", 17},
};

constexpr Pattern kPatterns[] = {{"Horz", 2},       {"Vert", 3},  {"Circles", 37}, {"Squares", 38},
                                 {"Triangles", 39}, {"Diag1", 4}, {"Diag2", 36}};

constexpr Swatch kUnknown = {"unknown", "#888888"};
constexpr std::uint8_t kUnknownChannel = 102;

constexpr int kDarkColors[] = {0x0000FF, 0x00755E, 0x008000, 0x100C08, 0x36454F, 0x4169E1, 0x444444, 0x4B5320,
                               0x59009D, 0x606060, 0x664C28, 0x880085, 0x893F45, 0x943E3E, 0x990024, 0xAC0059};
constexpr int kLightText = 0xCCCCCC;

const Swatch& SwatchOf(int index) {
    if (!GameColor::IsValidIndex(index)) {
        return kUnknown;
    }
    return kSwatches[index < kFirstPatterned ? index : (index - kFirstPatterned) % kPlainColors];
}

const Pattern* PatternOf(int index) {
    const bool patterned = index >= kFirstPatterned && GameColor::IsValidIndex(index);
    return patterned ? &kPatterns[(index - kFirstPatterned) / kPlainColors] : nullptr;
}

}  // namespace

GameColor GameColor::FromIndex(int index) {
    Assert::Fatal(IsValidIndex(index), "Color index out of range");
    return {index};
}

GameColor GameColor::PickRandomBaseColor() {
    return {RandomUtility::RandomNumber(NumberOfBaseColors)};
}

std::span<const GameColor> GameColor::AllColors() {
    static const std::vector<GameColor> all = SharedUtility::OrderBy(
        std::views::iota(0, TotalNumberOfColors) | std::views::transform(FromIndex), &GameColor::OrderBy);
    return all;
}

std::span<const GameColor> GameColor::BaseColors() {
    return AllColors().first(NumberOfBaseColors);
}

std::span<const GameColor> GameColor::ReserveColors() {
    return AllColors().last(NumberOfReserveColors);
}

std::string GameColor::Name() const {
    const std::string_view name = SwatchOf(Index).Name;
    const Pattern* pattern = PatternOf(Index);
    return pattern ? fmt::format("{}-{}", name, pattern->Suffix) : std::string(name);
}

std::string_view GameColor::HtmlColor() const {
    return SwatchOf(Index).Html;
}

int GameColor::IntColor() const {
    const std::string_view digits = HtmlColor().substr(1);
    int color = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), color, 16);
    return color;
}

std::uint8_t GameColor::Channel(int shift) const {
    return IsValidIndex(Index) ? static_cast<std::uint8_t>(IntColor() >> shift) : kUnknownChannel;
}

int GameColor::Texture() const {
    const Pattern* pattern = PatternOf(Index);
    return pattern ? pattern->Texture : SwatchOf(Index).Texture;
}

int GameColor::OrderBy() const {
    constexpr int kFirstBlackKey = 401;
    constexpr int kFirstNoveltyKey = 409;
    if (&SwatchOf(Index) == &kSwatches[kSmokyBlack]) {
        const Pattern* pattern = PatternOf(Index);
        return kFirstBlackKey + (pattern ? 1 + static_cast<int>(pattern - kPatterns) : 0);
    }
    if (Index < kPlainColors) {
        return Index + 1;
    }
    if (Index < kFirstPatterned) {
        return kFirstNoveltyKey + (Index - kPlainColors);
    }
    return kPlainColors + 1 + (Index - kFirstPatterned);
}

int GameColor::ForegroundColorOrZero(int intColor) {
    return SharedUtility::Contains(kDarkColors, intColor) ? kLightText : 0;
}

std::string GameColor::ToString() const {
    return fmt::format("{}: {}", Index, Name());
}

}  // namespace quorvel
