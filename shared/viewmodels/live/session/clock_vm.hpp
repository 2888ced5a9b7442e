#pragma once

#include <optional>
#include <string>

namespace quorvel {

class GameLinks;
struct GamePlayer;

/// The time that is left before a player can be booted.
class ClockVM {
public:
    struct ClockDisplay {
        double TotalSeconds = 0;
        int TextColor = 0xFFFFFF;
        /// Since the display before this one.
        bool JustHitZero = false;
        /// The part that is not banked. It can be negative.
        double BaseSeconds = 0;
        std::optional<double> BankedSecondsOpt;
    };

    explicit ClockVM(const GameLinks& links) : _links(links) {}

    /// The viewer's clock, or for a spectator the first player's. In the last half minute it ticks aloud.
    std::optional<ClockDisplay> UpdateOpt();
    const std::optional<ClockDisplay>& LastClockDisplayOpt() const { return _last; }
    ClockDisplay GetClockData(const GamePlayer& player) const;

    /// "1:05", or "3h20m" from an hour on.
    static std::string ClockString(double totalSeconds);
    static std::optional<std::string> ClockStringOpt(std::optional<double> totalSeconds);
    /// "4.56" or "1:05.50", below ten minutes.
    static std::string ClockStringWithMilliseconds(double totalSeconds);

private:
    ClockDisplay OwnClock(const GamePlayer& us) const;

    const GameLinks& _links;
    std::optional<ClockDisplay> _last;
};

}  // namespace quorvel
