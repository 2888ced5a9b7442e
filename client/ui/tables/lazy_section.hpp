#pragma once

#include "engine/scene/component.hpp"
#include "engine/ui/refs.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// Keeps an expensive part of a scrolling screen hidden until the player scrolls it into view, then shows it for good.
class LoadUponScrollIntoView final : public engine::Component {
public:
    engine::ObjectRef ToActivate;
    engine::ScrollViewRef Scroller;
    /// Such as a placeholder; destroyed on loading.
    engine::ObjectRef RemoveWhenLoadedOpt;

    void Init(StackRef stack);
    void Scrolled();
    bool IsLoaded() const { return _loaded; }

private:
    /// A section that is in sight without a scroll, as at the foot of a short page, shows at once.
    void Update() override;

    bool _loaded = false;
    bool _inited = false;
    /// From a moment after `Init`, once the page has been laid out.
    bool _watching = false;
    StackRef _stack;
};

}  // namespace quorvel
