#pragma once

#include "client/ui/widgets/sliding_tabs.hpp"
#include "engine/ui/view.hpp"

namespace quorvel {

class SceneStack;

/// The third page of the main menu: the ways to meet other players. It is built the first time it is shown.
class CommunityTab final : public engine::View {
public:
    explicit CommunityTab(SceneStack& stack) : _stack(stack) {}

    void CheckInit();

private:
    void Build() override;

    engine::ObjectRef _body;
    SceneStack& _stack;
    bool _initialized = false;
};

}  // namespace quorvel
