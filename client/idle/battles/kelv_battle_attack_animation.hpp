#pragma once

#include "client/ui/animation/tween.hpp"
#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

namespace engine {
class Object;
}
class KelvSessionScene;

/// An attack between two players of a battle: a red line from the attacker to the victim, along which a projectile
/// flies for a second and a half, and a red burst where it lands. It starts on construction.
class KelvBattleAttackAnimation {
public:
    static constexpr float kSeconds = 1.5f;

    KelvBattleAttackAnimation(KelvSessionScene& root, PlayerIDType attacker, PlayerIDType attackee);
    KelvBattleAttackAnimation(const KelvBattleAttackAnimation&) = delete;
    KelvBattleAttackAnimation& operator=(const KelvBattleAttackAnimation&) = delete;
    ~KelvBattleAttackAnimation();

    void Update(float percent);
    /// Takes line and projectile away, and bursts at the end point. Once only.
    void Destroy();
    bool Finished() const { return _finished; }

    /// In the screen's pixels: the attack button when the signed-in player attacks, else the attacker's row.
    engine::Vector2 StartPosition() const;
    /// In the screen's pixels: the screen itself when the signed-in player is hit, else the victim's row.
    engine::Vector2 EndPosition() const;

private:
    engine::Vector2 CenterOf(PlayerIDType player, bool start) const;

    KelvSessionScene& _root;
    PlayerIDType _attacker, _attackee;
    TweenRunnerZk _tweenRunner;
    engine::Handle<engine::Object> _line, _icon;
    bool _finished = false;
};

}  // namespace quorvel
