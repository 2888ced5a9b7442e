/*
 * Declares a tab view and the four row views it is made of. The tab keeps its list rows by handle
 * in three dictionaries with string keys, one per kind of building, and a single handle for the
 * Supercamp's row. Tab and rows all hold a reference to the same panel host, through which they
 * reach the session. The list rows also share ownership of the asset they show, while the tab's
 * removal and highlight calls merely borrow it.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "engine/math/color.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/containers.hpp"

namespace quorvel {

// Names are enough for these types at this point, since the tab mentions them only in references,
// pointers and handles. The row classes must be declared ahead of the tab, because its members
// name them, and are defined below it.
class KelvAsset;
class KelvAssetArmyCamp;
class KelvAssetHospital;
class KelvAssetMercenaryCamp;
class KelvMineOrCampUpgradeDialog;
class KelvPanelHost;
class KelvTabBodyArmyCampRow;
class KelvTabBodyArmyCampSuper;
class KelvTabBodyHospitalRow;
class KelvTabBodyMercenaryCampRow;

/// The army camps tab: every owned army camp, mercenary camp and hospital, and the Supercamp.
class KelvTabBodyArmyCamps final : public engine::View {
public:
    explicit KelvTabBodyArmyCamps(KelvPanelHost& root);
    ~KelvTabBodyArmyCamps() override;

    engine::LabelRef ArmyBonusLabel, NumAvailableLine;
    engine::ObjectRef ArmyBonusNotice;
    engine::Handle<KelvTabBodyArmyCampSuper> SuperCampRow;
    engine::ObjectRef ArmyCampsContainer, MercenaryCampsContainer, HospitalsContainer;
    engine::ObjectRef MercenaryCampsContainerContainer, HospitalsContainerContainer;
    engine::ScrollViewRef ScrollView;
    engine::ButtonRef ModifiersBtn;

    /// Rebuilds every row from the session player.
    void ResetToSession();
    void InitAndRefresh();
    /// After every tick of the session screen.
    void Refresh();
    void NewArmyCampAdded(const std::shared_ptr<KelvAssetArmyCamp>& camp, bool initialLoad);
    void NewMercenaryCampAdded(const std::shared_ptr<KelvAssetMercenaryCamp>& camp, bool initialLoad);
    void NewHospitalAdded(const std::shared_ptr<KelvAssetHospital>& hospital, bool initialLoad);
    // Removal and highlighting are told the asset and not the row, so a caller needs no knowledge
    // of the row classes.
    void ArmyCampRemoved(const KelvAsset& camp);
    void MercenaryCampRemoved(const KelvAsset& camp);
    void HospitalRemoved(const KelvAsset& hospital);
    void HighlightArmyCamp(const KelvAsset& camp);
    void HighlightMercenaryCamp(const KelvAsset& camp);
    void HighlightHospital(const KelvAsset& hospital);
    void SetNumUpgradesAvailable(int count);
    // The vector is built anew for each call, but its pointers are borrowed: one goes stale when
    // its row is destroyed, and a camp added later is not in a vector fetched before.
    std::vector<KelvTabBodyArmyCampRow*> Rows() const;

    /// "1 upgrade available", "3 upgrades available", or nothing for 0.
    static std::string UpgradesAvailableText(int count);
    /// The advert bonus that shows, of those running, or nothing.
    std::optional<std::string> BonusText() const;

private:
    void Build() override;
    // Row and highlight come in as plain engine objects, so one method can serve three unrelated
    // row classes; the flag sets hospitals apart.
    void Highlight(engine::Object* row, engine::Object* highlight, const std::string& id, bool isHospital);

    // Held by reference, so the host must outlive this view.
    KelvPanelHost& _root;
    // With a dictionary per kind, the same key may occur in two of them and still mean two
    // different rows.
    Dictionary<std::string, engine::Handle<KelvTabBodyArmyCampRow>> _armyCamps;
    Dictionary<std::string, engine::Handle<KelvTabBodyMercenaryCampRow>> _mercCamps;
    Dictionary<std::string, engine::Handle<KelvTabBodyHospitalRow>> _hospitals;
    // Highlighting and scrolling have a runner each, so that neither has to give up its tween for
    // the other.
    TweenRunnerZk _highlightTween;
    TweenRunnerZk _scrollTween;
    // Empty until a colour has been stored, a state that no colour value could express by itself.
    std::optional<engine::Color> _defaultBackgroundColor;
};

/// One army camp: its level and output, and its upgrade.
class KelvTabBodyArmyCampRow final : public engine::View {
public:
    // The row keeps the shared pointer, so the camp stays alive as long as the row does, even
    // after other owners let go of it. The pointer must not be null, because Camp() dereferences
    // it without a check.
    KelvTabBodyArmyCampRow(KelvPanelHost& root, std::shared_ptr<KelvAssetArmyCamp> camp);

    engine::LabelRef NameLabel, LevelLabel, ArmiesPerSecondLabel;
    engine::ButtonRef UpgradeBtn, UpgradeInfo;
    engine::ObjectRef HighlightImage, SuperchargedImage;

    const KelvAssetArmyCamp& Camp() const { return *_camp; }
    void Refresh();

private:
    void Build() override;
    void UpgradeClicked();
    void UpgradeInfoClicked();

    KelvPanelHost& _root;
    std::shared_ptr<KelvAssetArmyCamp> _camp;
};

/// The Supercamp, once the player has one.
class KelvTabBodyArmyCampSuper final : public engine::View {
public:
    // Unlike the list rows this one is given no asset, so whatever it shows has to be reached
    // through the host.
    explicit KelvTabBodyArmyCampSuper(KelvPanelHost& root);

    engine::ObjectRef UnlockedContainer, HighlightImage;
    engine::LabelRef LevelLabel, ArmiesPerSecondLabel;
    engine::ButtonRef UpgradeBtn, UpgradeInfo;

    void Refresh();

private:
    void Build() override;
    void UpgradeClicked();

    KelvPanelHost& _root;
    engine::Handle<KelvMineOrCampUpgradeDialog> _upgradeDialog;
};

/// One hospital: what it saves, its upgrade and the upgrade's progress.
class KelvTabBodyHospitalRow final : public engine::View {
public:
    KelvTabBodyHospitalRow(KelvPanelHost& root, std::shared_ptr<KelvAssetHospital> hospital);

    engine::LabelRef NameLabel, LevelLabel, ProgressLabel, EffectLabel;
    engine::ButtonRef UpgradeBtn, InfoBtn;
    engine::ObjectRef HighlightImage, ProgressContainer;
    engine::MeterRef ProgressSlider;

    void Refresh();

private:
    void Build() override;
    void UpgradeClicked();
    void InfoClicked();

    KelvPanelHost& _root;
    std::shared_ptr<KelvAssetHospital> _hospital;
};

/// One mercenary camp: what it has left and at what price.
class KelvTabBodyMercenaryCampRow final : public engine::View {
public:
    KelvTabBodyMercenaryCampRow(KelvPanelHost& root, std::shared_ptr<KelvAssetMercenaryCamp> camp);

    engine::LabelRef NameLabel, Label;
    engine::ButtonRef OpenDialogBtn;
    engine::ObjectRef HighlightImage;

    void Refresh();

private:
    void Build() override;

    KelvPanelHost& _root;
    std::shared_ptr<KelvAssetMercenaryCamp> _camp;
};

}  // namespace quorvel
