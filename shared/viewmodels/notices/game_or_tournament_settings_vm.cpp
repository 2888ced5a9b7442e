/*
 * Answers what the settings view may offer from whether the game is single-player, and builds a
 * player-owned template in the matching category.
 */
#include "shared/viewmodels/notices/game_or_tournament_settings_vm.hpp"

#include "shared/model/settings/game_settings.hpp"
#include "shared/viewmodels/settings_info/game_setting_info.hpp"

namespace quorvel::GameOrTournamentSettingsVM {

bool CanViewTemplate(const SettingsPanelData& data) {
    return !data.SinglePlayer();
}

bool CanViewCustomScenario(const SettingsPanelData& data) {
    return !data.SinglePlayer();
}

GameTemplate CreateTemplateFromGame(const GameStartSettings& settings, const GameZk* gameOpt, const MapDetails& map) {
    // The cast gives null when the settings are not a GameSettings; such settings then take the
    // multiplayer category, as there is no SinglePlayer to read.
    const auto* game = dynamic_cast<const GameSettings*>(&settings);
    const TemplateCategoryType category =
        game && game->SinglePlayer ? TemplateCategoryType::PlayerOwnedSPE : TemplateCategoryType::PlayerOwnedMP;
    return settings.CreateTemplateFromGame(gameOpt, map, category, true);
}

}  // namespace quorvel::GameOrTournamentSettingsVM
