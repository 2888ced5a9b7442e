#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/model/orders/attack_transfer.hpp"
#include "shared/viewmodels/live/live_enums.hpp"
#include "shared/viewmodels/live/orders_list/orders_list_item_vm.hpp"

namespace quorvel {

class TerritorySvgObjectVM;

/// The dialog's controls. Setting one must not report a change back. Texts are plain.
class IAttackTransferDialogView {
public:
    virtual ~IAttackTransferDialogView() = default;

    virtual void OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to) = 0;
    virtual void SetTopAndInfoMessage(const std::string& caption, const std::string& info) = 0;
    /// The slider runs from 0 to `maximum`, and each unit gets a checkbox.
    virtual void SetAvailableArmies(int maximum, const SpecialUnitList& units, const HashSet<Guid>& tickedUnits) = 0;
    virtual void SetSlider(int value) = 0;
    virtual void SetArmiesBox(const std::string& text) = 0;
    virtual void SetPercentCheckbox(bool ticked) = 0;
    /// How many defenders the attack will kill, where that is certain.
    virtual void SetKilled(std::optional<int> killed) = 0;

    virtual AttackTransferEnum GetTransferMode() const = 0;
    virtual void SetTransferMode(AttackTransferEnum mode) = 0;
    virtual bool GetAttackTeammatesBox() const = 0;
    virtual void SetAttackTeammatesBox(bool ticked) = 0;
};

/// Sets up the one attack or transfer from a territory to a neighbour: a new order, or the one that exists.
class AttackTransferDialogVM {
public:
    AttackTransferDialogVM(LiveVM& root, IAttackTransferDialogView& view) : Root(root), _view(view) {}

    LiveVM& Root;

    void OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                AttackTransferDialogVMTeamAttack treatTeammatesAsEnemiesByDefault);

    // The two territories as they were when the dialog opened.
    const TerritoryStanding& FromTS() const { return _from; }
    const TerritoryStanding& ToTS() const { return _to; }
    bool AssumingExistingOrder() const { return _assumingOrder != nullptr; }
    bool InPercentageMode() const { return _inPercentageMode; }
    const Armies& FinalArmies() const { return _finalArmies; }
    /// The fewest armies that are sure to take a neutral target, in a game without luck.
    std::optional<int> Highlight() const;
    /// Whether the armies will only move: into our own territory, or a teammate's that is not to be attacked.
    bool IsMove() const;

    void SliderChanged(int newValue);
    void ArmiesTextBoxChanged(std::string_view text);
    void SpecialsChanged(SpecialUnitList checkedSpecialUnits);
    void ByPercentageClicked(bool selected);
    /// True when the order has been entered and the dialog told to close.
    bool OkayClicked();

private:
    void FindExistingOrders();
    GameOrderAttackTransfer ProposeOrder() const;
    std::string InfoMessage() const;
    Armies AvailableArmies() const;
    SpecialUnitList OurUnits(const Armies& armies) const;
    bool CombatIsCertain() const;

    void SetPercentageMode(bool percentageMode, bool force);
    void SetCount(int count);
    void RecalcKilled();

    bool EndangersCommander() const;
    void WarnAboutCommander();
    bool WriteOrder();

    IAttackTransferDialogView& _view;
    TerritoryStanding _from;
    TerritoryStanding _to;
    OrderRow _assumingOrder;
    Armies _armiesAlreadyWithOrders;
    Armies _finalArmies;
    int _sliderMaximum = 0;
    bool _inPercentageMode = false;
    bool _hasDismissedCommanderWarning = false;
    Lifetime _lifetime;
};

}  // namespace quorvel
