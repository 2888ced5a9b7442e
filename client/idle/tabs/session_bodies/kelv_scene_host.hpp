#pragma once

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"

namespace quorvel {

class KelvSessionScene;

/// The session screen as the tab bodies see it.
class KelvSceneHost final : public KelvPanelHost {
public:
    explicit KelvSceneHost(KelvSessionScene& scene) : _scene(scene) {}

    /// How the screen's power flow is started; the power dialogs fill it. Without it a power applies at once.
    static std::function<void(KelvSessionScene&, int multiplier, KelvPowerType, std::function<void()> onUse)>&
    PowerFlow();

    StackRef Stack() const override;
    KelvSession& Session() const override;
    KelvSessionPlayer& SessionPlayer() const override;
    engine::Object& GenericContainer() const override;
    bool ReadOnly() const override;
    bool IsBattle() const override;
    std::optional<int> PersistInIndex() const override;
    bool TakeAction(const std::string& actionID, const std::function<void()>& action) override;
    void MarkDirty(const std::string& source) override;
    void PlayMoneyAudio() override;
    void MoneyBurst(engine::Object& at) override;
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override;
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    void HighlightHospital(KelvAssetHospital& hospital) override;
    void HighlightMine(KelvAssetMine& mine) override;
    void HighlightMarket(KelvAssetMarket& market) override;
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) override;
    bool CanSeeTech(const KelvTech& tech) const override;
    std::size_t NumUndugDigSites() const override;
    std::size_t NumUnclaimedPowers() const override;
    void OpenUndugDigSitesDialog() override;
    void OpenUnclaimedPowersDialog() override;
    void OpenMortarDialog(KelvAssetMortar& mortar) override;
    void OpenArenaDialog(const KelvArena& arena) override;
    void OpenDigSiteDialog(const KelvDigSite& site, const std::string& location) override;
    bool ClaimPower(const std::string& location, KelvPowerType power) override;
    std::function<void()> ShowConnectionArrows(TerritoryIDType territory) override;
    void BounceTerritories(const std::vector<TerritoryIDType>& territories) override;
    engine::Sprite TerritorySnapshot(TerritoryIDType territory) const override;
    engine::Sprite BonusSnapshot(BonusIDType bonus) const override;
    void UsePower(int multiplier, KelvPowerType type, std::function<void()> onUse) override;
    void WinLevel() override;
    void OpenIdleTimeDialog(TimeSpan elapsed, double moneyGained, double armiesGained) override;
    void SignupNag() override;
    void StartDraftLocator() override;
    void AbortDraftIndicator() override;
    void OpenBattleEndDialog(int finalRank) override;
    KelvTabBodyResources* ItemsTabBody() const override;
    KelvTabBodyIAP* IAPBody() const override;

private:
    KelvSessionScene& _scene;
};

}  // namespace quorvel
