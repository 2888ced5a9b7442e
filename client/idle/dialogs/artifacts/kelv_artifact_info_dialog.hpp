#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"
#include "shared/foundation/time/date_time.hpp"

namespace quorvel {

class KelvArtifact;
class KelvPanelHost;
class KelvPlayer;
class KelvUpgradeArtifactDialog;
class SwipeAway;
enum class KelvArtifactRarity : std::int32_t;

/// One artifact's card and description. When it was only just obtained the card lies under sand, which the player
/// sweeps away before "Claim" closes the dialog.
class KelvArtifactInfoDialog final : public Dialog {
public:
    /// Without a session screen there is no upgrade button.
    KelvArtifactInfoDialog(StackRef stack, std::shared_ptr<KelvArtifact> art, KelvPanelHost* rootOpt, bool isClaiming,
                           KelvPlayer& player);

    static constexpr double kFailsafeSeconds = 8;
    static constexpr double kAfterHalfSweptSeconds = 4;

    engine::ObjectRef CardContainer, SwipeAwayInstructionsContainer, SwipeAwaySand;
    engine::LabelRef DescriptionLabel;
    /// "Close", or "Claim" while an artifact only just obtained is shown.
    engine::ButtonRef UpgradeBtn, DoneBtn;

    const KelvArtifact& Artifact() const { return *_art; }
    bool IsSandUp() const { return _swipe != nullptr; }
    SwipeAway* Sand() const { return _swipe; }
    void Refresh();
    void UpgradeClicked();
    void Close() override;

    /// The description for the rarity, then "Usable once every …" or "Passive".
    static std::string DescriptionText(const KelvArtifact& art, const KelvPlayer& player);

private:
    void Build() override;
    void Update() override;
    void EndSwipe();

    std::shared_ptr<KelvArtifact> _art;
    KelvPanelHost* _rootOpt;
    bool _isClaiming;
    KelvPlayer& _player;
    SwipeAway* _swipe = nullptr;
    DateTime _failsafeEndAt;
    std::optional<DateTime> _swipeEndAt;
    engine::Handle<KelvUpgradeArtifactDialog> _upgradeDialog;
};

/// Raises an artifact by one rarity for four unequipped artifacts of its rarity.
class KelvUpgradeArtifactDialog final : public Dialog {
public:
    KelvUpgradeArtifactDialog(StackRef stack, KelvPanelHost& root, std::shared_ptr<KelvArtifact> art,
                              std::function<void()> cont);

    engine::LabelRef InstructionLabel;
    engine::ObjectRef CardUpgradingContainer, MainContainer;
    engine::ButtonRef UpgradeBtn;

    static std::string InstructionText(KelvArtifactRarity rarity);
    const std::vector<std::shared_ptr<KelvArtifact>>& Chosen() const { return _chosen; }
    /// Picks a candidate, or puts it back.
    void Toggle(const std::shared_ptr<KelvArtifact>& candidate);
    void UpgradeClicked();

private:
    void Build() override;

    KelvPanelHost& _root;
    std::shared_ptr<KelvArtifact> _art;
    std::function<void()> _cont;
    std::vector<std::shared_ptr<KelvArtifact>> _chosen;
    std::vector<std::pair<std::shared_ptr<KelvArtifact>, engine::ObjectRef>> _highlights;
};

}  // namespace quorvel
