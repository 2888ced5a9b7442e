#pragma once

#include <optional>
#include <string>

#include "shared/viewmodels/live/visuals/map_visual.hpp"

// Things that happen to the players rather than being ordered by them. They draw nothing, but redraw what they change.

namespace quorvel {

class GameLinks;
class GameOrderEvent;

class EventVisual final : public MapVisual {
public:
    /// All that the event does, as plain text in which every line starts with a line break.
    static std::string Tooltip(const GameLinks& links, const GameOrderEvent& event);

    explicit EventVisual(const Subject& subject) : MapVisual("EventVisual", subject) {}

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
    void FireStanding() override;
};

class BossEventVisual final : public MapVisual {
public:
    explicit BossEventVisual(const Subject& subject) : MapVisual("BossEventVisual", subject) {}

    void FireStanding() override;
};

class StateTransitionVisual final : public MapVisual {
public:
    explicit StateTransitionVisual(const Subject& subject) : MapVisual("StateTransitionVisual", subject) {}

    void FireStanding() override;

private:
    std::vector<TerritoryIDType> TerritoriesInPlayersColor() const;
};

}  // namespace quorvel
