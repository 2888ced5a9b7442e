#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/ui/animation/tween.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/ids.hpp"
#include "shared/foundation/geometry/shapes.hpp"

namespace quorvel {

class KelvAssetMortar;
class KelvSessionScene;

/// What a mortar does, its shots left and the progress of its load; it loads the mortar or hands over to firing.
class MortarDialog final : public Dialog {
public:
    MortarDialog(StackRef stack, KelvSessionScene& root, const KelvAssetMortar& mortar);

    engine::LabelRef IntroText, ShotsRemainingLabel;
    engine::ButtonRef LoadOrFireBtn;
    engine::MeterRef LoadProgressSlider;

    /// Rewrites the shots, the progress and the button from the mortar's state.
    void Refresh();
    void LoadOrFireClicked();
    /// The share of a territory's cost that a hit removes, with the player's advancement.
    static double DamageFraction(const KelvSessionScene& root);

    /// Opens the loading dialog on a mortar; the session screen's hook.
    static engine::Object* Open(KelvSessionScene& root, KelvAssetMortar& mortar);
    /// Puts the dialogs into the session screen's hooks.
    static void Install();

private:
    void Build() override;
    void CheckFirstLoad();
    /// The mortar, found again by its ID each time: the session it lives in can be replaced under the dialog.
    KelvAssetMortar* Mortar() const;

    KelvSessionScene& _root;
    std::string _mortarID;
};

/// Picks a target by tapping the map, shows the odds to hit over every territory in reach, and fires.
class MortarFireDialog final : public Dialog {
public:
    MortarFireDialog(StackRef stack, KelvSessionScene& root, const KelvAssetMortar& mortar);

    engine::LabelRef SelectedTerritoryLabel, FireDetailsLabel;
    engine::ButtonRef FireBtn, CancelBtn;
    engine::ToggleRef ShowOddsToggle;

    void TerritoryClicked(std::optional<TerritoryIDType> terrID);
    void ShowOdds();
    void HideOdds();
    void FireClicked();
    void Close() override;
    std::optional<TerritoryIDType> Selected() const { return _terrID; }
    /// The odds labels shown, by territory.
    int OddsShown() const { return _oddsShowing ? static_cast<int>(_oddsShowing->size()) : 0; }
    const engine::Object* OddsLabelOf(TerritoryIDType terrID) const;

    /// Opens the fire dialog on a loaded mortar.
    static MortarFireDialog& Open(KelvSessionScene& root, const KelvAssetMortar& mortar);

private:
    void Build() override;
    void Update() override;
    void OnDestroy() override;
    void UpdateOddsPositions();
    void UpdateOddsPosition(TerritoryIDType terrID, engine::Object& label);
    void CreateNotif(TerritoryIDType terrID, bool hit, const std::string& text);
    KelvAssetMortar* Mortar() const;
    /// The territories that a shot can be aimed at now, which show their odds.
    std::vector<TerritoryIDType> InReach() const;
    /// The middle of the territories in reach, in the drawing's units; nothing when none is.
    std::optional<PointVM> MiddleOfReach() const;
    /// Moves the map, when it must, so that every territory in reach shows in `free`, the part of the screen (in
    /// pixels) that the dialog and the level's bars leave to the map.
    void BringIntoView(const engine::Rect& free) const;
    /// Why the selected territory cannot be fired at now, or nothing when it can.
    std::optional<std::string> WhyNot(TerritoryIDType terrID) const;

    KelvSessionScene& _root;
    std::string _mortarID;
    std::optional<TerritoryIDType> _terrID;
    std::optional<Dictionary<TerritoryIDType, engine::ObjectRef>> _oddsShowing;
};

}  // namespace quorvel
