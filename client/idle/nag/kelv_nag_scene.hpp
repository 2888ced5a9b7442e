#pragma once

#include <string>

#include "client/platform/scheduling/counted_actions.hpp"
#include "client/ui/navigation/scene_info.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/ui/refs.hpp"

namespace quorvel {

/// The invitation to try the Idle mode, shown to a player of the main game who never has, before the next level.
class KelvNagSceneInfo final : public SceneInfo {
public:
    /// `cont` goes on to the next level when the player declines.
    KelvNagSceneInfo(StackRef stack, OneTimeInvokeAction cont) : SceneInfo(std::move(stack)), _cont(std::move(cont)) {}

    std::string ToString() const override { return "KelvNagSceneInfo"; }

private:
    void LoadScene(Continuation loaded) override;

    OneTimeInvokeAction _cont;
};

class KelvNagScene final : public Screen {
public:
    /// How many times Maybe later was pressed before, in the player's storage.
    static constexpr const char* TimesKey = "KelvNagScene_Times";
    /// From this many earlier presses on, Maybe later asks once more.
    static constexpr int TimesBeforeAsking = 3;

    KelvNagScene(StackRef stack, OneTimeInvokeAction cont);

    engine::ButtonRef PlayBtn, MaybeLaterBtn;
    engine::LabelRef IntroLabel;

    void Play();
    void MaybeLater();

private:
    void Build() override;
    void Dismiss();

    OneTimeInvokeAction _cont;
};

}  // namespace quorvel
