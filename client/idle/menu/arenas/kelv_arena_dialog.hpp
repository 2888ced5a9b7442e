#pragma once

#include <functional>
#include <optional>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/idle/levels/kelv_reward.hpp"
#include "shared/model/settings/game_template_info.hpp"

namespace quorvel {

class KelvSessionScene;

/// The offer of an arena: a real-time game of the main game against another player on the arena's template, and the
/// cache that its win pays into the level.
class KelvArenaDialog final : public Dialog {
public:
    KelvArenaDialog(StackRef stack, KelvSessionScene& root, KelvArena arena);

    engine::ButtonRef PlayTutorialBtn, PlayBtn;
    engine::LabelRef TemplateNameLabel, HeaderLabel, NeverTriedLabel;
    engine::ObjectRef RewardContainer, TutorialContainer, AlreadyCompletedContainer, PlayContainer,
        UnavailableContainer;

    void PlayClicked();
    /// The arena's template as the quick-match pool describes it, fetched once.
    void GetTemplateInfo(bool useWaitDialog, std::function<void(const GameTemplateInfo&)> cont);

private:
    void Build() override;
    void PopulateReward();
    void PopulateTemplateName();
    void RequestGame();
    /// The server does not offer the arena's template: the arena cannot be played now, and the level goes on.
    void Unavailable(bool tell);

    KelvSessionScene& _root;
    KelvArena _arena;
    std::optional<GameTemplateInfo> _templateInfoCache;
};

}  // namespace quorvel
