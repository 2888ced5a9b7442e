#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/protocol/progress/toasts.hpp"
#include "shared/viewmodels/notices/level_up_dialog_vm.hpp"

namespace quorvel {

/// Congratulates the player on a new level, and lists the features and maps that it unlocked.
class LevelUpDialog final : public Dialog {
public:
    /// The toast must be a level-up.
    LevelUpDialog(StackRef stack, const Toast& toast);

    /// "You may use this map ...", for so many maps.
    static std::string MapInstructions(std::size_t maps);
    /// The card that pictures a feature; empty for none.
    static std::string SpriteFor(LevelUnlockableImage image);

    LevelUpDialogVM VM;

    engine::ObjectRef MapsSection;
    engine::LabelRef MapsUnlockedHeader;
    engine::LabelRef MapInstructionsLabel;
    engine::ObjectRef MapsContainer;
    engine::LabelRef IntroText;
    engine::LabelRef FeatureUnlockedHeader;
    engine::ObjectRef FeaturesUnlockedContainer;
    /// Does what the X does.
    engine::ButtonRef FooterCloseBtn;

private:
    void Build() override;
    engine::Node MapRow(const UnlockedMapInfo& map);
    engine::Node FeatureRow(const LevelUnlockable& feature);
};

}  // namespace quorvel
