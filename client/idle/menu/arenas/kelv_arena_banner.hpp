#pragma once

#include <memory>

#include "engine/ui/refs.hpp"
#include "engine/ui/view.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class GameZk;
class Scene;

/// A small bar over the Idle menu or level while an arena game runs, or has just been won: Resume opens the game.
class KelvArenaBanner final : public engine::View {
public:
    KelvArenaBanner(StackRef stack, std::shared_ptr<const GameZk> metadata);

    engine::ButtonRef ResumeBtn;
    engine::LabelRef StatusLabel;
    engine::ObjectRef Bar;

    /// The game's latest details.
    void Refresh(std::shared_ptr<const GameZk> metadata);
    void ResumeClicked();
    /// What the banner says of the game.
    static std::string StatusText(const GameZk& game);

private:
    void Build() override;
    void OnDestroy() override;
    void Place();
    /// The scene of the screen that the banner is over, whose reserved bottom the bar keeps above.
    Scene* SceneUnder() const;

    StackRef _stack;
    std::shared_ptr<const GameZk> _metadata;
};

}  // namespace quorvel
