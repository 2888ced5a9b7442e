#pragma once

#include <string_view>

namespace quorvel {

class Live;

/// The game's secondary actions, dropped down from the menu button. What shows and what is enabled is worked out
/// from the game each time it opens.
namespace LiveMenu {

/// The name of the surrender entry, which the surrender practice points at.
inline constexpr std::string_view kSurrenderItem = "SurrenderItem";

void Open(Live& live);
/// While we play in the game: the autopilot plays for players who are still in it.
bool ShowAutopilotButton(const Live& live);
/// The U key: as the menu's autopilot entry, when it shows.
void ToggleAutopilotByHotkey(Live& live);

}  // namespace LiveMenu

}  // namespace quorvel
