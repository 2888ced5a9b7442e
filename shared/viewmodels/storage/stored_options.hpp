#pragma once

#include <array>
#include <string_view>

namespace quorvel {

/// A switch of the settings screen. It is stored under its key, and read from the device only once.
class StoredOption {
public:
    enum Scope { Device, Player };

    constexpr StoredOption(std::string_view key, Scope scope, bool byDefault)
        : _key(key), _scope(scope), _default(byDefault) {}

    bool Get() const;
    void Set(bool value) const;

private:
    std::string_view _key;
    Scope _scope;
    bool _default;
};

namespace ConfigurationVM {

// Whether playback shows a player's run of such orders as one step.
inline constexpr StoredOption GroupDeployments{"GroupDeployments", StoredOption::Device, true};
inline constexpr StoredOption GroupAttackTransfers{"GroupAttackTransfers", StoredOption::Device, true};

inline constexpr StoredOption CensorInappropriateWords{"CensorInappropriateWords", StoredOption::Player, false};

// The Idle mode's screen.
inline constexpr StoredOption KelvBonusCameraMovement{"KelvBonusCameraMovement", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonArmyCamp{"KelvBalloonArmyCamp", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonBonus{"KelvBalloonBonus", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonCache{"KelvBalloonCache", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonMarket{"KelvBalloonMarket", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonHospital{"KelvBalloonHospital", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonMercenaryCamp{"KelvBalloonMercenaryCamp", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonMine{"KelvBalloonMine", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonRecipe{"KelvBalloonRecipe", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonSmelterCrafter{"KelvBalloonSmelterCrafter", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonPower{"KelvBalloonPower", StoredOption::Player, true};
inline constexpr StoredOption KelvBalloonBattleAttack{"KelvBalloonBattleAttack", StoredOption::Player, true};
inline constexpr StoredOption KelvFadeBalloons{"KelvFadeBalloons", StoredOption::Player, true};
inline constexpr StoredOption KelvUnclaimedPowerBalloons{"KelvUnclaimedPowerBalloons", StoredOption::Player, true};
inline constexpr StoredOption KelvDigSiteDialog{"KelvDigSiteDialog", StoredOption::Player, true};
inline constexpr StoredOption KelvArenaDialog{"KelvArenaDialog", StoredOption::Player, true};
inline constexpr StoredOption KelvMortarDialog{"KelvMortarDialog", StoredOption::Player, true};

/// Patterns for what the chat censor hides, also inside longer words.
extern const std::array<std::string_view, 24> InappropriateWords;

}  // namespace ConfigurationVM

}  // namespace quorvel
