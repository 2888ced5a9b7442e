#pragma once

#include <optional>
#include <string>

#include "client/idle/tabs/panel_kit/kelv_owned_assets.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class KelvAsset;
class KelvAssetHospital;
class KelvAssetMercenaryCamp;
class KelvPanelHost;
class KelvSessionPlayer;

/// An army camp's, the Supercamp's or a mine's output now beside its output after the next upgrade.
class KelvMineOrCampUpgradeDialog final : public Dialog {
public:
    /// `asset` is a mine or an army camp of the session's player, or null for the Supercamp.
    KelvMineOrCampUpgradeDialog(StackRef stack, KelvPanelHost& root, const KelvAsset* asset, bool isSuperCamp);

    engine::LabelRef NameLabel, LevelLabel1, LevelLabel2;
    engine::ImageRef MineIcon, ArmyCampIcon, SuperCampIcon;
    engine::ObjectRef Resources1, Resources2;

private:
    void Build() override;

    KelvPanelHost& _root;
    const KelvAsset* _asset;
    bool _isSuperCamp;
};

/// How long a hospital's upgrade takes and what it saves before and after; it can point the map at the hospital.
class KelvHospitalUpgradeDialog final : public Dialog {
public:
    KelvHospitalUpgradeDialog(StackRef stack, KelvPanelHost& root, const KelvAssetHospital& hospital);

    engine::ButtonRef FindBtn;
    engine::LabelRef UpgradeTimeLabel, LevelLabel1, LevelLabel2;
    engine::ObjectRef Resources1, Resources2, UpgradesToContainer, ContainerAfter;

    /// "Retain ₳4 armies when territory is close, and ₳2 when the territory is far away"
    static std::string EffectText(double savedClose);

private:
    void Build() override;
    void FindClicked();

    KelvPanelHost& _root;
    const HeldAsset<KelvAssetHospital> _hospital;
};

/// Buys armies from a mercenary camp, with a number box and a slider that follow each other.
class KelvMercenaryCampDialog final : public Dialog {
public:
    KelvMercenaryCampDialog(StackRef stack, KelvPanelHost& root, KelvAssetMercenaryCamp& camp);

    engine::LabelRef StatsLabel;
    engine::InputFieldRef ArmiesToPurchaseBox;
    engine::SliderRef ArmiesToPurchaseSlider;
    engine::ButtonRef PurchaseBtn;

    /// The purchase line follows the player's money; the session screen calls it after every tick. A camp that the
    /// player no longer holds (a battle took it) closes the dialog.
    void Refresh(bool initing);
    void PurchaseClicked();
    /// The most the slider offers: the largest amount that the box can show that is not above the limit.
    double SliderMaximum() const { return _sliderMax; }

    /// Buys exactly what the camp has left when that is what the box shows in compact form and all is affordable.
    double AdjustNumArmiesPurchasing(double costPerArmy, double number) const;
    /// Whether the money pays for every army the camp has left, at that price each.
    bool CanPayForAllLeft(double costPerArmy) const;
    /// The amount shown one step lower at the precision in which such amounts are shown: "1.5K" gives "1.49K",
    /// "150K" gives "149K", and "2K" gives "1.99K".
    static std::string Decrement(const std::string& formatted);
    /// The largest amount whose compact form is not above `limit`.
    static double LargestDisplayableAtMost(double limit);

private:
    void Build() override;
    void SliderMoved(float fraction);
    void BoxChanged(const std::string& text);
    /// The camp while the player holds it.
    KelvAssetMercenaryCamp* Camp() const;

    KelvPanelHost& _root;
    const HeldAsset<KelvAssetMercenaryCamp> _camp;
    double _sliderMax = 0;
    bool _linking = false;
};

}  // namespace quorvel
