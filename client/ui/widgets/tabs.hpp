#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class FitToOtherObject;
class Tab;

/// Makes the buttons under its object behave as tabs: one is active at a time and shows its content alone.
class Tabs final : public engine::Component {
public:
    /// Lifts the active tab out of its row into a holder above its siblings, so that it can overlap the content.
    bool UseActiveTabHolder = false;
    /// Also fills the tabs with these colours.
    bool SetColors = false;
    engine::Color ActiveColor = engine::kClear;
    engine::Color InactiveColor = engine::kClear;
    /// Where to look for tabs, if not under this object.
    engine::ObjectRef DiscoverTabsWithinOpt;

    /// Finds the tabs, once, and activates the first one that is marked active, or else the first.
    void CheckInit(StackRef stack);
    /// Throws for a tab of another group.
    void SetActiveTab(StackRef stack, Tab& tab);
    /// For a tab made later; it starts inactive.
    void AddTab(StackRef stack, Tab& tab);
    FitToOtherObject& ActiveTabHolder();

    const std::vector<engine::Handle<Tab>>& All() const { return _tabs; }

private:
    void Discover(engine::Object& object, std::vector<engine::Handle<Tab>>& found);

    std::optional<std::vector<engine::Handle<Tab>>> _tabsOpt;
    std::vector<engine::Handle<Tab>> _tabs;
    engine::Handle<FitToOtherObject> _activeTabHolder;
    StackRef _stack;
};

/// One tab of a `Tabs` group, on its button.
class Tab final : public engine::Component {
public:
    /// Shown only while the tab is active.
    engine::ObjectRef Content;
    /// Asked on every click; true takes the click.
    std::function<bool()> OverrideClick;

    void InitTab(StackRef stack, Tabs& parent);
    bool IsActiveTab() const { return _isActiveTab; }
    /// True switches the group to this tab; false only clears the mark.
    void SetIsActiveTab(bool active);
    /// Shows the tab as active or not. The group calls this.
    void SetActive(bool active);
    void Clicked();
    engine::Object& Placeholder();

private:
    engine::Handle<Tabs> _parent;
    StackRef _stack;
    bool _isActiveTab = false;
    engine::ObjectRef _placeholder;
};

}  // namespace quorvel
