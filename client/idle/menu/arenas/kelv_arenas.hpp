#pragma once

namespace quorvel::KelvArenas {

/// Fills the hooks by which the Idle menu, the level screen and the screen of a game reach the arenas.
void Install();

}  // namespace quorvel::KelvArenas
