/*
 * Shows the player's artifacts as cards and turns a drag between slots and grid into a change of
 * the player's equipped or unequipped list. The player holds the truth: LoadAll draws the cards
 * from it, and a drop that equips or unequips changes the player first and then redraws.
 * Reordering runs the other way, as the order of the cards in the grid is read back into the
 * player. The dialog holds the state of the one drag, Dragging and Placeholder, while the card
 * does the hit tests and carries out the drop. A card in mid-drag hangs outside the dialog, so its
 * handlers check that the dialog still exists.
 */
#include "client/idle/dialogs/artifacts/kelv_artifacts_dialog.hpp"

#include <fmt/format.h>

#include "client/idle/dialogs/artifacts/kelv_artifact_card.hpp"
#include "client/idle/dialogs/artifacts/purchase_artifact_dialog.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/panel_kit/kelv_panel_host.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/services/audio.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/layout/linear_layout_group.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/idle/artifacts/kelv_artifact.hpp"
#include "shared/idle/player/kelv_player.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kDialogArea = "KelvArtifactsDialog";
constexpr auto kCardArea = "KelvDraggableArtifactCard";
constexpr auto kPlaceholderName = "ArtifactDraggingPlaceholder";
constexpr auto kEmptySlotName = "EmptyArtifactSlot";
/// The space that a dragged card leaves in the list is lower than a card.
constexpr float kPlaceholderHeight = 120;

std::string Joined(const std::vector<std::shared_ptr<KelvArtifact>>& arts) {
    std::string text;
    for (const auto& art : arts) {
        text += (text.empty() ? "" : ", ") + art->ToString();
    }
    return text;
}

/// A slot's frame: an outline that lights while a card hovers over it, and the card area inside. Its size and padding
/// are set by `ArrangeSlots`.
Node SlotFrame(int slot, ObjectRef& area, ObjectRef& highlight) {
    // The nesting matters: ArrangeSlots takes the parent of `area` as the padded column, and
    // SlotUnder goes up two parents from `area` to reach this overlay as the drop target. Another
    // layer between them would break both.
    return Overlay(
               Blank("Highlight").Border(Theme::kPrize, Theme::kRingWidth).Radius(Theme::kPanelRadius).As(highlight),
               Column(Caption(slot == 3 ? "Slot 4 (active only)" : fmt::format("Slot {}", slot + 1)).Centered(),
                      Column().As(area).Align(Alignment::MiddleCenter))
                   .Gap(Theme::kTightGap))
        .Background(Theme::kSunken)
        .Radius(Theme::kPanelRadius)
        .Named(fmt::format("EquippedCard{}", slot));
}

/// What an empty slot holds: the shape of a card, so that the row of slots reads as one, and a word that says so.
void AddEmptySlotCard(Object& area) {
    Column(Glyph("add", Theme::kFeatureIconSize).Tint(Theme::kUnlit).Hug(Placement::Center),
           Caption("Empty").Centered())
        .Gap(Theme::kTightGap)
        .Align(Alignment::MiddleCenter)
        .Size(KelvArtifactCard::kWidth, KelvArtifactCard::kHeight)
        .Border(Theme::kBorder)
        .Radius(Theme::kPanelRadius)
        .Named(kEmptySlotName)
        .AddTo(area);
}

}  // namespace

KelvArtifactsDialog::KelvArtifactsDialog(StackRef stack, KelvPanelHost& root, std::function<void()> equipChanged)
    : Dialog(stack), _root(root), _equipChanged(std::move(equipChanged)) {}

// The window comes first because it fills the refs that the rest of the method uses. ArrangeSlots
// and LoadAll both need the four slot areas to exist.
void KelvArtifactsDialog::Build() {
    DialogWindow("Artifacts",
                 Paragraph("Drag an artifact onto a slot to equip it, or down into your collection to unequip it."),
                 Wrap(SlotFrame(0, EquippedCard[0], Highlight[0]), SlotFrame(1, EquippedCard[1], Highlight[1]),
                      SlotFrame(2, EquippedCard[2], Highlight[2]),
                      Node(SlotFrame(3, EquippedCard[3], Highlight[3])).As(EquippedCardContainer3))
                     .Gap(Theme::kItemGap),
                 Section("Unequipped", Grid(KelvArtifactCard::kWidth, Blank()).As(UnequippedContainer)),
                 Actions(SecondaryButton(PurchaseArtifactBtn, "Purchase artifact").WithIcon("shopping_cart")))
        .Width(Theme::kWideDialogWidth);
    UnequippedContainer->DestroyChildren();
    // A hidden fourth slot takes no drops either, since SlotUnder skips frames that are not
    // active.
    EquippedCardContainer3->SetActive(_root.Player().MaxArtifacts() > 3);
    PurchaseArtifactBtn->Clicked.Add(*this, [this] {
        // The purchase dialog keeps this callback and may outlive this one, hence a handle that is
        // tested before the reload rather than a bare `this`.
        PurchaseArtifactDialog::Launch(_root, [dialog = Handle<KelvArtifactsDialog>(*this)] {
            if (dialog) {
                dialog->LoadAll();
            }
        });
    });
    SetHighlight(-1);
    ArrangeSlots();
    ControllerOf(Stack()).ScreenSizeChanged.Add(*this, [this] { ArrangeSlots(); });
    LoadAll();
}

// Runs again whenever the screen size changes, so it sets padding and width outright instead of
// adding to what is there.
void KelvArtifactsDialog::ArrangeSlots() {
    // Two cards side by side fill a phone's dialog, with no room for a frame on either side of them.
    const bool phone = Utility::IsPhonePortrait();
    const Insets padding = phone ? Insets{.Top = Theme::kTightGap} : Insets::All(Theme::kItemGap);
    for (const ObjectRef& area : EquippedCard) {
        Object& column = *area->Parent();
        Node(column).Padding(padding);
        Node(*area).MinHeight(KelvArtifactCard::kHeight);
        // The frame is as wide as a card plus its side padding: exactly kWidth on an upright
        // phone, where only the top is padded, and kWidth plus twice kItemGap elsewhere.
        Node(*column.Parent()).Width(KelvArtifactCard::kWidth + padding.Left + padding.Right);
    }
}

// Clears the slots and the grid before filling them, so it can be called at any time without
// doubling cards. A card in mid-drag is under neither, so the code that ends a drag destroys it
// separately.
void KelvArtifactsDialog::LoadAll() {
    for (ObjectRef& area : EquippedCard) {
        area->DestroyChildren();
    }
    UnequippedContainer->DestroyChildren();
    KelvPlayer& player = _root.Player();
    // KelvPlayerVM::Save is given no player, so the one edited here has to be the one KelvPlayerVM
    // holds.
    Assert::Fatal(&player == &KelvPlayerVM::Current(), "KelvPlayerVM mismatch");
    // The loop below reads at least three entries without a bounds check and calls each one's
    // methods, so the list is padded first.
    player.PadEquippedArtifacts();
    // Three frames are filled at the least and four at the most: a list of three gives 3, a list
    // of four or more gives 4.
    const int slots = player.EquippedArtifacts.size() > 3 ? 4 : 3;
    for (int slot = 0; slot < slots; ++slot) {
        const auto& art = player.EquippedArtifacts[static_cast<std::size_t>(slot)];
        Object& area = *EquippedCard[static_cast<std::size_t>(slot)];
        if (art->IsPlaceholder()) {
            AddEmptySlotCard(area);
        } else {
            CreateCard(art, slot, area);
        }
    }
    // The order of the list becomes the order of the grid; UpdateUnequippedOrder relies on that
    // when it reads the order back.
    for (const auto& art : player.UnequippedArtifacts) {
        CreateCard(art, std::nullopt, *UnequippedContainer);
    }
    Logging::Log(kDialogArea, "LoadAll equipped=" + Joined(player.EquippedArtifacts) +
                                  " unequipped=" + Joined(player.UnequippedArtifacts));
}

// Despite its name, `isEquipped` is a slot index from 0, with nullopt for a card in the grid. Slot
// 0 therefore counts as equipped, and tests must ask whether there is a value, not whether it is
// zero.
KelvDraggableArtifactCard& KelvArtifactsDialog::CreateCard(const std::shared_ptr<KelvArtifact>& art,
                                                           std::optional<int> isEquipped, Object& parent) {
    Object& holder = Object::CreateUi("dragCard", &parent);
    return holder.Add<KelvDraggableArtifactCard>(art, isEquipped, *this);
}

// At most one outline is lit, because each slot is set on or off by comparison with `v`. A value
// outside 0 to 3 turns all of them off.
void KelvArtifactsDialog::SetHighlight(int v) {
    for (int i = 0; i < 4; ++i) {
        if (Highlight[static_cast<std::size_t>(i)]) {
            Highlight[static_cast<std::size_t>(i)]->SetActive(v == i);
        }
    }
}

// `arts` names what went in as well as what came out, so the bonus links are updated both when
// MoneyFromBonuses is equipped and when it is removed.
void KelvArtifactsDialog::EquipChanged(const std::vector<KelvArtifactID>& arts) {
    LoadAll();
    if (_equipChanged) {
        _equipChanged();
    }
    if (std::ranges::find(arts, KelvArtifactID::MoneyFromBonuses) != arts.end()) {
        _root.UpdateBonusLinks();
    }
}

// ---- The draggable card -------------------------------------------------------------------------------------------

KelvDraggableArtifactCard::KelvDraggableArtifactCard(std::shared_ptr<KelvArtifact> art, std::optional<int> isEquipped,
                                                     KelvArtifactsDialog& dialog)
    : _art(std::move(art)), _isEquippedArtifact(isEquipped), _dialog(dialog) {}

// The card's picture is a child view, and the layout group on the owner sizes it. Dragging moves
// the owner, and the view goes with it.
void KelvDraggableArtifactCard::OnAttach() {
    KelvPanelHost& root = _dialog->Root();
    Node(Owner()).With<VerticalLayoutGroup>();
    CreateView<KelvArtifactCard>(&Owner(), root.Stack(), _art, &root, root.Player(), true);
}

// Slot, grid and gap are all judged by this point, the middle of the card, and not by where the
// pointer holds it.
Vector2 KelvDraggableArtifactCard::ScreenCenter() const {
    return RectTransform().ScreenRect().Center();
}

bool KelvDraggableArtifactCard::OnPointerDown(const PointerEvent& event) {
    _dragOffset = ScreenCenter() - event.Position;
    return false;
}

bool KelvDraggableArtifactCard::OnBeginDrag(const PointerEvent& event) {
    Logging::Log(kCardArea, "BeginDrag {} {}", _art->ToString(), _isEquippedArtifact.value_or(-1));
    KelvArtifactsDialog& dialog = *_dialog;
    if (dialog.Dragging.Get() == this) {
        Logging::Log(kCardArea, "Ignoring OnBeginDrag since we're already dragging");
        return true;
    }
    if (dialog.Dragging) {
        Logging::Log(kCardArea, "OnBeginDrag dropping existing drag");
        dialog.Dragging->OnEndDrag(event);
        Assert::Fatal(!dialog.Dragging, "Did not null out");
    }
    // Measured from where the press began, so that the spot that was grabbed stays under the
    // pointer even though it has moved since. With the centre at (300, 200) and the press at (280,
    // 230) the offset is (20, -30), and a pointer at (400, 400) then puts the centre at (420,
    // 370).
    _dragOffset = ScreenCenter() - event.PressPosition;
    dialog.Dragging = *this;
    // Floats above the dialog until it is dropped.
    const Vector2 size = RectTransform().Size();
    // The size was read before this move and is set again after it, because the grid or slot that
    // laid the card out no longer does so. Ignoring layout keeps the new parent from placing the
    // card itself.
    Owner().SetParent(&dialog.Root().GenericContainer(), true);
    Owner().GetOrAdd<LayoutElement>().SetIgnoreLayout(true);
    RectTransform().SetSize(size);
    MoveTo(event.Position);
    DragUpdate();
    return true;
}

void KelvDraggableArtifactCard::MoveTo(Vector2 screenPoint) {
    const engine::RectTransform& parent = Owner().Parent()->RectTransform();
    const Vector2 center = parent.ScreenToLocal(screenPoint + _dragOffset);
    // The local position is that of the pivot, not of the centre. For a card of 100 by 140 with
    // its pivot at (0, 1) the shift is (-50, 70), from the centre to the top left corner.
    const Vector2 pivotShift = (RectTransform().Pivot() - Vector2(0.5f, 0.5f)) * RectTransform().Size();
    RectTransform().SetLocalPosition({center + pivotShift, 0});
}

// A card that is no longer the dragged one ignores the event. If the dialog has closed, the card
// destroys itself, since it floats under GenericContainer and does not go away with the dialog.
void KelvDraggableArtifactCard::OnDrag(const PointerEvent& event) {
    if (!_dialog || _dialog->Dragging.Get() != this) {
        if (!_dialog) {
            Logging::Log(kCardArea, "DragUpdate destroying self");
            Owner().Destroy();
        }
        return;
    }
    MoveTo(event.Position);
    DragUpdate();
}

// Gives the first visible frame that holds the card's centre, or nullopt. DragUpdate lights by it
// and OnEndDrag drops by it, so the lit slot is the one that takes the card.
std::optional<int> KelvDraggableArtifactCard::SlotUnder() const {
    const Vector2 at = ScreenCenter();
    for (int slot = 0; slot < 4; ++slot) {
        const ObjectRef& area = _dialog->EquippedCard[static_cast<std::size_t>(slot)];
        // The frame around the area takes the drop, so that a near miss still counts; a hidden fourth slot never does.
        const Object& frame = *area->Parent()->Parent();
        if (frame.IsActiveInHierarchy() && frame.RectTransform().ScreenRect().Contains(at)) {
            return slot;
        }
    }
    return std::nullopt;
}

bool KelvDraggableArtifactCard::OverGrid() const {
    const Object& grid = *_dialog->UnequippedContainer;
    // An empty grid is a thin strip; the section around it is the place to drop into.
    const Object& section = *grid.Parent();
    return section.RectTransform().ScreenRect().Contains(ScreenCenter()) ||
           grid.RectTransform().ScreenRect().Contains(ScreenCenter());
}

void KelvDraggableArtifactCard::DropPlaceholder() {
    if (_dialog && _dialog->Placeholder) {
        _dialog->Placeholder->Destroy();
        // The ref is emptied as well, so that DragUpdate makes a new gap when the card comes back
        // over the grid.
        _dialog->Placeholder = {};
    }
}

// A slot wins over the grid: the gap is shown only where no slot is under the card and the card is
// over the grid.
void KelvDraggableArtifactCard::DragUpdate() {
    if (!_dialog) {
        Logging::Log(kCardArea, "DragUpdate destroying self");
        Owner().Destroy();
        return;
    }
    KelvArtifactsDialog& dialog = *_dialog;
    const std::optional<int> slot = SlotUnder();
    dialog.SetHighlight(slot.value_or(-1));
    if (slot || !OverGrid()) {
        // A gap left in the grid would show a drop there that will not happen.
        DropPlaceholder();
        return;
    }
    Object& grid = *dialog.UnequippedContainer;
    if (!dialog.Placeholder) {
        dialog.Placeholder = Object::CreateUi(kPlaceholderName, &grid);
        Node(*dialog.Placeholder)
            .Size(KelvArtifactCard::kWidth, kPlaceholderHeight)
            .Background(Theme::kSunken)
            .Border(Theme::kStrongBorder);
    }
    // The gap may just have been added, and the cards' rectangles are read next, so the layout has
    // to be brought up to date first.
    ForceLayoutPass();
    // The index of the first card that comes after the pointer in reading order.
    const Vector2 at = ScreenCenter();
    // Counts cards and leaves out the gap, so the gap's own place does not affect the result. With
    // rows of three and the card in the second row between its first two cards, the three above
    // and the first one are passed, which gives 4. In an empty grid it stays 0; past the last card
    // it equals the number of cards.
    int index = 0;
    for (const Object* child : grid.Children()) {
        if (child == dialog.Placeholder.Get()) {
            continue;
        }
        const Rect rect = child->RectTransform().ScreenRect();
        // Screen y grows upwards here, so a point above a card's top edge lies in an earlier row
        // and the gap belongs before that card.
        const bool rowAbove = at.y > rect.YMax();
        const bool sameRow = at.y <= rect.YMax() && at.y >= rect.YMin();
        if (rowAbove || (sameRow && at.x < rect.Center().x)) {
            break;
        }
        ++index;
    }
    dialog.Placeholder->SetSiblingIndex(index);
}

void KelvDraggableArtifactCard::OnEndDrag(const PointerEvent&) {
    Logging::Log(kCardArea, "OnEndDrag {} {}", _art->ToString(), _isEquippedArtifact.value_or(-1));
    if (!_dialog) {
        Owner().Destroy();
        return;
    }
    KelvArtifactsDialog& dialog = *_dialog;
    if (dialog.Dragging.Get() != this) {
        return;
    }
    // Cleared before the drop is carried out: OnBeginDrag asserts this after ending another card's
    // drag, and a second OnEndDrag for this card returns at the test above.
    dialog.Dragging = {};
    dialog.SetHighlight(-1);
    if (const std::optional<int> slot = SlotUnder()) {
        DropPlaceholder();
        EndDragOverSlot(*slot);
        return;
    }
    // The gap counts only where the card is let go over the grid; anywhere else the card goes back to its place.
    if (!dialog.Placeholder || !OverGrid()) {
        Logging::Log(kCardArea, "Drag with no placeholder");
        DropPlaceholder();
        Owner().Destroy();
        dialog.LoadAll();
        return;
    }
    // Read before DropPlaceholder, which destroys the gap and its index with it.
    const int p = dialog.Placeholder->SiblingIndex();
    KelvPlayer& player = dialog.Root().Player();
    if (!_isEquippedArtifact) {
        Logging::Log(kCardArea, "Re-arranged unequipped artifacts sibIndex={}", p);
        Owner().SetParent(dialog.UnequippedContainer.Get());
        Owner().Require<LayoutElement>().SetIgnoreLayout(false);
        // The gap is still in the grid at this point and gets pushed one place on. With A, C, gap,
        // D and p = 2, B goes in to give A, C, B, gap, D, and removing the gap leaves B at 2.
        Owner().SetSiblingIndex(p);
        DropPlaceholder();
        UpdateUnequippedOrder();
        return;
    }
    const int s = *_isEquippedArtifact;
    Logging::Log(kCardArea, "Unequipping artifact in {}", s);
    DropPlaceholder();
    // A null artifact empties slot `s`, and `p` passes on the place in the grid where the card was
    // let go.
    Dropped(player.TryEquipArtifact(s, nullptr, p), {_art->ID}, "UnequipArtifact");
}

void KelvDraggableArtifactCard::EndDragOverSlot(int slot) {
    KelvArtifactsDialog& dialog = *_dialog;
    KelvPlayer& player = dialog.Root().Player();
    player.PadEquippedArtifacts();
    // A copy of the pointer, so that the former artifact's ID can still be read whatever
    // TryEquipArtifact does to the entry. In an empty slot it is a placeholder artifact, not null.
    const std::shared_ptr<KelvArtifact> existing = player.EquippedArtifacts.at(static_cast<std::size_t>(slot));
    Logging::Log(kCardArea, "EndDragOverSlot {} art {} existing={}", slot, _art->ToString(), existing->ToString());
    // Dropped back on its own slot, the card just returns to the slot's layout. Nothing changed,
    // so there is no sound, redraw or save.
    if (existing == _art) {
        Owner().SetParent(dialog.EquippedCard[static_cast<std::size_t>(slot)].Get());
        Owner().Require<LayoutElement>().SetIgnoreLayout(false);
        return;
    }
    Dropped(player.TryEquipArtifact(slot, _art), {_art->ID, existing->ID}, "EquippedArtifact");
}

void KelvDraggableArtifactCard::Dropped(const std::optional<std::string>& refusal,
                                        const std::vector<KelvArtifactID>& changed, const char* saveReason) {
    // Held in a local before the card's owner is destroyed; what follows uses this and the
    // parameters, not the card's fields.
    KelvArtifactsDialog& dialog = *_dialog;
    // The dialog draws the cards again from the player, whether the move was made or refused.
    Owner().Destroy();
    if (refusal) {
        AlertVM::DoPopup(dialog.Root().Stack(), *refusal);
        // The player was not changed, so the redraw puts the card back where the drag began.
        dialog.LoadAll();
        return;
    }
    Audio::Play("Audio_KelvEquipArtifact");
    dialog.EquipChanged(changed);
    KelvPlayerVM::Save(saveReason, false);
}

void KelvDraggableArtifactCard::UpdateUnequippedOrder() {
    Logging::Log(kCardArea, "UpdateUnequippedOrder");
    KelvPlayer& player = _dialog->Root().Player();
    std::vector<std::shared_ptr<KelvArtifact>> newUneq;
    for (const Object* child : _dialog->UnequippedContainer->Children()) {
        // Children without this component, such as the gap, are passed over.
        if (const auto* card = child->Get<KelvDraggableArtifactCard>()) {
            newUneq.push_back(card->Artifact());
        }
    }
    // The new list replaces the player's whole list below, so a card missing from the grid would
    // lose its artifact.
    Assert::Fatal(newUneq.size() == player.UnequippedArtifacts.size(), "Count mismatch");
    // Compares the pointers in order, so a card put back in its old place causes no save. After a
    // real change no redraw is needed, as the grid already shows the new order.
    if (newUneq == player.UnequippedArtifacts) {
        return;
    }
    Logging::Log(kCardArea, "UpdateUnequippedOrder changing from=" + Joined(player.UnequippedArtifacts) +
                                " to=" + Joined(newUneq));
    player.UnequippedArtifacts = std::move(newUneq);
    KelvPlayerVM::Save("DragUneqArt", false);
}

}  // namespace quorvel
