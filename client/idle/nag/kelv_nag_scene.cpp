#include "client/idle/nag/kelv_nag_scene.hpp"

#include "client/platform/openers/idle.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr const char* kIntro =
    "Your armies keep advancing even while you're away in Quorvel Idle!  Conquer territories, build up your "
    "empire and come back to see how far it has grown.\n\n"
    "Quorvel Idle is a new spin-off game mode from the makers of Quorvel, built right into the game you are "
    "playing.  Give it a try!";

constexpr const char* kAreYouSure =
    "This is not an advertisement!  Quorvel Idle is built into Quorvel itself: there is nothing to install and "
    "nothing to download.  Are you sure you don't want to give it a try?";

}  // namespace

void KelvNagSceneInfo::LoadScene(Continuation loaded) {
    loaded(MakeScreen<KelvNagScene>(Stack, _cont).GetScene());
}

KelvNagScene::KelvNagScene(StackRef stack, OneTimeInvokeAction cont)
    : Screen(std::move(stack), "Try Idle"), _cont(std::move(cont)) {}

void KelvNagScene::Build() {
    AnalyticsVM::Track("KelvNagScene");
    ScreenPage(
        Column(
            IconTile("hourglass_top", Tone::Accent, Theme::kFeatureIconSize + Theme::kItemGap).Hug(Placement::Center),
            Heading("Try Quorvel Idle").Centered(), Paragraph({IntroLabel, kIntro}),
            Footer(GhostButton(MaybeLaterBtn, "Maybe later"),
                   PrimaryButton(PlayBtn, "Play Quorvel Idle").WithIcon("play_arrow")))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kDialogWidth);
    PlayBtn->Clicked.Add(*this, [this] {
        AnalyticsVM::Track("KelvNagScene/PlayBtnClicked");
        Play();
    });
    MaybeLaterBtn->Clicked.Add(*this, [this] { MaybeLater(); });
}

void KelvNagScene::Play() {
    // The invitation stays beneath the Idle screens; the next level waits for another time.
    Open::Kelv(Stack());
}

void KelvNagScene::MaybeLater() {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    const int times = bucket->Get<std::int32_t>(TimesKey).value_or(0);
    AnalyticsVM::Track("KelvNagScene/MaybeLaterBtnClicked times=" + std::to_string(times));
    bucket->SetValue(TimesKey, static_cast<std::int32_t>(times + 1));
    if (times < TimesBeforeAsking) {
        return Dismiss();
    }
    AnalyticsVM::Track("KelvNagScene/Wait");
    AlertVM::DoPrompt(Stack(), kAreYouSure, {"Yes", "No"}, Bind([this](int button) {
                          if (button == 0) {
                              AnalyticsVM::Track("KelvNagScene/Wait/Sure");
                              Dismiss();
                          } else {
                              AnalyticsVM::Track("KelvNagScene/Wait/Unsure");
                              Play();
                          }
                      }));
}

void KelvNagScene::Dismiss() {
    const OneTimeInvokeAction cont = _cont;
    Close();
    cont.Invoke();
}

}  // namespace quorvel
