#pragma once

#include <string_view>
#include <vector>

#include "engine/math/rect.hpp"

namespace quorvel {

class Live;

/// The game's secondary actions, dropped down from the menu button. What shows and what is enabled is worked out
/// from the game each time it opens.
namespace LiveMenu {

/// The name of the surrender entry, which the surrender practice points at.
inline constexpr std::string_view kSurrenderItem = "SurrenderItem";

void Open(Live& live);
/// For a signed-in player whose account has the right to it.
bool ShowStatisticsButton();
/// While we play in the game: the autopilot plays for players who are still in it.
bool ShowAutopilotButton(const Live& live);
/// The U key: as the menu's autopilot entry, when it shows.
void ToggleAutopilotByHotkey(Live& live);
/// After every refresh. A player who stops playing loses the entry, and the autopilot a few seconds later.
void RefreshAutopilot(Live& live);
/// How far the pointer may stray beyond the open menu before it closes, in units.
inline constexpr float kMouseAwayMargin = 50;
/// Whether every pointer lies beyond that margin of the menu's rectangle, given in the same units.
bool CursorsMovedAway(const engine::Rect& menu, const std::vector<engine::Vector2>& cursors);

}  // namespace LiveMenu

}  // namespace quorvel
