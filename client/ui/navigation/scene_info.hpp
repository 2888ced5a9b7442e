#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/scene.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

/// An entry of a scene stack: it knows how to build its screen, and does so when it first comes to the top.
/// Make one with `std::make_shared`.
class SceneInfo : public std::enable_shared_from_this<SceneInfo> {
public:
    using Continuation = std::function<void(ScenePtr)>;

    explicit SceneInfo(StackRef stack) : Stack(std::move(stack)) {}
    SceneInfo(const SceneInfo&) = delete;
    virtual ~SceneInfo() = default;

    /// May be empty until the entry is pushed.
    StackRef Stack;

    const ScenePtr& SceneOpt() const { return _scene; }
    bool Loaded() const { return _scene != nullptr; }
    bool IsDestroyed() const { return _destroyed; }
    bool IsDestroying() const { return _destroying; }
    bool IsDestroyedOrDestroying() const { return _destroyed || _destroying; }

    /// Passes on the scene, built first if need be, or null if that fails.
    void GetScene(Continuation continuation);
    void Destroy();

    virtual std::string ToString() const;
    /// Of the entries that share one, a stack keeps only the topmost.
    virtual std::string SingletonID() const { return {}; }
    /// The game that this shows. A stack holds no game twice.
    virtual std::optional<GameIDType> GameIDOpt() const { return std::nullopt; }
    /// False for the main menu.
    virtual bool CanBePopped() const { return true; }

protected:
    /// Builds the screen and passes it on. To do that later, keep the wait dialog up meanwhile: returning with
    /// neither counts as failure. Bind what runs later to `Token()`.
    virtual void LoadScene(Continuation loaded) = 0;

    /// Runs until the entry leaves its stack.
    LifetimeToken Token() const { return _destroyed ? LifetimeToken() : _lifetime.Token(); }

private:
    friend class SceneStack;
    friend class NonSerializedSceneInfo;

    void MarkDestroyed();
    void OnLoaded(ScenePtr scene);
    void CheckLoaded();
    void Fail();
    void TellWaiting(const ScenePtr& scene);

    ScenePtr _scene;
    std::vector<Continuation> _waiting;
    Lifetime _lifetime;
    bool _destroyed = false;
    bool _destroying = false;
};

using SceneInfoPtr = std::shared_ptr<SceneInfo>;

/// The entry of a screen that has been built already.
class NonSerializedSceneInfo final : public SceneInfo {
public:
    explicit NonSerializedSceneInfo(ScenePtr scene);

    std::string ToString() const override { return "NonSerialized-" + SceneOpt()->Name(); }

private:
    void LoadScene(Continuation loaded) override { loaded(SceneOpt()); }
};

}  // namespace quorvel
