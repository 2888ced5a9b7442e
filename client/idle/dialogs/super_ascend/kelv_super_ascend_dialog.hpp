#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

class KelvArtifact;
class ServerException;

/// The end of the Idle progress: the player picks one of four lasting rewards and the artifacts to keep, every level
/// in progress is given up for its partial AP, and the progress starts again with the reward one step higher.
class SuperAscendDialog final : public Dialog {
public:
    SuperAscendDialog(StackRef stack, std::function<void()> postSuperAscend);

    engine::ButtonRef CancelBtn, SuperAscendBtn;
    engine::LabelRef ArtifactBulletPoint, ArtifactInstructionLabel;
    engine::ToggleRef APGainRewardToggle, ArtifactRewardToggle, DigSpeedRewardToggle, StartingAPRewardToggle;
    engine::ObjectRef ArtifactsContainer;
    /// One per artifact card, in the order shown: a click selects or clears it.
    std::vector<engine::ButtonRef> ArtifactButtons;

    /// Asks the server for its clock, which a super ascend needs, and answers with the error when it could not; the
    /// online part of the mode fills it. Unfilled, or answered with an error, nothing is given up and nothing changes.
    using ServerTimeHook =
        std::function<void(StackRef, std::function<void(const std::optional<ServerException>& error)> reply)>;
    static ServerTimeHook& ServerTime();

    /// How many artifacts may be kept with the toggles as they are.
    int ArtifactsToKeep() const;
    void RefreshArtifactInstruction();
    void SuperAscendClicked();
    /// Starts the progress over, once the server has answered and every level in progress has been given up.
    void DoAscend(std::vector<std::shared_ptr<KelvArtifact>> artifactsToKeep);
    /// Selects or clears an artifact, as a click on its card does.
    void ToggleArtifact(const std::shared_ptr<KelvArtifact>& artifact, engine::Object& highlight);

    const std::vector<std::shared_ptr<KelvArtifact>>& Selected() const { return _artifactsToKeep; }

private:
    void Build() override;
    void AbandonNext(std::shared_ptr<std::vector<int>> queue);

    std::vector<std::shared_ptr<KelvArtifact>> _artifactsToKeep;
    std::function<void()> _postSuperAscend;
};

}  // namespace quorvel
