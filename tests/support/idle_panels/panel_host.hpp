#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "tests/support/idle/level_builder.hpp"
#include "tests/support/idle_panels/recording_panel_host.hpp"

namespace quorvel::test {

/// A session of a level, held the way the session screen holds one, with what the screen does recorded for tests
/// to look at. The lasting player is the current Idle player of the device; the dialogs that the screen would open
/// are written down in `Asked`.
class PanelHost final : public RecordingPanelHost {
public:
    PanelHost(StackRef stack, const BuiltIdleLevel& level);
    ~PanelHost() override;

    std::unique_ptr<KelvSession> SessionPtr;
    bool IsReadOnly = false;
    bool InBattle = false;
    /// A battle that allows no action now.
    bool RefuseActions = false;
    std::optional<int> Index = 0;

    std::vector<std::string> ActionsTaken, Dirty, Highlighted;
    int MoneyBursts = 0;
    /// The last power flow started: its strength, and what applies it.
    std::optional<int> PowerMultiplier;
    std::function<void()> ApplyPower;
    KelvTabBodyResources* Items = nullptr;
    KelvTabBodyIAP* IAP = nullptr;

    /// Takes the territory with what it holds, as a conquest does.
    void Conquer(int territory);

    StackRef Stack() const override { return _stack; }
    KelvSession& Session() const override { return *SessionPtr; }
    KelvSessionPlayer& SessionPlayer() const override;
    engine::Object& GenericContainer() const override;
    bool ReadOnly() const override { return IsReadOnly; }
    bool IsBattle() const override { return InBattle; }
    std::optional<int> PersistInIndex() const override { return Index; }
    bool TakeAction(const std::string& actionID, const std::function<void()>& action) override;
    void MarkDirty(const std::string& source) override { Dirty.push_back(source); }
    void MoneyBurst(engine::Object&) override { ++MoneyBursts; }
    void HighlightArmyCamp(KelvAssetArmyCamp& camp) override;
    void HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) override;
    void HighlightHospital(KelvAssetHospital& hospital) override;
    void HighlightMine(KelvAssetMine& mine) override;
    void HighlightMarket(KelvAssetMarket& market) override;
    void HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) override;
    bool ClaimPower(const std::string& location, KelvPowerType power) override;
    std::function<void()> ShowConnectionArrows(TerritoryIDType territory) override;
    void UsePower(int multiplier, KelvPowerType type, std::function<void()> onUse) override;
    KelvTabBodyResources* ItemsTabBody() const override { return Items; }
    KelvTabBodyIAP* IAPBody() const override { return IAP; }

    int ArrowsShown = 0;
    int ArrowsRemoved = 0;
    /// Each batch of pictures asked for at once, and then each picture asked for alone, as "t1" or "b2".
    mutable std::vector<std::string> Pictures;
    engine::Sprite TerritorySnapshot(TerritoryIDType territory) const override;
    engine::Sprite BonusSnapshot(BonusIDType bonus) const override;
    void PreCacheSnapshots(std::span<const TerritoryIDType> territories,
                           std::span<const BonusIDType> bonuses) const override;

private:
    StackRef _stack;
};

/// A screen that stands in for the session screen: a calm area where the map would be, and a tab body in a bottom
/// panel as tall as the tab panel opens.
class PanelScreen final : public Screen {
public:
    PanelScreen(StackRef stack, std::function<engine::Node()> body);

    engine::ObjectRef PanelArea;

private:
    void Build() override;

    std::function<engine::Node()> _body;
};

/// The sample level with the player holding the start and these territories, money, armies and some of every
/// resource that its assets make.
BuiltIdleLevel PanelLevel();
void FillSample(PanelHost& host);

}  // namespace quorvel::test
