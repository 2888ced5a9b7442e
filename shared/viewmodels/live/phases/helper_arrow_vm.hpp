#pragma once

#include <deque>

#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

/// A gently pulsing arrow that offers a move to a neighbour: blue to a friend, red to anyone else.
class HelperArrowVM final : public SpriteVM {
public:
    HelperArrowVM(MapRenderVM& map, TerritoryIDType from, TerritoryIDType to, bool ownedByTeammate);

    const TerritoryIDType From;
    const TerritoryIDType To;

    void Highlight() { SetAlpha(0.8f); }
    void DeHighlight() { SetAlpha(0.5f); }
    bool HitTest(PointVM position) const;

private:
    void Tick() override;
    void SetAlpha(float alpha);

    std::deque<BasicArrowVM> _arrows;
};

}  // namespace quorvel
