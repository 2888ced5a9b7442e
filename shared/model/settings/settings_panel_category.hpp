#pragma once

#include <string>

namespace quorvel {

/// The sections of the panel that lists a game's settings.
enum class SettingsPanelCategory { Header, Basic, InitialDistribution, BootSurrender, Cards, Army, Tournament, Mods };

namespace ZkUtility {

/// "Card Settings" with `settingsSuffix` and "Cards" without. The header has only the long form; mods have neither.
std::string ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory category, bool settingsSuffix);

}  // namespace ZkUtility
}  // namespace quorvel
