#pragma once

namespace quorvel {

class Live;

/// The game's secondary actions, dropped down from the menu button. What shows and what is enabled is worked out
/// from the game each time it opens.
namespace LiveMenu {

void Open(Live& live);

}  // namespace LiveMenu

}  // namespace quorvel
