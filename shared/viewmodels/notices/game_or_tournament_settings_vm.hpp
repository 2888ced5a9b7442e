#pragma once

#include "shared/model/settings/game_template.hpp"

namespace quorvel {

class GameStartSettings;
class GameZk;
struct MapDetails;
struct SettingsPanelData;

/// What the settings view of a game or tournament offers besides the settings themselves.
namespace GameOrTournamentSettingsVM {

/// A single-player game keeps its template and scenario to itself.
bool CanViewTemplate(const SettingsPanelData& data);
bool CanViewCustomScenario(const SettingsPanelData& data);
/// A template of the player's own, to create another game like this one.
GameTemplate CreateTemplateFromGame(const GameStartSettings& settings, const GameZk* gameOpt, const MapDetails& map);

}  // namespace GameOrTournamentSettingsVM
}  // namespace quorvel
