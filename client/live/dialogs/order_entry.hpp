#pragma once

#include "engine/math/vector.hpp"
#include "engine/scene/handle.hpp"
#include "shared/viewmodels/live/live_views.hpp"

namespace quorvel {

class AttackTransferDialog;
class DeploymentSlider;
class Live;

/// Opens the slider and the dialogs in which the player enters orders, at most one of each, beside the territories
/// that they concern.
class OrderEntry final : public IOrderEntryView {
public:
    explicit OrderEntry(Live& live) : _live(live) {}
    ~OrderEntry() override;

    DeploymentSlider* Slider() const { return _slider.Get(); }
    AttackTransferDialog* AttackDialog() const { return _attackDialog.Get(); }

    void OpenDeploymentSlider(TerritoryIDType territoryID, int max, int initial) override;
    void CloseDeploymentSlider() override;
    void LaunchAttackDialog(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                            AttackTransferDialogVMTeamAttack treatTeammatesAsEnemies) override;
    void CloseAttackDialogIfOpen() override;
    bool AttackDialogIsOpening() const override;
    void LaunchAttackTeammateDialog(std::function<void(AttackTransferDialogVMTeamAttack)> launchDialog,
                                    const TerritoryDetails& to) override;
    void LaunchDiplomacyDialog(std::function<void()> continueWithAttack, const DiplomacyWarning& warning) override;

    /// Closes whatever is open. Tells whether there was anything.
    bool CloseAll();

private:
    void PlaceDeploymentSlider(DeploymentSlider& slider, engine::Vector2 pointer);
    Live& _live;
    engine::Handle<DeploymentSlider> _slider;
    engine::Handle<AttackTransferDialog> _attackDialog;
};

}  // namespace quorvel
