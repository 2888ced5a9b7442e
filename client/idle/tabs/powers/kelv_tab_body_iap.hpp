#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"

namespace quorvel {

class KelvPanelHost;
class KelvTabBodyIAPRow;
struct KelvLevelInfo;

/// The powers: one row each, to buy with coins and to use, and the superpowers switch once it is earned.
class KelvTabBodyIAP final : public engine::View {
public:
    explicit KelvTabBodyIAP(KelvPanelHost& root);

    engine::LabelRef NumCoinsLabel;
    engine::ObjectRef SuperpowersRow, RowsContainer;
    engine::ToggleRef SuperpowersToggle;
    engine::ButtonRef SuperpowersHelpBtn;

    /// Builds the rows the first time the tab is shown.
    void Activated();
    void Tick();
    /// Reads the account again, so that the coin line shows coins granted or won since the last read.
    void RefreshCoins();
    void Refresh();
    void SuperpowersToggleChanged(bool sp);

    const Dictionary<KelvPowerType, engine::Handle<KelvTabBodyIAPRow>>& Rows() const { return _rows; }
    static std::string CoinsText(int coins);

private:
    void Build() override;

    KelvPanelHost& _root;
    bool _inited = false;
    Dictionary<KelvPowerType, engine::Handle<KelvTabBodyIAPRow>> _rows;
};

/// One power: what it does, how many are held, and the button that buys or uses it.
class KelvTabBodyIAPRow final : public engine::View {
public:
    KelvTabBodyIAPRow(KelvPanelHost& root, KelvPowerType power, bool superpowersEnabled);

    engine::LabelRef NameLabel, DescLabel, QuantityLabel, UseBtnLine1, UseBtnLine2;
    engine::ButtonRef UseBtn;
    /// The second line holds the price in coins, or "MAXED!", and is away when there is neither.
    engine::ObjectRef UseBtnCoinsIcon, UseBtnSecondLine, UseBtnHighlight, TenXLogo;

    /// The local key that records that the player agreed to spend coins on powers.
    static constexpr const char* ConfirmKey = "KelvConfirmCoinsForPower";

    KelvPowerType Power() const { return _power; }
    int NumPowersToUse() const { return _numPowersToUse; }
    void Refresh(bool superpowersEnabled);
    void UseClicked();
    void BuyWithCoins();
    void BuyWithCoinsNoConfirmation();
    void UsePower();

private:
    void Build() override;
    /// Asks once before the first coins are spent on a power.
    void AskToBuy(int price);

    KelvPanelHost& _root;
    KelvPowerType _power;
    bool _superpowersEnabled;
    int _numPowersToUse = 1;
};

/// The levels to which the Multi Level power can take the player.
class KelvTabBodyIAPMultiLevelDialog final : public Dialog {
public:
    /// Puts a level's row in the list, the Idle menu's own, whose Play hands the level to `selected`.
    using LevelRowMaker = std::function<void(engine::Object& rows, const KelvLevelInfo& level,
                                             std::function<void(const KelvLevelInfo&)> selected)>;

    KelvTabBodyIAPMultiLevelDialog(StackRef stack, LevelRowMaker makeRow,
                                   std::function<void(const KelvLevelInfo&)> levelSelected);

    engine::ObjectRef Rows;

private:
    void Build() override;

    LevelRowMaker _makeRow;
    std::function<void(const KelvLevelInfo&)> _levelSelected;
};

}  // namespace quorvel
