#pragma once

#include <string>

#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

struct MapDetails;

/// Offers a player once to see maps in 3D, beside the top right corner, shortly after a map has loaded.
class Try3dDialog final : public Dialog {
public:
    static constexpr int kDelayMilliseconds = 2000;
    static constexpr int kLeastLevel = 10;
    static constexpr auto kStorageKey = "Try3dDialog";

    Try3dDialog(StackRef stack, Action reloadScene) : Dialog(stack), _reloadScene(std::move(reloadScene)) {}

    engine::ButtonRef NoThanksBtn;
    engine::ButtonRef OkayBtn;
    engine::ObjectRef MagicSpot;

    static void CheckShow(StackRef stack, const MapDetails& map, engine::Object& topRightPlaceholder,
                          engine::Object& genericContainer, Action reloadCallback);
    void Init(engine::Object& topRightPlaceholder);
    void Close() override { CloseDialog(); }

private:
    void Build() override;
    void OkayClicked();
    void NoThanksClicked();

    Action _reloadScene;
};

/// In the Idle mode: how to play the main game, in its own app, with the same account.
class QuorvelClassicDialog final : public Dialog {
public:
    QuorvelClassicDialog(StackRef stack, std::string intro) : Dialog(stack), _intro(std::move(intro)) {}

    engine::LabelRef IntroLabel;
    engine::LabelRef InstallInstructions;
    engine::LabelRef FirstStep;
    engine::ObjectRef SignedInFullContainer;
    engine::ObjectRef NotSignedInFullContainer;
    engine::ButtonRef SignUpBtn;
    engine::ButtonRef OpenClassicAppBtn;

    /// Only in the Idle mode. It replaces the one shown before.
    static QuorvelClassicDialog& Show(StackRef stack, engine::Object& genericContainer, std::string intro);
    void Refresh();
    void Close() override { CloseDialog(); }

private:
    void Build() override;

    std::string _intro;
};

}  // namespace quorvel
