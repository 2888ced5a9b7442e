#pragma once

#include <memory>
#include <string>
#include <utility>

#include "client/ui/navigation/scene_stack.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

/// A view that fills a tab and has a place on its stack. Derive from it, call `ScreenPage` in `Build`, and open it
/// with `PushScreen`. Escape and the back arrow close it.
class Screen : public engine::View {
public:
    engine::ButtonRef CloseBtn;

    SceneStack& Stack() const { return _stack; }
    const ScenePtr& GetScene() const { return _scene; }
    /// Where the screen's dialogs go, so that they come and go with it.
    engine::Object& GenericContainer() const { return Owner(); }

    /// For a screen from `MakeScreen`, once it is ready to be seen.
    void Push();
    /// The same, but in the place of another scene.
    void SwapIn(ScenePtr replaced);
    /// What the page's back arrow does. The back key (Escape, Alt+Left) asks `GetScene()->OverrideBackButtonOpt`
    /// instead, and pops the screen when there is none: a screen whose close does more sets it.
    virtual void Close();

protected:
    /// The name is the title of the page, and shows on the tab.
    Screen(StackRef stack, std::string name);
    /// A scene whose name is not in a player's words: the page shows `title` instead.
    Screen(StackRef stack, std::string name, std::string title);

    /// A `Page` with the screen's name and the back arrow.
    template <engine::NodeLike... Children>
    engine::Node ScreenPage(Children&&... children) {
        return Page(_title, CloseBtn, children...);
    }

    /// The same for a `FixedPage`.
    template <engine::NodeLike... Children>
    engine::Node FixedScreenPage(Children&&... children) {
        return FixedPage(_title, CloseBtn, children...);
    }

    /// The account button, for the page's `HeaderTools`.
    engine::Node TopRightControlPlaceholder();

    void AddHotkey(Hotkey hotkey);

    /// Each time the screen comes to the top.
    virtual void SceneActivated(SceneAnimation) {}
    virtual void SceneDeactivated() {}

    void OnAttach() override;

private:
    SceneStack& _stack;
    std::string _name;
    std::string _title;
    ScenePtr _scene;
};

/// Builds a screen and leaves it hidden. The arguments go to its constructor, after the stack.
template <class T, class... Args>
T& MakeScreen(StackRef stack, Args&&... args) {
    return engine::CreateView<T>(nullptr, stack, std::forward<Args>(args)...);
}

/// Builds a screen and opens it. A reply or a timer may come after the tab it was meant for has begun to close: then
/// nothing is built or opened, and the answer is null.
template <class T, class... Args>
T* PushScreen(StackRef stack, Args&&... args) {
    if (!StackToOpenOn(stack)) {
        return nullptr;
    }
    T& screen = MakeScreen<T>(stack, std::forward<Args>(args)...);
    screen.Push();
    return &screen;
}

/// Fills an opener whose arguments are the screen's: `Open::FullProfile.Fill(Pushes<FullProfileScene>)`.
template <class T>
inline constexpr auto Pushes =
    [](StackRef stack, auto&&... args) { PushScreen<T>(stack, std::forward<decltype(args)>(args)...); };

/// An entry that builds its screen only when it comes to the top, and that can be told from others by its type:
/// `stack.Push(std::make_shared<SceneInfoFor<SettingsScene>>(stack))`.
template <class T>
class SceneInfoFor : public SceneInfo {
public:
    template <class... Args>
    explicit SceneInfoFor(StackRef stack, Args... args)
        : SceneInfo(stack), _make([args...](StackRef on) { return MakeScreen<T>(on, args...).GetScene(); }) {}

private:
    void LoadScene(Continuation loaded) override { loaded(_make(Stack)); }

    std::function<ScenePtr(StackRef)> _make;
};

}  // namespace quorvel
