#include "client/live/dialogs/order_entry.hpp"

#include "client/live/dialogs/attack_transfer_dialog.hpp"
#include "client/live/dialogs/deployment_slider.hpp"
#include "client/live/dialogs/turn_dialogs.hpp"
#include "client/live/live_screen.hpp"
#include "client/live/map/live_map.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/input/input_system.hpp"
#include "engine/layout/layout_pass.hpp"
#include "shared/model/settings/game_settings.hpp"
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
    const bool reuse = _slider && _slider->TerritoryID == territoryID && _slider->IsOpenOrOpening();
    if (reuse) {
        _slider->UpdateDeploymentSlider(max, initial);
    } else {
        CloseDeploymentSlider();
        _slider = MakeDialog<DeploymentSlider>(_live.GenericContainer(), _live.Stack(), *_live.VM(), territoryID, max,
                                               initial);
    }
    DeploymentSlider& slider = *_slider;
    PlaceDeploymentSlider(slider, Input().MousePosition());
    if (!reuse) {
        slider.StartDialog();
        // Its height is known once it shows.
        PlaceDeploymentSlider(slider, Input().MousePosition());
    }
}

void OrderEntry::PlaceDeploymentSlider(DeploymentSlider& slider, Vector2 pointer) {
    // At the pointer, a little above it and to its right, or to its left near the right edge; never over the
    // territory's middle, where its number stands.
    Object& parent = *slider.Owner().Parent();
    const Rect screen = parent.RectTransform().ScreenRect();
    const float s = screen.Width / std::max(1.f, parent.RectTransform().Width());
    ForceLayoutPass();
    const float w = DeploymentSlider::kWidth;
    const float h = MeasureOf(slider.Owner(), kVertical).Preferred;
    const float y = pointer.y + (h / 2 + 10) * s;
    float middleX = pointer.x;
    float gap = kGap * s;
    if (MapRenderRoot* root = _live.Map().RenderRootOpt()) {
        const TerritoryDetails& territory = _live.VM()->Links.Map->Territories.at(slider.TerritoryID);
        const MapCamera& camera = root->MapCamera();
        middleX = camera.SvgToCanvasWorld(territory.MiddlePoint()).x;
        // The map's own gap, as long as it shows at this zoom, and never less than the interface's.
        const PointVM beside{territory.MiddlePoint().X + kGap, territory.MiddlePoint().Y};
        gap = std::max(gap, std::abs(camera.SvgToCanvasWorld(beside).x - middleX));
    }
    if (screen.XMax() - pointer.x - s * w >= 25 * s) {
        slider.PlaceAt({std::max(pointer.x + 10 * s, middleX + gap), y}, {0.f, 0.5f});
    } else {
        slider.PlaceAt({std::min(pointer.x - 10 * s, middleX - gap), y}, {1.f, 0.5f});
    }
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
    dialog.StartDialog();
    // Beside the pointer that chose the target; its size is known once it shows.
    PlaceBeside(dialog, Input().MousePosition());
}

void OrderEntry::LaunchDiplomacyDialog(std::function<void()> continueWithAttack, const DiplomacyWarning& warning) {
    const int until = warning.Card.ExpiresAfterTurnForDisplay(*_live.VM()->Links.Settings);
    auto& dialog =
        MakeDialog<DiplomacyDialog>(_live.GenericContainer(), _live.Stack(),
                                    DiplomacyDialog::HeaderFor(warning.CardPlayedBy, warning.OtherPlayerName, until),
                                    std::move(continueWithAttack));
    dialog.StartDialog();
    PlaceBeside(dialog, Input().MousePosition());
}

bool OrderEntry::CloseAll() {
    const bool any = (_slider && _slider->IsOpenOrOpening()) || (_attackDialog && _attackDialog->IsOpenOrOpening());
    CloseDeploymentSlider();
    CloseAttackDialogIfOpen();
    return any;
}

}  // namespace quorvel
