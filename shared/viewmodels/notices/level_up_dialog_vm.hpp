#pragma once

#include <string>
#include <vector>

#include "shared/protocol/progress/toasts.hpp"

namespace quorvel {

/// The texts of the dialog that congratulates a player on new levels.
class LevelUpDialogVM {
public:
    /// One entry per level; the highest level names the dialog.
    explicit LevelUpDialogVM(std::vector<ToastDataLevelUp> data);

    const ToastDataLevelUp& Max() const { return _data[_max]; }

    std::string HeaderText() const;
    std::string IntroText() const;
    std::vector<LevelUnlockable> FeaturesUnlocked() const;
    std::vector<UnlockedMapInfo> MapsUnlocked() const;
    std::string FeaturesUnlockedText() const;
    std::string NoFeaturesText() const;
    std::string MapsUnlockedText() const;

private:
    std::vector<ToastDataLevelUp> _data;
    std::size_t _max = 0;
};

}  // namespace quorvel
