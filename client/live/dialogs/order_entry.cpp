#include "client/live/dialogs/order_entry.hpp"

#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/model/standing/game_standing.hpp"
#include "shared/viewmodels/live/live_vm.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// How far from a territory's middle a small dialog keeps, so that the territory's number stays in sight.
constexpr float kGap = 30;

}  // namespace

OrderEntry::~OrderEntry() = default;

void OrderEntry::OpenDeploymentSlider(TerritoryIDType territoryID, int max, int initial) {
    max = std::max(max, initial);
    if (_slider && _slider->TerritoryID == territoryID && _slider->IsOpenOrOpening()) {
        _slider->UpdateDeploymentSlider(max, initial);
        return;
    }
    CloseDeploymentSlider();
    DeploymentSlider& slider =
        MakeDialog<DeploymentSlider>(_live.GenericContainer(), _live.Stack(), *_live.VM(), territoryID, max, initial);
    _slider = slider;
    // Beside the territory, to the right or else to the left; on a narrow screen above it.
    if (const std::optional<Vector2> point = _live.Map().ScreenPointOf(territoryID)) {
        const Rect screen = _live.Owner().RectTransform().ScreenRect();
        const float pixels = screen.Width / std::max(1.f, _live.Owner().RectTransform().Width());
        const float room = (DeploymentSlider::kWidth + kGap) * pixels;
        if (point->x + room < screen.XMax()) {
            slider.PlaceAt({point->x + kGap * pixels, point->y}, {0.f, 0.5f});
        } else if (point->x - room > screen.X) {
            slider.PlaceAt({point->x - kGap * pixels, point->y}, {1.f, 0.5f});
        } else {
            slider.PlaceAt({point->x, point->y + kGap * pixels}, {0.5f, 0.f});
        }
    }
    slider.StartDialog();
}

void OrderEntry::CloseDeploymentSlider() {
    // Forgotten first: closing deselects, which brings the phase back here.
    if (const Handle<DeploymentSlider> slider = std::exchange(_slider, {})) {
        slider->Close();
    }
}

void OrderEntry::LaunchAttackDialog(TerritorySvgObjectVM& from, TerritorySvgObjectVM& to,
                                    AttackTransferDialogVMTeamAttack treatTeammatesAsEnemies) {
    CloseAttackDialogIfOpen();
    AttackTransferDialog& dialog =
        MakeDialog<AttackTransferDialog>(_live.GenericContainer(), _live.Stack(), *_live.VM(),
                                         _live.Map().RenderRootOpt(), from, to, treatTeammatesAsEnemies);
    dialog.PositionAtPointer();
    dialog.StartDialog();
    _attackDialog = dialog;
}

void OrderEntry::CloseAttackDialogIfOpen() {
    if (const Handle<AttackTransferDialog> dialog = std::exchange(_attackDialog, {})) {
        dialog->CloseDialog();
    }
}

bool OrderEntry::AttackDialogIsOpening() const {
    return _attackDialog && _attackDialog->IsOpening();
}

void OrderEntry::LaunchAttackTeammateDialog(std::function<void(AttackTransferDialogVMTeamAttack)> launchDialog,
                                            const TerritoryDetails& to) {
    auto& dialog =
        MakeDialog<AttackTeammatesDialog>(_live.GenericContainer(), _live.Stack(), to.Name, std::move(launchDialog));
    if (const std::optional<Vector2> point = _live.Map().ScreenPointOf(to.ID)) {
        PlaceBeside(dialog, *point);
    }
    dialog.StartDialog();
}

void OrderEntry::LaunchDiplomacyDialog(std::function<void()> continueWithAttack, const DiplomacyWarning& warning) {
    const int until = warning.Card.ExpiresAfterTurnForDisplay(*_live.VM()->Links.Settings);
    auto& dialog =
        MakeDialog<DiplomacyDialog>(_live.GenericContainer(), _live.Stack(),
                                    DiplomacyDialog::HeaderFor(warning.CardPlayedBy, warning.OtherPlayerName, until),
                                    std::move(continueWithAttack));
    dialog.StartDialog();
}

bool OrderEntry::CloseAll() {
    const bool any = (_slider && _slider->IsOpenOrOpening()) || (_attackDialog && _attackDialog->IsOpenOrOpening());
    CloseDeploymentSlider();
    CloseAttackDialogIfOpen();
    return any;
}

}  // namespace quorvel
