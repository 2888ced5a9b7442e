/*
 * Draws the tech tree as cells placed over named placeholders, and sells techs from a small dialog
 * that opens beside the tapped cell. The tab matches the level's techs to placeholders by name; a
 * placeholder left without a tech becomes a dark cell whose dialog has nothing to sell. Control
 * runs from a cell's click to the tab, which keeps one dialog at a time and remembers the last
 * tech tapped, so that a quick second tap buys it. Cells cache what the player can see and which
 * prerequisites are met, so RefreshVisibility must run when those change, while Refresh is enough
 * when stock changes.
 */
#include "client/idle/tabs/tech_tree/kelv_tab_body_tech_tree.hpp"

#include <stdexcept>

#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_kit.hpp"
#include "client/idle/tabs/tech_tree/kelv_tech_tree_builder.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/assets.hpp"
#include "client/ui/utility/idle_pictures.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/idle/levels/kelv_level.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/idle/techs/kelv_tech.hpp"

namespace quorvel {

using namespace engine;
using LargeNumberFormatter::FormatNumber;

// The game's own colours of a tech's state, which the tutorial and the help texts name.
const Color KelvTabBodyTech::kHidden{0, 0, 0, 1};
const Color KelvTabBodyTech::kOwned{1, 0.92156863f, 0.015686275f, 1};
const Color KelvTabBodyTech::kAffordable{1, 0, 0, 1};
// Shown for a visible, unowned tech that lacks either a prerequisite or the stock.
const Color KelvTabBodyTech::kNotYet{0.5f, 0.5f, 0.5f, 1};

namespace {

/// A cell whose tech the level does not offer.
constexpr Color kUnavailableCell{0.16078432f, 0.16078432f, 0.16078432f, 1};
/// A tech's costs sit in a row along the top of its cell, over its picture: small, each on a dark chip that keeps
/// it readable over any picture.
constexpr float kCostIconSize = 11;
constexpr Color kCostChip{0, 0, 0, 0.79607844f};
/// What a second tap must follow the first within to buy the tech.
constexpr TimeSpan kDoubleTap = TimeSpan::FromMilliseconds(500);

// Compares the stock with the player's actual cost, type by type, and stops at the first
// shortfall. Exactly enough will do: a cost of 100 passes with 100 in stock and fails with 99. A
// tech that costs nothing passes.
bool Affordable(const KelvSessionPlayer& sp, const KelvTech& tech) {
    for (const auto& [type, amount] : tech.ActualCost(sp)) {
        if (amount > KelvPanelKit::Stock(sp, type)) {
            return false;
        }
    }
    return true;
}

// Lets Nodes return a reference before the cells exist, so callers can loop without testing for
// that.
const std::vector<Handle<KelvTabBodyTech>> kNoNodes;

/// Covers its cell, which lays out nothing of its own.
KelvTabBodyTech& Cell(KelvTabBodyTech& node) {
    node.Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    node.Owner().RectTransform().Stretch();
    return node;
}

}  // namespace

KelvTabBodyTechTree::KelvTabBodyTechTree(KelvPanelHost& root) : _root(root) {}

void KelvTabBodyTechTree::Build() {
    Content(Column(Row(Heading("Techs").Grow(), Caption(NumAvailableLine)).Gap(Theme::kItemGap),
                   Caption("Tap a tech to see what it does and costs. Tap it twice to buy it."),
                   ScrollBoth(Blank("LinesAndObjects").As(LinesAndObjects)).GrowHeight())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap));
}

// Holds the cells of the level's techs only, not the dark ones. The reference must not be kept
// across ResetToSession, which destroys the list.
const std::vector<Handle<KelvTabBodyTech>>& KelvTabBodyTechTree::Nodes() const {
    return _techs ? *_techs : kNoNodes;
}

// Builds the cells on the first activation and returns at once on later ones.
void KelvTabBodyTechTree::Activated() {
    if (_techs) {
        return;
    }
    Dictionary<std::string, Handle<Object>> placeholders = KelvTechTreeBuilder::Build(*LinesAndObjects);
    std::vector<Handle<KelvTabBodyTech>> nodes;
    // The match is on the tech's Name, not on the id that keys the level's dictionary. Each match
    // is erased below, so a second tech of the same name would find no placeholder and throw.
    for (const auto& [id, tech] : _root.Session().Level().Techs) {
        const auto found = placeholders.find(tech->Name);
        if (found == placeholders.end()) {
            throw std::runtime_error("No placeholder for " + tech->Name);
        }
        Object& placeholder = *found->second;
        // The object is taken first because erasing invalidates the iterator. What remains after
        // the loop are the placeholders without a tech.
        placeholders.erase(found);
        // The click handler keeps a handle to the cell and tests it, so a click after the cell has
        // gone does nothing.
        nodes.push_back(Cell(
            CreateView<KelvTabBodyTech>(&placeholder, _root, tech, [this, cell = Handle<Object>(placeholder), tech] {
                if (cell) {
                    TechClicked(*cell, tech);
                }
            })));
    }
    for (const auto& [name, placeholder] : placeholders) {
        // The null tech is what marks a cell as unavailable to KelvTabBodyTech and to the dialog.
        Cell(CreateView<KelvTabBodyTech>(placeholder.Get(), _root, nullptr, [this, cell = placeholder, name] {
            if (cell) {
                NATechClicked(*cell, name);
            }
        }));
        placeholder->Require<Panel>().SetColor(kUnavailableCell);
    }
    // Assigned last, since a filled _techs is the sign that the tree is built.
    _techs = std::move(nodes);
}

// Clears the list before rebuilding, or Activated would return early. A tree that was never shown
// is left for its first activation.
void KelvTabBodyTechTree::ResetToSession() {
    if (_techs) {
        _techs.reset();
        Activated();
    }
}

void KelvTabBodyTechTree::Refresh() {
    for (const auto& node : Nodes()) {
        if (node) {
            node->Refresh();
        }
    }
    if (_dialog) {
        _dialog->Refresh();
    }
}

void KelvTabBodyTechTree::RefreshVisibility() {
    for (const auto& node : Nodes()) {
        if (node) {
            node->RefreshVisibility();
        }
    }
}

void KelvTabBodyTechTree::SetNumUpgradesAvailable(int count) {
    NumAvailableLine->SetText(KelvPanelKit::AvailableLine(count, "tech"));
}

// Opens the tech's dialog, or buys on a second tap. Taps at 0 and 400 ms buy; taps at 0 and 600 ms
// reopen the dialog and restart the wait, so a third at 900 ms buys. A gap of exactly 500 ms is
// too long.
void KelvTabBodyTechTree::TechClicked(Object& placeholder, const std::shared_ptr<const KelvTech>& tech) {
    Assert::Fatal(tech != nullptr, "tech is null");
    const TimeSpan now = TimeZk::Monotonic();
    if (tech == _techLastClicked && _dialog && _dialog->PurchaseBtn->IsInteractable() &&
        now - _techLastClickedTime < kDoubleTap) {
        Logging::Log("KelvTabbBodyTechTree",
                     "Double-click on tech detected, elapsed=" +
                         SharedUtility::DoubleToString((now - _techLastClickedTime).TotalSeconds()));
        _dialog->PurchaseClicked();
        return;
    }
    if (_dialog) {
        _dialog->CloseDialog();
    }
    Logging::Log("KelvTabBodyTechTree", "Opening dialog");
    _dialog = ShowDialog<KelvTabBodyTechDialog>(_root.GenericContainer(), _root.Stack(), _root, tech, tech->Name,
                                                placeholder);
    _techLastClicked = tech;
    _techLastClickedTime = now;
}

// Leaves the last tapped tech as it was. Tapping a tech, then a dark cell, then the tech again
// within the limit still buys nothing, because the open dialog is then this one, with its purchase
// button disabled.
void KelvTabBodyTechTree::NATechClicked(Object& placeholder, const std::string& techName) {
    if (_dialog) {
        _dialog->CloseDialog();
    }
    _dialog = ShowDialog<KelvTabBodyTechDialog>(_root.GenericContainer(), _root.Stack(), _root, nullptr, techName,
                                                placeholder);
}

KelvTabBodyTech::KelvTabBodyTech(KelvPanelHost& root, std::shared_ptr<const KelvTech> techOpt,
                                 std::function<void()> clicked)
    : _root(root), _techOpt(std::move(techOpt)), _clicked(std::move(clicked)) {}

void KelvTabBodyTech::Build() {
    Content(Overlay(Blank("Border").Background(kHidden).Radius(Theme::kControlRadius).As(Border),
                    Blank("Inner")
                        .Background(_techOpt ? Theme::kSurface : kUnavailableCell)
                        .Radius(Theme::kSmallRadius)
                        .Stretched(Insets::All(3)),
                    Picture(Icon).Stretched(Insets::All(8)),
                    Row(Glyph("help", Theme::kLeadIconSize).Tint(Theme::kMutedText)).Centered().As(QuestionMarkIcon),
                    Row().Gap(Theme::kHairGap).As(ResourcesContainer).Pinned({0.5f, 0}, {0, 2}))
                .Stretched()
                .Clickable(ClickHandler));
    if (_techOpt) {
        Icon->SetSprite(Assets::GetSprite(IdlePictures::Tech(_techOpt->Type)));
    }
    // A cell showing the question mark ignores clicks, while a dark cell passes them on.
    ClickHandler->Clicked.Add(*this, [this] {
        if (!_techOpt || _canSee) {
            _clicked();
        }
    });
    RefreshVisibility();
}

// Updates the cached flags that Refresh reads, then calls it, so callers need not. A cell shows
// the question mark or the icon, or neither when it has no tech.
void KelvTabBodyTech::RefreshVisibility() {
    if (_techOpt) {
        _meetsPrereqs = _techOpt->MeetsPrereqs(_root.SessionPlayer());
        _canSee = _root.CanSeeTech(*_techOpt);
    } else {
        _meetsPrereqs = _canSee = false;
    }
    QuestionMarkIcon->SetActive(_techOpt && !_canSee);
    Icon->Owner().SetActive(_canSee);
    Refresh();
}

void KelvTabBodyTech::Refresh() {
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    bool showResources = false;
    if (!_techOpt || !_canSee) {
        Border->SetColor(kHidden);
    } else if (sp.OwnsTech(*_techOpt)) {
        Border->SetColor(kOwned);
    } else if (_meetsPrereqs && Affordable(sp, *_techOpt)) {
        Border->SetColor(kAffordable);
        showResources = true;
    } else {
        Border->SetColor(kNotYet);
        showResources = true;
    }
    ResourcesContainer->SetActive(showResources);
    // The icons are made once, when first needed, and afterwards only shown or hidden. They tell
    // the types of the cost, not the amounts.
    if (showResources && !_initedResources) {
        _initedResources = true;
        for (const auto& [type, amount] : _techOpt->Cost) {
            Append(*ResourcesContainer, {Overlay(KelvPanelKit::ResourceIcon(type, kCostIconSize))
                                             .Background(kCostChip)
                                             .Size(kCostIconSize)
                                             .Named("resContainer")});
        }
    }
}

KelvTabBodyTechDialog::KelvTabBodyTechDialog(StackRef stack, KelvPanelHost& root, std::shared_ptr<const KelvTech> tech,
                                             std::string name, Object& centerOn)
    : Dialog(stack), _root(root), _tech(std::move(tech)), _name(std::move(name)), _centerOn(centerOn) {
    IsModal = false;
    SetPosition = false;
}

void KelvTabBodyTechDialog::Build() {
    DialogWindow("Tech",
                 Row(Picture(Icon).Size(Theme::kFeatureIconSize),
                     Column(Subheading(NameLabel, _name), Paragraph(DescriptionLabel)).Gap(Theme::kTightGap).Grow())
                     .Gap(Theme::kGroupGap),
                 Column().Gap(Theme::kTightGap).As(CostContainer),
                 Actions(PrimaryButton(PurchaseBtn, "Purchase").Named("PurchaseBtn")))
        .Width(Theme::kCompactDialogWidth);
    if (!_tech) {
        DescriptionLabel->SetText("Not available in this level");
        PurchaseBtn->SetInteractable(false);
        Icon->Owner().SetActive(false);
    } else {
        const KelvSessionPlayer& sp = _root.SessionPlayer();
        DescriptionLabel->SetText(_tech->Description());
        Icon->SetSprite(Assets::GetSprite(IdlePictures::Tech(_tech->Type)));
        // An owned tech gets no cost labels and no purchase handler.
        if (sp.OwnsTech(*_tech)) {
            Append(*CostContainer, {Caption("You already own this tech")});
            PurchaseBtn->SetInteractable(false);
        } else {
            std::vector<KelvResourceType> types;
            for (const auto& [type, amount] : _tech->Cost) {
                types.push_back(type);
            }
            // Sorted so that the order of the rows does not depend on the dictionary's.
            std::ranges::sort(types);
            for (const KelvResourceType type : types) {
                LabelRef label;
                Append(*CostContainer,
                       {Row(KelvPanelKit::ResourceIcon(type), Line(label), Caption(KelvResource::Get(type).Name))
                            .Gap(Theme::kTightGap)});
                _costLabels[type] = label;
            }
            PurchaseBtn->IsSilent = true;
            PurchaseBtn->Clicked.Add(*this, [this] { PurchaseClicked(); });
        }
        Refresh();
    }
    PmqExtenz::OnMouseDown(*this, [this] { MouseDown(); });
    if (_centerOn) {
        PlaceClearOf(*_centerOn);
    }
}

void KelvTabBodyTechDialog::PlaceClearOf(const Object& cell) {
    // Never over the cell, which the second tap that buys must still reach: beside it where there is room, else
    // above or below it, as on a phone.
    ForceLayoutPass();
    // Read after the layout pass, as the new dialog's size depends on it.
    const Rect at = cell.RectTransform().ScreenRect();
    const Rect screen = Owner().Parent()->RectTransform().ScreenRect();
    const Vector2 size = Owner().RectTransform().ScreenRect().Size();
    // Theme sizes are scaled here to match the screen rectangles they are added to.
    const float gap = Theme::kItemGap * UIScale::CanvasScale();
    // With a gap of 10, a cell from x 100 to 150 and a dialog 200 wide, the right side needs 360:
    // it fits a screen ending at 400, not one ending at 320. The left would then start at -110, so
    // the dialog is centred across the screen, past the cell's YMax or, failing that, before its
    // Y.
    if (at.XMax() + gap + size.x <= screen.XMax()) {
        PlaceAt({at.XMax() + gap, at.Center().y}, {0, 0.5f});
    } else if (at.X - gap - size.x >= screen.X) {
        PlaceAt({at.X - gap, at.Center().y}, {1, 0.5f});
    } else if (at.YMax() + gap + size.y <= screen.YMax()) {
        PlaceAt({screen.Center().x, at.YMax() + gap}, {0.5f, 0});
    } else {
        PlaceAt({screen.Center().x, at.Y - gap}, {0.5f, 1});
    }
}

void KelvTabBodyTechDialog::Refresh() {
    if (!_tech) {
        return;
    }
    const KelvSessionPlayer& sp = _root.SessionPlayer();
    const Dictionary<KelvResourceType, double> cost = _tech->ActualCost(sp);
    bool covered = true;
    for (const auto& [type, amount] : cost) {
        covered = covered && amount <= KelvPanelKit::Stock(sp, type);
    }
    // This state also decides whether a second tap buys, since TechClicked tests it.
    PurchaseBtn->SetInteractable(!sp.OwnsTech(*_tech) && _tech->MeetsPrereqs(sp) && covered && !_root.ReadOnly());
    for (const auto& [type, label] : _costLabels) {
        if (label) {
            // The labels come from the listed cost and the amounts from the actual one, so a type
            // missing there shows 0.
            const auto found = cost.find(type);
            label->SetText(FormatNumber(KelvPanelKit::Stock(sp, type), true, 2, 0, true) + "/" +
                           FormatNumber(found == cost.end() ? 0 : found->second, true, 2, 0, true));
        }
    }
}

// Reached from the button and from TechClicked's second tap, so it checks read-only mode and
// prerequisites itself.
void KelvTabBodyTechDialog::PurchaseClicked() {
    if (!_tech || _root.ReadOnly() || !_tech->MeetsPrereqs(_root.SessionPlayer())) {
        return;
    }
    // The sound and the closing are part of the action, so they happen only if TakeAction runs it.
    _root.TakeAction("PurchasedTech", [this] {
        _root.SessionPlayer().PurchaseTech(_tech, false);
        Audio::Play("Audio_KelvAcquireTech");
        PurchaseBtn->SetInteractable(false);
        CloseDialog();
    });
}

// If a press on the cell closed the dialog, TechClicked would find none open and the second tap
// would reopen it instead of buying.
void KelvTabBodyTechDialog::MouseDown() {
    // A press outside the dialog closes it; one on the cell that opened it may be the second tap that buys.
    const Vector2 pointer = Input().MousePosition();
    if (Owner().RectTransform().ScreenRect().Contains(pointer) ||
        (_centerOn && _centerOn->RectTransform().ScreenRect().Contains(pointer))) {
        return;
    }
    const Vector2 at = Owner().RectTransform().ScreenRect().Center();
    Logging::Log("KelvTabBodyTechDialog", "Closing since mouse clicked away.  cursorOffBy=({}, {})", pointer.x - at.x,
                 pointer.y - at.y);
    Audio::PlayButtonTick();
    CloseDialog();
}

}  // namespace quorvel
