/*
 * Runs a group of tab buttons, of which the chosen one shows its content. Tabs collects its tabs
 * once, gives each a link back to the group, and activates one. A click goes from Tab to
 * Tabs::SetActiveTab, which calls SetActive on each tab in the list, so the old tab is switched
 * off in the same pass. With the holder in use, an active tab moves out of its row and a
 * placeholder keeps its slot there.
 */
#include "client/ui/widgets/tabs.hpp"

#include <algorithm>

#include "client/platform/logging/logging.hpp"
#include "client/ui/layout/fitters.hpp"
#include "engine/controls/button.hpp"
#include "engine/layout/layout_element.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"

namespace quorvel {

using namespace engine;

void Tabs::CheckInit(StackRef stack) {
    _stack = stack;
    // _tabsOpt marks the search as done, even when it found nothing, so tabs made later must come
    // through AddTab. It is set before the call to SetActiveTab at the end, which enters this
    // method again and would otherwise never stop.
    if (_tabsOpt) {
        return;
    }
    if (UseActiveTabHolder) {
        ActiveTabHolder();
    }
    std::vector<Handle<Tab>> found;
    Object& within = DiscoverTabsWithinOpt ? *DiscoverTabsWithinOpt : Owner();
    for (Object* child : within.Children()) {
        Discover(*child, found);
    }
    _tabsOpt = found;
    _tabs = found;
    std::vector<std::string> names;
    for (const auto& tab : _tabs) {
        names.push_back(tab->Owner().Name());
    }
    LoggingVM::Log("Tabs", "{} discovered {} children: {}", Owner().Name(), _tabs.size(),
                   fmt::format("{}", fmt::join(names, ", ")));
    if (_tabs.empty()) {
        return;
    }
    // Every tab needs its parent before the first activation, because Tab::SetActive uses the
    // group.
    for (const auto& tab : _tabs) {
        tab->InitTab(stack, *this);
    }
    std::vector<std::string> active;
    Tab* chosen = nullptr;
    for (const auto& tab : _tabs) {
        if (tab->IsActiveTab()) {
            active.push_back(tab->Owner().Name());
            chosen = chosen ? chosen : tab.Get();
        }
    }
    if (active.size() > 1) {
        Logging::LogWarning("Tabs", fmt::format("More than one active tab: {}", fmt::join(active, ", ")));
    }
    SetActiveTab(stack, chosen ? *chosen : *_tabs.front());
}

// The search stops at a tab, and at an object with its own Tabs, so a nested group keeps its tabs.
// The starting object is never passed in, only its children, or the group's own component would
// end the search.
void Tabs::Discover(Object& object, std::vector<Handle<Tab>>& found) {
    if (Tab* tab = object.Get<Tab>()) {
        found.emplace_back(*tab);
        return;
    }
    if (object.Get<Tabs>()) {
        return;
    }
    for (Object* child : object.Children()) {
        Discover(*child, found);
    }
}

void Tabs::SetActiveTab(StackRef stack, Tab& tab) {
    CheckInit(stack);
    const auto position = std::ranges::find_if(_tabs, [&](const auto& each) { return each.Get() == &tab; });
    Assert::Fatal(position != _tabs.end(), "Element not found");
    const auto index = position - _tabs.begin();
    for (std::ptrdiff_t i = 0; i < std::ssize(_tabs); ++i) {
        // A handle whose tab is gone gives null and is skipped.
        if (Tab* each = _tabs[static_cast<std::size_t>(i)].Get()) {
            each->SetActive(i == index);
        }
    }
    if (UseActiveTabHolder) {
        ForceLayoutPass();
        ActiveTabHolder().Set();
    }
}

void Tabs::AddTab(StackRef stack, Tab& tab) {
    CheckInit(stack);
    // CheckInit may just have discovered this tab, and it must not be listed twice.
    if (std::ranges::none_of(_tabs, [&](const auto& each) { return each.Get() == &tab; })) {
        _tabs.emplace_back(tab);
    }
    tab.InitTab(stack, *this);
    tab.SetActive(false);
}

FitToOtherObject& Tabs::ActiveTabHolder() {
    if (!_activeTabHolder) {
        Object& holder = Object::CreateUi("ActiveTabHolder", &Owner());
        // The holder sits beside the tabs, so it must not take up a slot in their layout. As the
        // last sibling it is painted over the others.
        holder.Add<LayoutElement>().SetIgnoreLayout(true);
        _activeTabHolder = holder.Add<FitToOtherObject>();
        holder.SetAsLastSibling();
    }
    return *_activeTabHolder;
}

// A repeated call only refreshes the stack. The click handler is added once, or one click would be
// handled several times.
void Tab::InitTab(StackRef stack, Tabs& parent) {
    _stack = stack;
    if (_parent) {
        return;
    }
    _parent = parent;
    Owner().Require<Button>().Clicked.Add(*this, [this] { Clicked(); });
}

// Before the tab has a group, true just stores the mark, which Tabs::CheckInit later reads to
// choose the first active tab.
void Tab::SetIsActiveTab(bool active) {
    if (active && _parent) {
        _parent->SetActiveTab(_stack, *this);
    } else {
        _isActiveTab = active;
    }
}

void Tab::SetActive(bool active) {
    _isActiveTab = active;
    Button& button = Owner().Require<Button>();
    button.SetSelected(active);
    if (Object* content = Content.Get()) {
        LoggingVM::Log("Tab", "Tab {} setting content {} active from {} to {}", Owner().Name(), content->Name(),
                       LoggingVM::Bool(content->IsActiveSelf()), LoggingVM::Bool(active));
        content->SetActive(active);
    }
    Tabs& group = *_parent;
    if (group.SetColors) {
        button.SetColor(active ? group.ActiveColor : group.InactiveColor);
    }
    if (group.UseActiveTabHolder) {
        if (active) {
            // Placeholder() must run before the tab changes parent, since on first use it reads
            // the tab's row, index and size.
            group.ActiveTabHolder().SetFitTo(&Placeholder());
            Owner().SetParent(&group.ActiveTabHolder().Owner());
            // A tab without a placeholder was never lifted, so it is still in its row and stays
            // there.
            Owner().RectTransform().Stretch();
        } else if (Object* placeholder = _placeholder.Get()) {
            Owner().SetParent(placeholder);
            Owner().RectTransform().Stretch();
        }
    }
}

Object& Tab::Placeholder() {
    if (!_placeholder) {
        Object& placeholder = Object::CreateUi("TabPlaceholder_" + Owner().Name());
        LoggingVM::Log("Tab", "Creating placeholder {}", placeholder.Name());
        Object* row = Owner().Parent();
        placeholder.SetParent(row);
        placeholder.SetSiblingIndex(Owner().SiblingIndex());
        placeholder.RectTransform().SetSize(RectTransform().Size());
        // The placeholder takes over the tab's part in the row's layout. Without a LayoutElement
        // to copy, the present width becomes both minimum and preferred: a tab 120 wide keeps a
        // slot of 120.
        if (const LayoutElement* element = Owner().Get<LayoutElement>()) {
            auto& copy = placeholder.Add<LayoutElement>();
            copy.Set(kHorizontal, element->Width());
            copy.Set(kVertical, element->Height());
            Owner().Get<LayoutElement>()->Remove();
        } else {
            placeholder.Add<LayoutElement>().Set(
                kHorizontal, {.Min = RectTransform().Width(), .Preferred = RectTransform().Width()});
        }
        Owner().SetParent(&placeholder);
        ForceLayoutPass();
        Owner().RectTransform().Stretch();
        _placeholder = placeholder;
    }
    return *_placeholder;
}

void Tab::Clicked() {
    LoggingVM::Log("Tab", "Tab clicked {} activeInHierarchy={}", Owner().Name(),
                   LoggingVM::Bool(Owner().IsActiveInHierarchy()));
    // An empty OverrideClick is passed over, and the group then handles the click.
    if (OverrideClick && OverrideClick()) {
        return;
    }
    if (Tabs* group = _parent.Get()) {
        group->SetActiveTab(_stack, *this);
    }
}

}  // namespace quorvel
