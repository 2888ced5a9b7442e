#include <utility>

#include "client/idle/map/kelv_map_view.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/kelv_session_scene_parts.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/map/map_objects.hpp"

namespace quorvel {
namespace {

constexpr auto kMapClicksArea = "KelvSessionScene";
/// A tapped territory bounces this long.
constexpr float kTapHighlightSeconds = 0.2f;
/// The draft locator comes back this often while a draft waits; half as long with the permanent reward.
constexpr double kDraftLocatorSeconds = 20;
constexpr double kDraftLocatorSecondsFast = 10;

}  // namespace

void KelvSessionSceneSteps::HighlightTerritories(KelvSessionScene& scene,
                                                 const std::vector<TerritoryIDType>& territories, float seconds) {
    // The map is disposed as the screen goes, a moment before the map itself; a dialog's tap may come in between.
    if (scene.MapRender && !scene.MapRender->VM().IsDisposed()) {
        scene.MapRender->VM().HighlightTerritories(territories, seconds);
    }
}

void KelvSessionScene::TerritoryClicked(TerritoryIDType t) {
    if (InspectBody) {
        InspectBody->DestroyArrowsIfPresent();
    }
    Logging::Log(kMapClicksArea, "Clicked territory " + t.ToString());
    bool highlighted = false;
    for (const auto* picker : {&FieldHospitalTapsOpt, &SelectTerritoryTapsOpt, &MortarFireTapsOpt}) {
        if (!*picker) {
            continue;
        }
        if (!std::exchange(highlighted, true)) {
            KelvSessionSceneSteps::HighlightTerritories(*this, {t}, kTapHighlightSeconds);
        }
        // Copied, since the dialog may let go of the taps when it takes its territory.
        const auto taker = *picker;
        if (taker(t)) {
            return;
        }
    }
    if (!ReadOnly() && SessionPlayer->CanConquer(t, false)) {
        TakeAction("ConquerTerritory", [this, t] { SessionPlayer->ConquerTerritory(t, false, 0); });
        return;
    }
    if (!ReadOnly() && SessionPlayer->DraftAvailableAt() == t) {
        TakeAction("Draft", [this] { SessionPlayer->Draft(false); });
        return;
    }
    KelvSessionSceneSteps::HighlightTerritories(*this, {t}, kTapHighlightSeconds);
    if (InspectBody) {
        InspectBody->InspectTerritory(t);
    }
    Tabs->OpenInspectTab();
}

void KelvSessionScene::BonusLinkClicked(const BonusDetails& bonus) {
    KelvSessionSceneSteps::HighlightTerritories(*this, bonus.Territories, kTapHighlightSeconds);
    if (InspectBody) {
        InspectBody->InspectBonus(bonus);
    }
    Tabs->OpenInspectTab();
}

void KelvSessionScene::UnhandledClick() {
    // The map's own clicks end before it is disposed with the screen.
    Assert::Fatal(MapRender && !MapRender->VM().IsDisposed(), "MapRender.VM is null");
    MapRender->VM().DehighlightTerritories();
    StopGlow();
    if (InspectBody) {
        InspectBody->DestroyArrowsIfPresent();
        InspectBody->ClearAll();
    }
    if (Tabs->InspectTabIsOpenAndVisible()) {
        Tabs->CloseIfOpen();
    }
}

void KelvSessionScene::FindTerritoriesClicked() {
    const std::vector<TerritoryIDType> candidates = FrontierTerritories();
    if (candidates.empty()) {
        return;
    }
    std::vector<TerritoryIDType> list;
    for (const TerritoryIDType t : candidates) {
        if (SessionPlayer->CanConquer(t, false)) {
            list.push_back(t);
        }
    }
    if (list.empty()) {
        list = candidates;
    }
    int& index = _impl->FindTerritoriesIndex;
    if (index < 0 || index >= static_cast<int>(list.size())) {
        index = 0;
    }
    const TerritoryIDType t = list[index];
    KelvSessionSceneSteps::HighlightTerritories(*this, {t}, kTapHighlightSeconds);
    MapRender->BeginLocatorIndicator(Session->Map().Territories.at(t).MiddlePoint());
    ++index;
}

void KelvSessionSceneSteps::CheckStartDraftLocator(KelvSessionScene& scene) {
    Impl& impl = *scene._impl;
    if (KelvSessionScene::Recording() || !impl.ShowingDraftAt) {
        return;
    }
    const DateTime now = TimeZk::Now();
    const double every =
        scene.SessionPlayer->Player().DraftIndicator2() ? kDraftLocatorSecondsFast : kDraftLocatorSeconds;
    if (impl.LastShowedDraftLocator && (now - *impl.LastShowedDraftLocator).TotalSeconds() < every) {
        return;
    }
    impl.LastShowedDraftLocator = now;
    // Only a reminder: in a battle it shows while a move is open, and takes none of the cycle's one move.
    if (!scene.IsBattle() || !scene.BattleActionOpen || scene.BattleActionOpen()) {
        scene.StartDraftLocator();
    }
}

void KelvSessionScene::StartDraftLocator() {
    AbortDraftIndicator();
    if (!_impl->ShowingDraftAt || !MapRender) {
        return;
    }
    _impl->EndDraftIndicatorOpt =
        MapRender->BeginDraftIndicator(Session->Map().Territories.at(*_impl->ShowingDraftAt).MiddlePoint(),
                                       SessionPlayer->Player().DraftIndicator2() ? 2 : 1);
}

void KelvSessionScene::AbortDraftIndicator() {
    // A ring still growing where the draft was would stand beside the new one.
    if (const auto end = std::exchange(_impl->EndDraftIndicatorOpt, nullptr)) {
        end();
    }
}

namespace {

void CloseHover(engine::ObjectRef& dialog) {
    if (dialog) {
        dialog->Destroy();
    }
    dialog = {};
}

}  // namespace

void KelvSessionScene::MoneyHoverStart() {
    CloseHover(_impl->MoneyHoverDialog);
    if (const auto& open = DialogHooks().MoneyHover) {
        if (engine::Object* made = open(*this)) {
            _impl->MoneyHoverDialog = *made;
        }
    }
}

void KelvSessionScene::MoneyHoverEnd() {
    CloseHover(_impl->MoneyHoverDialog);
}

void KelvSessionScene::ArmiesHoverStart() {
    CloseHover(_impl->ArmiesHoverDialog);
    if (const auto& open = DialogHooks().ArmiesHover) {
        if (engine::Object* made = open(*this)) {
            _impl->ArmiesHoverDialog = *made;
        }
    }
}

void KelvSessionScene::ArmiesHoverEnd() {
    CloseHover(_impl->ArmiesHoverDialog);
}

}  // namespace quorvel
