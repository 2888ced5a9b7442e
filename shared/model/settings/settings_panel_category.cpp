/*
 * Turns a section of the settings panel into its English heading, long or short, and throws for a
 * section that has none.
 */
#include "shared/model/settings/settings_panel_category.hpp"

#include "shared/foundation/core/assert.hpp"
#include "shared/model/cards/card_game.hpp"

namespace quorvel {

std::string ZkUtility::ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory category, bool settingsSuffix) {
    const std::string suffix = settingsSuffix ? " Settings" : "";
    switch (category) {
        case SettingsPanelCategory::Header: Assert::Fatal(settingsSuffix); return "Game Settings";
        case SettingsPanelCategory::Basic: return "Basic" + suffix;
        case SettingsPanelCategory::InitialDistribution: return "Initial Territory Distribution" + suffix;
        case SettingsPanelCategory::BootSurrender: return "Boot / Surrender" + suffix;
        // This one and the next spell out both forms, because the short form is a plural that no
        // added suffix could turn into the long one.
        case SettingsPanelCategory::Cards: return settingsSuffix ? "Card Settings" : "Cards";
        case SettingsPanelCategory::Army: return settingsSuffix ? "Army Settings" : "Armies";
        case SettingsPanelCategory::Tournament: return "Tournament" + suffix;
        // Leaves the switch for the throw below, which also catches a value outside the enum.
        case SettingsPanelCategory::Mods: break;
    }
    throw InvalidOperationException("SettingsPanelCategory");
}

}  // namespace quorvel
