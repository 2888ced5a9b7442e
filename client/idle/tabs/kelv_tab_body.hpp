#pragma once

#include <functional>
#include <vector>

#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMarket;
class KelvAssetMercenaryCamp;
class KelvAssetMine;
class KelvAssetSmelterOrCrafter;
class KelvSessionScene;
struct BonusDetails;

/// One page of the Idle session screen's tab panel. The screen owns every body and drives it through these calls;
/// each does nothing here, so that a body overrides only what it has. A body builds its layout in `Build`, as any
/// view, on the page that the panel gives it; `Init` comes once the whole screen exists.
///
/// How a body plugs in: its folder's code registers a factory for its tab index with `KelvTabBodies::Register`
/// (from `app/wiring/`), which builds the body on the page object it is handed, for example
/// `KelvTabBodies::Register(KelvTabs::MinesTabIndex, [](engine::Object& page) -> KelvTabBody& {
///      return engine::CreateView<KelvTabBodyMines>(&page); });`.
/// The screen calls the factory of each tab while it is created, keeps the body in its field for that tab, and then
/// calls `Init` in the panel's order. A tab without a factory gets an empty page.
class KelvTabBody : public engine::View {
public:
    /// Once, after the panel and the screen's other parts are set up.
    virtual void Init(StackRef /*stack*/, KelvSessionScene& /*root*/) {}
    /// The screen now shows another session (a copy brought from the server).
    virtual void ResetToSession() {}
    /// After every client tick of the screen, whether the tab is in view or not.
    virtual void Refresh() {}
    /// After every tick, in the screen's after-tick update.
    virtual void Tick() {}
    /// Each time the panel shows this tab.
    virtual void Activated() {}

    // A reward brought the player an asset; `initialLoad` is false then.
    virtual void NewArmyCampAdded(KelvAssetArmyCamp& /*camp*/, bool /*initialLoad*/) {}
    virtual void NewMercenaryCampAdded(KelvAssetMercenaryCamp& /*camp*/, bool /*initialLoad*/) {}
    virtual void NewHospitalAdded(KelvAssetHospital& /*hospital*/, bool /*initialLoad*/) {}
    virtual void NewMineAdded(KelvAssetMine& /*mine*/, bool /*initialLoad*/) {}
    virtual void NewSmelterOrCrafterAdded(KelvAssetSmelterOrCrafter& /*asset*/, bool /*initialLoad*/) {}
    virtual void NewMarketAdded(KelvAssetMarket& /*market*/) {}

    // Another player took the asset in a battle.
    virtual void ArmyCampRemoved(KelvAssetArmyCamp& /*camp*/) {}
    virtual void MercenaryCampRemoved(KelvAssetMercenaryCamp& /*camp*/) {}
    virtual void HospitalRemoved(KelvAssetHospital& /*hospital*/) {}
    virtual void MineRemoved(KelvAssetMine& /*mine*/) {}
    virtual void SmelterOrCrafterRemoved(KelvAssetSmelterOrCrafter& /*asset*/) {}
    virtual void MarketRemoved(KelvAssetMarket& /*market*/) {}

    /// From the red numbers: how many upgrades of the tab the player can afford.
    virtual void SetNumUpgradesAvailable(int /*count*/) {}

    // Highlights one row, once the panel has opened on the tab.
    virtual void HighlightArmyCamp(KelvAssetArmyCamp& /*camp*/) {}
    virtual void HighlightMercenaryCamp(KelvAssetMercenaryCamp& /*camp*/) {}
    virtual void HighlightHospital(KelvAssetHospital& /*hospital*/) {}
    virtual void HighlightMine(KelvAssetMine& /*mine*/) {}
    virtual void HighlightMarket(KelvAssetMarket& /*market*/) {}
    virtual void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& /*asset*/) {}
    /// Scrolls the body's list back to its top.
    virtual void ScrollToTop() {}

    // The inspect tab.
    virtual void InspectTerritory(TerritoryIDType /*territoryID*/) {}
    virtual void InspectBonus(const BonusDetails& /*bonus*/) {}
    virtual void ClearAll() {}
    virtual void DestroyArrowsIfPresent() {}

    // The tech tree: which techs show.
    virtual void RefreshVisibility() {}

    // The ore tab, which the tutorial reads.
    virtual bool HasSoldResources() const { return false; }
    virtual bool HasSelection() const { return false; }
    /// The buttons that select each resource row, in order.
    virtual std::vector<engine::ButtonRef> RowSelectButtons() const { return {}; }
    virtual engine::ButtonRef SellButton() const { return {}; }
    /// The army camps tab: the upgrade buttons of its camp rows, in order.
    virtual std::vector<engine::ButtonRef> RowUpgradeButtons() const { return {}; }

    // The debug tab's switches, which the screen's clock reads.
    virtual bool DebugPaused() const { return false; }
    virtual bool DebugAutoPlay() const { return false; }
    virtual void SetDebugAutoPlay(bool /*on*/) {}
    /// The tick-speed slider, 0 to 1.
    virtual float DebugTickSpeed() const { return 0; }
    virtual void SetDebugTickSpeed(float /*value*/) {}
    virtual bool ShowFindTerritories() const { return false; }

protected:
    void Build() override;
};

/// Builds the body of a tab on the page it is handed.
using KelvTabBodyFactory = std::function<KelvTabBody&(engine::Object& page)>;

namespace KelvTabBodies {

/// The ore and items tabs share one body class: register it for both indexes, each factory making its kind.
void Register(int tabIndex, KelvTabBodyFactory make);
/// Null when no body is registered for the tab.
const KelvTabBodyFactory* Find(int tabIndex);
/// The body of the tab, or an empty page when none is registered.
KelvTabBody& Make(int tabIndex, engine::Object& page);

}  // namespace KelvTabBodies

/// The debug body's multiplier of elapsed time for the tick-speed slider's value: v³ × 999,999 + 1 in single
/// precision, to the nearest whole number, halves away from zero.
double DebugSliderMultiplier(float value);

}  // namespace quorvel
