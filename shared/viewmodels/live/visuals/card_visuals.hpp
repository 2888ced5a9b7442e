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
    CardLabelVisual(std::string_view name, const Subject& subject, std::string label);

    std::optional<RectangleVM> GetJumpToActionSpot() const override { return SpotAt({_territoryID}); }
    void FireStanding() override;

private:
    void ApplyLook() override { _text.SetAlpha(IsFaded() ? 0.5f : 1); }

    const TerritoryIDType _territoryID;
    StringInBox _text;
};

/// The emergency blockade.
class AbandonVisual final : public CardLabelVisual {
public:
    explicit AbandonVisual(const Subject& subject) : CardLabelVisual("AbandonVisual", subject, "Emergency Blockade") {}
};

class BlockadeVisual final : public CardLabelVisual {
public:
    explicit BlockadeVisual(const Subject& subject) : CardLabelVisual("BlockadeVisual", subject, "Blockade") {}
};

class GiftVisual final : public CardLabelVisual {
public:
    explicit GiftVisual(const Subject& subject) : CardLabelVisual("GiftVisual", subject, "Gift") {}
};

class BombVisual final : public CardLabelVisual {
public:
    explicit BombVisual(const Subject& subject) : CardLabelVisual("BombVisual", subject, "Bomb") {}

private:
    void Play(int) override { PlayStill(AudioVM::Sound::WatchBomb, 2000, "BombVisual"); }
};

class DiplomacyVisual final : public MapVisual {
public:
    explicit DiplomacyVisual(const Subject& subject) : MapVisual("DiplomacyVisual", subject) {}

private:
    void Play(int) override { PlayStill(AudioVM::Sound::WatchDiplomacy, 3000, "DiplomacyVisual"); }
};

/// Takes the camera to what a reconnaissance card reveals.
class ReconVisual final : public MapVisual {
public:
    explicit ReconVisual(const Subject& subject) : MapVisual("ReconVisual", subject) {}

    /// The territory that the card looks at.
    static RectangleVM GetJumpToActionSpotStatic(const MapDetails& map, const GameOrderPlayCardReconnaissance& card);
    std::optional<RectangleVM> GetJumpToActionSpot() const override;
};

/// Takes the camera to the bonus that a surveillance card reveals.
class SurvVisual final : public MapVisual {
public:
    explicit SurvVisual(const Subject& subject) : MapVisual("SurvVisual", subject) {}

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
};

/// A card that wears off: the camera goes to what a sight card had shown, which the fog hides again.
class CardWoreOffVisual final : public MapVisual {
public:
    explicit CardWoreOffVisual(const Subject& subject) : MapVisual("CardWoreOffVisual", subject) {}

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
};

}  // namespace quorvel
