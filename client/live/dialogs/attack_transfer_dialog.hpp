#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/viewmodels/live/phases/attack_transfer_dialog_vm.hpp"

namespace quorvel {

class MapRenderRoot;

/// How many armies move from a territory to a neighbour, and whether they attack, transfer or both. It edits the
/// order between the two if there is one; the view-model holds every rule.
///
/// It opens with its OK button under the pointer, so that a second click where the first one was, while it is
/// still opening, enters the order with every army that is free.
class AttackTransferDialog final : public Dialog, public IAttackTransferDialogView {
public:
    /// For so long after it opens, Cancel counts as OK and territories take no clicks.
    static constexpr double kOpeningSeconds = 0.5;

    /// A special unit that may go with the armies: its picture as the map draws it, and a box that says whether it
    /// goes. The airlift's panel lists its units with it too.
    static engine::Node SpecialUnitCheckbox(const LiveVM& vm, const SpecialUnit& unit, engine::ToggleRef& box);

    /// Without a drawn map the territories have no pictures.
    AttackTransferDialog(StackRef stack, LiveVM& vm, MapRenderRoot* mapOpt, TerritorySvgObjectVM& from,
                         TerritorySvgObjectVM& to, AttackTransferDialogVMTeamAttack teamAttack);

    engine::ImageRef FromTerritoryImage;
    engine::LabelRef FromTerritoryName;
    engine::LabelRef FromTerritoryArmies;
    engine::IconRef Arrow;
    engine::LabelRef AttackOrTransferText;
    engine::ImageRef ToTerritoryImage;
    engine::LabelRef ToTerritoryName;
    engine::LabelRef ToTerritoryArmies;
    engine::LabelRef InfoLine;
    engine::ObjectRef SliderContainer;
    engine::SliderRef Slider;
    engine::InputFieldRef ArmiesBox;
    /// Says what the marked number on the slider's scale is.
    engine::ObjectRef HighlightLegend;
    engine::LabelRef HighlightText;
    engine::LabelRef ArmiesKilledLabel;
    engine::ObjectRef SpecialUnitsContainer;
    engine::ToggleRef AttackByPercentage;
    engine::ToggleRef AttackTeammates;
    engine::ObjectRef AttackTransferModeContainer;
    engine::ButtonRef AttackTransferModeBtn;
    engine::ObjectRef NoSplitContainer;
    engine::ButtonRef NoSplitHelpBtn;
    engine::ButtonRef AnalyzeBtn;
    engine::ButtonRef CancelBtn;
    engine::ButtonRef OkayBtn;
    /// Where the dialog opens with a corner under the pointer rather than its OK button, the spot at that corner
    /// confirms as OK does, so that a second click where the first was still enters the order.
    engine::ObjectRef MagicSpot;

    AttackTransferDialogVM& VM() { return _dialogVM; }
    /// Its opening animation runs, or it opened less than half a second ago.
    bool IsOpening() const;
    /// Puts the OK button under the pointer, or the corner that leaves the dialog in sight, which then confirms.
    void PositionAtPointer();

    void OkayClicked();
    void CancelClicked();
    void TransferModeClicked();
    /// The C key: ticks or unticks the commander, if one can go.
    void ToggleCommanderIfPresent();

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
    /// What the order does to the target as it stands now.
    std::string Title() const;

    struct UnitBox {
        SpecialUnitPtr Unit;
        engine::ToggleRef Box;
        std::string Text;
    };

    void Build() override;
    engine::Node TerritoryTile(engine::ImageRef& image, engine::LabelRef& name, engine::LabelRef& armies);
    void Wire();
    void ShowSettingsControls();
    void UnitsChanged();
    void RefreshSliderTicks();
    void OnMouseUpCB();
    /// Runs a write to the dialog's own controls without echoing it to the view-model.
    void Quietly(const std::function<void()>& write);

    LiveVM& _vm;
    MapRenderRoot* _mapOpt;
    TerritorySvgObjectVM& _from;
    TerritorySvgObjectVM& _to;
    AttackTransferDialogVMTeamAttack _teamAttack;
    AttackTransferDialogVM _dialogVM;
    std::vector<UnitBox> _units;
    AttackTransferEnum _currentTransferMode = AttackTransferEnum::AttackTransfer;
    double _timeOpened = 0;
    std::optional<engine::Vector2> _cursorLocationWhenOpened;
    bool _updatingValues = false;
    bool _armiesBoxTypedInto = false;
    bool _okayClicked = false;
};

}  // namespace quorvel
