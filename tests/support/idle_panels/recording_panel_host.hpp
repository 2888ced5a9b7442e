/*
 * Stands in for the session screen behind the tab bodies. Requests are written as text into one
 * shared list in the order they come, questions are answered from public fields that a test can
 * set, and a few calls do nothing at all. Dialogs that pick a territory leave a callback through
 * `RouteTerritoryTaps`, and a test plays the map's part by calling `TerritoryTaps`. Derived hosts
 * supply the stack, the session and its player; an override that does not call the base leaves no
 * entry in the list.
 */
#pragma once

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"

namespace quorvel::test {

/// The session screen's side of the tab bodies with nothing behind it: each call is written down in `Asked`, with
/// its argument where a test tells calls apart by it, and answers as a plain session would. The panels' hosts of
/// the tests fill the session and override what they look at more closely.
class RecordingPanelHost : public KelvPanelHost {
public:
    // An entry is the call's name, followed for some calls by a space and an argument: a forced
    // save with the source "shop" reads "ForceSave shop". Some names are shorter than the
    // method's, such as "SaveLocally" or "OpenMortar", so a test must compare with the text
    // written below. Nothing here clears the list, so entries pile up over a test.
    std::vector<std::string> Asked;

    void MarkDirty(const std::string& source) override { Asked.push_back("MarkDirty " + source); }
    void ForceSave(const std::string& source) override { Asked.push_back("ForceSave " + source); }
    void SaveSessionLocallyIfDirty(const std::string& source) override { Asked.push_back("SaveLocally " + source); }
    void CheckRevision(const std::string& source, std::function<void()> upToDate) override;
    // Leaves no entry, so a test cannot tell from `Asked` whether the sound was requested.
    void PlayMoneyAudio() override {}
    void MoneyBurst(engine::Object&) override { Asked.push_back("MoneyBurst"); }

    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override;
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    void HighlightHospital(KelvAssetHospital& hospital) override;
    void HighlightMine(KelvAssetMine& mine) override;
    void HighlightMarket(KelvAssetMarket& market) override;
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) override;

    void UpdateTerritory(TerritoryIDType terrID) override { Asked.push_back("UpdateTerritory " + terrID.ToString()); }
    void UpdateAllTerritories() override { Asked.push_back("UpdateAllTerritories"); }
    void UpdateBonusLinks() override { Asked.push_back("UpdateBonusLinks"); }
    void PopCacheBalloon(const KelvCache&) override { Asked.push_back("PopCacheBalloon"); }
    void PopMercenaryBalloon(double) override { Asked.push_back("PopMercenaryBalloon"); }
    void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>&) override {
        Asked.push_back("PopMarketRaidBalloon");
    }
    void PlayTimeWarp() override { Asked.push_back("PlayTimeWarp"); }
    // Each picker has one route, and a new one replaces the old. Passing an empty function takes
    // the route away, after which `Picking` no longer counts it. The enum's value is the index, so
    // it must stay below the array's size of 2. The call itself is not written to `Asked`.
    void RouteTerritoryTaps(TerritoryPicker picker, std::function<bool(TerritoryIDType)> tapped) override {
        Pickers[static_cast<std::size_t>(picker)] = std::move(tapped);
    }
    void LocateTerritory(TerritoryIDType terrID) override { Asked.push_back("LocateTerritory " + terrID.ToString()); }

    void RefreshArtifacts(bool alsoRefreshChildDialogs) override;
    void DigStarted(const std::string& location) override { Asked.push_back("DigStarted " + location); }
    void OpenModifierBreakdown() override { Asked.push_back("OpenModifierBreakdown"); }
    void OpenMercenaryCamp(KelvAssetMercenaryCamp&) override { Asked.push_back("OpenMercenaryCamp"); }
    // Reads the field anew at each call, so a test can change the answer while a panel is open.
    bool ShowSuperCamp() const override { return SuperCampShows; }
    void TickPlayer() override { Asked.push_back("TickPlayer"); }
    void AbortLevel(const std::string& header) override { Asked.push_back("AbortLevel " + header); }
    void OpenLevelStats() override { Asked.push_back("OpenLevelStats"); }
    void RefreshTechTreeVisibility() override { Asked.push_back("RefreshTechTreeVisibility"); }

    // This count and the next come from the fields below, not from the session, so conquering a
    // dig site does not change them.
    std::size_t NumUndugDigSites() const override { return UndugDigSites; }
    std::size_t NumUnclaimedPowers() const override { return UnclaimedPowers; }
    void OpenUndugDigSitesDialog() override { Asked.push_back("OpenUndugDigSites"); }
    void OpenUnclaimedPowersDialog() override { Asked.push_back("OpenUnclaimedPowers"); }
    void OpenMortarDialog(KelvAssetMortar&) override { Asked.push_back("OpenMortar"); }
    void OpenArenaDialog(const KelvArena&) override { Asked.push_back("OpenArena"); }
    void OpenDigSiteDialog(const KelvDigSite&, const std::string& location) override {
        Asked.push_back("OpenDigSite " + location);
    }
    bool ClaimPower(const std::string& location, KelvPowerType) override;
    // Returns a function that does nothing rather than an empty one, since calling an empty
    // `std::function` throws.
    std::function<void()> ShowConnectionArrows(TerritoryIDType) override {
        return [] {};
    }
    void BounceTerritories(const std::vector<TerritoryIDType>&) override {}
    void UsePower(int, KelvPowerType, std::function<void()>) override;
    void WinLevel() override { Asked.push_back("WinLevel"); }
    void OpenIdleTimeDialog(TimeSpan, double, double) override { Asked.push_back("OpenIdleTime"); }
    void SignupNag() override { Asked.push_back("SignupNag"); }
    void StartDraftLocator() override { Asked.push_back("StartDraftLocator"); }
    void AbortDraftIndicator() override { Asked.push_back("AbortDraftIndicator"); }
    void OpenBattleEndDialog(int rank) override { Asked.push_back("OpenBattleEnd " + std::to_string(rank)); }
    // Null stands for a tab body that is not there. A host that has one overrides the getter, as
    // it does the next.
    KelvTabBodyResources* ItemsTabBody() const override { return nullptr; }
    KelvTabBodyIAP* IAPBody() const override { return nullptr; }

    // Starts out true, so a panel shows the super camp unless a test turns it off.
    bool SuperCampShows = true;
    std::size_t UndugDigSites = 0;
    std::size_t UnclaimedPowers = 0;
    /// The picking dialogs' routes, by `TerritoryPicker`.
    std::array<std::function<bool(TerritoryIDType)>, 2> Pickers;
    /// A tap on the map as the session screen hands it on: to the first picker that takes it.
    bool TerritoryTaps(TerritoryIDType territory) const {
        // Stops at the first route that returns true: with both set, a tap that index 0 takes
        // never reaches index 1. An empty route is passed over before it could be called. The
        // result is false when no route takes the tap.
        return std::ranges::any_of(Pickers, [&](const auto& picker) { return picker && picker(territory); });
    }
    // Asks only whether a route is set and calls none, so it has no effect on the dialogs.
    bool Picking() const {
        return std::ranges::any_of(Pickers, [](const auto& picker) { return static_cast<bool>(picker); });
    }
    /// Fills the body that `RefreshArtifacts` reaches.
    std::function<void(bool)> OnRefreshArtifacts;
};

}  // namespace quorvel::test
