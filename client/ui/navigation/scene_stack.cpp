/*
 * Keeps the ordered entries of one tab, the last on top, and decides which screen the controller
 * shows and whether the one that makes way survives. Push and Swap only record what is wanted, and
 * Update carries it out once no wait dialog is up. Pops begin at once, but a screen may take many
 * frames to load, so the continuations of pushes, pops and swaps check that their entry still has
 * its place before they show anything. Show reads from the stack whether the outgoing screen is
 * hidden or destroyed, so a pop must take its entry off first.
 */
#include "client/ui/navigation/scene_stack.hpp"

#include <algorithm>
#include <ranges>

#include "client/platform/logging/logging.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/input/input_system.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {
namespace {

constexpr int kStartRetryMs = 50;

template <class... Args>
void Log(fmt::format_string<Args...> format, Args&&... args) {
    LoggingVM::Log("SceneStack", fmt::format(format, std::forward<Args>(args)...));
}

std::string Listed(const std::vector<SceneInfoPtr>& infos, std::string_view separator = ",") {
    std::vector<std::string> texts;
    std::ranges::transform(infos, std::back_inserter(texts), &SceneInfo::ToString);
    return fmt::format("{}", fmt::join(texts, separator));
}

// Takes the entry off without destroying it. That is enough for entries whose GetScene answered
// null, since they have been destroyed by then.
void Remove(std::vector<SceneInfoPtr>& stack, const SceneInfo& info) {
    std::erase_if(stack, [&](const SceneInfoPtr& entry) { return entry.get() == &info; });
}

}  // namespace

// The main menu goes straight onto the stack and not through Push, so no push is pending and
// nothing is built or shown before Start.
SceneStack::SceneStack(SceneController& controller) : _controller(controller) {
    Log("Init");
    if (Shell().MakeMainMenu && !ConfigurationVM::IsAutomatedTest()) {
        _stack.push_back(Shell().MakeMainMenu(*this));
    }
}

std::string SceneStack::DebugString() const {
    const auto shown = EntryOf(_controller.ActiveScene());
    return fmt::format("{} SceneControllerShowing={}", Listed(_stack, ", "),
                       shown == _stack.end() ? -1 : shown - _stack.begin());
}

bool SceneStack::HoldsGame(GameIDType gameID) const {
    // An entry without a game has an empty optional, which equals no game ID, so it never counts
    // as a match.
    return std::ranges::any_of(_stack, [&](const SceneInfoPtr& entry) { return entry->GameIDOpt() == gameID; });
}

void SceneStack::Start() {
    if (_started) {
        return;
    }
    // An empty scene may be showing already, but a real one means that something was shown behind
    // the stack's back.
    if (const ScenePtr& shown = _controller.ActiveScene(); shown && !shown->IsEmpty()) {
        throw std::runtime_error("Scene already active " + shown->ToString());
    }
    if (WaitDialogVM::IsActive(*this)) {
        Log("Deferring Start() call since wait dialog is active");
        // The retry goes through Start again with `_started` still false, so it repeats until the
        // wait dialog has gone. Pushes made meanwhile only join the stack, and the topmost of them
        // is what finally shows.
        TimerVM::Delay("SceneStack.Start", kStartRetryMs, _lifetime.Bind([this] { Start(); }));
        return;
    }
    _started = true;
    if (!_stack.empty() || !ConfigurationVM::IsAutomatedTest()) {
        ShowInitialScene();
    }
}

// Works down from the top until an entry loads. With menu, A and B on the stack, a failure of B
// removes it and tries A, then the menu. The recursion stops at an empty stack before the
// assertion could fail.
void SceneStack::ShowInitialScene() {
    Assert::Fatal(!_stack.empty(), "ShowInitialScene found empty stack");
    const SceneInfoPtr top = _stack.back();
    Log("Start() starting top scene {} CurrentStack={}", top->ToString(), DebugString());
    GetScene(top, [this, top](const ScenePtr& scene) {
        if (scene) {
            const ScenePtr& shown = _controller.ActiveScene();
            Assert::Fatal(!shown || shown->IsEmpty(), "Scene already active");
            Show(scene, SceneAnimation::None);
            return;
        }
        Remove(_stack, *top);
        if (!_stack.empty()) {
            Log("Initial scene failed to load. Removing it and re-calling ShowInitialScene {}", DebugString());
            ShowInitialScene();
        } else {
            Log("Initial scene failed to load. Removing it and showing no scenes {}", DebugString());
        }
    });
}

void SceneStack::Update() {
    // While the wait dialog is up the push stays pending. A push that turns out to have nothing to
    // show ends the work of this frame; its flag is cleared by then, so swaps and back keys get
    // their turn in the next.
    if (_pendingPush && !WaitDialogVM::IsActive(*this) && !ExecutePendingPush()) {
        return;
    }
    CheckExecuteSwap();
    // The keys belong to the tab in front.
    if (_controller.IsActiveAndEnabled()) {
        CheckBackKeys();
    }
}

bool SceneStack::CanAddScene(const SceneInfo& info) const {
    const auto gameID = info.GameIDOpt();
    if (gameID && HoldsGame(*gameID)) {
        Log("CanAddScene returning false for {} {}", *gameID, DebugString());
        return false;
    }
    return true;
}

// Puts the entry on the stack at once but leaves building its screen to Update. Two pushes before
// the next Update therefore load only the second; the first is built when it comes to the top. A
// refused entry is retired, so the caller must not go on using it.
void SceneStack::Push(SceneInfoPtr info) {
    Assert::Fatal(!info->Stack || info->Stack.Get() == this, "Wrong stack");
    info->Stack = *this;
    // A screen built before its tab began to close may be pushed after, once the reply it waited for comes.
    const bool closing = _controller.IsDisposed();
    const bool prevented = !closing && IsPushingPrevented();
    if (closing) {
        Log("Eating push of {} since the tab is closing", info->ToString());
    } else if (prevented) {
        Log("Eating push due to PreventPushingAnySceneOnTop");
    } else if (!CanAddScene(*info)) {
        Log("CanAddScene returned false for {}. Ignoring push", info->ToString());
    }
    if (closing || prevented || !CanAddScene(*info)) {
        // An entry can be refused because it is on the stack itself: pushed a second time, its own
        // game makes CanAddScene return false. It is still in use then and must not be destroyed.
        if (std::ranges::find(_stack, info) == _stack.end()) {
            Retire(*info);
        }
        return;
    }
    _stack.push_back(info);
    if (!_started) {
        Log("Push before started");
        return;
    }
    _pendingPush = true;
    Log("Pushed {}, setting pendingPush to true Debug={}", info->ToString(), DebugString());
}

void SceneStack::PushNonSerialized(ScenePtr scene) {
    Push(std::make_shared<NonSerializedSceneInfo>(std::move(scene)));
}

// Only queues the swap. CheckExecuteSwap takes one a frame, in the order of the calls, and looks
// up `us` only then, so the stack may change in between.
void SceneStack::Swap(ScenePtr us, SceneInfoPtr swapFor) {
    if (IsPushingPrevented()) {
        Retire(*swapFor);
        return;
    }
    swapFor->Stack = *this;
    Log("Swap() setting pending swap to {} us={} swapFor={}", _pendingSwaps.size() + 1, us->ToString(),
        swapFor->ToString());
    _pendingSwaps.push_back({std::move(us), std::move(swapFor)});
}

void SceneStack::UpdateScene(SceneInfo& info, ScenePtr scene) {
    const ScenePtr old = info._scene;
    Assert::Fatal(old != nullptr, "unloading is null");
    Assert::Fatal(old != scene, "Already updated");
    if (IsPushingPrevented()) {
        scene->DestroyObjects();
        return;
    }
    // The entry must hold the new scene before Show runs. Show then finds no entry for the old
    // one, so the controller destroys it after the slide instead of keeping it hidden.
    info._scene = scene;
    if (info.IsDestroyedOrDestroying()) {
        Log("UpdateScene noticed {} is destroyed or destroying, aborting and deleting all", info.ToString());
        old->DestroyObjects();
        scene->DestroyObjects();
    } else if (IsTop(info)) {
        Log("UpdateScene updating the top scene from {} to {}", old->ToString(), scene->ToString());
        Assert::Fatal(_controller.IsActiveScene(old), "Active does not match");
        Show(scene, SceneAnimation::FromRight);
    } else {
        Log("UpdateScene destroying {} due to UpdateScene call", old->ToString());
        old->DestroyObjects();
    }
}

// A null scene means the top one. True may mean no more than that the pop has begun: the top entry
// stays on the stack until the one beneath it has loaded. The last entry isn't popped outside
// automated tests, and HardwareBackButtonPressed takes the false as a sign to raise BackedOut.
bool SceneStack::Pop(const ScenePtr& sceneToPop) {
    if (_stack.empty()) {
        return false;
    }
    if (sceneToPop && sceneToPop != _stack.back()->SceneOpt()) {
        return PopBelowTop(sceneToPop);
    }
    if (_stack.size() == 1) {
        if (ConfigurationVM::IsAutomatedTest()) {
            // A copy is handed over, because DestroyScenes erases from the stack while it still
            // reads its argument.
            DestroyScenes(Infos(_stack));
            ShowBlank("Clear", SceneAnimation::FromLeft);
        }
        return _stack.empty();
    }
    if (!_stack.back()->CanBePopped()) {
        Log("Disallowing normal pop of main menu");
        return false;
    }
    PopTop();
    return true;
}

// Something new is shown only if the showing screen was among the matches. From menu, A, B and C
// with C showing, popping B and C slides A in, while popping B alone leaves C as it is.
void SceneStack::PopMany(const std::function<bool(const SceneInfo&)>& matches) {
    Infos destroying = _stack;
    std::erase_if(destroying, [&](const SceneInfoPtr& entry) { return !matches(*entry); });
    Log("PopMany popping {}. CurrentStack={}", Listed(destroying, ", "), DebugString());
    if (DestroyScenes(destroying)) {
        if (_stack.empty()) {
            Log("PopMany.DestroyScenes returned true, and stack is empty");
            return;
        }
        Log("PopMany.DestroyScenes returned true, so presenting newTop={}", _stack.back()->ToString());
        ShowTopScene(SceneAnimation::FromLeft);
    }
    Log("PopMany done. CurrentStack={}", DebugString());
}

void SceneStack::PopToRoot() {
    Assert::Fatal(!_stack.empty(), "Empty stack");
    if (_stack.size() == 1) {
        Log("Ignoring PopToRoot since we have only one scene");
        return;
    }
    // The root is loaded before anything is destroyed, so the present screen stays up until there
    // is one to take its place.
    GetScene(_stack.front(), [this](const ScenePtr& root) {
        Assert::Fatal(root != nullptr, "PopToRoot failed to load root scene");
        if (_stack.size() > 1) {
            Log("PopToRoot destroying {} newTop={} CurrentStack={}",
                Listed(Infos(_stack.begin() + 1, _stack.end() - 1)), _stack.front()->ToString(), DebugString());
        }
        DestroyScenes(Infos(_stack.begin() + 1, _stack.end()));
        Show(root, SceneAnimation::FromLeft);
    });
}

void SceneStack::ClearAndReplaceWith(SceneInfoPtr info) {
    // Clearing first also removes any entry that prevents pushes or holds the same game, either of
    // which would make Push refuse the new one.
    Clear();
    Push(std::move(info));
}

void SceneStack::ClearForAutomatedTests(bool pushBlank) {
    if (pushBlank) {
        // The blank comes first, while the old entry is still on the stack, so the controller
        // merely hides the old screen. Clear then destroys it when it is no longer the active
        // scene.
        ShowBlank("Clear For Automated Tests", SceneAnimation::None);
    }
    Clear();
}

void SceneStack::Clear() {
    // The stack is emptied before the first entry is destroyed, so whatever looks at it meanwhile
    // finds no dying entries. Unlike Retire, this destroys even the showing screen at once,
    // without a slide.
    for (const SceneInfoPtr& entry : std::exchange(_stack, {})) {
        entry->Destroy();
    }
}

// Offers the press to one taker after another and stops at the first that uses it: a blocking
// screen, the wait dialog, an alert, a persistent dialog, the screen's own handler, and last the
// stack. The handler returns false to use up the press and true to let the pop go ahead.
void SceneStack::HardwareBackButtonPressed() {
    Log("HardwareBackButtonPressed");
    const ScenePtr shown = _controller.ActiveScene();
    if (shown && shown->CompletelyBlockBackButton) {
        Log("Ignoring due to CompletelyBlockBackButton");
    } else if (WaitDialogVM::IsActive(*this)) {
        Log("Ignoring back button due to wait dialog");
    } else if (Alert::ClosePopup(*this, "HardwareBackButtonPressed")) {
        Log("Back button closed alert");
    } else if (ClosePersistantDialog()) {
        Log("Back button closed persistant dialog");
    } else if (shown && shown->OverrideBackButtonOpt && !shown->OverrideBackButtonOpt()) {
        Log("Suppressed back button by request of current scene");
    } else if (!Pop()) {
        Log("Pop returned false");
        try {
            Shell().BackedOut.Raise();
        } catch (const std::exception& error) {
            Log("Eating error moving task to back: {}", error.what());
        }
    }
}

// False for an entry that hasn't been built, since the controller never counts a null scene as
// active.
bool SceneStack::IsShown(const SceneInfo& info) const {
    return _controller.IsActiveScene(info.SceneOpt());
}

// One such screen anywhere on the stack is enough, even if it is covered. An entry that hasn't
// been built can't prevent anything yet.
bool SceneStack::IsPushingPrevented() const {
    return std::ranges::any_of(_stack, [](const SceneInfoPtr& entry) {
        return entry->Loaded() && entry->SceneOpt()->PreventPushingAnySceneOnTop;
    });
}

SceneStack::Infos::const_iterator SceneStack::EntryOf(const ScenePtr& scene) const {
    // Without the null check, a null scene would match the first entry that hasn't been built.
    return scene ? std::ranges::find(_stack, scene, &SceneInfo::SceneOpt) : _stack.end();
}

// The continuation runs within this call if the screen is already built, and otherwise in a later
// frame. Callers must be ready for both, and must not keep iterators into the stack across the
// wait.
void SceneStack::GetScene(const SceneInfoPtr& info, SceneInfo::Continuation continuation) {
    // A copy, since the continuation may take the entry off the stack.
    SceneInfoPtr(info)->GetScene(_lifetime.Bind(std::move(continuation)));
}

// Call it when the stack has its new form. After a push of B over A, A still has its entry and is
// only hidden; after a pop of B, B has none and is destroyed.
void SceneStack::Show(const ScenePtr& scene, SceneAnimation anim) {
    // The screen that makes way survives exactly when there is a way back to it.
    _controller.LoadScene(scene, anim, EntryOf(_controller.ActiveScene()) != _stack.end());
}

void SceneStack::ShowBlank(std::string name, SceneAnimation anim) {
    // The blank belongs to no entry, so the next Show has it destroyed.
    Show(std::make_shared<Scene>(*this, std::move(name), nullptr), anim);
}

void SceneStack::ShowTopScene(SceneAnimation anim) {
    if (_stack.empty()) {
        Log("Ignoring ShowTopScene since we have no scenes");
        return;
    }
    SceneInfo* top = _stack.back().get();
    GetScene(_stack.back(), [this, top, anim](const ScenePtr& scene) {
        if (!scene) {
            Log("ShowTopScene loaded a scene that failed to load.  Removing it and re-trying.  newTop={}",
                top->ToString());
            DestroyScenes({top->shared_from_this()});
            // Each failure takes one entry off, so the retries end at the latest when the stack is
            // empty.
            ShowTopScene(anim);
        } else if (IsTop(*top)) {
            // Compacting may take the showing screen off the stack, and Show must know that when
            // it decides whether to keep it.
            CompactStack();
            Show(scene, anim);
        }
    });
}

/// A screen that is showing is left for the controller to destroy, after it has slid out.
void SceneStack::Retire(SceneInfo& info) {
    if (IsShown(info)) {
        // Cancels the entry's token and drops its waiting continuations, but leaves the objects
        // alone. An entry that is on the stack must be taken off as well, or Show would find it
        // there and have its screen kept.
        info.MarkDestroyed();
    } else {
        info.Destroy();
    }
}

/// Returns whether the screen that is showing was among them.
bool SceneStack::DestroyScenes(const Infos& destroying) {
    const auto showing = std::ranges::find_if(destroying, [this](const auto& info) { return IsShown(*info); });
    // Serves only the log: the entries whose objects go right now. Those that were never built
    // have none, and the showing one keeps its own for the slide.
    Infos actuallyDestroy;
    std::ranges::copy_if(destroying, std::back_inserter(actuallyDestroy),
                         [&](const SceneInfoPtr& info) { return info->Loaded() && !IsShown(*info); });
    const std::string text =
        fmt::format("DestroyScenes destroying={} actuallyDestroy={} showingOpt={}", Listed(destroying),
                    Listed(actuallyDestroy), showing == destroying.end() ? "" : (*showing)->ToString());
    // The entries leave the stack before they are retired, so code that runs while their objects
    // are destroyed already sees the stack without them.
    std::erase_if(_stack, [&](const auto& entry) { return std::ranges::find(destroying, entry) != destroying.end(); });
    for (const SceneInfoPtr& info : destroying) {
        Retire(*info);
    }
    Log("{} DebugString={}", text, DebugString());
    // True obliges the caller to show something else, since the screen still up has lost its
    // entry.
    return showing != destroying.end();
}

/// Of the entries that share a singleton ID the topmost stays. Returns whether the screen that is showing went.
bool SceneStack::CompactStack() {
    Dictionary<std::string, Infos> groups;
    // Walking from the bottom up leaves each group in stack order, so its last member is the
    // topmost. If S1 and S2 share an ID, the stack menu, S1, A, S2 gives the group S1, S2; S1
    // goes, and menu, A, S2 remains.
    for (const SceneInfoPtr& entry : _stack) {
        if (std::string id = entry->SingletonID(); !id.empty()) {
            groups[std::move(id)].push_back(entry);
        }
    }
    Infos keeping, destroying;
    for (const auto& [id, members] : groups) {
        if (members.size() >= 2) {
            keeping.push_back(members.back());
            destroying.insert(destroying.end(), members.begin(), members.end() - 1);
        }
    }
    if (destroying.empty()) {
        return false;
    }
    const std::string found = fmt::format("CompactStack found {} singletons to destroy, keeping={} Destroying={}",
                                          destroying.size(), Listed(keeping), Listed(destroying));
    const bool showingWent = DestroyScenes(destroying);
    Log("{} ret={} NewStack={}", found, LoggingVM::Bool(showingWent), DebugString());
    return showingWent;
}

/// Returns false when there turned out to be nothing to show.
bool SceneStack::ExecutePendingPush() {
    // Cleared before loading starts, so a push made during the load sets it again and gets its own
    // turn.
    _pendingPush = false;
    if (_stack.empty()) {
        Log("Ignoring pending push since stack is empty");
        return false;
    }
    // Happens when the pushed entry is popped again before its turn and the screen beneath is back
    // on top.
    if (IsShown(*_stack.back())) {
        Log("Ignoring pending push since active scene is already the top of the stack. {}", _stack.back()->ToString());
        return false;
    }
    const SceneInfoPtr top = _stack.back();
    Log("Loading scene for pending push sceneInfo={} Debug={}", top->ToString(), DebugString());
    GetScene(top, [this, top](const ScenePtr& scene) {
        if (!scene) {
            Log("Pushed scene failed to load, removing it from the stack and loading next");
            Remove(_stack, *top);
            CompactStack();
            ShowTopScene(SceneAnimation::FromRight);
        } else if (IsTop(*top)) {
            // Otherwise another push came while this one loaded, and shows its own screen.
            Log("Executing pending push sceneInfo={} Debug={}", top->ToString(), DebugString());
            CompactStack();
            Show(scene, SceneAnimation::FromRight);
        }
    });
    return true;
}

void SceneStack::CheckExecuteSwap() {
    if (_pendingSwaps.empty() || WaitDialogVM::IsActive(*this)) {
        return;
    }
    const PendingSwap swap = std::move(_pendingSwaps.front());
    // The swap leaves the queue before its screen is loaded, so a failed load isn't tried again
    // and the old screen stays.
    _pendingSwaps.pop_front();

    // Another screen is in front, so nothing needs to be shown. With menu, A and B on the stack
    // and B showing, swapping A for X gives menu, X, B, and X is built only when it comes to the
    // top.
    if (const ScenePtr& shown = _controller.ActiveScene(); shown && shown != swap.Us) {
        Log("Swap doesn't match active scene, ActiveScene={}", shown->ToString());
        if (const auto entry = EntryOf(swap.Us); entry != _stack.end()) {
            Log("Found swapFrom at index {}.  Destroying it and swapping", entry - _stack.begin());
            Retire(*std::exchange(_stack[entry - _stack.begin()], swap.SwapFor));
        } else {
            Log("Ignoring swap since we couldn't find swapFrom in the stack");
            Retire(*swap.SwapFor);
        }
        return;
    }
    Log("Loading scene for pending swap us={} swapFor={}", swap.Us->ToString(), swap.SwapFor->ToString());
    // The stack doesn't hold `swapFor` yet; the polling in SceneInfo keeps it alive while it
    // loads. The continuation waits inside that same entry, so a shared pointer captured here
    // would make the entry own itself.
    GetScene(swap.SwapFor, [this, us = swap.Us, swapFor = swap.SwapFor.get()](const ScenePtr& scene) {
        if (scene) {
            FinishSwap({us, swapFor->shared_from_this()});
        } else {
            Log("Swap scene failed to load, ignoring.");
        }
    });
}

void SceneStack::FinishSwap(const PendingSwap& swap) {
    const auto entry = EntryOf(swap.Us);
    // The old screen may have been popped while the new one loaded.
    if (entry == _stack.end()) {
        Log("Swap called with scene not in the stack.  Reverting to a normal push");
        Push(swap.SwapFor);
        return;
    }
    // Kept as a number because CompactStack may erase entries, which would leave the iterator
    // dangling, and the log afterwards still needs the position.
    const auto index = entry - _stack.begin();
    const bool topSwap = IsTop(**entry);
    const SceneInfoPtr removing = std::exchange(_stack[index], swap.SwapFor);
    Retire(*removing);
    if (CompactStack()) {
        Assert::Fatal(topSwap, "Not topSwap but destroying top of stack");
    }
    Log("Swap called.  topSwap={} inStackIndex={} removing={} us={} swapFor={} CurrentStack={}",
        LoggingVM::Bool(topSwap), index, removing->ToString(), swap.Us->ToString(), swap.SwapFor->ToString(),
        DebugString());
    // Something pushed while the screen loaded may cover it by now. It then stays on the stack,
    // built but not shown, until it comes to the top.
    if (IsTop(*swap.SwapFor)) {
        Show(swap.SwapFor->SceneOpt(), SceneAnimation::FromRight);
    }
}

// Needs at least two entries, which Pop has checked. The entry beneath is loaded first, and the
// top leaves only then.
void SceneStack::PopTop() {
    const SceneInfoPtr popping = _stack.back();
    const SceneInfoPtr newTop = _stack[_stack.size() - 2];
    Log("Beginning pop of {} newTop={} Debug={}", popping->ToString(), newTop->ToString(), DebugString());
    // Until the pop is settled, UpdateScene treats the entry as lost. The shared pointer below is
    // a guard: it points at nothing, yet its deleter runs once the last copy of the continuation
    // is gone, whether that ran or was dropped.
    popping->_destroying = true;
    // However the pop is abandoned, even by the entry beneath leaving the stack while it loads, the screen lives on.
    const std::shared_ptr<void> underWay(nullptr, [popping](void*) { popping->_destroying = false; });
    GetScene(newTop, [this, popping, newTop, underWay](const ScenePtr& scene) {
        // Two pops in a row may both wait for the same entry. From menu, A and B, the first to
        // continue removes B; the second finds A on top instead of B and stops, so only one screen
        // goes.
        if (!IsTop(*popping)) {
            Log("Ignoring pop request since the stack changed before we finished the pop. newTop={} popping={} "
                "Debug={}",
                newTop->ToString(), popping->ToString(), DebugString());
            return;
        }
        DestroyScenes({popping});
        Log("Popping {} CurrentStack={}", popping->ToString(), DebugString());
        if (!scene) {
            Log("Popped to scene failed to load, removing it.");
            // The entry beneath has failed as well, so ShowTopScene goes on to the next one down.
            Remove(_stack, *newTop);
        }
        ShowTopScene(SceneAnimation::FromLeft);
    });
}

bool SceneStack::PopBelowTop(const ScenePtr& scene) {
    const auto entry = EntryOf(scene);
    if (entry == _stack.end()) {
        Logging::LogWarning("SceneStack", fmt::format("Pop called on non-existant scene. sceneToPop={} Debug={}",
                                                      scene->ToString(), DebugString()));
        return false;
    }
    Log("Pop non-top sceneToPop={} index={} Debug={}", scene->ToString(), entry - _stack.begin(), DebugString());
    // The list holds its own copy of the pointer, so erasing the entry from the stack is no
    // problem. The screen may even be the showing one, if a push over it is still pending; it then
    // stays up until the pushed screen replaces it.
    DestroyScenes({*entry});
    return true;
}

void SceneStack::CheckBackKeys() {
    using engine::KeyCode;
    const auto& input = engine::Input();
    if (input.KeyWentDown(KeyCode::Escape)) {
        Log("Android back button detected");
        HardwareBackButtonPressed();
    } else if (input.IsKeyHeld(KeyCode::Alt) && input.KeyWentDown(KeyCode::LeftArrow)) {
        // One back key: what Escape would press before it reached the stack, this presses too.
        if (!engine::Input().Focus().Cancel()) {
            HardwareBackButtonPressed();
        }
    }
}

bool SceneStack::ClosePersistantDialog() {
    // The newest first, since it stands on top: a prize shown over the window that won it goes before that window.
    const std::vector<engine::Object*> dialogs = _controller.PersistantDialogs().Children();
    // Stops at the first dialog that takes the press. One that is closed, or whose OnBackButton
    // returns false, passes it on to the next beneath, and children that are no dialogs are
    // skipped.
    return std::ranges::any_of(dialogs | std::views::reverse, [](const engine::Object* child) {
        auto* dialog = child->Get<Dialog>();
        return dialog && dialog->IsOpenOrOpening() && dialog->OnBackButton();
    });
}

// An empty reference means the tab in front. One whose stack has closed gives null instead, so
// what was meant for a closed tab doesn't turn up on another.
SceneStack* TryStackOf(const StackRef& stack) {
    if (stack || stack.IsClosed()) {
        auto* named = dynamic_cast<SceneStack*>(stack.Get());
        // The stack of a tab that has begun to close is no place to open anything.
        return named && !named->Controller().IsDisposed() ? named : nullptr;
    }
    SceneController* front = SceneControllers::LastOpt();
    return front ? &front->Stack() : nullptr;
}

// For callers that can't go on without a stack. Where the tab may have closed in the meantime, use
// TryStackOf or StackToOpenOn and handle null.
SceneStack& StackOf(const StackRef& stack) {
    SceneStack* found = TryStackOf(stack);
    Assert::Fatal(found, "There is no such scene stack");
    return *found;
}

SceneStack* StackToOpenOn(const StackRef& stack) {
    SceneStack* found = TryStackOf(stack);
    if (!found) {
        Log("Dropping what was to open on a tab that has begun to close or has closed");
    }
    return found;
}

void PushOnto(const StackRef& stack, SceneInfoPtr info) {
    if (SceneStack* found = StackToOpenOn(stack)) {
        found->Push(std::move(info));
    }
}

}  // namespace quorvel
