/*
 * Connects the tab panel to the bodies that fill its tabs. Register gives the panel a factory for
 * each tab index; a factory makes a page, and the page's Init makes a scene host and then the body
 * that works through it. From then on the panel talks to the page, which passes the calls to the
 * body, so bodies need not know the screen or the panel. Commands are mostly passed on unguarded
 * and need Init to have run, while the queries test for the body and answer with a default before
 * that. The scene host's lookups of the items and powers bodies also live here, because they have
 * to recognise the page types.
 */
#include "client/idle/tabs/session_bodies/kelv_session_bodies.hpp"

#include <algorithm>
#include <memory>

#include "client/idle/dialogs/level_stats/kelv_level_stats_dialog.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/tabs/debug/kelv_tab_body_debug.hpp"
#include "client/idle/tabs/inspect/kelv_tab_body_inspect.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/mines/kelv_tab_body_mines.hpp"
#include "client/idle/tabs/powers/kelv_tab_body_iap.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/idle/tabs/session_bodies/kelv_scene_host.hpp"
#include "client/idle/tabs/smelters/kelv_tab_body_smelters_and_crafters.hpp"
#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/ui/ui.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A page of the tab panel that makes its body once the screen exists, and passes the screen's calls on to it.
template <class Body>
class HostedPage : public KelvTabBody {
public:
    // Null until Init has made the body, and again once the body is destroyed.
    Body* Inner() const { return _body.Get(); }

    void Init(StackRef, KelvSessionScene& root) override {
        // Made before the body, because the body is constructed with a reference to it.
        _host = std::make_unique<KelvSceneHost>(root);
        Owner().DestroyChildren();
        // The page and the body both step out of automatic layout and stretch, so the body fills
        // the page whatever layout the panel uses around it.
        Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        Owner().RectTransform().Stretch();
        Body& body = Make(*_host);
        Object& object = body.Owner();
        object.SetParent(&Owner());
        object.GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
        object.RectTransform().Stretch();
        // Until this assignment the handle is empty, so the guarded queries still give their
        // defaults while Make is building the body.
        _body = body;
    }

protected:
    /// Made without a parent; the page places it.
    virtual Body& Make(KelvPanelHost& host) = 0;

    Handle<Body> _body;
    // The body works through this host for as long as it lives, so the page has to keep it that
    // long.
    std::unique_ptr<KelvSceneHost> _host;
};

// The body's methods are called without a test, so the panel must call Init before it adds,
// removes or highlights mines.
class MinesPage final : public HostedPage<KelvTabBodyMines> {
    KelvTabBodyMines& Make(KelvPanelHost& host) override { return CreateView<KelvTabBodyMines>(nullptr, host); }
    void ResetToSession() override { _body->ResetToSession(); }
    void Refresh() override { _body->Refresh(); }
    void NewMineAdded(KelvAssetMine& mine, bool initialLoad) override { _body->NewMineAdded(mine, initialLoad); }
    void MineRemoved(KelvAssetMine& mine) override { _body->MineRemoved(mine); }
    void SetNumUpgradesAvailable(int count) override { _body->SetNumUpgradesAvailable(count); }
    void HighlightMine(KelvAssetMine& mine) override { _body->Highlight(mine); }
};

// One class serves both the ore tab and the items tab. The flag is stored at construction because
// the body that needs it is not made until Init.
class ResourcesPage final : public HostedPage<KelvTabBodyResources> {
public:
    explicit ResourcesPage(bool isOre) : _isOre(isOre) {}

private:
    KelvTabBodyResources& Make(KelvPanelHost& host) override {
        return CreateView<KelvTabBodyResources>(nullptr, host, _isOre);
    }
    void ResetToSession() override { _body->ResetToSession(); }
    void Refresh() override { _body->Refresh(); }
    void NewMarketAdded(KelvAssetMarket& market) override { _body->NewMarketAdded(market); }
    void MarketRemoved(KelvAssetMarket& market) override { _body->MarketRemoved(market); }
    void HighlightMarket(KelvAssetMarket& market) override { _body->HighlightMarket(market); }
    // This and the other queries below can be asked before the body exists; they then answer
    // false, an empty list or an empty button.
    bool HasSoldResources() const override { return _body && _body->HasSoldResources(); }
    bool HasSelection() const override { return _body && _body->HasSelection(); }
    // Collected anew at each call from the rows the body has at that moment, so do not keep the
    // list across a change of rows.
    std::vector<ButtonRef> RowSelectButtons() const override {
        std::vector<ButtonRef> buttons;
        if (_body) {
            for (KelvTabBodyResourceRow* row : _body->Rows()) {
                buttons.push_back(row->SelectBtn);
            }
        }
        return buttons;
    }
    ButtonRef SellButton() const override { return _body ? _body->SellBtn : ButtonRef(); }

    bool _isOre;
};

class SmeltersPage final : public HostedPage<KelvTabBodySmeltersAndCrafters> {
    KelvTabBodySmeltersAndCrafters& Make(KelvPanelHost& host) override {
        return CreateView<KelvTabBodySmeltersAndCrafters>(nullptr, host);
    }
    void ResetToSession() override { _body->ResetToSession(); }
    void Refresh() override { _body->Refresh(); }
    void NewSmelterOrCrafterAdded(KelvAssetSmelterOrCrafter& asset, bool initialLoad) override {
        _body->NewSmelterOrCrafterAdded(asset, initialLoad);
    }
    void SmelterOrCrafterRemoved(KelvAssetSmelterOrCrafter& asset) override { _body->SmelterOrCrafterRemoved(asset); }
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) override { _body->Highlight(asset); }
};

class TechTreePage final : public HostedPage<KelvTabBodyTechTree> {
    KelvTabBodyTechTree& Make(KelvPanelHost& host) override { return CreateView<KelvTabBodyTechTree>(nullptr, host); }
    void ResetToSession() override { _body->ResetToSession(); }
    void Refresh() override { _body->Refresh(); }
    void Activated() override { _body->Activated(); }
    // Reached from KelvSceneHost::RefreshTechTreeVisibility, so a dialog on any tab can make the
    // tree show or hide techs again.
    void RefreshVisibility() override { _body->RefreshVisibility(); }
    void SetNumUpgradesAvailable(int count) override { _body->SetNumUpgradesAvailable(count); }
};

class PowersPage final : public HostedPage<KelvTabBodyIAP> {
    KelvTabBodyIAP& Make(KelvPanelHost& host) override { return CreateView<KelvTabBodyIAP>(nullptr, host); }
    void Refresh() override { _body->Refresh(); }
    void Tick() override { _body->Tick(); }
    void Activated() override { _body->Activated(); }
};

class InspectPage final : public HostedPage<KelvTabBodyInspect> {
    KelvTabBodyInspect& Make(KelvPanelHost& host) override { return CreateView<KelvTabBodyInspect>(nullptr, host); }
    void InspectTerritory(TerritoryIDType territoryID) override { _body->InspectTerritory(territoryID); }
    // The panel hands over the bonus itself, but the body takes the ID.
    void InspectBonus(const BonusDetails& bonus) override { _body->InspectBonus(bonus.ID); }
    void ClearAll() override { _body->ClearAll(); }
    // Guarded, unlike the inspect calls above, so refreshing or removing arrows is harmless before
    // the tab has its body.
    void Refresh() override {
        if (_body) {
            _body->Refresh();
        }
    }
    void DestroyArrowsIfPresent() override {
        if (_body) {
            _body->DestroyArrowsIfPresent();
        }
    }
};

// The toggles and the slider are themselves the store of the debug settings. Before the body
// exists the getters read as off or 0, while the setters need the controls and so need the body.
class DebugPage final : public HostedPage<KelvTabBodyDebug> {
    KelvTabBodyDebug& Make(KelvPanelHost& host) override { return CreateView<KelvTabBodyDebug>(nullptr, host); }
    bool DebugPaused() const override { return _body && _body->DebugPauseToggle->IsOn(); }
    bool DebugAutoPlay() const override { return _body && _body->DebugAutoPlayToggle->IsOn(); }
    void SetDebugAutoPlay(bool on) override { _body->DebugAutoPlayToggle->SetIsOn(on); }
    float DebugTickSpeed() const override { return _body ? _body->DebugTickSpeedSlider->Value() : 0; }
    void SetDebugTickSpeed(float value) override { _body->DebugTickSpeedSlider->SetValue(value); }
    bool ShowFindTerritories() const override { return _body && _body->ShowFindTerritoriesToggle->IsOn(); }
};

template <class Page, class... Args>
KelvTabBodyFactory Factory(Args... args) {
    // The arguments are captured by copy, since the factory is kept after Register returns and may
    // run again for another screen. The page is created as a child of the object the panel passes
    // in.
    return [args...](Object& page) -> KelvTabBody& { return CreateView<Page>(&page, args...); };
}

}  // namespace

KelvTabBodyResources* KelvSceneHost::ItemsTabBody() const {
    // Casting a null pointer gives null, so a screen without the tab and a tab holding some other
    // kind of page both end in the null return.
    auto* page = dynamic_cast<ResourcesPage*>(_scene.ItemsTabBody.Get());
    return page ? page->Inner() : nullptr;
}

KelvTabBodyIAP* KelvSceneHost::IAPBody() const {
    auto* page = dynamic_cast<PowersPage*>(_scene.IAPBody.Get());
    return page ? page->Inner() : nullptr;
}

void KelvSessionBodies::OpenLevelStats(KelvSessionScene& scene) {
    // The dialog is given a host of its own instead of borrowing a page's, so it does not depend
    // on a tab's page staying alive.
    ShowSoleDialog<KelvLevelStatsDialog>(scene.GenericContainer(), scene.Stack(),
                                         std::unique_ptr<KelvPanelHost>(std::make_unique<KelvSceneHost>(scene)));
}

void KelvSessionBodies::Register() {
    KelvTabBodies::Register(KelvTabs::InspectTabIndex, Factory<InspectPage>());
    KelvTabBodies::Register(KelvTabs::MinesTabIndex, Factory<MinesPage>());
    // The argument tells the shared page class which tab it is: true for ore, false for items.
    KelvTabBodies::Register(KelvTabs::OreTabIndex, Factory<ResourcesPage>(true));
    KelvTabBodies::Register(KelvTabs::ItemsTabIndex, Factory<ResourcesPage>(false));
    KelvTabBodies::Register(KelvTabs::SmeltersTabIndex, Factory<SmeltersPage>());
    KelvTabBodies::Register(KelvTabs::TechTreeTabIndex, Factory<TechTreePage>());
    KelvTabBodies::Register(KelvTabs::IAPTabIndex, Factory<PowersPage>());
    KelvTabBodies::Register(KelvTabs::DebugTabIndex, Factory<DebugPage>());
}

}  // namespace quorvel
