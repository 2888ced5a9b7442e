#include "client/live/dialogs/attack_transfer_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "engine/controls/dropdown.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/units/special_unit.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

using namespace engine;

namespace {

// In the order of the box.
constexpr std::array kModes{AttackTransferEnum::AttackTransfer, AttackTransferEnum::Attack,
                            AttackTransferEnum::Transfer};

}  // namespace

AttackTransferDialog::AttackTransferDialog(StackRef stack, LiveVM& vm, TerritorySvgObjectVM& from,
                                           TerritorySvgObjectVM& to, AttackTransferDialogVMTeamAttack teamAttack)
    : Dialog(stack), _vm(vm), _from(from), _to(to), _teamAttack(teamAttack), _dialogVM(vm, *this) {}

void AttackTransferDialog::Build() {
    DialogWindow(
        "Attack or transfer", Paragraph(CaptionLabel, "").Bold(), Caption(InfoLabel, ""),
        Row(SliderBar(Slider, 0, 1, 0).Share(), NumberField(ArmiesBox).Width(80)),
        Row(CheckBox(PercentCheckbox, "By percentage"), Spacer(), Caption(KillsLabel, "")),
        Column().Gap(Theme::kGapSmall).As(UnitsContainer),
        FormRow("Transfer mode", DropdownBox(TransferModeBox, {"Attack or Transfer", "Attack Only", "Transfer Only"})),
        CheckBox(AttackTeammatesBox, "Attack teammates"), Actions(CancelButton(), PrimaryButton(OkayBtn, "OK")))
        .Width(420)
        .Named("AttackTransferDialog");
    Slider->SetWholeNumbers(true);
    const auto& players = _vm.Links.GameDetails().Players;
    AttackTeammatesBox->Owner().SetActive(
        std::ranges::any_of(Values(players), [](const GamePlayer& player) { return player.Team != quorvel::NoTeam; }));
    Wire();
    _dialogVM.OnOpen(_from, _to, _teamAttack);
}

void AttackTransferDialog::Wire() {
    Slider->ValueChanged.Add([this](float value) {
        if (!_updatingValues) {
            _dialogVM.SliderChanged(static_cast<int>(value));
        }
    });
    ArmiesBox->ValueChanged.Add([this](const std::string& text) {
        if (!_updatingValues) {
            _dialogVM.ArmiesTextBoxChanged(text);
        }
    });
    PercentCheckbox->ValueChanged.Add([this](bool on) {
        if (!_updatingValues) {
            _dialogVM.ByPercentageClicked(on);
        }
    });
    OkayBtn->Clicked.Add([this] {
        if (_dialogVM.OkayClicked()) {
            CloseDialog();
        }
    });
}

void AttackTransferDialog::Quietly(const std::function<void()>& write) {
    _updatingValues = true;
    try {
        write();
    } catch (...) {
        _updatingValues = false;
        throw;
    }
    _updatingValues = false;
}

void AttackTransferDialog::OnOpen(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to) {
    SetTitle(RichTextUtility::Literal(from.Details().Name + " → " + to.Details().Name));
}

void AttackTransferDialog::SetTopAndInfoMessage(const std::string& caption, const std::string& info) {
    CaptionLabel->SetText(RichTextUtility::Literal(caption));
    InfoLabel->SetText(RichTextUtility::Literal(info));
    InfoLabel->Owner().SetActive(!info.empty());
}

void AttackTransferDialog::SetAvailableArmies(int maximum, const SpecialUnitList& units,
                                              const HashSet<Guid>& tickedUnits) {
    Quietly([&] { Slider->SetRange(0, static_cast<float>(std::max(0, maximum))); });
    _units.clear();
    ReplaceChildren(*UnitsContainer, {});
    const PlayerNameFn names = _vm.Links.PlayerNames();
    for (const SpecialUnitPtr& unit : units) {
        UnitBox& box = _units.emplace_back(UnitBox{.Unit = unit});
        CheckBox(box.Box, RichTextUtility::Literal(unit->ReadableString(true, names, true))).AddTo(*UnitsContainer);
        box.Box->SetIsOnSilently(tickedUnits.contains(unit->ID));
        box.Box->ValueChanged.Add([this](bool) { UnitsChanged(); });
    }
    UnitsContainer->SetActive(!_units.empty());
}

void AttackTransferDialog::UnitsChanged() {
    if (_updatingValues) {
        return;
    }
    SpecialUnitList ticked;
    for (const UnitBox& box : _units) {
        if (box.Box->IsOn()) {
            ticked.push_back(box.Unit);
        }
    }
    _dialogVM.SpecialsChanged(std::move(ticked));
}

void AttackTransferDialog::SetSlider(int value) {
    Quietly([&] { Slider->SetValueSilently(static_cast<float>(value)); });
}

void AttackTransferDialog::SetArmiesBox(const std::string& text) {
    Quietly([&] { ArmiesBox->SetTextSilently(text); });
}

void AttackTransferDialog::SetPercentCheckbox(bool ticked) {
    Quietly([&] { PercentCheckbox->SetIsOnSilently(ticked); });
}

void AttackTransferDialog::SetKilled(std::optional<int> killed) {
    KillsLabel->SetText(killed ? fmt::format("Kills {}", *killed) : std::string());
}

AttackTransferEnum AttackTransferDialog::GetTransferMode() const {
    const int index = TransferModeBox->Value();
    return index >= 0 && index < static_cast<int>(kModes.size()) ? kModes[index] : AttackTransferEnum::AttackTransfer;
}

void AttackTransferDialog::SetTransferMode(AttackTransferEnum mode) {
    const auto found = std::ranges::find(kModes, mode);
    Quietly([&] { TransferModeBox->SetValueSilently(static_cast<int>(found - kModes.begin()) % 3); });
}

bool AttackTransferDialog::GetAttackTeammatesBox() const {
    return AttackTeammatesBox->IsOn();
}

void AttackTransferDialog::SetAttackTeammatesBox(bool ticked) {
    Quietly([&] { AttackTeammatesBox->SetIsOnSilently(ticked); });
}

}  // namespace quorvel
