/*
 * Ties a view to a scene: attaching the view makes the scene, hooks up its activation events and
 * then runs Build, so the scene exists by the time content is built. Push, SwapIn and Close hand
 * that scene to the stack, which finds the entry by it. Before attachment there is no scene to
 * hand over.
 */
#include "client/ui/navigation/screen.hpp"

#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "engine/controls/button.hpp"
#include "engine/ui/containers.hpp"

namespace quorvel {

using namespace engine;

Screen::Screen(StackRef stack, std::string name) : Screen(stack, name, name) {}

Screen::Screen(StackRef stack, std::string name, std::string title)
    : _stack(StackOf(stack)), _name(std::move(name)), _title(std::move(title)) {}

void Screen::Push() {
    _stack.PushNonSerialized(_scene);
}

void Screen::SwapIn(ScenePtr replaced) {
    _stack.Swap(std::move(replaced), std::make_shared<NonSerializedSceneInfo>(_scene));
}

void Screen::Close() {
    _stack.Pop(_scene);
}

Node Screen::TopRightControlPlaceholder() {
    const Node placeholder = Row().Named("TopRightControlPlaceholder");
    Shell().TopRightControlRequested.Raise(placeholder.Get(), _stack, *this);
    return placeholder;
}

void Screen::AddHotkey(Hotkey hotkey) {
    _scene->Hotkeys.push_back(std::move(hotkey));
}

void Screen::OnAttach() {
    _scene = std::make_shared<Scene>(_stack, _name, &Owner());
    if (_title != _name) {
        _scene->SetTitle(_title);
    }
    _scene->SceneActivatedEvent.Add(*this, [this](SceneAnimation anim) { SceneActivated(anim); });
    _scene->SceneDeactivatedEvent.Add(*this, [this] { SceneDeactivated(); });
    // A Build that throws must not leave half a screen behind, so the scene's objects go before
    // the error travels on.
    try {
        Build();
    } catch (...) {
        _scene->DestroyObjects();
        throw;
    }
    // Stays empty when Build made no page with a back arrow.
    if (CloseBtn) {
        CloseBtn->Clicked.Add([this] { Close(); });
    }
}

}  // namespace quorvel
