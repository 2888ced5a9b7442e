/*
 * Runs a mortar through two dialogs: one loads it and shows the progress, the other aims and fires
 * it over the live map. Both keep the mortar's ID and look the mortar up on each use. A loaded
 * mortar passes from the first to the second through the scene, and map taps reach the second
 * through a hook on the scene. Loading and firing go through the scene's TakeAction, and what
 * follows depends on its result. The odds chips and the shot's notice live outside the dialog, so
 * the chips must be removed by hand, while the notice removes itself.
 */
#include "client/idle/dialogs/mortar/kelv_mortar_dialogs.hpp"

#include <algorithm>

#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/kelv_tab_body.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/slider.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/math/rect.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/theme.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/geometry/shapes.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/idle/assets/mortar.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/levels/kelv_reward_location.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"

namespace quorvel {

using namespace engine;

namespace {

// This is the entry in RewardsEarned that makes the first-load gift a one-off. With another text,
// the insert would succeed again for a player who already holds this one.
constexpr const char* kFirstLoadReward = "FirstMortarLoad";
// The odds over the territories and the notice of a shot float over the map: small fixed chips of a strong colour
// with white bold text, which read over any territory's colour.
const Color kHitColor = Theme::kMortarHit;
const Color kMissColor = Theme::kMortarMiss;
const Color kOddsColor = Theme::kMortarOdds;
const Color kChipText = Theme::kOnMortarChip;
// BringIntoView also takes its margins from this size, so a larger chip narrows the area in which
// a target counts as showing.
constexpr Vector2 kOddsChipSize{57, 30};
/// Narrower than a dialog, as the mortar's few lines and shots need.
constexpr float kMortarDialogWidth = 420;
constexpr Vector2 kNoticeChipSize{70, 30};
constexpr float kChipRadius = 6;
/// The sea kept around the territories in reach when the map moves to show them, in the drawing's units.
constexpr float kReachMargin = 60;
constexpr float kReachFlightSeconds = 0.5f;
/// Where the fire dialog stands: on a tall screen, this far up, clear of the tabs; on a wide one, at the right with
/// its top this far down, clear of the zoom buttons' column and level with the top bar.
constexpr float kBottomClearance = 56;
constexpr float kRightSideTop = 110;
/// The details of a target take this many lines at most: the map beside the dialog leaves them room to grow into,
/// so that no target goes under the dialog when one is picked.
constexpr int kDetailsLines = 3;

/// The middle of the map's territories, in the drawing's units.
PointVM MiddleOf(const MapDetails& map) {
    // The result is the centre of the box around the territories' middles, not their average:
    // middles at X 0, 10 and 100 give 50.
    std::vector<PointVM> middles;
    for (const TerritoryDetails& territory : Values(map.Territories)) {
        middles.push_back(territory.MiddlePoint());
    }
    const RectangleVM all = RectangleVM::EncapsulatePoints(middles, 0);
    return {all.MiddleX(), all.MiddleY()};
}

using KelvPanelKit::ArmiesRichText;
using KelvPanelKit::MoneyRichText;

// Gives null when the player has no asset of that ID or the asset is not a mortar. The pointer
// belongs to the session player's assets, so it should not be kept between events.
KelvAssetMortar* FindMortar(const KelvSessionScene& root, const std::string& id) {
    const auto& owned = root.SessionPlayer->AssetsOwned;
    const auto found = owned.find(id);
    return found == owned.end() ? nullptr : dynamic_cast<KelvAssetMortar*>(found->second.get());
}

/// Puts a label's middle on a point of the screen (y up), in its parent's own units.
void PlaceOnScreen(Object& label, Vector2 screenPoint) {
    // The parent's centre is subtracted because the position counts from the anchor. This is right
    // for labels pinned to the parent's middle, as the chips and the notice are.
    const RectTransform& parent = label.Parent()->RectTransform();
    label.RectTransform().SetAnchoredPosition(parent.ScreenToLocal(screenPoint) - parent.LocalRect().Center());
}

/// The middle of a territory on the screen, or nothing without a map.
std::optional<Vector2> TerritoryOnScreen(const KelvSessionScene& root, TerritoryIDType terrID) {
    if (!root.MapRender) {
        return std::nullopt;
    }
    const auto& territories = root.Session->Map().Territories;
    const auto found = territories.find(terrID);
    // A territory that the session's map does not hold gives nothing as well, so callers must test
    // the result.
    if (found == territories.end()) {
        return std::nullopt;
    }
    return root.MapRender->MapCamera().SvgToCanvasWorld(found->second.MiddlePoint());
}

/// How far one unit of the interface is on the screen.
float ScreenScale(const Object& container) {
    const RectTransform& rect = container.RectTransform();
    // A container 400 units wide that covers 800 pixels gives 2. The lower bound of 1 avoids a
    // division by zero while the container has no width.
    return rect.ScreenRect().Width / std::max(1.f, rect.Width());
}

/// Rises from a territory and fades over its last half second, then removes itself.
class RisingNotice final : public Component {
public:
    RisingNotice(const KelvSessionScene& root, TerritoryIDType terrID) : _root(root), _terrID(terrID) {}

    void Start() override {
        // The value runs evenly from 0 to 1 over 2.5 seconds. The end step holds a reference to
        // the object and tests it, since the notice may have gone in the meantime.
        _tween.StartTween(
            FloatTweenZk(2.5f, EaseType::Linear, 0, 1, [this](float v) { Step(v); }).Then([owner = ObjectRef(Owner())] {
                if (owner) {
                    owner->Destroy();
                }
            }),
            this);
    }

private:
    void Step(float v) {
        v = std::clamp(v, 0.f, 1.f);
        // The territory's place is looked up at each step, so the notice stays with its territory
        // while the map moves.
        if (const std::optional<Vector2> at = TerritoryOnScreen(_root, _terrID)) {
            const float s = ScreenScale(*Owner().Parent());
            // The notice starts 23 units below the territory's middle, where an odds chip sits,
            // passes 2 units above it halfway and ends 27 above.
            PlaceOnScreen(Owner(), {at->x, at->y + (50 * v - 23) * s});
        }
        // Alpha stays at 1 until v reaches 0.8, which is 2 seconds in, is 0.5 at 0.9 and reaches 0
        // at the end.
        Owner().GetOrAdd<CanvasGroup>().SetAlpha(std::clamp(5 * (1 - v), 0.f, 1.f));
    }

    const KelvSessionScene& _root;
    TerritoryIDType _terrID;
    TweenRunnerZk _tween;
};

}  // namespace

// The loading dialog.

MortarDialog::MortarDialog(StackRef stack, KelvSessionScene& root, const KelvAssetMortar& mortar)
    : Dialog(std::move(stack)), _root(root), _mortarID(mortar.ID) {}

KelvAssetMortar* MortarDialog::Mortar() const {
    return FindMortar(_root, _mortarID);
}

// The advancement adds to the base in proportion: with a base of 0.4, a value of 0.5 would give
// 0.6. The intro and the fire dialog both use this, so their percentages agree.
double MortarDialog::DamageFraction(const KelvSessionScene& root) {
    const double v = root.SessionPlayer->Player().GetAdvancementValue(KelvAPType::MortarDamageIncreased);
    return (v + 1) * static_cast<double>(KelvAssetMortar::BaseDamage);
}

void MortarDialog::Build() {
    // The percentage is written into the intro once, here; Refresh does not rewrite it.
    const std::string r = ZkUtility::FormatFloat(DamageFraction(_root) * 100, 0);
    DialogWindow("Mortar",
                 Paragraph(IntroText,
                           "This mortar can fire at territories up to 5 spaces away.  If it hits, it "
                           "reduces the armies needed to conquer that territory by " +
                               r +
                               "%.\r\n\r\nBefore firing, you must load the mortar, which costs some "
                               "money and takes 1 hour."),
                 Line(ShotsRemainingLabel, ""), Progress(LoadProgressSlider),
                 Actions(PrimaryButton(LoadOrFireBtn, "")));
    LoadOrFireBtn->Clicked.Add(*this, [this] { LoadOrFireClicked(); });
    // The shots line and the button are made with empty texts, so this first refresh is what fills
    // them.
    Refresh();
}

// Runs when the dialog is built, after a click and through the scene's RefreshMortar hook. If the
// mortar is no longer found, the dialog keeps what it last showed.
void MortarDialog::Refresh() {
    const KelvAssetMortar* mortar = Mortar();
    if (!mortar) {
        return;
    }
    const bool pending = mortar->IsLoading() || mortar->IsLoaded;
    // A shot being loaded, or loaded and not yet fired, is added back to the count: with 2 from
    // ShotsRemaining and a loaded mortar the line says 3.
    ShotsRemainingLabel->SetText("Shots remaining: " + std::to_string(mortar->ShotsRemaining() + (pending ? 1 : 0)));
    LoadProgressSlider->Owner().SetActive(mortar->IsLoading());
    if (mortar->IsLoading()) {
        LoadProgressSlider->SetFraction(static_cast<float>(mortar->PercentLoaded()));
        LoadOrFireBtn->SetInteractable(false);
        LoadOrFireBtn->SetText("Loading... (" + ZkUtility::FormatFloat(mortar->PercentLoaded() * 100, 2, false, true) +
                               "%)");
    } else if (mortar->IsLoaded) {
        LoadOrFireBtn->SetInteractable(true);
        LoadOrFireBtn->SetText("Fire!");
    } else if (!mortar->ShotCosts.empty()) {
        LoadOrFireBtn->SetText("Load for " + MoneyRichText(mortar->CostToLoad()));
        // Money equal to the cost is enough, which matches the test made on the click.
        LoadOrFireBtn->SetInteractable(_root.SessionPlayer->Money >= mortar->CostToLoad());
    } else {
        LoadOrFireBtn->SetInteractable(false);
        LoadOrFireBtn->SetText("No shots remaining");
    }
}

// One button does both jobs, so the mortar's state at the moment of the click decides, not the
// text the button last showed.
void MortarDialog::LoadOrFireClicked() {
    KelvAssetMortar* mortar = Mortar();
    if (!mortar) {
        CloseDialog();
        return;
    }
    if (mortar->IsLoaded) {
        // The scene is taken out before closing so that the next call does not go through the
        // dialog. The mortar belongs to the session player, so closing the dialog does not end it.
        KelvSessionScene& root = _root;
        CloseDialog();
        root.OpenFireMortarDialog(*mortar);
        return;
    }
    // The money may have been spent since the button was last refreshed.
    if (mortar->IsLoading() || mortar->ShotCosts.empty() || _root.SessionPlayer->Money < mortar->CostToLoad()) {
        // Nothing is loaded in this case; the button is brought up to date so that it shows why.
        Refresh();
        return;
    }
    // The dialog is refreshed whether or not the action went through, but the first-load gift and
    // the dirty mark follow only a load that did.
    const bool loaded = _root.TakeAction("MortarLoad", [&] { mortar->Load(*_root.SessionPlayer); });
    Refresh();
    if (!loaded) {
        return;
    }
    CheckFirstLoad();
    _root.MarkDirty("MortarLoad");
}

void MortarDialog::CheckFirstLoad() {
    KelvPlayer& player = KelvPlayerVM::Current();
    // The insert both tests and records: it reports false when the entry is already there, so the
    // gift below is given once per player record.
    if (!player.RewardsEarned.insert(kFirstLoadReward).second) {
        return;
    }
    // The power is added before the save that follows, so the entry and its gift are stored
    // together.
    player.Powers[KelvPowerType::AdvanceTimeHour] += 1;
    KelvPlayerVM::Save(kFirstLoadReward, false);
    // The powers' tab may not exist at this moment; when it does, it has to show the new count.
    if (_root.IAPBody) {
        _root.IAPBody->Refresh();
    }
    _root.PopMortarTimeWarpBalloon();
}

Object* MortarDialog::Open(KelvSessionScene& root, KelvAssetMortar& mortar) {
    return &ShowDialog<MortarDialog>(root.GenericContainer(), root.Stack(), root, mortar).Owner();
}

// The fire dialog.

MortarFireDialog::MortarFireDialog(StackRef stack, KelvSessionScene& root, const KelvAssetMortar& mortar)
    : Dialog(std::move(stack)), _root(root), _mortarID(mortar.ID) {
    // The map stays in use beneath it: its taps pick the target.
    IsModal = false;
    // Open works out the dialog's place itself, from the screen and the territories in reach.
    SetPosition = false;
}

KelvAssetMortar* MortarFireDialog::Mortar() const {
    return FindMortar(_root, _mortarID);
}

// The order matters: the dialog is started before its size is read, placed before the free part of
// the screen is known, and the map is moved last, to fit that part. All the lengths below are in
// screen pixels, hence the factor `s`.
MortarFireDialog& MortarFireDialog::Open(KelvSessionScene& root, const KelvAssetMortar& mortar) {
    MortarFireDialog& dialog = MakeDialog<MortarFireDialog>(root.GenericContainer(), root.Stack(), root, mortar);
    root.PickerOpened(dialog);
    dialog.StartDialog();
    // Off the map's middle, where the mortar stands: at a side on a wide screen, above the tabs or below the top bar
    // on a tall one. It takes the side away from the territories in reach, since near the map's edge the map cannot
    // move them out from under it.
    const Rect area = root.GenericContainer().RectTransform().ScreenRect();
    const float s = ScreenScale(root.GenericContainer());
    const Vector2 size = dialog.RectTransform().Size() * s;
    // Room for the details text to grow by three lines. It counts only in the tall layouts, where
    // a taller dialog takes height from the map; in the wide ones the dialog's whole column is
    // left out already.
    const float growth = kDetailsLines * Theme::kBodyType.Size * Theme::kBodyType.LineHeight * s;
    const float margin = Theme::kPageMargin * s;
    const Object* topBar = root.Owner().Find("TopBar");
    // Without a top bar the free part reaches the top of the area. Screen Y grows upwards, so the
    // gap is subtracted.
    const float top = topBar ? topBar->RectTransform().ScreenRect().Y - Theme::kItemGap * s : area.YMax();
    const float bottom = root.Tabs ? root.Tabs->Owner().RectTransform().ScreenRect().YMax() + Theme::kItemGap * s
                                   : area.Y + kBottomClearance * s;
    // With nothing in reach the tests below fail, and the dialog goes to the right on a wide
    // screen or to the bottom on a tall one.
    const std::optional<PointVM> reach = dialog.MiddleOfReach();
    const PointVM mapMiddle = MiddleOf(root.Session->Map());
    Rect free;
    if (area.Width > area.Height) {
        // Targets right of the map's middle send the dialog to the left edge. With a margin of 10
        // and a dialog 420 wide, the free part then starts 430 from the area's left.
        if (reach && reach->X > mapMiddle.X) {
            dialog.PlaceAt({area.X + margin, top}, {0.f, 1.f});
            free = Rect::FromMinMax({area.X + margin + size.x, bottom}, {area.XMax(), top});
        } else {
            dialog.PlaceAt({area.XMax() - margin, area.YMax() - kRightSideTop * s}, {1.f, 1.f});
            free = Rect::FromMinMax({area.X, bottom}, {area.XMax() - margin - size.x, top});
        }
    } else if (reach && reach->Y > mapMiddle.Y) {
        // The drawing's Y grows downwards, unlike the screen's, so a larger Y means that the
        // targets lie low and the dialog goes to the top.
        dialog.PlaceAt({area.Center().x, top}, {0.5f, 1.f});
        free = Rect::FromMinMax({area.X, bottom}, {area.XMax(), top - size.y - growth});
    } else {
        dialog.PlaceAt({area.Center().x, area.YMin() + kBottomClearance * s}, {0.5f, 0.f});
        free = Rect::FromMinMax({area.X, area.YMin() + kBottomClearance * s + size.y + growth}, {area.XMax(), top});
    }
    dialog.BringIntoView(free);
    // The tap hook belongs to the scene and can outlast the dialog, so it holds a handle that can
    // be tested instead of a reference.
    Handle<MortarFireDialog> handle = dialog;
    root.MortarFireTapsOpt = [handle](TerritoryIDType terrID) {
        // Closing, it no longer aims: the tap is the map's.
        if (!handle || !handle->IsOpenOrOpening()) {
            return false;
        }
        // Returning true tells the map that the tap has been used for aiming.
        handle->TerritoryClicked(terrID);
        return true;
    };
    return dialog;
}

void MortarFireDialog::Build() {
    DialogWindow("Fire the mortar", Caption("Tap a territory on the map to aim at it."),
                 Line(SelectedTerritoryLabel, ""), Paragraph(FireDetailsLabel, ""),
                 SwitchRow(ShowOddsToggle, "Show the odds to hit"),
                 Actions(SecondaryButton(CancelBtn, "Cancel"), PrimaryButton(FireBtn, "Fire!")))
        .MaxWidth(kMortarDialogWidth);
    // The switch is set without raising its event; the odds are shown by the explicit call at the
    // end of Build.
    ShowOddsToggle->SetIsOnSilently(true);
    // Puts the dialog into its state without a target: the prompt is shown and the fire button is
    // off.
    TerritoryClicked(std::nullopt);
    FireBtn->Clicked.Add(*this, [this] { FireClicked(); });
    ShowOddsToggle->ValueChanged.Add(*this, [this](bool on) { on ? ShowOdds() : HideOdds(); });
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    ShowOdds();
}

// An empty result also promises that the mortar exists, is loaded and has odds for the territory.
// TerritoryClicked and FireClicked dereference on the strength of that.
std::optional<std::string> MortarFireDialog::WhyNot(TerritoryIDType terrID) const {
    const KelvAssetMortar* mortar = Mortar();
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    if (!mortar || !mortar->IsLoaded) {
        return "The mortar is not loaded";
    }
    const std::optional<double> odds = mortar->OddsToHitTerritory(player, terrID);
    // An owned territory gets this message only when it is within range; one out of range falls
    // through to the general message below.
    if (odds && player.Owns(terrID)) {
        return "You already own this territory";
    }
    // A fogged territory in range gets the same words as one out of range.
    if (!odds || player.IsFogged(terrID)) {
        return "Cannot hit territory";
    }
    return std::nullopt;
}

void MortarFireDialog::TerritoryClicked(std::optional<TerritoryIDType> terrID) {
    // The choice is kept even when the territory cannot be hit. The button is then off, and
    // FireClicked checks again before a shot.
    _terrID = terrID;
    if (!terrID) {
        SelectedTerritoryLabel->SetText("Territory: (Select a Territory)");
        FireBtn->SetInteractable(false);
        FireDetailsLabel->SetText("");
        return;
    }
    const auto& territories = _root.Session->Map().Territories;
    const auto found = territories.find(*terrID);
    const std::string name = found == territories.end() ? std::string() : found->second.Name;
    // The name goes into a rich text label, so Literal keeps any markup characters in it as plain
    // text.
    SelectedTerritoryLabel->SetText("Territory: " + RichTextUtility::Literal(name));
    if (const std::optional<std::string> why = WhyNot(*terrID)) {
        FireBtn->SetInteractable(false);
        FireDetailsLabel->SetText(*why);
        return;
    }
    // Both dereferences rely on WhyNot having returned nothing just above.
    const double odds = *Mortar()->OddsToHitTerritory(*_root.SessionPlayer, *terrID);
    const double f = MortarDialog::DamageFraction(_root);
    // The text shows the cost after a hit: a cost of 200 with a fraction of 0.4 reads as 40% and
    // 120 armies.
    const double cost = _root.Session->ActualTerritoryCost(*terrID);
    FireDetailsLabel->SetText("Fire at " + RichTextUtility::Literal(name) + " with " +
                              ZkUtility::FormatFloat(odds * 100, 0) +
                              "% chance to hit.  If it hits, it will reduce the armies needed to conquer by " +
                              ZkUtility::FormatFloat(f * 100, 0) + "% (to " + ArmiesRichText(cost * (1 - f)) + ")");
    FireBtn->SetInteractable(true);
}

std::vector<TerritoryIDType> MortarFireDialog::InReach() const {
    std::vector<TerritoryIDType> found;
    const KelvAssetMortar* mortar = Mortar();
    if (!mortar) {
        return found;
    }
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    for (const TerritoryIDType terrID : Keys(_root.Session->Map().Territories)) {
        // The odds are tested for being present, not for their size, so a territory with odds of 0
        // would still count. Unlike WhyNot, this does not ask whether the mortar is loaded.
        if (!player.Owns(terrID) && !player.IsFogged(terrID) && mortar->OddsToHitTerritory(player, terrID)) {
            found.push_back(terrID);
        }
    }
    return found;
}

// This is the centre of the box around the targets' middles, worked out as for the whole map, so
// Open can compare the two.
std::optional<PointVM> MortarFireDialog::MiddleOfReach() const {
    std::vector<PointVM> middles;
    for (const TerritoryIDType terrID : InReach()) {
        middles.push_back(_root.Session->Map().Territory(terrID).MiddlePoint());
    }
    if (middles.empty()) {
        return std::nullopt;
    }
    const RectangleVM reach = RectangleVM::EncapsulatePoints(middles, 0);
    return PointVM{reach.MiddleX(), reach.MiddleY()};
}

void MortarFireDialog::BringIntoView(const Rect& free) const {
    const std::vector<TerritoryIDType> targets = InReach();
    // Without targets or a map there is nothing to move, and a free part with no width or height
    // cannot hold a target.
    if (targets.empty() || !_root.MapRender || free.Width <= 0 || free.Height <= 0) {
        return;
    }
    // A target shows when its odds do: the middle of the territory, with room about it for the label.
    const float s = ScreenScale(_root.GenericContainer());
    // The free part shrinks by 28.5 units at the left and right and 30 at the top and bottom, so
    // that a chip near a target at its edge still fits.
    const Rect room = free.Inset(Insets::Symmetric(kOddsChipSize.x / 2 * s, kOddsChipSize.y * s));
    std::vector<PointVM> middles;
    bool allShow = true;
    for (const TerritoryIDType terrID : targets) {
        middles.push_back(_root.Session->Map().Territory(terrID).MiddlePoint());
        const std::optional<Vector2> at = TerritoryOnScreen(_root, terrID);
        allShow = allShow && at && room.Contains(*at);
    }
    // When all the targets show already, the map stays where the player left it.
    if (allShow) {
        return;
    }
    // The camera fits a spot to the whole of the map's view: the spot is widened by as much as the free part is
    // smaller, and its middle put in the free part's middle.
    MapCamera& camera = _root.MapRender->MapCamera();
    const Rect view = camera.Camera().PixelRect();
    const RectangleVM spot = RectangleVM::EncapsulatePoints(middles, kReachMargin);
    // For a spot 200 wide, a view of 1000 pixels and a room of 500, the width becomes 400. Fitting
    // 400 into 1000 pixels leaves the original 200 exactly the room's 500.
    const float width = spot.Width() * view.Width / room.Width;
    const float height = spot.Height() * view.Height / room.Height;
    const RectangleVM wide{spot.MiddleX() - width / 2, spot.MiddleY() - height / 2, spot.MiddleX() + width / 2,
                           spot.MiddleY() + height / 2};
    // The flight is forced because a territory may be on the screen and still lie under the dialog
    // or a bar.
    camera.AnimateTo(wide, MapCamera::FlightOptions{.AnimateEvenIfAlreadyOnScreen = true,
                                                    .MinZoom = camera.Current().z < 0 ? -camera.Current().z : 0,
                                                    .ScreenPos = room.Center(),
                                                    .Seconds = kReachFlightSeconds});
}

void MortarFireDialog::ShowOdds() {
    // Chips from an earlier call are removed first; otherwise their references would be lost and
    // they would stay on the map.
    HideOdds();
    // The dictionary is created before the mortar is looked up, so without a mortar the odds count
    // as shown, with no chips.
    _oddsShowing.emplace();
    const KelvAssetMortar* mortar = Mortar();
    if (!mortar) {
        return;
    }
    const KelvSessionPlayer& player = *_root.SessionPlayer;
    // The chips go into the scene's lower container, not under the dialog, so closing the dialog
    // does not remove them by itself.
    Object& below = *_root.GenericContainerLow;
    for (const TerritoryIDType terrID : InReach()) {
        const std::optional<double> odds = mortar->OddsToHitTerritory(player, terrID);
        Object& label = Blank("Odds")
                            .Size(kOddsChipSize.x, kOddsChipSize.y)
                            .Background(kOddsColor)
                            .Radius(kChipRadius)
                            .Pinned({0.5f, 0.5f})
                            .AddTo(below);
        // InReach lists only territories that have odds, which makes this dereference valid.
        Line(ZkUtility::FormatFloat(*odds * 100, 0) + "%")
            .FontSize(Theme::kBodyType.Size)
            .Bold()
            .Centered()
            .Tint(kChipText)
            .Stretched()
            .AddTo(label);
        // Taps have to pass through the chip to the territory beneath, or the chip would block the
        // aiming.
        label.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
        _oddsShowing->emplace(terrID, ObjectRef(label));
        // The chip is placed at once and does not wait for the next Update at the container's
        // middle.
        UpdateOddsPosition(terrID, label);
    }
}

// May be called repeatedly: closing and then destroying the dialog both come here, and the second
// call finds nothing to do.
void MortarFireDialog::HideOdds() {
    if (!_oddsShowing) {
        return;
    }
    for (auto& [terrID, label] : *_oddsShowing) {
        // The reference may be empty if the chip was destroyed along with its container.
        if (label) {
            label->Destroy();
        }
    }
    _oddsShowing.reset();
}

// Gives null when the odds are hidden, when the territory has no chip, or when its chip has been
// destroyed.
const Object* MortarFireDialog::OddsLabelOf(TerritoryIDType terrID) const {
    if (!_oddsShowing) {
        return nullptr;
    }
    const auto found = _oddsShowing->find(terrID);
    return found == _oddsShowing->end() ? nullptr : found->second.Get();
}

// The chips belong to the interface and not to the map, so they must be placed again as the map
// moves or zooms.
void MortarFireDialog::Update() {
    UpdateOddsPositions();
}

void MortarFireDialog::UpdateOddsPositions() {
    if (!_oddsShowing) {
        return;
    }
    for (auto& [terrID, label] : *_oddsShowing) {
        if (label) {
            UpdateOddsPosition(terrID, *label);
        }
    }
}

void MortarFireDialog::UpdateOddsPosition(TerritoryIDType terrID, Object& label) {
    const std::optional<Vector2> at = TerritoryOnScreen(_root, terrID);
    // Without a place for the territory the chip keeps its last position and visibility.
    if (!at) {
        return;
    }
    const float s = ScreenScale(*label.Parent());
    const Vector2 point{at->x, at->y - 23 * s};
    // A label that would hang over the edge of the screen waits until the map brings its territory into view.
    const Rect area = label.Parent()->RectTransform().ScreenRect();
    const Vector2 half = label.RectTransform().Size() * (s / 2);
    // The whole chip must fit: at scale 1 a chip 57 wide is hidden once its centre is less than
    // 28.5 from the left edge.
    label.SetActive(point.x - half.x >= area.XMin() && point.x + half.x <= area.XMax() &&
                    point.y - half.y >= area.YMin() && point.y + half.y <= area.YMax());
    PlaceOnScreen(label, point);
}

void MortarFireDialog::FireClicked() {
    if (!_terrID) {
        return;
    }
    const TerritoryIDType terrID = *_terrID;
    // Automatic conquest and the automatic mortar go on while the dialog is open: the target may have been taken,
    // or the shot fired, since it was picked.
    if (WhyNot(terrID)) {
        // Two cases are told apart. A missing or unloaded mortar ends the dialog with a popup; a
        // target that has become invalid keeps it open, with the reason shown and the button off.
        const KelvAssetMortar* mortar = Mortar();
        if (!mortar || !mortar->IsLoaded) {
            AlertVM::DoPopup(Stack(), "The mortar has already fired.");
            Close();
            return;
        }
        TerritoryClicked(terrID);
        return;
    }
    // WhyNot returned nothing, so the mortar is known to exist here.
    KelvAssetMortar& mortar = *Mortar();
    // Stays empty for a miss; a hit fills it with the armies removed.
    std::optional<double> damage;
    KelvSessionScene& root = _root;
    // If the action does not go through, the dialog stays open with its target and no result is
    // shown.
    if (!root.TakeAction("MortarFire", [&] { damage = mortar.Fire(*root.SessionPlayer, terrID); })) {
        return;
    }
    Close();
    std::optional<KelvRewardLocation> location;
    // Looks for the place whose reward is this very mortar, matched by ID, so that it can be
    // redrawn. The loop runs to the end, so a later match would replace an earlier one.
    for (const auto& [identifier, reward] : root.Session->Level().AllRewardsWithLocations()) {
        if (reward->Asset && reward->Asset->ID == mortar.ID) {
            location.emplace(identifier);
        }
    }
    // A miss leaves the territory as it was, so only a hit plays the sound and redraws it.
    if (damage) {
        AudioVM::Play(AudioVM::Sound::WatchBomb);
        root.UpdateTerritory(terrID);
    }
    // The mortar's own place is redrawn after a hit and a miss alike, since the shot is spent
    // either way.
    if (location) {
        root.UpdateLocation(*location);
    }
    CreateNotif(terrID, damage.has_value(), damage ? "-" + ArmiesRichText(*damage) : std::string("MISS"));
    root.MarkDirty("MortarFire");
}

// The notice is added to the scene's container, so it goes on rising after the dialog has closed.
void MortarFireDialog::CreateNotif(TerritoryIDType terrID, bool hit, const std::string& text) {
    Object& notice = Blank("MortarNotice")
                         .Size(kNoticeChipSize.x, kNoticeChipSize.y)
                         .Background(hit ? kHitColor : kMissColor)
                         .Radius(kChipRadius)
                         .Pinned({0.5f, 0.5f})
                         .AddTo(_root.GenericContainer());
    Line(text).FontSize(Theme::kBodyType.Size).Bold().Centered().Tint(kChipText).Stretched().AddTo(notice);
    notice.GetOrAdd<CanvasGroup>().SetBlocksRaycasts(false);
    // The component places the notice, moves it and destroys it at the end; nothing else here
    // keeps a reference to it.
    notice.Add<RisingNotice>(_root, terrID);
}

void MortarFireDialog::Close() {
    HideOdds();
    CloseDialog();
}

// Covers a dialog that is destroyed without going through Close, which would otherwise leave its
// chips on the map.
void MortarFireDialog::OnDestroy() {
    HideOdds();
    Dialog::OnDestroy();
}

void MortarDialog::Install() {
    KelvSessionScene::DialogHooks().Mortar = [](KelvSessionScene& root, KelvAssetMortar& mortar) {
        return Open(root, mortar);
    };
    KelvSessionScene::DialogHooks().FireMortar = [](KelvSessionScene& root, KelvAssetMortar& mortar) {
        return &MortarFireDialog::Open(root, mortar).Owner();
    };
    KelvSessionScene::DialogHooks().RefreshMortar = [](Object& dialog) {
        // The hook may be handed an object without a MortarDialog on it, such as the fire
        // dialog's; the lookup then gives null and nothing happens.
        if (MortarDialog* open = dialog.Get<MortarDialog>()) {
            open->Refresh();
        }
    };
}

}  // namespace quorvel
