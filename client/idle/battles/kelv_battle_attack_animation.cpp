#include "client/idle/battles/kelv_battle_attack_animation.hpp"

#include <algorithm>
#include <cmath>

#include "client/idle/battles/kelv_battle_panel.hpp"
#include "client/idle/battles/kelv_battle_top_left.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/particles/particle_effects.hpp"
#include "client/ui/utility/assets.hpp"
#include "engine/canvas/graphic.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr float kIconSize = 20;

Object& Place(const char* name, Object& container, Vector2 size) {
    Object& object = Object::CreateUi(name, &container);
    object.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    RectTransform& rect = object.RectTransform();
    rect.SetAnchors({0, 0}, {0, 0});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    return object;
}

Vector2 ScreenCenter(const Object& object) {
    return object.RectTransform().ScreenRect().Center();
}

}  // namespace

KelvBattleAttackAnimation::KelvBattleAttackAnimation(KelvSessionScene& root, PlayerIDType attacker,
                                                     PlayerIDType attackee)
    : _root(root), _attacker(attacker), _attackee(attackee) {
    Assert::Fatal(attacker != attackee, "Attacking self");
    Object& container = _root.BattleLines();
    Object& line = Place("KelvBattleAttackAnimation", container, {0, 1});
    line.Add<Image>().SetColor(kRed);
    Object& icon = Place("icon", line, {kIconSize, kIconSize});
    icon.Add<Image>(Assets::GetSprite("AttackProjectile"), ImageFit::Contain);
    _line = line;
    _icon = icon;
    _tweenRunner.StartTween(
        FloatTweenZk(kSeconds, EaseType::Linear, 0, 1, [this](float p) { Update(p); }).Then([this] { Destroy(); }),
        nullptr, false);
    Update(0);
}

KelvBattleAttackAnimation::~KelvBattleAttackAnimation() {
    _tweenRunner.Stop(false, false);
    if (_line) {
        _line->Destroy();
    }
}

Vector2 KelvBattleAttackAnimation::CenterOf(PlayerIDType player, bool start) const {
    if (player == SignIn::PlayerIDOrNegativeOne()) {
        if (start && _root.BattleTopLeft) {
            if (auto* corner = _root.BattleTopLeft->GetInChildren<KelvBattleTopLeft>(); corner && corner->AttackBtn) {
                return ScreenCenter(corner->AttackBtn->Owner());
            }
        }
        if (!start) {
            return ScreenCenter(_root.Owner());
        }
    }
    if (KelvBattlePanel* panel = KelvBattlePanel::Current()) {
        if (KelvBattlePanelPlayer* row = panel->GetPanel(player)) {
            return ScreenCenter(row->Owner());
        }
    }
    return ScreenCenter(_root.Owner());
}

Vector2 KelvBattleAttackAnimation::StartPosition() const {
    return CenterOf(_attacker, true);
}

Vector2 KelvBattleAttackAnimation::EndPosition() const {
    return CenterOf(_attackee, false);
}

void KelvBattleAttackAnimation::Update(float percent) {
    if (!_line || !_icon) {
        return;
    }
    // Both ends are read again each step, so that the line follows rows that move.
    const RectTransform& frame = _root.BattleLines().RectTransform();
    const Rect local = frame.LocalRect();
    const Vector2 origin{local.X, local.Y};
    const Vector2 start = frame.ScreenToLocal(StartPosition()) - origin;
    const Vector2 end = frame.ScreenToLocal(EndPosition()) - origin;
    const float angle = std::atan2(start.y - end.y, start.x - end.x) * 57.29578f;
    const float length = std::hypot(start.x - end.x, start.y - end.y);
    RectTransform& line = _line->RectTransform();
    line.SetAnchoredPosition((start + end) * 0.5f);
    line.SetSizeDelta({length, 1});
    line.SetLocalAngle(angle);
    // The projectile lies in the line's own frame: along it from the start, turned with it.
    const float p = std::clamp(percent, 0.f, 1.f);
    RectTransform& icon = _icon->RectTransform();
    icon.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    icon.SetAnchoredPosition({length * (0.5f - p), 0});
}

void KelvBattleAttackAnimation::Destroy() {
    if (_finished) {
        return;
    }
    _finished = true;
    if (!_line) {
        return;
    }
    Update(1);
    const Vector3 at = _icon ? _icon->Transform().Position() : _line->Transform().Position();
    _line->Destroy();
    ParticleEffects::CreateBurst(_root.GenericContainer(), at, 0.3f, kRed, true, true, 0.2f, 600);
}

}  // namespace quorvel
