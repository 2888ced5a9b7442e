/*
 * Builds the settings screen and carries its choices to where they are kept: stored options,
 * device settings or the player's account on the server. Build lays out the sections first, which
 * fills the control references, and then wires them. Refresh copies the signed-in player's values
 * into labels and switches, with `_settingValues` raised so that the change handlers do not send
 * those values back. A handler that does send waits for the reply: success updates the local
 * player, and failure calls Refresh to restore the switch. Update applies a pending interface
 * scale and keeps the coin wheel's countdown moving.
 */
#include "client/screens/settings/settings_scene.hpp"

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/developers.hpp"
#include "client/platform/services/audio.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/screens/settings/settings_openers.hpp"
#include "client/screens/settings/startup_screen_setting.hpp"
#include "client/shell/display_options.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "shared/viewmodels/storage/stored_options.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Long enough to set the scale by a step at a time, short enough to leave the row its title on a phone.
constexpr float kScaleSliderWidth = 200;

constexpr auto kArea = "SettingsScene";

// Reached through a free function and not through a scene, so the tap count and the scale's
// ceiling do not belong to one opening of the screen.
struct ProcessState {
    std::optional<float> MaxUIScale;
    int DebugMenuClicks = 0;
};

ProcessState& State() {
    return RunState<ProcessState>();
}

bool IsKelvApp() {
    return App().Profile.IsKelv;
}

struct IdleFlag {
    const StoredOption& Option;
    const char* Text;
};

// The order here is the order of the rows. IdleSection makes and binds a switch for each entry, so
// a new option needs no more than a new line.
const IdleFlag kIdleFlags[] = {
    {ConfigurationVM::KelvBonusCameraMovement, "Move the camera to new bonuses"},
    {ConfigurationVM::KelvBalloonArmyCamp, "Army camp balloons"},
    {ConfigurationVM::KelvBalloonBonus, "Bonus balloons"},
    {ConfigurationVM::KelvBalloonCache, "Cache balloons"},
    {ConfigurationVM::KelvBalloonMarket, "Market balloons"},
    {ConfigurationVM::KelvBalloonMercenaryCamp, "Mercenary camp balloons"},
    {ConfigurationVM::KelvBalloonMine, "Mine balloons"},
    {ConfigurationVM::KelvBalloonRecipe, "Recipe balloons"},
    {ConfigurationVM::KelvBalloonSmelterCrafter, "Smelter and crafter balloons"},
    {ConfigurationVM::KelvBalloonPower, "Power balloons"},
    {ConfigurationVM::KelvBalloonHospital, "Hospital balloons"},
    {ConfigurationVM::KelvBalloonBattleAttack, "Battle attack balloons"},
    {ConfigurationVM::KelvUnclaimedPowerBalloons, "Unclaimed power balloons"},
    {ConfigurationVM::KelvDigSiteDialog, "Dig site window"},
    {ConfigurationVM::KelvArenaDialog, "Arena window"},
    {ConfigurationVM::KelvMortarDialog, "Mortar window"},
    {ConfigurationVM::KelvFadeBalloons, "Fade balloons"},
};

std::string FrameRateText(int rate) {
    // A rate of -1 stands for no fixed number and reads "Best", while 60 reads "60 fps".
    return rate == -1 ? "Best" : fmt::format("{} fps", rate);
}

std::string ThreeDText(Wants3dMapsMode mode) {
    switch (mode) {
        case Wants3dMapsMode::SmallMapsOnly: return "Small Maps Only";
        case Wants3dMapsMode::On: return "On";
        case Wants3dMapsMode::Off: return "Off";
    }
    // Reached only by a value outside the named modes. The switch has no default, which lets a
    // compiler warn when a new mode is not handled.
    return "Off";
}

Audio::Channel ChannelOf(int channel) {
    // The numbers 0, 1 and 2 that the sound rows carry must match the values of the enumeration,
    // as nothing here checks them.
    return static_cast<Audio::Channel>(channel);
}

/// A named switch in a list of settings.
Node SwitchSetting(ToggleRef& toggle, TextSource name, TextSource hint = {}) {
    return ListRow(Titled(std::move(name), std::move(hint)).Grow(), SwitchRow(toggle));
}

/// Binds a switch to a stored option, starting at its value.
void BindOption(Toggle& toggle, const StoredOption& option) {
    // Set silently and before the listener is added, so showing the stored value does not write it
    // again.
    toggle.SetIsOnSilently(option.Get());
    // The listener belongs to the switch itself, so no scene is needed. It keeps a reference to
    // the option, which must therefore outlive the switch.
    toggle.ValueChanged.Add(toggle, [&option](bool on) { option.Set(on); });
}

}  // namespace

SettingsScene::SettingsScene(StackRef stack) : Screen(stack, "Settings") {}

std::optional<float>& SettingsScene::MaxUIScale() {
    // Returned by reference, so other code can set or clear the ceiling. While it is empty,
    // WireDisplay allows twice the base scale.
    return State().MaxUIScale;
}

void SettingsScene::Build() {
    // Must come first: laying out the page fills the button, slider and switch references that the
    // rest of this method dereferences.
    ScreenPage(DisplaySection(), SoundSection(), GameplaySection(), AccountSection(), IdleSection(),
               Row(Spacer(), GhostButton(DebugMenuBtn, fmt::format("Quorvel {}", Version::Current)).Small()));

    DebugMenuBtn->Clicked.Add(*this, [this] {
        Logging::Log(kArea, "DebugMenuBtnClicked {}", State().DebugMenuClicks);
        // Counts before comparing, so the sixth tap opens the menu. The count is not reset here,
        // so later taps open it too.
        if (++State().DebugMenuClicks >= 6) {
            Open::DebugMenu(Stack());
        }
    });
    WireDisplay();
    WireSounds();
    BindOption(*GroupDeploymentsToggle, ConfigurationVM::GroupDeployments);
    BindOption(*GroupAttackTransfersToggle, ConfigurationVM::GroupAttackTransfers);
    // This setting is kept by LocalStorage and not as a StoredOption, so it is wired by hand
    // instead of through BindOption.
    MapCacheToggle->SetIsOnSilently(LocalStorage::SaveMapsOnDisk());
    MapCacheToggle->ValueChanged.Add(*this, [](bool on) { LocalStorage::SetSaveMapsOnDisk(on); });
    DeleteAccountBtn->Owner().SetActive(SignIn::IsSignedIn());
    DeleteAccountBtn->Clicked.Add(*this, [this] { Open::DeleteAccount(Stack()); });
    // Runs before WireAccount adds the listeners that talk to the server, so the first filling of
    // the account's switches finds none of them attached.
    Refresh();
    WireAccount();
    BindOption(*CensorInappropriateWords, ConfigurationVM::CensorInappropriateWords);
}

Node SettingsScene::DisplaySection() {
    // Rows meant for the main app are hidden in the other one and not left out, because
    // WireDisplay dereferences the start-up button and the tabs switch in both.
    const bool mainApp = !IsKelvApp();
    return Section(
        "Display",
        List(ListRow(Titled("Start-up screen", "What the application opens on"),
                     SecondaryButton(StartupScreenButton).Small())
                 .Hidden(!mainApp),
             ListRow(Titled("Interface scale", {UIScaleLabel, ""}),
                     FractionSlider(UIScaleSlider).Width(kScaleSliderWidth)),
             ListRow(Titled("Frame rate", "Higher is smoother, but uses more battery"),
                     SecondaryButton(FPSButton).Small()),
             ListRow(Titled("3D maps", "A richer look; big maps may run slowly"), SecondaryButton(ThreeDBtn).Small()),
             SwitchSetting(StackTabsToggle, "Tabs", "Open screens side by side, as in a browser").Hidden(!mainApp)));
}

// Makes two rows for one channel, the switch and its volume. The volume row's name, "Volume0" for
// channel 0, is how WireSounds finds it again, so both places must build the name alike.
Node SettingsScene::SoundRow(ToggleRef& toggle, SliderRef& volume, std::string name, std::string hint, int channel) {
    return Fragment(
        {SwitchSetting(toggle, std::move(name), std::move(hint)),
         ListRow(Caption("Volume"), FractionSlider(volume).Grow()).Named(fmt::format("Volume{}", channel))});
}

Node SettingsScene::SoundSection() {
    // The controls of channel 1 are made in both apps, because WireSounds dereferences the
    // controls of all three channels.
    return Section(
        "Sound",
        List(SoundRow(MainSoundsToggle, MainVolume, IsKelvApp() ? "Sounds" : "Sound effects", "", 0),
             Fragment({SoundRow(CritSoundsToggle, CritVolume, "Important sounds",
                                "Important audio notifications, such as multi-player game advancing to the next "
                                "turn, and the clock ticking in the final 30 seconds of a real-time multi-player "
                                "game.",
                                1)})
                 .Hidden(IsKelvApp()),
             SoundRow(MusicToggle, MusicVolume, "Music", "", 2)));
}

Node SettingsScene::GameplaySection() {
    return Section("Games",
                   List(SwitchSetting(GroupDeploymentsToggle, "Group deployments",
                                      "Show each player's deployments as one step when a turn plays"),
                        SwitchSetting(GroupAttackTransfersToggle, "Group attacks and transfers",
                                      "Show each player's run of attacks and transfers as one step"),
                        SwitchSetting(MapCacheToggle, "Keep maps on this device", "Opens games faster and saves data"),
                        SwitchSetting(CensorInappropriateWords, "Censor inappropriate words",
                                      "Hides rude words in chat, names and descriptions")));
}

Node SettingsScene::IdleSection() {
    const Node list = List();
    for (const IdleFlag& flag : kIdleFlags) {
        // A local reference will do: the switch is bound before the reference goes, and the
        // listener belongs to the switch.
        ToggleRef toggle;
        SwitchSetting(toggle, flag.Text).AddTo(list.Get());
        BindOption(*toggle, flag.Option);
    }
    return Section("Quorvel Idle", list);
}

Node SettingsScene::AccountSection() {
    const auto change = [](ButtonRef& member, std::string name) {
        return SecondaryButton(member, "Change").Small().Named(std::move(name));
    };
    // Local, since the listeners are added before this method returns and nothing else needs these
    // buttons. The references that Refresh uses later are members.
    ButtonRef nameBtn, primaryBtn, alternateBtn, emailBtn, passwordBtn, notificationsBtn, vacationBtn;
    // Both coin wheel rows start hidden. UpdateCoinWheel shows them once it knows that the player
    // may have the wheel.
    const Node section = Section(
        "Account",
        List(
            ListRow(Line({NameLabel, ""}).Grow(), change(nameBtn, "ChangeNameBtn")).As(ChangeNameContainer),
            ListRow(Swatch(PrimaryColorRect).Size(Theme::kSwatchSize), Line({PrimaryColorLabel, ""}).Grow(),
                    change(primaryBtn, "PrimaryChangeColorBtn")),
            ListRow(Swatch(AlternateColorRect).Size(Theme::kSwatchSize), Line({AlternateColorLabel, ""}).Grow(),
                    change(alternateBtn, "AlternateChangeColorBtn")),
            ListRow(Line({EmailLabel, ""}).Grow(), change(emailBtn, "ChangeEmailBtn")).As(ChangeEmailContainer),
            ListRow(Line("Password").Grow(), change(passwordBtn, "ChangePasswordBtn")).As(ChangePasswordContainer),
            ListRow(Line("Notifications").Grow(), change(notificationsBtn, "ChangeNotificationsBtn")),
            ListRow(Line({VacationLabel, ""}).Grow(), change(vacationBtn, "ChangeVacationBtn")),
            SwitchSetting(AdvertisementsToggle, "Show advertisements", "They help keep the game free")
                .Hidden(IsKelvApp() || !(AdsManager::BannersSupported() || AdsManager::NormalInterstitialsSupported())),
            SwitchSetting(ReceiveCardDialogToggle, "Show the cards I receive",
                          "When checked, a small window will pop up every time you receive cards informing you of "
                          "what cards you got."),
            ListRow(Titled("Coin wheel", "Spin it for free coins"), Caption({CoinWheelLabel, ""}),
                    PrimaryButton(CoinWheelBtn, "Spin").WithIcon("casino").Small())
                .As(CoinWheelContainer)
                .Hidden(),
            SwitchSetting(NotifyOfCoinWheelToggle, "Remind me of the coin wheel",
                          "Opens the wheel by itself when a spin is waiting")
                .As(NotifyOfCoinWheelContainer)
                .Hidden()),
        Row(Spacer(), DangerButton(DeleteAccountBtn, "Delete account").Small()));
    nameBtn->Clicked.Add(*this, [this] { Open::ChangeName(Stack(), Bind([this] { Refresh(); })); });
    // The flag tells the one colour editor which colour to change: false for the primary, true for
    // the alternate.
    primaryBtn->Clicked.Add(*this, [this] { Open::ChangeColor(Stack(), false, Bind([this] { Refresh(); })); });
    alternateBtn->Clicked.Add(*this, [this] { Open::ChangeColor(Stack(), true, Bind([this] { Refresh(); })); });
    emailBtn->Clicked.Add(*this, [this] { Open::ChangeEmail(Stack(), Bind([this] { Refresh(); })); });
    passwordBtn->Clicked.Add(*this, [this] { Open::ChangePassword(Stack(), Bind([this] { Refresh(); })); });
    // Takes no callback, unlike its neighbours, because this row shows no value that would need
    // refreshing.
    notificationsBtn->Clicked.Add(*this, [this] { Open::NotificationSettings(Stack()); });
    vacationBtn->Clicked.Add(*this, [this] { Open::ChangeVacation(Stack(), Bind([this] { Refresh(); })); });
    // The whole section goes under one reference, so that Refresh can hide it in one step when no
    // player is signed in.
    return section.As(SignedInContainer);
}

void SettingsScene::WireDisplay() {
    RefreshStartupScreenButton();
    StartupScreenButton->Clicked.Add(*this, [this] { StartupScreenClicked(); });

    const float scale = UIScale::CanvasScale();
    const float base = UIScale::BaseUIScale();
    // The range is set before the value, so that the value lands in the right range. With a base
    // of 1.2 and no ceiling, the slider runs from 0.6 to 2.4.
    UIScaleSlider->SetRange(base * 0.5f, MaxUIScale().value_or(base * 2));
    UIScaleSlider->SetValueSilently(scale);
    UIScaleLabel->SetText(fmt::format("{:.1f}", scale));
    // Dragging only notes the wanted scale and updates the label; Update applies it. Several
    // changes between two updates thus cost one rescaling, with the last value winning.
    UIScaleSlider->ValueChanged.Add(*this, [this](float value) {
        _desiredUIScale = value;
        UIScaleLabel->SetText(fmt::format("{:.1f}", value));
    });

    RefreshFrameRateButton();
    FPSButton->Clicked.Add(*this, [this] { FrameRateClicked(); });
    RefreshThreeDButton();
    ThreeDBtn->Clicked.Add(*this, [this] { ThreeDClicked(); });
    StackTabsToggle->SetIsOnSilently(DisplayOptions::StackTabsEnabled());
    StackTabsToggle->ValueChanged.Add(*this, [](bool on) { DisplayOptions::SetStackTabsEnabled(on); });
}

void SettingsScene::WireSounds() {
    // The position in this table is the channel number, so the order must match the numbers that
    // SoundSection gives its rows.
    const std::pair<ToggleRef*, SliderRef*> rows[] = {
        {&MainSoundsToggle, &MainVolume}, {&CritSoundsToggle, &CritVolume}, {&MusicToggle, &MusicVolume}};
    for (int channel = 0; channel < 3; ++channel) {
        Toggle& toggle = **rows[channel].first;
        Slider& volume = **rows[channel].second;
        // The result is dereferenced untested, so a row of this name must exist for each channel.
        Object& volumeRow = *Owner().Find(fmt::format("Volume{}", channel));
        toggle.SetIsOnSilently(Audio::IsEnabled(ChannelOf(channel)));
        volume.SetValueSilently(Audio::Volume(ChannelOf(channel)));
        // A muted channel hides its volume row from the start, as the listener below does when the
        // switch is turned later.
        volumeRow.SetActive(toggle.IsOn());
        // Holds a reference that can be tested, not a bare one, since the row may be gone when the
        // switch changes.
        toggle.ValueChanged.Add(*this, [channel, row = ObjectRef(volumeRow)](bool on) {
            Audio::SetEnabled(ChannelOf(channel), on);
            if (row) {
                row->SetActive(on);
            }
        });
        volume.ValueChanged.Add(*this, [channel](float value) { Audio::SetVolume(ChannelOf(channel), value); });
    }
}

void SettingsScene::WireAccount() {
    if (!SignIn::IsSignedIn()) {
        return;
    }
    // The coin wheel's row counts down on the server's clock.
    _serverTime.AskUnlessKnown();
    // Build has already shown the player as known locally. This asks for a newer copy and fills
    // the screen again when it arrives.
    SignInUtility::RefreshPlayer({}, Bind([this] { Refresh(); }));
    ReceiveCardDialogToggle->ValueChanged.Add(*this, [this](bool on) { ReceiveCardDialogChanged(on); });
    AdvertisementsToggle->ValueChanged.Add(*this, [this](bool on) { AdvertisementsChanged(on); });
    NotifyOfCoinWheelToggle->ValueChanged.Add(*this, [this](bool on) { NotifyOfCoinWheelChanged(on); });
    // Asked for, so it opens even when no advert is ready.
    CoinWheelBtn->Clicked.Add(*this, [this] { Open::CoinWheel(Stack()); });
}

void SettingsScene::NotifyOfCoinWheelChanged(bool notify) {
    // Refresh and UpdateCoinWheel set this switch from the player's value, and that must not start
    // a request.
    if (_settingValues) {
        return;
    }
    // The switch and the stored flag have opposite senses: turning the reminder on sends false for
    // "never pops up".
    const bool neverPopUp = !notify;
    Message::ChangeNeverPopsUpCoinWheelAsync(
        SignIn::AuthOpt(), neverPopUp,
        WaitDialogVM::During(Stack(), "Changing...", "ChangeNeverPopsUpCoinWheel",
                             Bind([this, neverPopUp](const Reply<void>& reply) {
                                 if (reply.Error) {
                                     // The local player still has the old flag, so refreshing puts
                                     // the switch back. It has to come before the error is thrown,
                                     // because nothing after the throw runs.
                                     Refresh();
                                     reply.ThrowIfError();
                                 }
                                 // Looked up when the reply comes, as the player may have signed
                                 // out in the meantime.
                                 if (Player* player = SignIn::CurrentPlayerOpt()) {
                                     player->Flags.Set(PlayerFlags::NeverPopsUpCoinWheel, neverPopUp);
                                 }
                             })));
}

// Called from Refresh and again from Update, so the countdown moves and the rows can appear after
// the screen was built.
void SettingsScene::UpdateCoinWheel() {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The server's time is needed as well as a player who may have the wheel, because the wait is
    // measured on the server's clock.
    const bool shown = player && AdsManager::CoinWheelEligible() && ServerTimeVM::Available();
    CoinWheelContainer->SetActive(shown);
    NotifyOfCoinWheelContainer->SetActive(shown && !IsKelvApp());
    if (!shown) {
        return;
    }
    // The button and the label take turns: a player who can spin sees the button, and one who must
    // wait sees the reason.
    CoinWheelBtn->Owner().SetActive(player->CanSpinWheel);
    CoinWheelLabel->Owner().SetActive(!player->CanSpinWheel);
    if (!player->CanSpinWheel) {
        // With the next spin due at 12:05 and the server at 12:00, five minutes are left and the
        // label counts down. When the time has passed and the player still cannot spin, the label
        // says that a win is needed.
        const TimeSpan left = player->NextPossibleWheelSpin - ServerTimeVM::Now();
        CoinWheelLabel->SetText(left <= TimeSpan::Zero
                                    ? fmt::format("After your next {} win", IsKelvApp() ? "arena" : "multi-player")
                                    : "In " + SharedUtility::TurnForFriendlyStringWithSeconds(left));
    }
    const bool notify = !player->Flags.IsEnabled(PlayerFlags::NeverPopsUpCoinWheel);
    // As this runs on updates too, the switch is written only when it differs from the player's
    // flag.
    if (NotifyOfCoinWheelToggle->IsOn() != notify) {
        // The earlier value is put back instead of false. When Refresh is the caller, the flag is
        // already raised and has to stay so until Refresh is done.
        const bool settingValues = std::exchange(_settingValues, true);
        NotifyOfCoinWheelToggle->SetIsOn(notify);
        _settingValues = settingValues;
    }
}

void SettingsScene::ReceiveCardDialogChanged(bool enabled) {
    // Writing the player's value into the switch must not send it back to the server.
    if (_settingValues) {
        return;
    }
    Message::ChangeReceiveCardDialogAsync(
        SignIn::AuthOpt(), enabled,
        WaitDialogVM::During(Stack(), "Changing receive card dialog...", "ChangeReceiveCardDialog",
                             Bind([this, enabled](const Reply<void>& reply) {
                                 if (reply.Error) {
                                     // Failure leaves the local player unchanged, so Refresh
                                     // brings the switch back to the old value before the error
                                     // travels on.
                                     Refresh();
                                     reply.ThrowIfError();
                                 }
                                 if (Player* player = SignIn::CurrentPlayerOpt()) {
                                     // Recorded only after the server has accepted the change, so
                                     // that a later Refresh shows the new value.
                                     player->EnableReceiveCardDialog = enabled;
                                 }
                             })));
}

void SettingsScene::AdvertisementsChanged(bool show) {
    const Player* player = SignIn::CurrentPlayerOpt();
    // The player is needed as well as the guard, because the request is made up partly of the
    // player's other choices.
    if (_settingValues || !player) {
        return;
    }
    // The request carries four advertisement choices together. Three are sent as the player has
    // them, so that only the last one changes.
    Message::ChangeAdvertisementsAsync(SignIn::AuthOpt(), player->ShowAdsInGameFullScreen, player->ShowAdsInGameBottom,
                                       player->ShowAdsWebsite, show,
                                       WaitDialogVM::During(Stack(), "Changing ads...", "ChangeAdvertisements",
                                                            Bind([this, show](const Reply<void>& reply) {
                                                                if (reply.Error) {
                                                                    Refresh();
                                                                    reply.ThrowIfError();
                                                                }
                                                                // Found anew and not captured from above, since the
                                                                // earlier pointer may no longer be good when the
                                                                // reply arrives.
                                                                if (Player* now = SignIn::CurrentPlayerOpt()) {
                                                                    now->ShowAdsMC = show;
                                                                }
                                                                // Comes after the player's value is updated, so that
                                                                // the banners are reconsidered with the new choice
                                                                // in place.
                                                                AdsManager::RefreshBannerAds();
                                                            })));
}

void SettingsScene::Refresh() {
    if (!Owner().IsActiveSelf() && !SignedInContainer) {
        return;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
    // Without a player the section is hidden and the method stops, leaving the old texts in place
    // but out of sight.
    SignedInContainer->SetActive(player != nullptr);
    if (!player) {
        return;
    }
    ChangeEmailContainer->SetActive(!ConfigurationVM::Settings().Email.value_or("").empty());
    ChangeNameContainer->SetActive(player->Name.has_value());
    // A silent sign-in gets no row for changing a password.
    ChangePasswordContainer->SetActive(!SignIn::IsSignedInSilent());

    // The switches below are set with SetIsOn, not the silent form, so their listeners may run.
    // This flag makes those listeners return at once.
    _settingValues = true;
    try {
        NameLabel->SetText("Name: " + RichTextUtility::Literal(player->Name.value_or("")));
        SetColor("Primary color", player->DefaultColor, *PrimaryColorLabel, *PrimaryColorRect);
        SetColor("Alternate color", player->AlternateColor, *AlternateColorLabel, *AlternateColorRect);
        EmailLabel->SetText("E-mail: " + RichTextUtility::Literal(SignIn::Email()));
        ReceiveCardDialogToggle->SetIsOn(player->EnableReceiveCardDialog);
        AdvertisementsToggle->SetIsOn(player->ShowAdsMC);
        UpdateCoinWheel();
        // The number left is the yearly allowance less the vacations used: 3 allowed and 1 used
        // reads "Vacation: Off (2 left)".
        VacationLabel->SetText(player->IsOnVacation()
                                   ? "On Vacation Until " + ToShortDateString(player->OnVacationUntil)
                                   : fmt::format("Vacation: Off ({} left)",
                                                 player->EffectiveNumVacationsPerYear() - player->NumVacationsUsed()));
    } catch (...) {
        // Lowered on the way out of an error too. If it stayed raised, the player's own later
        // changes to these switches would be ignored.
        _settingValues = false;
        throw;
    }
    _settingValues = false;
}

void SettingsScene::SetColor(const std::string& name, const std::optional<GameColor>& color, Label& label,
                             Panel& rect) {
    if (color) {
        label.SetText(name + ": " + color->Name());
        Utility::RoundedRectFromGameColor(rect, *color);
        // Needed because an earlier call without a colour may have hidden the swatch.
        rect.Owner().SetActive(true);
    } else {
        label.SetText(name + ": None");
        // Hidden so that a colour from an earlier call does not stay beside the word "None".
        rect.Owner().SetActive(false);
    }
}

void SettingsScene::Update() {
    if (_desiredUIScale) {
        // The wish is emptied before the scale is set, so it is applied once, and a change made
        // while it is being applied is kept for the next update.
        SetUIScale(*std::exchange(_desiredUIScale, std::nullopt));
    }
    if (CoinWheelContainer && AdsManager::CoinWheelEligible()) {
        if (SignIn::IsSignedIn()) {
            // The coin wheel's rows stay hidden until the server's time is known, so it is asked
            // for here as well as in WireAccount.
            _serverTime.AskUnlessKnown();
        }
        UpdateCoinWheel();
    }
}

// Applies the scale, stores it for later runs and then checks that the slider can still be used at
// that size.
void SettingsScene::SetUIScale(float scale) {
    UIScale::SetCanvasScale(scale);
    LocalStorageVM::SharedBucket()->SetValue(UIScale::kStorageKey, scale);
    UIScale::Refresh();
    // The widths are read after a short delay, so that the layout has had time to follow the new
    // scale.
    TimerVM::Delay("SettingsScene.SetUIScale", 50, Bind([this, scale] {
                       const float handleWidth = UIScaleSlider->HandleArea().RectTransform().Width();
                       const float sliderWidth = UIScaleSlider->Owner().RectTransform().Width();
                       // The slider must be at least three handles wide to be draggable. A handle
                       // of 30 needs 90, so a slider of 80 is too narrow.
                       const bool tooBig = sliderWidth < handleWidth * 3;
                       Logging::Log(kArea, "Set UI scale to {} tooBig={} handleWidth={} sliderWidth={}", scale, tooBig,
                                    handleWidth, sliderWidth);
                       if (tooBig) {
                           // Lowers the top of the range to nine tenths of the scale just set, so
                           // that this scale cannot be picked again: 2.0 brings the maximum down
                           // to 1.8. The minimum stays.
                           UIScaleSlider->SetRange(UIScaleSlider->Min(), scale * 0.9f);
                       }
                   }));
}

void SettingsScene::RefreshStartupScreenButton() {
    // With no choice stored, the button says what will really open.
    StartupScreenButton->SetText(StartupScreenSetting::StartKelv() ? "Idle" : "Classic");
}

void SettingsScene::StartupScreenClicked() {
    AlertVM::DoPrompt(
        Stack(), "What screen do you want to see when you launch the app?", {"Classic", "Idle", "Cancel"},
        Bind([this](int chosen) {
            // The answer is the position among the buttons above, 0 for "Classic" and 1 for
            // "Idle". Cancel is 2 and changes nothing.
            if (chosen == 0 || chosen == 1) {
                StartupScreenSetting::SetSetting(chosen == 0 ? StartupScreen::Quorc : StartupScreen::Kelv);
                RefreshStartupScreenButton();
            }
        }));
}

void SettingsScene::RefreshFrameRateButton() {
    // Reads the rate back from where it is kept, so the button shows what is in force and not
    // merely what was asked for.
    FPSButton->SetText(FrameRateText(FrameRate::TargetFrameRate()));
}

void SettingsScene::FrameRateClicked() {
    // Must stay in step with the captions below, since the answer is used as an index: 3 is "60
    // fps" and gives 60. Cancel is 6, one past the end, and fails the range test.
    static constexpr int kRates[] = {15, 20, 30, 60, 90, 120};
    AlertVM::DoPrompt(Stack(), "Higher framerates mean a smoother game, but also increases battery consumption.",
                      {"15 fps", "20 fps", "30 fps", "60 fps", "90 fps", "120 fps", "Cancel"}, Bind([this](int chosen) {
                          if (chosen >= 0 && chosen < static_cast<int>(std::size(kRates))) {
                              FrameRate::SetTargetFrameRate(kRates[chosen]);
                              RefreshFrameRateButton();
                          }
                      }));
}

void SettingsScene::RefreshThreeDButton() {
    ThreeDBtn->SetText(ThreeDText(DisplayOptions::Wants3dMaps()));
}

void SettingsScene::ThreeDClicked() {
    // Follows the order of the captions in the prompt, which is not the order used in ThreeDText.
    // An answer of 2 stores SmallMapsOnly, and 3 is Cancel.
    static constexpr Wants3dMapsMode kModes[] = {Wants3dMapsMode::On, Wants3dMapsMode::Off,
                                                 Wants3dMapsMode::SmallMapsOnly};
    AlertVM::DoPrompt(Stack(),
                      "3d maps provide a more graphically rich play experience.   Note that big maps may cause "
                      "degraded performance if your device isn't powerful.",
                      {"On", "Off", "On for Small Maps Only", "Cancel"}, Bind([this](int chosen) {
                          if (chosen >= 0 && chosen < 3) {
                              DisplayOptions::SetWants3dMaps(kModes[chosen]);
                              RefreshThreeDButton();
                          }
                      }));
}

}  // namespace quorvel
