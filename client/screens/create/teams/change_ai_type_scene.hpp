#pragma once

#include <vector>

#include "client/ui/navigation/screen.hpp"

namespace quorvel {

class GameTemplate;
class ISendrakAI;
enum class Bot : std::int32_t;

/// Which bot plays a level's opponents. Each choice is stored at once; there is nothing to cancel.
class ChangeAITypeScene final : public Screen {
public:
    /// The settings must hold a level's data.
    ChangeAITypeScene(StackRef stack, GameTemplate& settings);

    engine::ObjectRef RadioButtonContainer;
    std::vector<engine::ToggleRef> Buttons;
    engine::LabelRef SelectedAIInfoRichText;

    void UpdateSelectedAIInfo(Bot bot, const ISendrakAI& ai);

private:
    void Build() override;

    GameTemplate& _settings;
};

}  // namespace quorvel
