#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/ui/view.hpp"
#include "shared/protocol/idle/kelv_enums.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

class KelvArtifact;
class KelvPanelHost;
class KelvPlayer;
enum class KelvArtifactID : std::int32_t;

/// The small view of one artifact: its picture, name and rarity, and whether it is upgrading or cooling down.
class KelvArtifactCard final : public engine::View {
public:
    /// The description button works only with a session screen.
    KelvArtifactCard(StackRef stack, std::shared_ptr<KelvArtifact> art, KelvPanelHost* rootOpt, KelvPlayer& player,
                     bool hasDescriptionBtn);

    static constexpr float kWidth = 148;
    /// Room for a name of two lines and both timers, so that cards side by side line up.
    static constexpr float kHeight = 176;

    engine::ImageRef Image;
    engine::LabelRef Name, Rarity, UpgradingLabel, CoolingDownLabel;
    engine::ButtonRef DescriptionBtn;

    const std::shared_ptr<KelvArtifact>& Artifact() const { return _art; }
    /// Shows a new rarity after an upgrade and the time left of an upgrade or a cooldown.
    void Refresh();
    void RarityChanged();
    void DescriptionBtnClicked();

    /// Throws "Artifact image " and the ID's name for an empty slot or a destroyed artifact.
    static std::string GetImage(KelvArtifactID id);

private:
    void Build() override;

    StackRef _stack;
    std::shared_ptr<KelvArtifact> _art;
    KelvPanelHost* _rootOpt;
    KelvPlayer& _player;
    bool _hasDescriptionBtn;
    std::optional<KelvArtifactRarity> _refreshedForRarity;
};

}  // namespace quorvel
