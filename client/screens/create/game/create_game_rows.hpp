#pragma once

#include <string>

#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class GameSettingsBase;
struct MapDetails;

/// The summaries under each category of the create-game screen, a line for each notable setting.
namespace CreateGameRows {

std::string InitialDistribution(const GameSettingsBase& settings, const MapDetails& map);
std::string Army(const GameSettingsBase& settings);
std::string BootAndSurrender(const GameSettingsBase& settings);
std::string Prerequisites(const GameSettingsBase& settings);
std::string Cards(const GameSettingsBase& settings);
/// Only the mods whose names are known yet.
std::string Mods(const GameSettingsBase& settings, const Dictionary<ModIDType, std::string>& modNames);

/// The luck modifier as a whole percentage, rounded half away from zero.
int LuckPercent(double luckModifier);

}  // namespace CreateGameRows
}  // namespace quorvel
