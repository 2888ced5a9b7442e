#pragma once

namespace quorvel::MemoryTest {

/// Each second: when the debug word "aap" asks or `memoryTest` is set, the first open game of any tab plays its turn
/// by the autopilot and commits it, unless a tab is busy or the game's tab shows an alert. In the memory test a game
/// that has then ended is followed by one next game, on the tab in front, so that the client plays for as long as it
/// runs.
void PlayOpenGame(bool memoryTest);

}  // namespace quorvel::MemoryTest
