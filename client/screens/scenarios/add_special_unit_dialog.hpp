#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

class SpecialUnit;

/// Picks the special unit to place on a territory of a custom scenario: the commander, and in a level the bosses.
class AddSpecialUnitDialog final : public Dialog {
public:
    /// Answers whether the unit was placed; if not, the dialog stays open.
    using AddFn = std::function<bool(const std::shared_ptr<const SpecialUnit>&)>;

    static AddSpecialUnitDialog& Init(engine::Object& container, StackRef stack, bool isLevel, AddFn add);

    AddSpecialUnitDialog(StackRef stack, bool isLevel, AddFn add);

    engine::ButtonRef CancelBtn;
    engine::ObjectRef Container;
    /// One button for each unit that can be placed, in the order offered.
    std::vector<engine::ButtonRef> AddSpecialUnitBtns;

    void Close() override;

private:
    void Build() override;

    bool _isLevel;
    AddFn _add;
};

}  // namespace quorvel
