#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_panel_root.hpp"
#include "client/idle/dialogs/artifacts/kelv_panel_text.hpp"
#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/notifications/local_notification_scheduler.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_local_storage_persistence.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/utility/kelv_utility.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/resources/kelv_resource.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr float kLocateBounce = 0.2f;

bool NotAvailable(StackRef stack) {
    return AlertVM::DoPopup(stack, "This is not available yet.");
}

template <class Body>
Body* BodyOf(const Handle<KelvTabBody>& page) {
    return page ? page->Owner().GetInChildren<Body>() : nullptr;
}

/// The session screen as the tabs and their dialogs see it.
class ScenePanelRoot final : public KelvPanelRoot, public Component {
public:
    explicit ScenePanelRoot(KelvSessionScene& scene) : _scene(scene) {}

    StackRef Stack() const override { return _scene.Stack(); }
    KelvSession& Session() const override { return *_scene.Session; }
    KelvSessionPlayer& SessionPlayer() const override { return *_scene.SessionPlayer; }
    bool ReadOnly() const override { return _scene.ReadOnly(); }
    bool IsBattle() const override { return _scene.IsBattle(); }
    Object& GenericContainer() const override { return _scene.GenericContainer(); }
    std::optional<int> PersistInIndex() const override { return _scene.PersistInIndex; }
    void TakeAction(const std::string& actionID, const std::function<void()>& action) override {
        _scene.TakeAction(actionID, action);
    }
    void ForceSave(const std::string& source) override { _scene.ForceSave(source); }
    void UpdateTerritory(TerritoryIDType terrID) override { _scene.UpdateTerritory(terrID); }
    void UpdateAllTerritories() override { _scene.UpdateAllTerritories(); }
    void UpdateBonusLinks() override { _scene.UpdateBonusLinks(); }
    void PopCacheBalloon(const KelvCache& cache) override { _scene.PopCacheBalloon(cache, ""); }
    void PopMercenaryBalloon(double armies) override { _scene.PopMercenaryBalloon(armies); }
    void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& taken) override {
        _scene.PopMarketRaidBalloon(taken);
    }
    void PlayTimeWarp() override { _scene.TimeWarpAnimation(); }
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override { _scene.Tabs->HighlightArmyCamp(camp); }
    void HighlightMine(KelvAssetMine& mine) override { _scene.Tabs->HighlightMine(mine); }
    void HighlightHospital(KelvAssetHospital& hospital) override { _scene.Tabs->HighlightHospital(hospital); }
    void RouteTerritoryTaps(std::function<bool(TerritoryIDType)> tapped) override {
        _scene.TerritoryTapTakerOpt = std::move(tapped);
    }
    void LocateTerritory(TerritoryIDType terrID) override {
        if (!_scene.MapRender) {
            return;
        }
        const TerritoryDetails& details = Session().Map().Territory(terrID);
        _scene.MapRender->HighlightTerritories({terrID}, kLocateBounce);
        _scene.MapRender->BeginLocatorIndicator(
            {static_cast<float>(details.MiddlePointX), static_cast<float>(details.MiddlePointY)});
    }
    void RefreshArtifacts(bool alsoRefreshChildDialogs) override {
        if (auto* body = BodyOf<KelvTabBodyAP>(_scene.APBody)) {
            body->RefreshArtifacts(alsoRefreshChildDialogs);
        }
    }
    void DigStarted(const std::string& location) override {
        _scene.UpdateLocation(KelvRewardLocation(location));
        _scene.ClearUndugDigCache();
        LocalNotificationScheduler::Refresh();
        _scene.PopDigStartedBalloon();
    }
    void OpenModifierBreakdown() override {
        if (KelvScenePages::OtherDialogs().ModifierBreakdown) {
            KelvScenePages::OtherDialogs().ModifierBreakdown(_scene);
        } else {
            NotAvailable(Stack());
        }
    }
    void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) override { _scene.OpenMercenaryCamp(camp); }
    bool ShowSuperCamp() const override { return _scene.ShowSuperCamp(false); }
    void TickPlayer() override { _scene.TickPlayer(); }
    void AbortLevel(const std::string& header) override {
        const auto& abandon = KelvUtility::GetScenes().Abandon;
        if (!abandon) {
            NotAvailable(Stack());
            return;
        }
        Handle<KelvSessionScene> scene(_scene);
        abandon(Stack(), header, _scene.Session, true, [scene] {
            if (!scene) {
                return;
            }
            scene->ForceSave("AbortLevel");
            if (scene->PersistInIndex) {
                KelvLocalStoragePersistence::Delete(*scene->PersistInIndex);
            }
            scene->PersistInIndex.reset();
            scene->Stack().Pop();
        });
    }
    void OpenLevelStats() override {
        if (KelvScenePages::OtherDialogs().LevelStats) {
            KelvScenePages::OtherDialogs().LevelStats(_scene);
        } else {
            NotAvailable(Stack());
        }
    }
    void RefreshTechTreeVisibility() override {
        if (_scene.TechTreeBody) {
            _scene.TechTreeBody->RefreshVisibility();
        }
    }
    void SaveSessionLocallyIfDirty(const std::string& source) override {
        if (_scene.PersistInIndex) {
            KelvLocalStoragePersistence::SaveIfDirty(_scene.Session, *_scene.PersistInIndex, source, false);
        }
    }
    void CheckRevision(const std::string& source, std::function<void()> upToDate) override {
        const StackRef stack = Stack();
        _scene.CheckRevision(
            std::move(upToDate), [stack, source] { CouldNotConnectDialog::Show(stack, source); }, true);
    }

private:
    KelvSessionScene& _scene;
};

template <class Asset>
std::shared_ptr<Asset> Held(const KelvPanelRoot& root, const KelvAsset& asset) {
    const auto& owned = root.SessionPlayer().AssetsOwned;
    const auto at = owned.find(asset.ID);
    return at == owned.end() ? nullptr : std::dynamic_pointer_cast<Asset>(at->second);
}

/// The army camps tab on its page of the panel.
class ArmyCampsPage final : public KelvTabBody {
public:
    void Init(StackRef, KelvSessionScene& scene) override {
        _root = &KelvScenePages::RootOf(scene);
        _body = CreateView<KelvTabBodyArmyCamps>(_holder.Get(), *_root);
        _body->Owner().RectTransform().Stretch();
    }
    void ResetToSession() override {
        Call([](auto& body) { body.ResetToSession(); });
    }
    void Refresh() override {
        Call([](auto& body) { body.Refresh(); });
    }
    void NewArmyCampAdded(KelvAssetArmyCamp& camp, bool initialLoad) override {
        Add(camp, [&](auto& body, auto held) { body.NewArmyCampAdded(held, initialLoad); });
    }
    void NewMercenaryCampAdded(KelvAssetMercenaryCamp& camp, bool initialLoad) override {
        Add(camp, [&](auto& body, auto held) { body.NewMercenaryCampAdded(held, initialLoad); });
    }
    void NewHospitalAdded(KelvAssetHospital& hospital, bool initialLoad) override {
        Add(hospital, [&](auto& body, auto held) { body.NewHospitalAdded(held, initialLoad); });
    }
    void ArmyCampRemoved(KelvAssetArmyCamp& camp) override {
        Call([&](auto& body) { body.ArmyCampRemoved(camp); });
    }
    void MercenaryCampRemoved(KelvAssetMercenaryCamp& camp) override {
        Call([&](auto& body) { body.MercenaryCampRemoved(camp); });
    }
    void HospitalRemoved(KelvAssetHospital& hospital) override {
        Call([&](auto& body) { body.HospitalRemoved(hospital); });
    }
    void SetNumUpgradesAvailable(int count) override {
        Call([&](auto& body) { body.SetNumUpgradesAvailable(count); });
    }
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override {
        Call([&](auto& body) { body.HighlightArmyCamp(camp); });
    }
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) override {
        Call([&](auto& body) { body.HighlightMercenaryCamp(camp); });
    }
    void HighlightHospital(KelvAssetHospital& hospital) override {
        Call([&](auto& body) { body.HighlightHospital(hospital); });
    }
    void ScrollToTop() override {
        Call([](auto& body) {
            if (body.ScrollView) {
                body.ScrollView->ScrollToTop();
            }
        });
    }
    std::vector<ButtonRef> RowUpgradeButtons() const override {
        std::vector<ButtonRef> buttons;
        if (_body) {
            for (KelvTabBodyArmyCampRow* row : _body->Rows()) {
                buttons.push_back(row->UpgradeBtn);
            }
        }
        return buttons;
    }

private:
    template <class Do>
    void Call(Do&& action) {
        if (_body) {
            action(*_body);
        }
    }
    template <class Asset, class Do>
    void Add(Asset& asset, Do&& action) {
        if (_body) {
            if (auto held = Held<Asset>(*_root, asset)) {
                action(*_body, held);
            }
        }
    }

    void Build() override { Content(Blank("Holder").As(_holder).Stretched()); }

    KelvPanelRoot* _root = nullptr;
    ObjectRef _holder;
    Handle<KelvTabBodyArmyCamps> _body;
};

/// The advancements tab on its page of the panel.
class AdvancementsPage final : public KelvTabBody {
public:
    void Init(StackRef, KelvSessionScene& scene) override {
        _body = CreateView<KelvTabBodyAP>(_holder.Get(), KelvScenePages::RootOf(scene));
        _body->Owner().RectTransform().Stretch();
    }
    void ResetToSession() override {
        if (_body) {
            _body->ResetToSession();
        }
    }
    void Tick() override {
        if (_body) {
            _body->Tick();
        }
    }
    void Activated() override {
        if (_body) {
            _body->Activated();
        }
    }

private:
    void Build() override { Content(Blank("Holder").As(_holder).Stretched()); }

    ObjectRef _holder;
    Handle<KelvTabBodyAP> _body;
};

/// A page of the panel places nothing by itself: the body covers it.
KelvTabBody& OverThePage(KelvTabBody& body) {
    body.Owner().RectTransform().Stretch();
    return body;
}

}  // namespace

namespace KelvScenePages {

KelvPanelRoot& RootOf(KelvSessionScene& scene) {
    Object& owner = scene.Owner();
    if (auto* root = owner.Get<ScenePanelRoot>()) {
        return *root;
    }
    return owner.Add<ScenePanelRoot>(scene);
}

Openers& OtherDialogs() {
    return RunState<Openers>();
}

void Install() {
    KelvTabBodies::Register(KelvTabs::ArmyCampsTabIndex,
                            [](Object& page) -> KelvTabBody& { return OverThePage(CreateView<ArmyCampsPage>(&page)); });
    KelvTabBodies::Register(KelvTabs::APTabIndex, [](Object& page) -> KelvTabBody& {
        return OverThePage(CreateView<AdvancementsPage>(&page));
    });
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.MercenaryCamp = [](KelvSessionScene& scene, KelvAssetMercenaryCamp& camp) -> Object* {
        return &ShowSoleDialog<KelvMercenaryCampDialog>(scene.GenericContainer(), scene.Stack(), RootOf(scene), camp)
                    .Owner();
    };
    hooks.RefreshMercenaryCamp = [](Object& dialog) {
        if (auto* open = dialog.Get<KelvMercenaryCampDialog>()) {
            open->Refresh(false);
        }
    };
    hooks.DigSite = [](KelvSessionScene& scene, const KelvDigSite& digSite, const std::string& location) -> Object* {
        return &ShowSoleDialog<KelvDigSiteDialog>(scene.GenericContainer(), scene.Stack(), RootOf(scene), digSite,
                                                  location)
                    .Owner();
    };
    hooks.FieldHospital = [](KelvSessionScene& scene, std::function<void(TerritoryIDType)> cont) -> Object* {
        return &ShowSoleDialog<FieldHospitalDialog>(scene.GenericContainer(), scene.Stack(), RootOf(scene),
                                                    std::move(cont))
                    .Owner();
    };
    hooks.SelectTerritory = [](KelvSessionScene& scene, const std::string& header, const std::string& body,
                               std::function<bool(TerritoryIDType)> cont) -> Object* {
        return &ShowSoleDialog<SelectTerritoryDialog>(scene.GenericContainer(), scene.Stack(), header, body,
                                                      RootOf(scene), std::move(cont))
                    .Owner();
    };
}

}  // namespace KelvScenePages
}  // namespace quorvel
