/*
 * Builds the texts and the unlock lists of a level-up dialog from one or more level-ups. The
 * constructor finds the highest new level once, and the header, intro and feature texts are chosen
 * by it, while the unlock lists are gathered from all the entries. The list methods build new
 * vectors on each call, and the caption methods call them just to count.
 */
#include "shared/viewmodels/notices/level_up_dialog_vm.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "shared/foundation/core/assert.hpp"

namespace quorvel {
namespace {

/// Levels above this one unlock nothing more.
constexpr int kLastLevelWithFeatures = 54;

}  // namespace

LevelUpDialogVM::LevelUpDialogVM(std::vector<ToastDataLevelUp> data) : _data(std::move(data)) {
    Assert::Fatal(!_data.empty(), "LevelUpDialogVM without levels");
    // Relies on the check above: for an empty vector this would be the end iterator, which must
    // not be dereferenced.
    const auto highest = std::ranges::max_element(_data, {}, &ToastDataLevelUp::NewLevel);
    Assert::Fatal(std::ranges::count(_data, highest->NewLevel, &ToastDataLevelUp::NewLevel) == 1,
                  "Two level-ups to level {}", highest->NewLevel);
    // Kept as an index, not an iterator or pointer, so that it stays valid when the object is
    // copied or moved.
    _max = static_cast<std::size_t>(highest - _data.begin());
}

std::string LevelUpDialogVM::HeaderText() const {
    return fmt::format("Welcome to level {}!", Max().NewLevel);
}

// Level 54 adds the notice that it is the last with features, lower levels add the explanation of
// what levels do, and from 55 on the congratulation stands alone.
std::string LevelUpDialogVM::IntroText() const {
    const int level = Max().NewLevel;
    std::string text = fmt::format("Congratulations!  You've earned enough points to advance to level {}!", level);
    if (level == kLastLevelWithFeatures) {
        text +=
            "\n\nThis is the last level with features to unlock.  You can continue leveling past this point, but "
            "there will not be additional features to unlock.";
    } else if (level < kLastLevelWithFeatures) {
        text +=
            "\n\nLevels in Quorvel don't increase how powerful you are, but they do unlock new features and maps "
            "that you can use.";
    }
    return text;
}

std::vector<LevelUnlockable> LevelUpDialogVM::FeaturesUnlocked() const {
    std::vector<LevelUnlockable> all;
    for (const ToastDataLevelUp& entry : _data) {
        all.insert(all.end(), entry.Unlocked.begin(), entry.Unlocked.end());
    }
    return all;
}

// Joins the entries in their given order, not by level, and keeps duplicates.
std::vector<UnlockedMapInfo> LevelUpDialogVM::MapsUnlocked() const {
    std::vector<UnlockedMapInfo> all;
    for (const ToastDataLevelUp& entry : _data) {
        all.insert(all.end(), entry.MapsUnlocked.begin(), entry.MapsUnlocked.end());
    }
    return all;
}

// Empty from level 54 on when nothing was unlocked, so no caption stands over an empty list. Below
// that, zero features still gives the plural caption.
std::string LevelUpDialogVM::FeaturesUnlockedText() const {
    const std::size_t features = FeaturesUnlocked().size();
    if (Max().NewLevel >= kLastLevelWithFeatures && features == 0) {
        return {};
    }
    return features == 1 ? "Feature unlocked" : "Features unlocked";
}

std::string LevelUpDialogVM::NoFeaturesText() const {
    return Max().NewLevel < kLastLevelWithFeatures ? "You already had the feature that this level unlocked." : "";
}

std::string LevelUpDialogVM::MapsUnlockedText() const {
    return MapsUnlocked().size() == 1 ? "Map unlocked" : "Maps unlocked";
}

}  // namespace quorvel
