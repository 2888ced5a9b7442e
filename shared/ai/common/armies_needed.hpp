#pragma once

namespace quorvel {

/// The attackers whose expected kills, at the offensive kill rate, come to so many defenders: the defenders over the
/// rate, before any rounding, which each bot does its own way. Where no attacker kills, no number of them takes a
/// defended territory: the answer is infinite, which every rounding of ours turns into the most armies an `int`
/// holds. Nothing to kill needs nobody.
double AttackersToKill(double defenders, double offenseKillRate);

}  // namespace quorvel
