/*
 * Draws an attack or transfer as one or more arrows and plays its result against the displayed
 * standing. Play takes the moving armies off the source, then Animate runs the stages: the arrow
 * reaches out, defenders die, attackers die, and the arrow closes. Transfers skip both death
 * stages, and an attack skips each one whose losses are fogged. Arrive settles the standing and
 * finishes the visual. FireStanding applies the same order's result without any animation. What
 * the fog hides is neither shown as a number nor subtracted.
 */
#include "shared/viewmodels/live/visuals/attack_transfer_visual.hpp"

#include <algorithm>

#include "shared/foundation/bytes/colors.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/live/standing_manager.hpp"
#include "shared/viewmodels/map/map_render_vm.hpp"

namespace quorvel {
namespace {

// In milliseconds. An attack whose losses are hidden has less to show, and takes longer over the rest.
constexpr float kReaching = 900;
constexpr float kReachingInFog = 1400;
constexpr float kDefendersDie = 500;
constexpr float kDefendersFade = 100;
constexpr float kAttackersDie = 700;
constexpr float kAttackersFade = 200;
constexpr float kClosing = 700;
constexpr float kClosingInFog = 1200;
constexpr int kPauseAfterCapture = 500;

}  // namespace

AttackArrow::AttackArrow(MapRenderVM& map, const ArrowPath& path, int fillColor, TerritoryIDType from,
                         TerritoryIDType to)
    : SpriteVM("AttackArrow", map), _arrow(map, path, fillColor, from, to) {
    AddChild(_arrow);
    Draw(0, FullDistance());
}

void AttackArrow::Draw(float offset, float distance) {
    _arrow.DrawBasicArrow(offset, distance);
    // The number sits halfway along the drawn part. The point is kept in _textPosition because
    // UpdateText may create the box later, and the attackers' loss box starts from it too.
    _textPosition = _arrow.Path.PointAt((offset + distance) / 2);
    if (_text) {
        _text->SetPosition(_textPosition);
    }
}

void AttackArrow::UpdateText(const std::optional<ArmiesInBox::Content>& content) {
    if (!content) {
        // An empty content removes the number. Otherwise the box is rebuilt only when its content
        // differs, and the new one takes over the stored position and alpha.
        _text.reset();
    } else if (!_text || _text->Shows != *content) {
        _text.emplace(Root, *content,
                      ArmiesInBox::Style{.FillColor = _arrow.FillColor(), .ShownAlongThisArrowOpt = &_arrow});
        _text->SetPosition(_textPosition);
        _text->SetAlpha(_textAlpha);
        AddChild(*_text);
    }
}

void AttackArrow::SetAlphas(float arrowAlpha, float textAlpha) {
    _arrow.SetAlpha(arrowAlpha);
    _textAlpha = textAlpha;
    if (_text) {
        _text->SetAlpha(textAlpha);
    }
}

void AttackArrow::UpdateColor(int fillColor) {
    _arrow.UpdateColor(fillColor);
    _arrow.SetStrokeColor(SharedUtility::GetContrastColor(fillColor));
    if (_text) {
        _text->UpdateColor(fillColor);
    }
}

void AttackArrow::UpdateDefendersDieBox(const Armies& losses, int defenderColor, float elapsed, float alpha) {
    UpdateLossBox(losses, {.FillColor = defenderColor, .ShownAlongThisArrowOpt = &_arrow},
                  _arrow.Path.PointAt(FullDistance()), elapsed, alpha);
}

void AttackArrow::UpdateAttackersDieBox(const Armies& losses, float elapsed, float alpha) {
    UpdateLossBox(losses,
                  {.FillColor = _arrow.FillColor(), .ShownAlongThisArrowOpt = &_arrow, .OnTopOfAnotherBox = true},
                  _textPosition, elapsed, alpha);
}

void AttackArrow::UpdateLossBox(const Armies& losses, const ArmiesInBox::Style& style, PointVM origin, float elapsed,
                                float alpha) {
    // Losses and style are used only when the box is made; later calls just move and fade it. The
    // box therefore has to be removed between the defenders' and the attackers' stage, or it would
    // keep showing the first losses.
    if (!_lossBox) {
        AddChild(_lossBox.emplace(Root, ArmiesInBox::Content{"-", losses}, style));
    }
    // The box drifts by one unit of Y every 25 ms, so after 500 ms it is 20 units from where it
    // began.
    _lossBox->SetPosition({origin.X, origin.Y - elapsed / 25});
    _lossBox->SetAlpha(alpha);
}

AttackTransferVisual::AttackTransferVisual(const Subject& subject)
    : MapVisual("AttackTransferVisual", subject), _order(OrderRaw->As<GameOrderAttackTransfer>()) {
    for (const ArrowPath& path : ArrowPath::AcrossBorder(Root, _order.From, _order.To)) {
        AddChild(_arrows.emplace_back(Root, path, PlayerColor(), _order.From, _order.To));
    }
    // This needs at least one arrow, since DrawArrows measures the first, so it comes after the
    // loop.
    DrawArrows(1, 0);
    ShowNumber(Number());
}

std::optional<RectangleVM> AttackTransferVisual::GetJumpToActionSpot() const {
    // More than one arrow means the route runs across the border of the map, where no small spot
    // would hold both ends, so the whole map is returned.
    return _arrows.size() > 1 ? Root.Bounds() : SpotAt({_order.From, _order.To});
}

void AttackTransferVisual::RefreshColor() {
    for (AttackArrow& arrow : _arrows) {
        arrow.UpdateColor(PlayerColor());
    }
}

void AttackTransferVisual::ApplyLook() {
    // A faded order keeps its number only when its results are known. The box is made transparent
    // rather than removed, so it is back as soon as the fading ends.
    const bool hideNumber = IsFaded() && !_order.ResultsKnown();
    for (AttackArrow& arrow : _arrows) {
        arrow.SetAlphas(IsFaded() ? 0.5f : 1, hideNumber ? 0 : 1);
    }
    ShowNumber(Number());
}

const GameOrderAttackTransferResult& AttackTransferVisual::Result() const {
    // Callers must make sure that the order has been played; a planned order has no result.
    Assert::Fatal(_order.Result(), "Order.Result is null");
    return *_order.Result();
}

bool AttackTransferVisual::IsLightFogAttack() const {
    // Both sides' losses must be hidden. Such an attack goes from reaching straight to closing,
    // 1400 + 1200 = 2600 ms, against 900 + 500 + 700 + 700 = 2800 ms for one with all four stages.
    return Result().IsAttack && Result().DefendingArmiesKilled.Fogged() && Result().AttackingArmiesKilled.Fogged();
}

bool AttackTransferVisual::NeedsFullRefresh() const {
    // A unit that shows through the fog changes what is seen of both territories.
    return Result().IsSuccessful && (Result().IsAttack || std::ranges::any_of(Result().ActualArmies.SpecialUnits(),
                                                                              &SpecialUnit::IsAlwaysVisible));
}

int AttackTransferVisual::DefenderColor() const {
    const SvgObjectFill fill =
        StandingManager::PlayerColor(_defenderID.value_or(TerritoryStanding::FogPlayerID), Live.Links);
    return fill.Fogged() ? StandingManager::NeutralColor : fill.Color;
}

std::optional<ArmiesInBox::Content> AttackTransferVisual::Number() const {
    // A planned order shows what was ordered, with a "%" if it was given by percent; a played one
    // shows the armies that really moved. Fogged armies give no number at all.
    const bool isPlanned = !_order.ResultsKnown();
    const Armies& armies = isPlanned ? _order.NumArmies : Result().ActualArmies;
    if (armies.Fogged()) {
        return std::nullopt;
    }
    return ArmiesInBox::Content{"", armies, isPlanned && _order.ByPercent ? "%" : ""};
}

void AttackTransferVisual::ShowNumber(const std::optional<ArmiesInBox::Content>& number) {
    for (AttackArrow& arrow : _arrows) {
        arrow.UpdateText(number);
    }
}

void AttackTransferVisual::DrawArrows(float head, float tail) {
    const float fullDistance = _arrows.front().FullDistance();
    // The arrow never gets shorter than 30% of the route or 10 units, whichever is more. For a
    // route of 100 that is 30, leaving 70 to travel: head 0.5 and tail 0 draw from 0 to 65, head 1
    // and tail 0.5 from 35 to 100.
    const float shortest = std::max(0.3f * fullDistance, 10.f);
    const float travel = fullDistance - shortest;
    for (AttackArrow& arrow : _arrows) {
        arrow.Draw(tail * travel, shortest + head * travel);
    }
}

void AttackTransferVisual::FireStanding() {
    const auto& result = Result();
    if (NeedsFullRefresh()) {
        FireSuccessfulAttackEvents();
    } else if (result.IsAttack) {
        FireLosses(_order.To, result.DefendingArmiesKilled);
        FireLosses(_order.From, result.AttackingArmiesKilled);
    } else if (result.IsSuccessful && !result.ActualArmies.Fogged()) {
        Standing().FireSingleTerritoryArmyRemove(_order.From, result.ActualArmies);
        Standing().FireSingleTerritoryArmyAdd(_order.To, result.ActualArmies);
    }
}

void AttackTransferVisual::FireSuccessfulAttackEvents() {
    // A capture can change what is seen elsewhere, so the territories the order updated are
    // refreshed along with its two ends.
    std::vector<TerritoryIDType> changed = UpdatedTerritories();
    changed.insert(changed.end(), {_order.From, _order.To});
    Standing().FireUpdateTerritories(changed);
}

void AttackTransferVisual::FireLosses(TerritoryIDType territoryID, const Armies& killed) {
    if (killed.Fogged()) {
        return;
    }
    // Removing an army count is enough for plain losses. Once special units have been damaged, the
    // territory is updated as a whole instead.
    if (Result().DamageToSpecialUnits.empty()) {
        Standing().FireSingleTerritoryArmyRemove(territoryID, killed);
    } else {
        Standing().FireUpdateTerritories({territoryID});
    }
}

void AttackTransferVisual::Play(int) {
    AudioVM::Play(Result().IsAttack ? AudioVM::Sound::WatchAttack : AudioVM::Sound::WatchTransfer);
    if (!Result().ActualArmies.Fogged()) {
        // The armies leave the source as the arrow sets out. Arrive later puts them on the target
        // or refreshes the source.
        Standing().FireSingleTerritoryArmyRemove(_order.From, Result().ActualArmies);
    }
    _stage = Stage::Reaching;
    StartAnimating();
}

void AttackTransferVisual::Animate(float elapsed) {
    switch (_stage) {
        case Stage::Reaching: return AnimateReaching(elapsed);
        case Stage::DefendersDie: return AnimateDefendersDie(elapsed);
        case Stage::AttackersDie: return AnimateAttackersDie(elapsed);
        case Stage::Closing: return AnimateClosing(elapsed);
    }
}

void AttackTransferVisual::Begin(Stage stage) {
    for (AttackArrow& arrow : _arrows) {
        arrow.RemoveDeathBoxes();
    }
    _stage = stage;
    RestartClock();
    // The first frame of the new stage is drawn at once. At 0 ms no stage counts as over, so this
    // cannot run on into the next one.
    Animate(0);
}

void AttackTransferVisual::AnimateReaching(float elapsed) {
    const float duration = IsLightFogAttack() ? kReachingInFog : kReaching;
    // The progress is capped because the last frame may come after the duration has passed.
    DrawArrows(std::min(elapsed / duration, 1.f), 0);
    if (elapsed > duration) {
        Result().IsAttack ? BeginDefendersDie() : Begin(Stage::Closing);
    }
}

void AttackTransferVisual::BeginDefendersDie() {
    if (Result().DefendingArmiesKilled.Fogged()) {
        return BeginAttackersDie();
    }
    // The defenders' losses leave the standing as their box appears, which is why Arrive refreshes
    // only the source after a failed attack.
    Standing().FireSingleTerritoryArmyRemove(_order.To, Result().DefendingArmiesKilled);
    Begin(Stage::DefendersDie);
}

void AttackTransferVisual::AnimateDefendersDie(float elapsed) {
    if (elapsed > kDefendersDie) {
        return BeginAttackersDie();
    }
    for (AttackArrow& arrow : _arrows) {
        // The alpha works out at 1 or more until 400 ms and then falls to 0 at 500 ms; at 450 ms
        // it is 0.5.
        arrow.UpdateDefendersDieBox(Result().DefendingArmiesKilled, DefenderColor(), elapsed,
                                    (kDefendersDie - elapsed) / kDefendersFade);
    }
}

void AttackTransferVisual::BeginAttackersDie() {
    if (Result().AttackingArmiesKilled.Fogged()) {
        return Begin(Stage::Closing);
    }
    if (!Result().ActualArmies.Fogged()) {
        // The arrow now carries the survivors: 10 armies that lose 4 go on as 6. AnimationStopped
        // puts the full number back.
        ShowNumber(ArmiesInBox::Content{.Armies = Result().ActualArmies.Subtract(Result().AttackingArmiesKilled)});
    }
    Begin(Stage::AttackersDie);
}

void AttackTransferVisual::AnimateAttackersDie(float elapsed) {
    if (elapsed > kAttackersDie) {
        return Begin(Stage::Closing);
    }
    for (AttackArrow& arrow : _arrows) {
        arrow.UpdateAttackersDieBox(Result().AttackingArmiesKilled, elapsed,
                                    (kAttackersDie - elapsed) / kAttackersFade);
    }
}

void AttackTransferVisual::AnimateClosing(float elapsed) {
    const float progress = elapsed / (IsLightFogAttack() ? kClosingInFog : kClosing);
    if (progress > 1) {
        Arrive();
    } else if (Result().IsAttack && !Result().IsSuccessful) {
        DrawArrows(1 - progress, 0);
    } else {
        DrawArrows(1, progress);
    }
}

void AttackTransferVisual::Arrive() {
    const auto& result = Result();
    if (NeedsFullRefresh()) {
        FireSuccessfulAttackEvents();
    } else if (result.ActualArmies.Fogged()) {
        // Nothing was seen to leave, so nothing arrives or returns.
    } else if (result.IsAttack) {
        // Captures were dealt with above, so this attack failed. Updating the source brings back
        // whoever survived.
        Standing().FireUpdateTerritories({_order.From});
    } else {
        Standing().FireSingleTerritoryArmyAdd(_order.To, result.ActualArmies.Subtract(result.AttackingArmiesKilled));
    }

    StopAnimating();
    Hide();
    if (result.IsAttack && result.IsSuccessful) {
        // A capture stays on view for half a second before the visual finishes.
        FinishAfter(kPauseAfterCapture, "AttackTransferVisual.ProcessTick");
    } else {
        Finish();
    }
}

void AttackTransferVisual::AnimationStopped() {
    // Playing may stop in any stage, so the arrows return to full length, the loss boxes go and
    // the number is worked out afresh, leaving the visual as it was when it was made.
    DrawArrows(1, 0);
    for (AttackArrow& arrow : _arrows) {
        arrow.RemoveDeathBoxes();
    }
    ShowNumber(Number());
}

}  // namespace quorvel
