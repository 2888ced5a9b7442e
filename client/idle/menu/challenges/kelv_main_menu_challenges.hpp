#pragma once

#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/idle/levels/kelv_challenge_level.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvMainMenuChallengesRow;

/// The challenges page of the Idle main menu: one row per challenge level, each played against computer opponents.
/// The first three are listed from the start, each further one once one of the three before it is defeated, and
/// none can be played before the player owns an automatic-conquer advancement.
class KelvMainMenuChallenges final : public engine::View {
public:
    engine::ObjectRef Rows;

    /// Each time the page is shown. The first time makes the rows.
    void Activated(StackRef stack);
    void Refresh();

    const std::vector<engine::Handle<KelvMainMenuChallengesRow>>& RowsShown() const { return _rows; }

    /// Makes the menu build this page and tell it when it is shown and when the menu refreshes.
    static void Install();

private:
    void Build() override;

    std::vector<engine::Handle<KelvMainMenuChallengesRow>> _rows;
    bool _inited = false;
};

/// One challenge: the picture of its map, its name, a check once defeated, and Play.
class KelvMainMenuChallengesRow final : public engine::View {
public:
    KelvMainMenuChallengesRow(StackRef stack, KelvChallengeLevel level)
        : _stack(std::move(stack)), _level(std::move(level)) {}

    engine::ImageRef Thumbnail;
    engine::LabelRef NameLabel;
    engine::ButtonRef PlayBtn;
    engine::ObjectRef CheckImage;

    void Refresh();
    bool IsVisible() const;
    bool IsUnlocked() const;
    void PlayClicked();

    const KelvChallengeLevel& Level() const { return _level; }
    /// The seed of every challenge, so that each start of one plays out alike.
    static constexpr int Seed = 1234567;

private:
    void Build() override;

    StackRef _stack;
    KelvChallengeLevel _level;
};

}  // namespace quorvel
