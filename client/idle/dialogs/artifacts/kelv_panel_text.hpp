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
/// The amounts as every Idle panel writes them: armies whole, money short.
using KelvPanelKit::ArmiesRichText;
using KelvPanelKit::MoneyRichText;
/// The text colour of a rarity, which its gem shares.
engine::Color ArtifactTextColor(KelvArtifactRarity rarity);
/// The primary action where it carries coloured figures, as every button that spends does.
inline constexpr engine::ButtonKind FigureButton = KelvPanelKit::SpendButton;
using KelvPanelKit::UpgradeButtonText;

}  // namespace quorvel::KelvPanelText
