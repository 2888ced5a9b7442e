#pragma once

#include "client/screens/account/coins/coin_wheel.hpp"

namespace quorvel {

class KelvSessionScene;

/// The coin wheel opened from an Idle level: a power that a spin wins goes to the Idle player at once.
namespace KelvCoinWheel {

/// Fills the session screen's coin wheel button and its rule.
void Install();
/// What the wheel keeps of the level: the power won, added to the Idle player and saved, and the powers tab
/// refreshed while the level is still open.
CoinWheelDialog::Session SessionOf(KelvSessionScene& scene);

}  // namespace KelvCoinWheel

}  // namespace quorvel
