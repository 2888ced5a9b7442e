#include "client/shell/debug/debug_menu.hpp"

#include <bit>

#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/application/device.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/network/network_switches.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/notifications/push_notifications_local.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/shell/debug/debug_storage.hpp"
#include "client/shell/debug/debug_tests.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/shell/vm_shared.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/screen_metrics.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/services/device.hpp"
#include "engine/services/web_request.hpp"
#include "shared/foundation/app/version.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel {

using namespace engine;
using SharedUtility::ParseIntOr;

namespace {

constexpr int kDefaultFillSize = 10000;

/// The push token is a secret, so only its presence shows.
std::string DeviceFacts() {
    const Vector2Int size = FrameLoop::Current().Window().Screen().Size;
    std::string facts = fmt::format("Screen={}/{} DPI={} DesiredUIScale={} IsPhone={} Token={}\n", size.x, size.y,
                                    Utility::DPI(), UIScale::BaseUIScale(), LoggingVM::Bool(Utility::IsPhone()),
                                    PushNotifications::HasDeviceToken() ? "(set)" : "");
    if (std::filesystem::exists(LocalStorage::UsePPFlagPath())) {
        const LocalStorageVM::Bucket bucket = LocalStorageVM::SharedBucket();
        facts += fmt::format("PP={}\n", ShortTypeName(typeid(*bucket)));
    }
    return facts;
}

void ResetUIScale() {
    LocalStorageVM::SharedBucket()->DeleteValue(UIScale::kStorageKey);
    // Pinning today's base scale would keep it after the window moves to a screen of another size or density.
    UIScale::FollowScreen();
}

void WheelTyped(StackRef stack) {
    SignIn::CurrentPlayer().CanSpinWheel = true;
    AdsManager::Installed().RewardedInterstitialsPass = true;
    Open::CoinWheel(stack);
}

void RunThirdTests() {
    if (DebugWords::Has("Notifications")) {
        PushNotificationsLocal::CancelNotifications();
    }
}

void RunFourthTests(StackRef stack) {
    if (const auto number = DebugWords::After("ForceTestAds_")) {
        AdsManager::SetForceTestAds(SharedUtility::ParseInt(*number));
        AlertVM::DoPopup(stack, fmt::format("ForceTestAds set to {}", AdsManager::ForceTestAds()));
    }
}

Node Tool(std::string name, Action action) {
    return SecondaryButton(std::move(name), std::move(action)).Small();
}

}  // namespace

DebugMenu::Hooks& DebugMenu::Installed() {
    return RunState<Hooks>();
}

void DebugMenu::Build() {
    DialogWindow(fmt::format("Debug Menu {} {}", Version::Current, engine::Device::EngineVersion()),
                 TextArea(Text, {}, 4), TextField(DebugBox, "Debug words, separated by commas"),
                 Wrap(Tool("Test 1", [this] { RunFirstTests(); }), Tool("Test 2", [this] { RunSecondTests(); }),
                      Tool("Test 3", RunThirdTests), Tool("Test 4", [this] { RunFourthTests(Stack()); })),
                 Divider(), Tools(), Divider(), SwitchRow(DevServerToggle, "Developer server"),
                 SwitchRow(PhoneToggle, "Pretend to be a phone"),
                 FormRow("Server instance", TextField(LBFlagBox, "Any")),
                 FormRow("Edges", DropdownBox(AntiAliasingBox, {"AA: Off", "AA: 2x", "AA: 4x", "AA: 8x"})),
                 FormRow("Time scale", Row(FractionSlider(TimeScale, 0, 2, App().TimeScale).Share(),
                                           Caption(TimeScaleLabel, ZkUtility::FormatFloat(App().TimeScale, 2)))));
    MakeDraggable();
    WireSwitches();
    Text->SetText(DeviceFacts());
}

Node DebugMenu::Tools() {
    return Wrap(Tool("Go to", [this] { Stack().Controller().LaunchGoToDialog(); }),
                Tool("Show FPS", [this] { DebugTests::ShowFPSClicked(Stack()); }),
                Tool("Log tree", [this] { DebugTests::LogTree(Stack()); }),
                Tool("Cause error", [] { throw std::runtime_error("Called for by user"); }),
                SecondaryButton(StackTracesBtn, StackTracesLabel()).Small().OnClick([this] {
                    Logging::SetStackTracesEnabled(!Logging::StackTracesEnabled());
                    Refresh();
                }),
                Tool("Reset UI scale", ResetUIScale),
                Tool("List storage",
                     [this] { Text->SetText(fmt::format("{}", fmt::join(DebugStorage::ListStorage(), "\n"))); }),
                Tool("Log storage", [this] { DebugStorage::LogStorage(Stack()); }),
                Tool("Clean storage", [this] { CleanStorage(); }), Tool("Clear storage", DebugStorage::ClearStorage),
                Tool("Clear notifications", PushNotifications::ClearAllNotifications),
                SecondaryButton(OrientationBtn, OrientationLabel()).Small().OnClick([this] { ChooseOrientation(); }));
}

std::string DebugMenu::StackTracesLabel() {
    return fmt::format("Stack traces: {}", LoggingVM::Bool(Logging::StackTracesEnabled()));
}

std::string DebugMenu::OrientationLabel() {
    return "Orientation: " + Utility::OrientationName(Utility::CurrentOrientation());
}

void DebugMenu::ChooseOrientation() {
    std::vector<std::string> buttons;
    std::ranges::transform(Utility::kScreenOrientations, std::back_inserter(buttons), Utility::OrientationName);
    buttons.push_back("Cancel");
    AlertVM::DoPrompt(Stack(), "Change Screen Orientation (mobile device only)", std::move(buttons),
                      Bind([this](int chosen) {
                          if (chosen >= 0 && chosen < static_cast<int>(std::size(Utility::kScreenOrientations))) {
                              Utility::SetOrientation(Utility::kScreenOrientations[chosen]);
                              Refresh();
                          }
                      }));
}

void DebugMenu::Refresh() {
    StackTracesBtn->SetText(StackTracesLabel());
    OrientationBtn->SetText(OrientationLabel());
}

void DebugMenu::WireSwitches() {
    DebugBox->ValueChanged.Add([this] { DebugChanged(); });

    DevServerToggle->SetIsOn(VMShared::IsDevServer());
    DevServerToggle->ValueChanged.Add(VMShared::SetIsDevServer);
    PhoneToggle->SetIsOn(Utility::IsPhone());
    PhoneToggle->ValueChanged.Add(Utility::SimulateIsPhone);

    LBFlagBox->SetText(NetworkSwitches::Get().ForceLBFlagOpt.value_or(""));
    LBFlagBox->ValueChanged.Add(
        [](const std::string& flag) { NetworkSwitches::Get().ForceLBFlagOpt = SharedUtility::NullIfEmpty(flag); });

    AntiAliasingBox->SetValue(static_cast<int>(std::bit_width(static_cast<unsigned>(Graphics::AntiAliasing()) / 2)));
    AntiAliasingBox->ValueChanged.Add([](int option) {
        Graphics::SetAntiAliasing(option == 0 ? 0 : 1 << option);
        Installed().AntiAliasingChanged.Raise();
    });
    TimeScale->ValueChanged.Add([this](float scale) {
        App().TimeScale = scale;
        TimeScaleLabel->SetText(ZkUtility::FormatFloat(scale, 2));
    });
}

void DebugMenu::Append(const std::string& text) {
    Text->SetText(Text->Text() + text);
}

void DebugMenu::DebugChanged() {
    DebugWords::Set(DebugBox->Text());
    if (DebugWords::Has("wheel")) {
        WheelTyped(Stack());
    }
    if (Action& report = NetworkSwitches::Get().ReportNextSocketDisconnect;
        !report && DebugWords::Has("ReportNextSocketDisconnect")) {
        report = DebugTests::ReportSocketDisconnect;
        AlertVM::DoPopup(Stack(), "Next socket disconnect will be logged");
    }
    Installed().WordsChanged.Raise(Stack());
    FilterLog();
}

void DebugMenu::FilterLog() {
    const std::vector<std::string> wanted = DebugWords::AllAfter("Log_");
    if (wanted.empty()) {
        Logging::SetLogHandler({});
        return;
    }
    Logging::SetLogHandler(
        [wanted, append = Bind([this](const std::string& line) { Append(line + "\n"); })](std::string_view line) {
            if (std::ranges::any_of(wanted, [&](const std::string& text) { return ContainsText(line, text); })) {
                ThreadingVM::RunOnUIThread([show = append, copy = std::string(line)]() mutable { show(copy); });
            }
        });
}

void DebugMenu::RunFirstTests() {
    for (const std::string& url : DebugWords::AllAfter("UrlProgress_")) {
        MyCoroutines::StartCo(*this, TestUrlProgressCo(url));
    }
    Installed().FirstTestClicked.Raise(Stack());
    if (const auto speed = DebugWords::After("sv_");
        speed && Installed().StartVideo && Installed().StartVideo(Stack(), SharedUtility::ParseFloatOr(*speed, 1))) {
        CloseDialog();
    }
    DebugTests::RunTyped(Stack());
}

void DebugMenu::RunSecondTests() {
    if (DebugWords::Has("GoToTutorial")) {
        if (const auto game = OpenGameScene::FirstOn(Stack())) {
            game->JumpToTutorialStep(ParseIntOr(Text->Text(), 0));
        }
    } else if (DebugWords::Has("Notifications")) {
        PushNotificationsLocal::ScheduleNotification(LocalPushNotificationChannel::IdleTimeMaxed,
                                                     TimeZk::Now() + TimeSpan::FromSeconds(10), "Debug menu test",
                                                     "hi from debug menu");
    }
    if (DebugWords::Has("pick")) {
        FilePicker::SaveFile("Save file to", "somefile.txt", {'h', 'e', 'l', 'l', 'o'});
    }
    if (DebugWords::Has("bit")) {
        AlertVM::DoPopup(Stack(), fmt::format("Size = {}", sizeof(void*)));
    }
    for (const std::string& id : DebugWords::AllAfter("demo_")) {
        StartDemo(id);
    }
}

void DebugMenu::StartDemo(const std::string& id) {
    const std::string url =
        fmt::format("{}Demos/{}.json", ConfigurationVM::Settings().StaticCDNHttpRoot, UrlEncode(id));
    HttpVM::GetString({}, url, Bind([this](const std::string& scenario) {
                          if (Installed().LoadKelvScenario && Installed().LoadKelvScenario(Stack(), scenario)) {
                              CloseDialog();
                          }
                      }),
                      [stack = StackRef(Stack())](const std::string& error) {
                          AlertVM::DoPopup(stack, RichTextUtility::Literal(error));
                      });
}

void DebugMenu::CleanStorage() {
    if (!DebugBox->Text().starts_with("Fill_")) {
        Text->SetText(DebugStorage::CleanStorage());
        return;
    }
    const std::vector<std::string> pieces = quorvel::Split(DebugBox->Text(), "_");
    const int size = pieces.size() > 2 ? ParseIntOr(pieces[2], kDefaultFillSize) : kDefaultFillSize;
    MyCoroutines::StartCo(*this, FillStorage(ParseIntOr(pieces[1], 0), size));
}

Routine DebugMenu::FillStorage(int fillCount, int size) {
    for (int i = 0; i < fillCount; ++i) {
        LocalStorageVM::SharedBucket()->SetValue(fmt::format("Filled_{}", RandomUtility::RandomNumber(INT_MAX)),
                                                 RandomUtility::GenerateToken(size, size, true), true);
        Text->SetText(fmt::format("Filling size={}... {} / {} {:02.0f}%", size, i, fillCount, 100.0 * i / fillCount));
        co_yield NextFrame();
    }
    Text->SetText(fmt::format("Done filling {} size={}", fillCount, size));
}

Routine DebugMenu::TestUrlProgressCo(std::string url) {
    Text->SetText("Url: " + url);
    const WebRequest request{.Url = url};
    const std::shared_ptr<WebCall> call = SendWebRequest(request);
    while (!call->IsDone()) {
        co_yield NextFrame();
        Append(fmt::format("\nProgress={} bytes={}", call->Progress(), call->BytesReceived()));
    }
    const WebResponse& response = *call->Response();
    Append(response.Error ? "\nErr=" + *response.Error : fmt::format("\nDone len={}", response.Body.size()));
}

}  // namespace quorvel
