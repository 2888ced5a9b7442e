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
    bool _loaded = false;
    bool _inited = false;
    StackRef _stack;
};

}  // namespace quorvel
