#pragma once

#include <string>

#include "engine/ui/view.hpp"
#include "shared/foundation/core/event.hpp"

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
    /// When the height that the panel would like changes, as its note comes and goes and its rows grow or shrink.
    Event<> WantedHeightChanged;

    /// Once the game's players are known. Nothing shows for a game without a players panel.
    void Init(LiveVM& root);
    /// Of every player and the note, all in sight.
    float WantedHeight() const;

private:
    void Build() override;
    void SetWaitText(const std::string& text);
    void TellIfTheHeightChanged();

    /// The height last told by `WantedHeightChanged`.
    float _toldHeight = 0;
};

}  // namespace quorvel
