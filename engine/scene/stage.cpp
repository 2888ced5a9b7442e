/*
 * Drives the frame: `Update` starts and updates scheduled components, `LateUpdate` runs their
 * second call and prunes the schedule, and `FreeDestroyed` releases what was destroyed. The
 * schedule holds handles, so an entry whose component is gone is skipped and later dropped. Hooks
 * run through `Guard`, which passes exceptions to `Report`.
 */
#include "engine/scene/stage.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/assert.hpp"

namespace quorvel::engine {
namespace {

Stage* currentStage = nullptr;

void PrintError(const std::exception_ptr& error) noexcept {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "Unhandled error: %s\n", exception.what());
    } catch (...) {
        std::fputs("Unhandled error of an unknown kind\n", stderr);
    }
}

}  // namespace

Stage::Stage() : _screen(std::make_unique<ScreenInfo>()) {
    Assert::Fatal(!currentStage, "There is already a stage");
    currentStage = this;
}

Stage::~Stage() {
    // The stage stays current during this, so hooks and destructors can still reach it.
    DestroyAll();
    currentStage = nullptr;
}

Stage& Stage::Current() {
    Assert::Fatal(currentStage, "There is no stage");
    return *currentStage;
}

std::vector<Object*> Stage::Roots() const {
    std::vector<Object*> roots(_roots.size());
    std::ranges::transform(_roots, roots.begin(), [](const auto& root) { return root.get(); });
    return roots;
}

void Stage::SetScreen(const ScreenInfo& screen) {
    if (std::exchange(*_screen, screen) != screen) {
        RequestRedraw();
        ScreenChanged.Raise();
    }
}

void Stage::BeginFrame(double time) {
    // The difference is taken before `_time` is overwritten. As that begins at 0, the first delta
    // equals `time` itself.
    _deltaTime = static_cast<float>(time - _time);
    _time = time;
    ++_frameCount;
}

void Stage::Update() {
    // By index, because a hook may enable more components; those take their turn in this same frame.
    for (std::size_t i = 0; i < _scheduled.size(); ++i) {
        Component* component = _scheduled[i].Get();
        // The mark is set before `Start` runs, so a `Start` that throws is not tried again.
        if (component && component->_live && !std::exchange(component->_started, true)) {
            Guard([component] { component->Start(); });
        }
        // Liveness is tested again because `Start` may have ended it.
        if (component && component->_live && component->_wantsUpdate) {
            Guard([component] { component->Update(); });
        }
    }
}

void Stage::LateUpdate() {
    for (std::size_t i = 0; i < _scheduled.size(); ++i) {
        Component* component = _scheduled[i].Get();
        // A component enabled since `Update` has not started, so it waits for the next frame.
        if (component && component->_live && component->_started && component->_wantsLateUpdate) {
            Guard([component] { component->LateUpdate(); });
        }
    }
    std::erase_if(_scheduled, [](const Handle<Component>& component) {
        if (component) {
            // Clearing the mark along with the entry lets `Schedule` add the component again
            // later.
            component->_scheduled = component->_live && (component->_wantsUpdate || component->_wantsLateUpdate);
        }
        return !component || !component->_scheduled;
    });
}

bool Stage::FreeDestroyed() {
    bool freed = false;
    // A destructor may destroy further objects.
    while (!_deadObjects.empty() || !_deadComponents.empty()) {
        freed = true;
        // The list is swapped for an empty one before its contents die, so destructors that add to
        // it do not touch a vector being cleared.
        std::exchange(_deadComponents, {}).clear();
        std::exchange(_deadObjects, {}).clear();
    }
    return freed;
}

void Stage::DestroyAll() {
    do {
        while (!_roots.empty()) {
            // `Destroy` takes the root out of `_roots`, which is what ends this loop. The outer
            // loop catches roots that destructors create.
            _roots.back()->Destroy();
        }
        FreeDestroyed();
    } while (!_roots.empty());
}

void Stage::Schedule(Component& component) {
    const bool hasWork = component._wantsUpdate || component._wantsLateUpdate;
    if (hasWork && !std::exchange(component._scheduled, true)) {
        _scheduled.emplace_back(component);
    }
}

void Stage::Report(std::exception_ptr error) noexcept {
    if (!OnError) {
        PrintError(error);
        return;
    }
    try {
        OnError(error);
    } catch (...) {
        // The handler itself failed, so the first error is printed as well as the new one.
        PrintError(error);
        PrintError(std::current_exception());
    }
}

}  // namespace quorvel::engine
