#pragma once

#include <deque>
#include <optional>

#include "shared/model/orders/attack_transfer.hpp"
#include "shared/viewmodels/live/visuals/map_visual.hpp"
#include "shared/viewmodels/map/overlays.hpp"

namespace quorvel {

/// An arrow that carries a number of armies, and shows the losses of a battle.
class AttackArrow final : public SpriteVM {
public:
    AttackArrow(MapRenderVM& map, const ArrowPath& path, int fillColor, TerritoryIDType from, TerritoryIDType to);

    float FullDistance() const { return _arrow.Path.Length; }

    /// Draws the part from `offset` to `distance`, with the number at its middle.
    void Draw(float offset, float distance);
    /// Nothing removes the number.
    void UpdateText(const std::optional<ArmiesInBox::Content>& content);
    void SetAlphas(float arrowAlpha, float textAlpha);
    void UpdateColor(int fillColor);

    // The losses drift upward and fade: the defenders' from the target, the attackers' from the number.
    void UpdateDefendersDieBox(const Armies& losses, int defenderColor, float elapsed, float alpha);
    void UpdateAttackersDieBox(const Armies& losses, float elapsed, float alpha);
    void RemoveDeathBoxes() { _lossBox.reset(); }

private:
    void UpdateLossBox(const Armies& losses, const ArmiesInBox::Style& style, PointVM origin, float elapsed,
                       float alpha);

    BasicArrowVM _arrow;
    PointVM _textPosition;
    float _textAlpha = 1;
    std::optional<ArmiesInBox> _text;
    std::optional<ArmiesInBox> _lossBox;
};

/// An attack or transfer. In a replay its arrow reaches out, both sides take their losses, and it then runs into the
/// target or shrinks back.
class AttackTransferVisual final : public MapVisual {
public:
    explicit AttackTransferVisual(const Subject& subject);

    /// Who held the target before the order. The replay tells it, for the colour of their losses.
    std::optional<PlayerIDType> DefenderID() const { return _defenderID; }
    void SupplyDefenderID(PlayerIDType defenderID) { _defenderID = defenderID; }

    std::optional<RectangleVM> GetJumpToActionSpot() const override;
    void NotifyOrderChanged() override { ShowNumber(Number()); }
    void RefreshColor() override;
    void FireStanding() override;

private:
    enum class Stage { Reaching, DefendersDie, AttackersDie, Closing };

    void ApplyLook() override;
    void Play(int batchSize) override;
    void Animate(float elapsed) override;
    void AnimationStopped() override;

    void AnimateReaching(float elapsed);
    void AnimateDefendersDie(float elapsed);
    void AnimateAttackersDie(float elapsed);
    void AnimateClosing(float elapsed);
    void BeginDefendersDie();
    void BeginAttackersDie();
    void Begin(Stage stage);
    void Arrive();

    const GameOrderAttackTransferResult& Result() const;
    bool IsLightFogAttack() const;
    bool NeedsFullRefresh() const;
    int DefenderColor() const;
    std::optional<ArmiesInBox::Content> Number() const;
    void ShowNumber(const std::optional<ArmiesInBox::Content>& number);
    /// Both run from 0 to 1: how far the head has got, and how far the tail has followed it.
    void DrawArrows(float head, float tail);
    void FireSuccessfulAttackEvents();
    void FireLosses(TerritoryIDType territoryID, const Armies& killed);

    const GameOrderAttackTransfer& _order;
    /// Two where the border crosses the map's edge.
    std::deque<AttackArrow> _arrows;
    std::optional<PlayerIDType> _defenderID;
    Stage _stage = Stage::Reaching;
};

}  // namespace quorvel
