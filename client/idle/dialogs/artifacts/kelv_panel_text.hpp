#pragma once

#include <string>

#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/inputs.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

// The coloured figures of the Idle panels.
namespace quorvel::KelvPanelText {

/// "₳" and the figure, in the armies tone.
std::string Armies(const std::string& figure);
/// "￦" and the figure, in the money tone.
std::string Money(const std::string& figure);
/// A compact amount of armies, as the panels write it.
std::string ArmiesRichText(double armies);
std::string MoneyRichText(double money);
/// The text colour of a rarity, which its gem shares.
engine::Color ArtifactTextColor(KelvArtifactRarity rarity);
/// The primary action where it carries coloured figures, as every button that spends does.
inline constexpr engine::ButtonKind FigureButton = KelvPanelKit::SpendButton;
/// "Upgrade\n￦1.2K", or "(maxed)" without a next level.
std::string UpgradeButtonText(const std::optional<double>& cost);

}  // namespace quorvel::KelvPanelText
