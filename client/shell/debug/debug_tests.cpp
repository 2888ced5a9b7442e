#include "client/shell/debug/debug_tests.hpp"

#include <ctime>

#include <nlohmann/json.hpp>

#include "client/platform/account/client_side_achievement_vm.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/debug_switches.hpp"
#include "client/platform/logging/error_handler.hpp"
#include "client/platform/network/http_request.hpp"
#include "client/platform/network/socket_io_manager.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/platform/storage/local_storage.hpp"
#include "client/shell/debug/debug_menu.hpp"
#include "client/shell/debug/debug_storage.hpp"
#include "client/shell/notices/notice_hooks.hpp"
#include "client/shell/open_game_scene.hpp"
#include "client/ui/dialogs/alert.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/dump.hpp"
#include "engine/loop/frame_loop.hpp"
#include "engine/platform/memory.hpp"
#include "engine/platform/window.hpp"
#include "engine/services/files.hpp"
#include "engine/world/camera.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/markup/bbcode.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/time/time_zone.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/messaging/client_platform.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel::DebugTests {
namespace {

using namespace engine;
using LoggingVM::Log;
using SharedUtility::ParseInt;

/// A thread with many pictures in its posts.
constexpr int kImageTestDiscussion = 596510;

class FPSCounter final : public View {
    void Build() override {
        Content(Caption(_label, "... fps").RightAligned());
        Owner().RectTransform().Pin({1, 1});
        Owner().RectTransform().SetSize({100, 30});
    }

    void Update() override {
        ++_frames;
        if (const double seconds = _sinceShown.Elapsed().TotalSeconds(); seconds >= 0.5) {
            _label->SetText(fmt::format("{} fps", RoundHalfEven(std::exchange(_frames, 0) / seconds)));
            _sinceShown.Restart();
        }
    }

    LabelRef _label;
    Stopwatch _sinceShown;
    int _frames = 0;
};

/// What a test is run with: the menu's stack, and the rest of the word after the test's name.
struct Call {
    StackRef Stack;
    std::string Rest;
};

struct Test {
    std::string_view Word;
    void (*Run)(const Call&);
    bool TakesValue = false;
};

DirectionalLight& LightOf(const Call& call) {
    return ControllerOf(call.Stack).WorldRoot().RequireInChildren<DirectionalLight>();
}

void RotateLight(const Call& call) {
    std::vector<std::string> angles = quorvel::Split(call.Rest, "_");
    angles.resize(3);
    const auto angle = [&](int axis) { return SharedUtility::ParseFloatOr(angles[axis], 0); };
    LightOf(call).Owner().Transform().SetLocalRotation(EulerRotation({angle(0), angle(1), angle(2)}));
}

void SetFramerate(const Call& call) {
    int& rate = FrameLoop::Current().TargetFrameRate;
    rate = SharedUtility::ParseIntOr(call.Rest, rate);
}

void PickFile(const Call& call) {
    FilePicker::BrowseForFile("Pick a file", ".txt", [stack = call.Stack](const Bytes& file) {
        AlertVM::DoPopup(stack, "Got " + RichTextUtility::Literal(AsText(file)));
    });
}

void TestWaitDialog(const Call& call) {
    TimerVM::Delay("DebugMenu", 5000, WaitDialogVM::During(call.Stack, "Testing...", "DebugMenu", [] {}));
}

void RefreshForcePolling(const Call&) {
    ConfigurationVM::Settings().TransportOpt =
        DebugWords::Has("ForcePolling") ? std::optional("xhr-polling") : std::nullopt;
}

void ReportSocketLog(const Call& call) {
    Log("DebugMenu", "ReportSocketLog clicked by user");
    const auto game = OpenGameScene::FirstOn(call.Stack);
    Assert::Fatal(game && game->GameIDOpt(), "No active game");
    ErrorHandler::ReportSocketLog(call.Stack, *game->GameIDOpt());
}

void ShowAd(AdTypeEnum type) {
    AdsManager::ShowInterstitialAd(
        type, [] { Log("ShowInterstitialAd", "Success"); }, [] { Log("ShowInterstitialAd", "Failure"); });
}

/// Loads the pictures of a forum thread into an alert, to see how many a screen can take.
void TestImages(const Call& call) {
    const std::vector<std::string> values = quorvel::Split(call.Rest, "_");
    Assert::Fatal(values.size() >= 4, "TestImages needs skip_take_addObject_addImage");
    const int skip = ParseInt(values[0]);
    const int take = ParseInt(values[1]);
    const bool addObject = SharedUtility::ParseBool(values[2]);
    const bool addImage = SharedUtility::ParseBool(values[3]);
    const StackRef stack = call.Stack;
    const auto show = [=](Reply<std::optional<DiscussionForClient>> reply) {
        std::string posts;
        for (const DiscussionPost& post : reply.Require().Discussion.Posts) {
            posts += post.Text + "\n";
        }
        std::vector<BBCode::Chunk> images =
            BBCode::TransformToRichText(posts, true, Utility::ColorToHexString(Theme::kPostLink.ToBytes()));
        std::erase_if(images, [](const BBCode::Chunk& chunk) { return !chunk.IsImage || chunk.Content.empty(); });
        Alert* alert = Alert::Create(stack, {.Message = "testing", .Buttons = {"Close"}});
        if (!alert) {
            return;
        }
        Object& holder = *alert->Text->Owner().Parent();
        Log("DebugMenu", "Taking {} after skipping {} of {}", take, skip, images.size());
        const auto chosen = images | std::views::drop(skip) | std::views::take(take);
        for (const BBCode::Chunk& image : chosen) {
            if (!addObject) {
                continue;
            }
            ImageRef picture;
            Node(Picture(picture).Aspect(4.f / 3).Named("BBCodeImage")).AddTo(holder);
            if (addImage && NoticeHooks::Installed().SetSpriteFromUrl) {
                NoticeHooks::Installed().SetSpriteFromUrl(*picture, image.Content);
            }
        }
    };
    Message::GetDiscussionAsync(SignIn::AuthOpt(), DiscussionIDType(kImageTestDiscussion), 0,
                                Discussion::MaxPostsPerPage, true,
                                WaitDialogVM::During(stack, "Getting discussion...", "TestImages", show));
}

void SetDebugSettings(const Call& call) {
    const JsonValue settings = JsonValueUtility::Parse(call.Rest);
    DebugSettings::Set(&JsonValueUtility::AsObjectOrThrow(settings));
    Shell().ScreenLayoutChanged.Raise();
}

/// Each of these runs if it was typed.
constexpr Test kEvery[] = {
    {"RotateLight_", RotateLight, true},
    {"EnableLight_", [](const Call& call) { LightOf(call).SetEnabled(SharedUtility::ParseBool(call.Rest)); }, true},
    {"Framerate_", SetFramerate, true},
    {"dt_", [](const Call& call) { Input().Pointers().DragThreshold = static_cast<float>(ParseInt(call.Rest)); }, true},
    {"ReportSocketDisconnect", [](const Call&) { ReportSocketDisconnect(); }},
    {"PushChat", [](const Call& call) { Open::ChatRoomAsScene(call.Stack); }},
    {"pick", PickFile},
    {"TestImages_", TestImages, true},
};

void SetSnapshotsDebug(bool keep) {
    if (const auto& set = DebugMenu::Installed().SetSnapshotsDebug) {
        set(keep);
    }
}

/// A size typed as the width, an "x" and the height.
void SetResolution(const Call& call) {
    const std::size_t cross = call.Rest.find('x');
    if (cross == std::string::npos) {
        throw std::invalid_argument("SetRes_ wants <width>x<height>, not " + call.Rest);
    }
    const Vector2Int size{ParseInt(call.Rest.substr(0, cross)), ParseInt(call.Rest.substr(cross + 1))};
    if (size.x <= 0 || size.y <= 0) {
        throw std::invalid_argument("SetRes_ wants a positive size, not " + call.Rest);
    }
    FrameLoop::Current().Window().SetWindowedSize(size);
}

/// Of these only the first that was typed runs.
constexpr Test kFirst[] = {
    {"gc", [](const Call&) { GiveBackFreedMemory(); }},
    {"tz",
     [](const Call&) {
         // The zone is read again, as after the device's zone was changed in its settings.
         tzset();
         TimeZoneChanged();
         Log("DebugMenu", "TZ: Now={} UtcNow={}", ToString(TimeZk::Now()), ToString(TimeZk::UtcNow()));
     }},
    {"ach1", [](const Call&) { ClientSideAchievementVM::Award(AchievementEnum::KelvConquerTerritory10M); }},
    {"ach2", [](const Call&) { ClientSideAchievementVM::Award(AchievementEnum::KelvConquerTerritory100M); }},
    {"Plat", [](const Call& call) { ZkUtility::SetClientPlatform(static_cast<Platform>(ParseInt(call.Rest))); }, true},
    {"SetRes_", SetResolution, true},
    {"oom", [](const Call&) { DebugStorage::CauseOOM(); }},
    {"clearnotif", [](const Call&) { PushNotifications::ClearAllNotifications(); }},
    {"testwait", TestWaitDialog},
    {"snapshotsdebug_on", [](const Call&) { SetSnapshotsDebug(true); }},
    {"snapshotsdebug_off", [](const Call&) { SetSnapshotsDebug(false); }},
    {"pp_on",
     [](const Call&) { WriteFileAtomically(LocalStorage::UsePPFlagPath(), AsBytes(ToString(TimeZk::Now()))); }},
    {"pp_off", [](const Call&) { std::filesystem::remove(LocalStorage::UsePPFlagPath()); }},
    {"RefreshForcePolling", RefreshForcePolling},
    {"clean", [](const Call&) { CleanMemory::CleanMaps(); }},
    {"ReportSocketLog", ReportSocketLog},
    {"TestBannerAd", [](const Call&) { AdsManager::ShowOrHideBannerAds(true, true); }},
    {"TestInterstitial", [](const Call&) { ShowAd(AdTypeEnum::Interstitial); }},
    {"TestRewardedAd", [](const Call&) { ShowAd(AdTypeEnum::Rewarded); }},
    {"SetUpForRecording",
     [](const Call& call) {
         if (const auto& setUp = DebugMenu::Installed().SetUpForRecording) {
             setUp(call.Stack);
         }
     }},
    {"SetDebugSettings_", SetDebugSettings, true},
    // After every word above, so that none of them is passed over for it.
    {"RandomizeColor",
     [](const Call& call) {
         if (const auto& randomize = DebugMenu::Installed().RandomizeColor) {
             randomize(call.Stack);
         }
     }},
};

bool RunIfTyped(const Test& test, StackRef stack) {
    const std::optional<std::string> rest = DebugWords::After(test.Word);
    const bool typed = test.TakesValue ? rest.has_value() : DebugWords::Has(test.Word);
    if (typed) {
        test.Run({stack, *rest});
    }
    return typed;
}

void ReportWsInfo(StackRef stack, const std::string& reply) {
    Log("ReportSocketDisconnect", "WsInfo success ret={} -NoTruncate-", reply);
    ErrorHandler::Report(stack, {.Condition = "ReportSocketDisconnect"}, reply, [stack, reply](bool sent) {
        Assert::Fatal(sent, "Socket disconnect log failed to report");
        AlertVM::DoPopup(stack, ContainsText(reply, "ReportSocketDisconnectSuccess")
                                    ? "Socket disconnect logged"
                                    : "Socket disconnect log failed, please try again");
    });
}

}  // namespace

void RunTyped(StackRef stack) {
    for (const Test& test : kEvery) {
        RunIfTyped(test, stack);
    }
    for (const Test& test : kFirst) {
        if (RunIfTyped(test, stack)) {
            break;
        }
    }
}

void ReportSocketDisconnect() {
    const StackRef stack = StackOf({});
    const std::string requestID = RandomUtility::GenerateToken(14, 19, true);
    Log("ReportSocketDisconnect", "Starting reqID={}", requestID);

    // Not through HttpVM, which logs the address: this one holds the socket's session.
    const std::string url =
        fmt::format("{}WsInfo?ReportSocketDisconnect={}|{}", ConfigurationVM::Settings().HttpRoot,
                    UrlEncode(SocketIOManager::Get().SessionID().value_or("")), UrlEncode(requestID));
    HttpRequest{.Url = url, .Method = "GET"}.StartRequest([stack](const HttpResult& result) {
        if (result.ErrorMessage) {
            Log("ReportSocketDisconnect", "Failed with {}", *result.ErrorMessage);
            AlertVM::DoPopup(stack, "Socket disconnect log failed to send.  Error=" +
                                        RichTextUtility::Literal(*result.ErrorMessage));
        } else {
            ReportWsInfo(stack, std::string(AsText(result.Response)));
        }
    });
}

void LogTree(StackRef stack) {
    ErrorHandler::Report(stack, {.Condition = "LogTree", .Marker1 = ""}, Utility::DumpTree(true, false),
                         [stack](bool sent) { AlertVM::DoPopup(stack, sent ? "Success" : "Failure"); });
}

void ShowFPSClicked(StackRef stack) {
    Object& overlays = ControllerOf(stack).Overlays();
    if (const auto* counter = overlays.GetInChildren<FPSCounter>()) {
        counter->Owner().Destroy();
    } else {
        CreateView<FPSCounter>(&overlays);
    }
}

}  // namespace quorvel::DebugTests
