#pragma once

#include <optional>
#include <string>

#include "shared/model/orders/card_plays.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

/// An arrow with a number, which in a replay flies from one territory to the other.
class AirliftVisual final : public MapVisual {
public:
    explicit AirliftVisual(const Subject& subject);

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
    void RefreshColor() override { _arrow.UpdateColor(PlayerColor()); }
    void FireStanding() override;

private:
    void ApplyLook() override;
    void Play(int batchSize) override;
    void Animate(float elapsed) override;
    void AnimationStopped() override { DrawArrow(0, _arrow.Path.Length); }

    Armies Airlifted() const;
    void DrawArrow(float offset, float length);

    const GameOrderPlayCardAirlift& _order;
    BasicArrowVM _arrow;
    ArmiesInBox _text;
};

/// The name of a card above the territory that it is played on: a gift, a bomb or either blockade.
class CardLabelVisual : public MapVisual {
public:
    CardLabelVisual(const Subject& subject, std::string label);

    std::optional<RectangleVM> GetJumpToActionSpot() const override { return SpotAt({_territoryID}); }
    void FireStanding() override;

private:
    void ApplyLook() override { _text.SetAlpha(IsFaded() ? 0.5f : 1); }

    const TerritoryIDType _territoryID;
    StringInBox _text;
};

class BombVisual final : public CardLabelVisual {
public:
    explicit BombVisual(const Subject& subject) : CardLabelVisual(subject, "Bomb") {}

private:
    void Play(int) override { PlayStill(AudioVM::Sound::WatchBomb, 2000); }
};

class DiplomacyVisual final : public MapVisual {
public:
    explicit DiplomacyVisual(const Subject& subject) : MapVisual("DiplomacyVisual", subject) {}

private:
    void Play(int) override { PlayStill(AudioVM::Sound::WatchDiplomacy, 3000); }
};

/// Takes the camera to what a reconnaissance or surveillance card reveals, or hides again as it wears off.
class ScoutingVisual final : public MapVisual {
public:
    explicit ScoutingVisual(const Subject& subject) : MapVisual("ScoutingVisual", subject) {}

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
};

}  // namespace quorvel
