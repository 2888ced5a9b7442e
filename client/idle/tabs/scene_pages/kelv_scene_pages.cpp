#include "client/idle/tabs/scene_pages/kelv_scene_pages.hpp"

#include "client/idle/dialogs/artifacts/territory_dialogs.hpp"
#include "client/idle/dialogs/camps/kelv_camp_dialogs.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// The screen as its tabs and dialogs see it, kept with the screen.
class SceneHostComponent final : public Component {
public:
    explicit SceneHostComponent(KelvSessionScene& scene) : Host(scene) {}

    KelvSceneHost Host;
};

template <class Asset>
std::shared_ptr<Asset> Held(const KelvPanelHost& root, const KelvAsset& asset) {
    const auto& owned = root.SessionPlayer().AssetsOwned;
    const auto at = owned.find(asset.ID);
    return at == owned.end() ? nullptr : std::dynamic_pointer_cast<Asset>(at->second);
}

/// The army camps tab on its page of the panel.
class ArmyCampsPage final : public KelvTabBody {
public:
    void Init(StackRef, KelvSessionScene& scene) override {
        _root = &KelvScenePages::HostOf(scene);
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

    KelvPanelHost* _root = nullptr;
    ObjectRef _holder;
    Handle<KelvTabBodyArmyCamps> _body;
};

/// The advancements tab on its page of the panel.
class AdvancementsPage final : public KelvTabBody {
public:
    void Init(StackRef, KelvSessionScene& scene) override {
        _body = CreateView<KelvTabBodyAP>(_holder.Get(), KelvScenePages::HostOf(scene));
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

KelvPanelHost& HostOf(KelvSessionScene& scene) {
    Object& owner = scene.Owner();
    if (auto* held = owner.Get<SceneHostComponent>()) {
        return held->Host;
    }
    return owner.Add<SceneHostComponent>(scene).Host;
}

void Install() {
    KelvTabBodies::Register(KelvTabs::ArmyCampsTabIndex,
                            [](Object& page) -> KelvTabBody& { return OverThePage(CreateView<ArmyCampsPage>(&page)); });
    KelvTabBodies::Register(KelvTabs::APTabIndex, [](Object& page) -> KelvTabBody& {
        return OverThePage(CreateView<AdvancementsPage>(&page));
    });
    KelvSessionScene::Dialogs& hooks = KelvSessionScene::DialogHooks();
    hooks.MercenaryCamp = [](KelvSessionScene& scene, KelvAssetMercenaryCamp& camp) -> Object* {
        return &ShowSoleDialog<KelvMercenaryCampDialog>(scene.GenericContainer(), scene.Stack(), HostOf(scene), camp)
                    .Owner();
    };
    hooks.RefreshMercenaryCamp = [](Object& dialog) {
        if (auto* open = dialog.Get<KelvMercenaryCampDialog>()) {
            open->Refresh(false);
        }
    };
    hooks.DigSite = [](KelvSessionScene& scene, const KelvDigSite& digSite, const std::string& location) -> Object* {
        return &ShowSoleDialog<KelvDigSiteDialog>(scene.GenericContainer(), scene.Stack(), HostOf(scene), digSite,
                                                  location)
                    .Owner();
    };
    hooks.RefreshDigSite = [](Object& dialog) {
        if (auto* open = dialog.Get<KelvDigSiteDialog>()) {
            open->Refresh();
        }
    };
    hooks.FieldHospital = [](KelvSessionScene& scene, std::function<void(TerritoryIDType)> cont) -> Object* {
        return &ShowSoleDialog<FieldHospitalDialog>(scene.GenericContainer(), scene.Stack(), HostOf(scene),
                                                    std::move(cont))
                    .Owner();
    };
    hooks.SelectTerritory = [](KelvSessionScene& scene, const std::string& header, const std::string& body,
                               std::function<bool(TerritoryIDType)> cont) -> Object* {
        return &ShowSoleDialog<SelectTerritoryDialog>(scene.GenericContainer(), scene.Stack(), header, body,
                                                      HostOf(scene), std::move(cont))
                    .Owner();
    };
}

}  // namespace KelvScenePages
}  // namespace quorvel
