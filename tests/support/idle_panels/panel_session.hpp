#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/idle/dialogs/artifacts/kelv_panel_root.hpp"
#include "tests/support/idle/level_builder.hpp"

namespace quorvel::test {

/// A line of eight territories: army camps on 1 (where the player starts) and 2, a hospital on 3, mercenary camps
/// on 4 (2 a head, 3,000 armies) and 5 (1 a head, 10 armies), a market on 6, a mine on 7 and a dig site on 8. Each
/// costs 10 armies.
BuiltIdleLevel PanelsLevel();

/// An Idle session for the panels, in place of the session screen: a level of its own played by the current
/// lasting player, with what the panels asked of the screen written down.
class PanelSession final : public KelvPanelRoot {
public:
    /// The current player of `KelvPlayerVM` plays the level; create one first.
    PanelSession(StackRef stack, BuiltIdleLevel level);
    ~PanelSession() override;

    BuiltIdleLevel Level;
    std::shared_ptr<KelvSession> SessionPtr;
    bool IsReadOnly = false;
    bool Battle = false;
    bool SuperCampShows = true;
    std::optional<int> Index = 0;
    /// The names of the actions taken, and of everything else asked of the screen, in order.
    std::vector<std::string> Actions;
    std::vector<std::string> Asked;
    std::function<bool(TerritoryIDType)> TerritoryTaps;
    /// Fills the body that `RefreshArtifacts` reaches.
    std::function<void(bool)> OnRefreshArtifacts;

    /// Conquers the territories, in order, with armies given for them.
    void Own(std::initializer_list<int> territories);

    StackRef Stack() const override { return _stack; }
    KelvSession& Session() const override { return *SessionPtr; }
    KelvSessionPlayer& SessionPlayer() const override;
    bool ReadOnly() const override { return IsReadOnly; }
    bool IsBattle() const override { return Battle; }
    engine::Object& GenericContainer() const override;
    std::optional<int> PersistInIndex() const override { return Index; }
    void TakeAction(const std::string& actionID, const std::function<void()>& action) override;
    void ForceSave(const std::string& source) override { Asked.push_back("ForceSave " + source); }
    void UpdateTerritory(TerritoryIDType terrID) override;
    void UpdateAllTerritories() override { Asked.push_back("UpdateAllTerritories"); }
    void UpdateBonusLinks() override { Asked.push_back("UpdateBonusLinks"); }
    void PopCacheBalloon(const KelvCache&) override { Asked.push_back("PopCacheBalloon"); }
    void PopMercenaryBalloon(double) override { Asked.push_back("PopMercenaryBalloon"); }
    void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>&) override {
        Asked.push_back("PopMarketRaidBalloon");
    }
    void PlayTimeWarp() override { Asked.push_back("PlayTimeWarp"); }
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override;
    void HighlightMine(KelvAssetMine& mine) override;
    void HighlightHospital(KelvAssetHospital& hospital) override;
    void RouteTerritoryTaps(std::function<bool(TerritoryIDType)> tapped) override { TerritoryTaps = std::move(tapped); }
    void LocateTerritory(TerritoryIDType terrID) override;
    void RefreshArtifacts(bool alsoRefreshChildDialogs) override;
    void DigStarted(const std::string& location) override { Asked.push_back("DigStarted " + location); }
    void OpenModifierBreakdown() override { Asked.push_back("OpenModifierBreakdown"); }
    void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    bool ShowSuperCamp() const override { return SuperCampShows; }
    void TickPlayer() override;
    void AbortLevel(const std::string& header) override { Asked.push_back("AbortLevel " + header); }
    void OpenLevelStats() override { Asked.push_back("OpenLevelStats"); }
    void RefreshTechTreeVisibility() override { Asked.push_back("RefreshTechTreeVisibility"); }
    void SaveSessionLocallyIfDirty(const std::string& source) override { Asked.push_back("SaveLocally " + source); }
    void CheckRevision(const std::string& source, std::function<void()> upToDate) override;

private:
    StackRef _stack;
};

}  // namespace quorvel::test
