/*
 * Hides a section, then activates it for good once its top edge reaches the bottom of the window.
 * After the delay in `Init`, both the scroll listener and `Update` lead to `Scrolled`, where
 * `_loaded` lets the change happen once.
 */
#include "client/ui/tables/lazy_section.hpp"

#include "client/ui/navigation/event_utility.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/transform.hpp"

namespace quorvel {

using namespace engine;

void LoadUponScrollIntoView::Init(StackRef stack) {
    _stack = stack;
    // A later call only replaces the stack: the section is not hidden again and no second listener
    // is added.
    if (std::exchange(_inited, true)) {
        return;
    }
    ToActivate->SetActive(false);
    TimerVM::Delay("LoadUponScrollIntoView", 5, Bind([this] {
                       _watching = true;
                       Scroller->ValueChanged.Add(*this, [this](Vector2) {
                           if (EventUtility::ShouldRespondToEvent(Scroller->Owner(), true)) {
                               Scrolled();
                           }
                       });
                   }));
}

void LoadUponScrollIntoView::Update() {
    if (_watching && !_loaded && Scroller) {
        Scrolled();
    }
}

void LoadUponScrollIntoView::Scrolled() {
    if (_loaded) {
        return;
    }
    // Anything that reaches the bottom of the window or above counts: there is no upper limit.
    const float windowBottom = ControllerOf(_stack).Owner().RectTransform().ScreenRect().YMin();
    // Screen y grows upwards: with the window's bottom at 0, a top edge at -40 is still out of
    // sight, while one at 0 loads.
    if (RectTransform().ScreenRect().YMax() < windowBottom) {
        return;
    }
    _loaded = true;
    ToActivate->SetActive(true);
    if (Object* placeholder = RemoveWhenLoadedOpt.Get()) {
        placeholder->Destroy();
    }
}

}  // namespace quorvel
