#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/time/date_time.hpp"
#include "shared/protocol/idle/kelv_battle_attack.hpp"

namespace quorvel {

class KelvArtifact;
class KelvBattlePanel;
class KelvSessionScene;

/// The corner of a battle screen: the countdowns, the action cycle that lets one action through per cycle, the
/// attack button and the player's place.
class KelvBattleTopLeft final : public engine::View {
public:
    KelvBattleTopLeft(KelvSessionScene& root, KelvBattlePanel& panel) : _root(root), _panel(panel) {}

    engine::LabelRef PlaceLabel, NextActionLabel;
    /// Says where an attack is won while none is held, since the greyed-out Attack button cannot say it.
    engine::LabelRef AttackHintLabel;
    engine::ButtonRef AttackBtn;
    engine::MeterRef ProgressToNextActionSlider;
    engine::ObjectRef NextActionBorder, ActionNotAllowedHighlight;

    /// On every battle tick.
    void Refresh();
    bool IsActionAllowed() const { return _isActionAllowed; }
    /// The screen let an action through.
    void ActionTaken();
    /// The screen refused one.
    void ActionNotAllowedFlash();
    /// How far below the screen's top the corner stands at least.
    static float Top();
    /// Puts the corner beneath the screen's top bar, and returns how far below the screen's top that is.
    float PlaceBelowTopBar();
    /// Where the corner ends, below the screen's top.
    float Bottom() const;
    void AttackClicked();
    void UseAttack(KelvBattleAttack attack, PlayerIDType target);
    void SetPlace(int place);

private:
    void Build() override;
    void Red(const std::string& text);

    KelvSessionScene& _root;
    KelvBattlePanel& _panel;
    std::optional<DateTime> _actionTaken;
    std::optional<int> _placeDisplaying;
    bool _isActionAllowed = false;
    /// Seconds until the next action is allowed, as last worked out.
    float _secondsToNextAction = 0;
    /// Why no action is allowed at all, in the battle's red states.
    std::optional<std::string> _refusedBecause;
    TweenRunnerZk _flash;
};

/// Opens once the local player has a final rank: the rank, the battle points it earned and the rewards.
class KelvBattleEndDialog final : public Dialog {
public:
    KelvBattleEndDialog(StackRef stack, KelvSessionScene& root, int finalRank)
        : Dialog(std::move(stack)), _root(root), _finalRank(finalRank) {}

    engine::LabelRef FinalRankLabel, BattlePointsLabel;
    engine::ObjectRef RewardsContainer;
    engine::ButtonRef ClaimBtn;

    /// Opens it over the session screen, closing one that was open.
    static KelvBattleEndDialog& Open(KelvSessionScene& root, int finalRank);

    void DoAward(int finalRank);
    /// However it is closed, the artifacts that it gave are shown.
    void CloseClicked();
    void Close() override { CloseClicked(); }

private:
    void Build() override;

    KelvSessionScene& _root;
    int _finalRank;
    std::vector<std::shared_ptr<KelvArtifact>> _artifacts;
};

/// Outside battles: what battles are, and Play now for the open one.
class BattleIndicatorDialog final : public Dialog {
public:
    BattleIndicatorDialog(StackRef stack, int battleID, KelvSessionScene& root)
        : Dialog(std::move(stack)), _battleID(battleID), _root(root) {}

    engine::ButtonRef PlayNowBtn;

    void PlayNowClicked();

private:
    void Build() override;

    int _battleID;
    KelvSessionScene& _root;
};

/// The designed text that explains battles, as the menu, the waiting screen and the indicator show it.
engine::Node KelvBattleInstructions();

}  // namespace quorvel
