/*
 * Builds a stack entry's screen on first demand and hands it to whoever asked meanwhile. The first
 * request starts LoadScene, later ones queue behind it, and CheckLoaded polls until the callback
 * has come or the wait dialog has gone. Success and failure both end in TellWaiting, with null for
 * a failure, while destroying the entry from outside drops the queue unanswered.
 */
#include "client/ui/navigation/scene_info.hpp"

#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/ui/view.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"

namespace quorvel {
namespace {

constexpr auto kSceneInfoArea = "SceneInfo";
constexpr int kLoadCheckMs = 10;

}  // namespace

void SceneInfo::GetScene(Continuation continuation) {
    if (_scene || _destroyed) {
        continuation(_destroyed ? nullptr : _scene);
        return;
    }
    _waiting.push_back(std::move(continuation));
    // A load is already under way, and its result will answer this request too.
    if (_waiting.size() > 1) {
        return;
    }
    const SceneInfoPtr self = shared_from_this();
    LoggingVM::Log(kSceneInfoArea, "Calling LoadScene and waiting until we see callback");
    try {
        LoadScene([weak = weak_from_this()](ScenePtr scene) {
            Assert::Fatal(scene != nullptr, "scene is null");
            if (const SceneInfoPtr info = weak.lock(); info && !info->_destroyed) {
                info->OnLoaded(std::move(scene));
            } else {
                scene->DestroyObjects();
            }
        });
    } catch (...) {
        if (!_scene) {
            Fail();
        }
        throw;
    }
    CheckLoaded();
}

void SceneInfo::Destroy() {
    MarkDestroyed();
    if (_scene) {
        _scene->DestroyObjects();
    }
}

std::string SceneInfo::ToString() const {
    using LoggingVM::Bool;
    return fmt::format("{} Loaded={} IsDestroyed={} IsDestroying={}", engine::ShortTypeName(typeid(*this)),
                       Bool(Loaded()), Bool(_destroyed), Bool(_destroying));
}

void SceneInfo::MarkDestroyed() {
    _destroyed = true;
    _lifetime.Reset();
    _waiting.clear();
}

void SceneInfo::OnLoaded(ScenePtr scene) {
    _scene = scene;
    TellWaiting(scene);
}

void SceneInfo::CheckLoaded() {
    if (_scene) {
        LoggingVM::Log(kSceneInfoArea, "Saw callback, done");
    } else if (WaitDialogVM::IsActive(Stack)) {
        TimerVM::Delay("SceneInfo.GetScene", kLoadCheckMs,
                       Token().Bind([self = shared_from_this()] { self->CheckLoaded(); }));
    } else if (!_destroyed) {
        LoggingVM::Log(kSceneInfoArea, "No wait dialog and no callback, assuming the scene failed to load.");
        Fail();
    }
}

void SceneInfo::Fail() {
    // Destroy clears the queue, so it is set aside first and put back to be answered with null. By
    // then the entry counts as destroyed, so a GetScene made from the event or from a continuation
    // gets null at once instead of loading again.
    auto waiting = std::move(_waiting);
    Destroy();
    Shell().SceneFailedToLoad.Raise();
    _waiting = std::move(waiting);
    TellWaiting(nullptr);
}

void SceneInfo::TellWaiting(const ScenePtr& scene) {
    // The queue is emptied before the first call, so a continuation that asks this entry again
    // doesn't alter the list being walked.
    for (const Continuation& continuation : std::exchange(_waiting, {})) {
        continuation(scene);
    }
}

NonSerializedSceneInfo::NonSerializedSceneInfo(ScenePtr scene) : SceneInfo(scene->Stack) {
    _scene = std::move(scene);
}

}  // namespace quorvel
