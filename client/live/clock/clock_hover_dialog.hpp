#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/input/input_handler.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class ClockVM;
class LiveVM;
struct GamePlayer;

/// Who can be booted when, beside the turn clock: a row for each player with the average time they take to move and
/// the time they have banked. Over the clock while the pointer is on it, or, opened by a click, a small window of its
/// own that the player can drag about.
class ClockHoverDialog final : public Dialog {
public:
    ClockHoverDialog(StackRef stack, LiveVM& root, ClockVM& vm, bool isHover);

    engine::LabelRef HoverHeader;
    engine::ObjectRef HoverContents;

    /// "Banked: 4:10" for a player still playing with time in the bank; nothing once the game is over.
    std::optional<std::string> BankedLabelForPlayer(PlayerIDType playerID) const;
    /// Puts the dialog's top edge just under the clock.
    void PlaceUnder(const engine::Object& clock);

    static std::string HeaderText(bool banking, bool willBeBooted);

private:
    void Build() override;
    void AddRow(const GamePlayer& player);
    bool HoverUpdate();

    LiveVM& _root;
    ClockVM& _vm;
    bool _isHover;
    Dictionary<PlayerIDType, engine::LabelRef> _bankedLabelsInHover;
};

/// Opens the clock's dialog while the pointer is over the clock, or on a click where there is no pointer to hover
/// and in games of many players.
class ClockHover final : public engine::InputHandler {
public:
    ClockHover(StackRef stack, LiveVM& root, std::function<ClockVM*()> vm, bool hoverMode)
        : _stack(stack), _root(root), _vm(std::move(vm)), _hoverMode(hoverMode) {}

    void OnPointerEnter(const engine::PointerEvent&) override;
    void OnPointerExit(const engine::PointerEvent&) override;
    bool OnPointerDown(const engine::PointerEvent&) override { return !_hoverMode; }
    void OnClick(const engine::PointerEvent&) override;

    ClockHoverDialog* Open() const { return _dialogOpt.Get(); }

private:
    void Show(bool isHover);
    void Close();

    StackRef _stack;
    LiveVM& _root;
    std::function<ClockVM*()> _vm;
    bool _hoverMode;
    engine::Handle<ClockHoverDialog> _dialogOpt;
};

}  // namespace quorvel
