#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "client/ui/navigation/scene_info.hpp"

namespace quorvel {

class SceneController;

/// The history of one tab, from its main menu up to the screen that is showing. Pushes and swaps take effect in a
/// later frame, once no wait dialog is up. An entry that leaves the stack takes its screen with it.
class SceneStack final : public SceneStackVM {
public:
    explicit SceneStack(SceneController& controller);

    /// Whether a newcomer goes straight to the tutorial on a computer too, as on a phone.
    static constexpr bool StartUpTutorialNonMobile = false;

    SceneController& Controller() const { return _controller; }
    /// Bottom first.
    const std::vector<SceneInfoPtr>& Entries() const { return _stack; }
    bool IsStarted() const { return _started; }
    bool PendingAction() const { return _pendingPush || !_pendingSwaps.empty(); }
    std::string DebugString() const;

    /// The entries of a kind, bottom first.
    template <class Info>
    std::vector<std::shared_ptr<Info>> EntriesOf() const {
        std::vector<std::shared_ptr<Info>> found;
        for (const SceneInfoPtr& entry : _stack) {
            if (auto match = std::dynamic_pointer_cast<Info>(entry)) {
                found.push_back(std::move(match));
            }
        }
        return found;
    }
    bool HoldsGame(GameIDType gameID) const;

    /// Shows the top entry. Until then pushes only pile up.
    void Start();
    /// Every frame, whether or not the tab is in front.
    void Update();

    bool CanAddScene(const SceneInfo& info) const;
    void Push(SceneInfoPtr info);
    void PushNonSerialized(ScenePtr scene);
    /// Replaces the entry whose scene is `us`.
    void Swap(ScenePtr us, SceneInfoPtr swapFor);
    /// An entry has rebuilt its screen, as when a lobby becomes a game.
    void UpdateScene(SceneInfo& info, ScenePtr scene);

    /// Removes that scene's entry, or else the top one. Returns false if it may not or is not there.
    bool Pop(const ScenePtr& sceneToPop = nullptr);
    void PopMany(const std::function<bool(const SceneInfo&)>& matches);
    void PopToRoot();
    /// Destroys every screen at once, the one that is showing too.
    void Clear();
    void ClearAndReplaceWith(SceneInfoPtr info);
    void ClearForAutomatedTests(bool pushBlank);

    /// Closes the alert, or a dialog that yields to it, or else the screen.
    void HardwareBackButtonPressed();

private:
    using Infos = std::vector<SceneInfoPtr>;

    struct PendingSwap {
        ScenePtr Us;
        SceneInfoPtr SwapFor;
    };

    bool IsTop(const SceneInfo& info) const { return !_stack.empty() && _stack.back().get() == &info; }
    bool IsShown(const SceneInfo& info) const;
    bool IsPushingPrevented() const;
    Infos::const_iterator EntryOf(const ScenePtr& scene) const;

    void GetScene(const SceneInfoPtr& info, SceneInfo::Continuation continuation);
    void Show(const ScenePtr& scene, SceneAnimation anim);
    void ShowBlank(std::string name, SceneAnimation anim);
    void ShowTopScene(SceneAnimation anim);
    void ShowInitialScene();
    void Retire(SceneInfo& info);
    bool DestroyScenes(const Infos& destroying);
    bool CompactStack();

    bool ExecutePendingPush();
    void CheckExecuteSwap();
    void FinishSwap(const PendingSwap& swap);
    void PopTop();
    bool PopBelowTop(const ScenePtr& scene);
    void CheckBackKeys();
    bool ClosePersistantDialog();

    SceneController& _controller;
    Infos _stack;
    std::deque<PendingSwap> _pendingSwaps;
    Lifetime _lifetime;
    bool _started = false;
    bool _pendingPush = false;
};

/// The stack that a reference means: an empty one means the stack in front. Null once its tab has closed.
SceneStack* TryStackOf(const StackRef& stack);
/// The same, but throws when there is none.
SceneStack& StackOf(const StackRef& stack);
/// The stack on which something may be opened now. Null once its tab has begun to close, for what comes too late to
/// it, such as a reply or a timer; that is written in the log and is no fault.
SceneStack* StackToOpenOn(const StackRef& stack);
/// Pushes an entry onto that stack, or drops it when there is none.
void PushOnto(const StackRef& stack, SceneInfoPtr info);

}  // namespace quorvel
