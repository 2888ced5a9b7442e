#pragma once

#include <string>

#include "engine/math/color.hpp"
#include "engine/ui/inputs.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

// The coloured figures of the Idle panels.
namespace quorvel::KelvPanelText {

/// "<color=#3DB8FF>₳" and the figure.
std::string Armies(const std::string& figure);
/// "<color=#BDAB27>￦" and the figure.
std::string Money(const std::string& figure);
/// A compact amount of armies, as the panels write it.
std::string ArmiesRichText(double armies);
std::string MoneyRichText(double money);
/// The text colour of a rarity, which its gem shares.
engine::Color ArtifactTextColor(KelvArtifactRarity rarity);
/// The same colour for a tag: "#BABABC".
std::string ArtifactTextHex(KelvArtifactRarity rarity);
/// The primary action where it carries coloured figures: dark, with the accent round it, so that the blue armies
/// and gold money on it can be read.
inline constexpr engine::ButtonKind FigureButton{engine::Theme::kRaised, engine::Theme::kStrongText,
                                                 engine::Theme::kAccent};
/// "Upgrade\n￦1.2K", or "(maxed)" without a next level.
std::string UpgradeButtonText(const std::optional<double>& cost);

}  // namespace quorvel::KelvPanelText
