#pragma once

#include "client/ui/navigation/scene_controller.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class StackTab;

/// The strip of tabs, as in a web browser: each is a scene controller with a stack of screens of its own.
class StackTabs final : public engine::View {
public:
    /// New controllers are made inside `controllers`.
    explicit StackTabs(engine::Object& controllers) : _controllers(controllers) {}

    engine::ButtonRef AddTabBtn;
    engine::ObjectRef TabsContainer;

    void Refresh();
    void AddTabClicked();
    void ActivateTab(SceneController& controller);
    /// The last tab stays.
    void DestroyTab(SceneController& controller);
    void CloseAllExcept(SceneController& kept);

private:
    void Build() override;
    void Update() override;

    void CreateTab(SceneController& controller);
    /// From left to right.
    std::vector<StackTab*> Tabs() const;
    void ActivateNeighbour(int step);

    engine::ObjectRef _controllers;
};

}  // namespace quorvel
