#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"

#include <array>
#include <optional>

#include "client/ui/utility/colors.hpp"
#include "engine/ui/theme.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {

namespace KelvPanelText {
namespace {

struct Rgb {
    int R, G, B;
};

// The gems of the artifact art carry the same colours.
constexpr std::array<Rgb, 7> kRarityColors{{
    {186, 186, 188},  // Poor
    {255, 255, 255},  // Common
    {25, 130, 37},    // Uncommon
    {108, 115, 209},  // Rare
    {255, 0, 237},    // Epic
    {255, 194, 0},    // Legendary
    {242, 248, 144},  // Insane
}};

const Rgb& Of(KelvArtifactRarity rarity) {
    return kRarityColors.at(static_cast<std::size_t>(rarity));
}

}  // namespace

std::string Armies(const std::string& figure) {
    return Utility::InTone(engine::Theme::kArmiesTone, "₳" + figure);
}

std::string Money(const std::string& figure) {
    return Utility::InTone(engine::Theme::kMoneyTone, "￦" + figure);
}

engine::Color ArtifactTextColor(KelvArtifactRarity rarity) {
    const Rgb& c = Of(rarity);
    return engine::Color{c.R / 255.0f, c.G / 255.0f, c.B / 255.0f, 1};
}

}  // namespace KelvPanelText
}  // namespace quorvel
