#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/input/input_handler.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class KelvArtifact;
class KelvArtifactCard;
class KelvDraggableArtifactCard;
class KelvPanelHost;
enum class KelvArtifactID : std::int32_t;

/// Every artifact of the player: the slots at the top and the unequipped ones below. Dragging a card onto a slot
/// equips it, into the grid unequips it, and within the grid reorders.
class KelvArtifactsDialog final : public Dialog {
public:
    /// Runs after an equip change, so that the advancements tab shows the slots again.
    KelvArtifactsDialog(StackRef stack, KelvPanelHost& root, std::function<void()> equipChanged);

    engine::ObjectRef EquippedCardContainer3;
    std::array<engine::ObjectRef, 4> EquippedCard;
    std::array<engine::ObjectRef, 4> Highlight;
    engine::ButtonRef PurchaseArtifactBtn;
    engine::ObjectRef UnequippedContainer;

    /// Builds every card again from the player.
    void LoadAll();
    KelvDraggableArtifactCard& CreateCard(const std::shared_ptr<KelvArtifact>& art, std::optional<int> isEquipped,
                                          engine::Object& parent);
    /// Lights slot `v`, or none for -1.
    void SetHighlight(int v);
    void EquipChanged(const std::vector<KelvArtifactID>& arts);
    KelvPanelHost& Root() const { return _root; }

    // One drag at a time: the card being dragged and the gap it would leave in the grid.
    engine::Handle<KelvDraggableArtifactCard> Dragging;
    engine::ObjectRef Placeholder;

private:
    void Build() override;
    /// Two slots to a row on a phone held upright, where a slot's card fills its width; in one row elsewhere.
    void ArrangeSlots();

    KelvPanelHost& _root;
    std::function<void()> _equipChanged;
};

/// A card of the artifacts dialog that the player can pick up.
class KelvDraggableArtifactCard final : public engine::InputHandler {
public:
    KelvDraggableArtifactCard(std::shared_ptr<KelvArtifact> art, std::optional<int> isEquipped,
                              KelvArtifactsDialog& dialog);

    const std::shared_ptr<KelvArtifact>& Artifact() const { return _art; }
    std::optional<int> EquippedSlot() const { return _isEquippedArtifact; }

    bool OnPointerDown(const engine::PointerEvent& event) override;
    bool OnBeginDrag(const engine::PointerEvent& event) override;
    void OnDrag(const engine::PointerEvent& event) override;
    void OnEndDrag(const engine::PointerEvent& event) override;

    void DragUpdate();
    void EndDragOverSlot(int slot);
    void UpdateUnequippedOrder();

private:
    void OnAttach() override;
    void MoveTo(engine::Vector2 screenPoint);
    engine::Vector2 ScreenCenter() const;
    std::optional<int> SlotUnder() const;
    bool OverGrid() const;
    void DropPlaceholder();
    /// After a drop that equipped or unequipped: the refusal, if any, is shown; otherwise the move is saved.
    void Dropped(const std::optional<std::string>& refusal, const std::vector<KelvArtifactID>& changed,
                 const char* saveReason);

    std::shared_ptr<KelvArtifact> _art;
    std::optional<int> _isEquippedArtifact;
    engine::Handle<KelvArtifactsDialog> _dialog;
    /// From the pointer to the card's centre, in the window's pixels.
    engine::Vector2 _dragOffset{0, 0};
};

}  // namespace quorvel
