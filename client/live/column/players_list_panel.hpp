#pragma once

#include <string>

#include "engine/ui/view.hpp"

namespace quorvel {

class LiveVM;
class PlayersSummaryVM;

/// The lower half of the right column: every player of the game by team, and how long the game has waited for those
/// marked with "*". Its rows are those of the game's players panel.
class PlayersListPanel final : public engine::View {
public:
    engine::ObjectRef TeamsContainer;
    engine::ObjectRef WaitTextContainer;
    engine::LabelRef WaitText;
    engine::LabelRef CountLabel;

    /// Once the game's players are known. Nothing shows for a game without a players panel.
    void Init(LiveVM& root);

private:
    void Build() override;
    void SetWaitText(const std::string& text);
};

}  // namespace quorvel
