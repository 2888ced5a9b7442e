#pragma once

#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

struct GameColor;

/// The device's display and sound options, the Idle mode's display flags, the screen the application opens on and,
/// for a signed-in player, the account. Every choice goes straight to its owner, so it takes effect at once and lasts.
class SettingsScene final : public Screen {
public:
    explicit SettingsScene(StackRef stack);

    engine::ButtonRef DebugMenuBtn;
    engine::ButtonRef StartupScreenButton;
    engine::SliderRef UIScaleSlider;
    engine::LabelRef UIScaleLabel;
    engine::ButtonRef FPSButton;
    engine::ButtonRef ThreeDBtn;
    engine::ToggleRef MainSoundsToggle, CritSoundsToggle, MusicToggle;
    engine::SliderRef MainVolume, CritVolume, MusicVolume;
    engine::ToggleRef GroupDeploymentsToggle, GroupAttackTransfersToggle, MapCacheToggle, StackTabsToggle;
    engine::ToggleRef CensorInappropriateWords;

    engine::ObjectRef SignedInContainer;
    engine::LabelRef NameLabel, PrimaryColorLabel, AlternateColorLabel, EmailLabel, VacationLabel;
    engine::PanelRef PrimaryColorRect, AlternateColorRect;
    engine::ObjectRef ChangeNameContainer, ChangeEmailContainer, ChangePasswordContainer;
    engine::ToggleRef ReceiveCardDialogToggle, AdvertisementsToggle;
    engine::ObjectRef CoinWheelContainer, NotifyOfCoinWheelContainer;
    engine::LabelRef CoinWheelLabel;
    engine::ButtonRef CoinWheelBtn;
    engine::ToggleRef NotifyOfCoinWheelToggle;
    engine::ButtonRef DeleteAccountBtn;

    /// Rewrites the account's rows from the signed-in player.
    void Refresh();
    void SetUIScale(float scale);
    void RefreshStartupScreenButton();

    /// Where the slider stops, which the debug menu can set for the run.
    static std::optional<float>& MaxUIScale();

    /// Shows the coin-wheel rows: the spin button when the player may spin, else when the next spin comes.
    void UpdateCoinWheel();

private:
    void Build() override;
    void Update() override;

    engine::Node DisplaySection();
    engine::Node SoundSection();
    engine::Node GameplaySection();
    engine::Node IdleSection();
    engine::Node AccountSection();
    engine::Node SoundRow(engine::ToggleRef& toggle, engine::SliderRef& volume, std::string name, std::string hint,
                          int channel);

    void WireDisplay();
    void WireSounds();
    void WireAccount();
    void StartupScreenClicked();
    void FrameRateClicked();
    void ThreeDClicked();
    void RefreshFrameRateButton();
    void RefreshThreeDButton();
    void ReceiveCardDialogChanged(bool enabled);
    void AdvertisementsChanged(bool show);
    void NotifyOfCoinWheelChanged(bool notify);
    void SetColor(const std::string& name, const std::optional<GameColor>& color, engine::Label& label,
                  engine::Panel& rect);

    std::optional<float> _desiredUIScale;
    bool _settingValues = false;
    ServerTimeQuestion _serverTime;
};

}  // namespace quorvel
