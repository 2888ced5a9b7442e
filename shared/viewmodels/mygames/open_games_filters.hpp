#pragma once

#include <optional>

#include "shared/protocol/games/list_filters.hpp"

namespace quorvel {

struct GameInfo;

/// Which open games the player wants to see, kept in the player's bucket on the device (the signed-out one when
/// nobody is signed in), so that they last and differ between players. Every change is stored at once.
class OpenGamesFilters {
public:
    static constexpr const char* HideLotteryGamesKey = "Filter_HideLotteryGames";
    static constexpr const char* PaceKey = "Filter_Pace";
    static constexpr const char* ModsKey = "Filter_Mods";
    static constexpr const char* HideGamesWithEntryFeesKey = "Filter_HideGamesWithEntryFees";
    static constexpr const char* HideGamesWithoutPrizesKey = "Filter_HideGamesWithoutPrizes";

    /// Reads the stored filters; what was never stored takes its default.
    OpenGamesFilters();

    bool HideLotteryGames() const { return _hideLotteryGames; }
    OpenGamePreference Pace() const { return _pace; }
    /// Unset shows games with and without mods.
    std::optional<bool> Mods() const { return _mods; }
    bool HideGamesWithEntryFees() const { return _hideGamesWithEntryFees; }
    bool HideGamesWithoutPrizes() const { return _hideGamesWithoutPrizes; }

    void SetHideLotteryGames(bool hide);
    void SetPace(OpenGamePreference pace);
    void SetMods(std::optional<bool> mods);
    void SetHideGamesWithEntryFees(bool hide);
    void SetHideGamesWithoutPrizes(bool hide);

    bool GameMatches(const GameInfo& game) const;

private:
    bool _hideLotteryGames = true;
    OpenGamePreference _pace = OpenGamePreference::AllGames;
    std::optional<bool> _mods;
    bool _hideGamesWithEntryFees = false;
    bool _hideGamesWithoutPrizes = false;
};

}  // namespace quorvel
