#pragma once

namespace quorvel {

/// The kills of a battle without luck under straight rounding: the armies times the kill rate, halves away from
/// zero, stopping at the limits of the range. The kill estimate, the kill tables and the production bot's losses read
/// it; the combat roll itself is `GameZk::Roll`.
int KillsWithoutLuck(int numArmies, double killRate);

/// Whether an attack takes its territory: no defender is left, and an attacker is, to move in. A battle's result and
/// the odds of an attack that the simulator gives both read it.
constexpr bool TakesTerritory(bool attackersLeft, bool defendersLeft) {
    return attackersLeft && !defendersLeft;
}

}  // namespace quorvel
