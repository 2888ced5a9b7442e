/*
 * Declares the one implementation of the panel host that stands in front of a live session screen,
 * so that tab bodies and dialogs depend on KelvPanelHost and not on the screen. An instance holds
 * nothing but a reference to the screen and is cheap to make, and the pages and the statistics
 * dialog each own one. What the instances share, the power flow and the openers of other dialogs,
 * is reached through static functions. ItemsTabBody and IAPBody are defined next to the tab pages
 * and not with the other methods, because they need the page types, which are private to that
 * source file.
 */
#pragma once

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"

namespace quorvel {

class KelvSessionScene;

/// The session screen as every tab body and its dialogs see it.
class KelvSceneHost final : public KelvPanelHost {
public:
    // Takes no ownership, so the screen must outlive the host and whatever was given the host.
    explicit KelvSceneHost(KelvSessionScene& scene) : _scene(scene) {}

    /// How the screen's power flow is started; the power dialogs fill it. Without it a power applies at once.
    static std::function<void(KelvSessionScene&, int multiplier, KelvPowerType, std::function<void()> onUse)>&
    PowerFlow();
    /// Dialogs that other folders make; unfilled, the player is told they are not available.
    struct Openers {
        std::function<void(KelvSessionScene&)> ModifierBreakdown;
        std::function<void(KelvSessionScene&)> LevelStats;
        /// The battle's end dialog with that final rank, as the battle widgets open it.
        std::function<void(KelvSessionScene&, int finalRank)> BattleEnd;
    };
    // Returns the shared slots for reading and for filling. A slot is tested when its dialog is
    // asked for, so the order of filling slots and making hosts does not matter.
    static Openers& OtherDialogs();

    StackRef Stack() const override;
    KelvSession& Session() const override;
    KelvSessionPlayer& SessionPlayer() const override;
    engine::Object& GenericContainer() const override;
    bool ReadOnly() const override;
    bool IsBattle() const override;
    std::optional<int> PersistInIndex() const override;
    bool TakeAction(const std::string& actionID, const std::function<void()>& action) override;
    void MarkDirty(const std::string& source) override;
    void ForceSave(const std::string& source) override;
    void SaveSessionLocallyIfDirty(const std::string& source) override;
    // upToDate may be empty, in which case the check can still show the connection dialog on
    // failure.
    void CheckRevision(const std::string& source, std::function<void()> upToDate) override;
    void PlayMoneyAudio() override;
    void MoneyBurst(engine::Object& at) override;
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override;
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    void HighlightHospital(KelvAssetHospital& hospital) override;
    void HighlightMine(KelvAssetMine& mine) override;
    void HighlightMarket(KelvAssetMarket& market) override;
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) override;
    void UpdateTerritory(TerritoryIDType terrID) override;
    void UpdateAllTerritories() override;
    void UpdateBonusLinks() override;
    void PopCacheBalloon(const KelvCache& cache) override;
    void PopMercenaryBalloon(double armies) override;
    void PopMarketRaidBalloon(const Dictionary<KelvResourceType, double>& taken) override;
    void PlayTimeWarp() override;
    // A picker must pass an empty function when it is done, or taps keep going to it.
    void RouteTerritoryTaps(TerritoryPicker picker, std::function<bool(TerritoryIDType)> tapped) override;
    void PlaceBesideTheMap(Dialog& dialog) override;
    void PickerOpened(Dialog& picker) override;
    void LocateTerritory(TerritoryIDType terrID) override;
    void RefreshArtifacts(bool alsoRefreshChildDialogs) override;
    void DigStarted(const std::string& location) override;
    void OpenModifierBreakdown() override;
    void OpenMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    bool ShowSuperCamp() const override;
    void TickPlayer() override;
    void AbortLevel(const std::string& header) override;
    void OpenLevelStats() override;
    void RefreshTechTreeVisibility() override;
    bool CanSeeTech(const KelvTech& tech) const override;
    std::size_t NumUndugDigSites() const override;
    std::size_t NumUnclaimedPowers() const override;
    void OpenUndugDigSitesDialog() override;
    void OpenUnclaimedPowersDialog() override;
    void OpenMortarDialog(KelvAssetMortar& mortar) override;
    void OpenArenaDialog(const KelvArena& arena) override;
    void OpenDigSiteDialog(const KelvDigSite& site, const std::string& location) override;
    bool ClaimPower(const std::string& location, KelvPowerType power) override;
    // The result is never empty and must be called to fade the arrows out; calling it again does
    // nothing.
    std::function<void()> ShowConnectionArrows(TerritoryIDType territory) override;
    void BounceTerritories(const std::vector<TerritoryIDType>& territories) override;
    // Empty without a map or when the snapshot has no texture, so test the sprite before laying
    // out a picture.
    engine::Sprite TerritorySnapshot(TerritoryIDType territory) const override;
    engine::Sprite BonusSnapshot(BonusIDType bonus) const override;
    void PreCacheSnapshots(std::span<const TerritoryIDType> territories,
                           std::span<const BonusIDType> bonuses) const override;
    void UsePower(int multiplier, KelvPowerType type, std::function<void()> onUse) override;
    void WinLevel() override;
    void OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained) override;
    void SignupNag() override;
    void StartDraftLocator() override;
    void AbortDraftIndicator() override;
    void OpenBattleEndDialog(int finalRank) override;
    // Null if the screen has no such tab or the tab's page has not made its body yet, so callers
    // must check.
    KelvTabBodyResources* ItemsTabBody() const override;
    KelvTabBodyIAP* IAPBody() const override;

private:
    KelvSessionScene& _scene;
};

}  // namespace quorvel
