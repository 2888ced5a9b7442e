#pragma once

#include <memory>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/phases/attack_transfer_dialog_vm.hpp"

namespace quorvel {

/// How many armies move from a territory to a neighbour, and whether they attack, transfer or both. It edits the
/// order between the two if there is one; the view-model holds every rule.
class AttackTransferDialog final : public Dialog, public IAttackTransferDialogView {
public:
    AttackTransferDialog(StackRef stack, LiveVM& vm, TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                         AttackTransferDialogVMTeamAttack teamAttack);

    engine::LabelRef CaptionLabel;
    engine::LabelRef InfoLabel;
    engine::SliderRef Slider;
    engine::InputFieldRef ArmiesBox;
    engine::ToggleRef PercentCheckbox;
    engine::LabelRef KillsLabel;
    engine::DropdownRef TransferModeBox;
    engine::ToggleRef AttackTeammatesBox;
    engine::ObjectRef UnitsContainer;
    engine::ButtonRef OkayBtn;

    AttackTransferDialogVM& VM() { return _dialogVM; }

    // IAttackTransferDialogView.
    void OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to) override;
    void SetTopAndInfoMessage(const std::string& caption, const std::string& info) override;
    void SetAvailableArmies(int maximum, const SpecialUnitList& units, const HashSet<Guid>& tickedUnits) override;
    void SetSlider(int value) override;
    void SetArmiesBox(const std::string& text) override;
    void SetPercentCheckbox(bool ticked) override;
    void SetKilled(std::optional<int> killed) override;
    AttackTransferEnum GetTransferMode() const override;
    void SetTransferMode(AttackTransferEnum mode) override;
    bool GetAttackTeammatesBox() const override;
    void SetAttackTeammatesBox(bool ticked) override;

private:
    struct UnitBox {
        SpecialUnitPtr Unit;
        engine::ToggleRef Box;
    };

    void Build() override;
    void Wire();
    void UnitsChanged();
    /// Runs a write to the dialog's own controls without echoing it to the view-model.
    void Quietly(const std::function<void()>& write);

    LiveVM& _vm;
    TerritorySvgObjectVM& _from;
    TerritorySvgObjectVM& _to;
    AttackTransferDialogVMTeamAttack _teamAttack;
    AttackTransferDialogVM _dialogVM;
    std::vector<UnitBox> _units;
    bool _updatingValues = false;
};

}  // namespace quorvel
