#pragma once

#include <cstdint>
#include <functional>

namespace quorvel {

enum class StartupScreen : std::int32_t { Auto = 0, Quorc = 1, Kelv = 2 };

/// Which game the application opens on: the player's choice, or else the Idle mode for one who has played it here.
namespace StartupScreenSetting {

inline constexpr auto kStorageKey = "StartupScreenSetting";

/// `Auto` when nothing is stored.
StartupScreen Setting();
/// `Auto` forgets the choice.
void SetSetting(StartupScreen screen);

/// Whether an Idle player exists on this device. The Idle mode fills it; until then there is none.
std::function<bool()>& KelvPlayerExists();

bool StartKelv();

}  // namespace StartupScreenSetting
}  // namespace quorvel
