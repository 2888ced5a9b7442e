/*
 * Drives sound, analytics, adverts, push notifications, reminders, file picking and memory
 * cleaning, with a server whose answers the tests give by hand. Scripted providers stand in for
 * the advert network and the push service: they keep the callbacks they are given, and a test
 * calls these to play the provider's part. Outcomes are mostly noted in `Events`, often emptied
 * with `std::exchange` so that the next check sees new entries only. A restart keeps the data
 * folder but makes a new server, so the tests can tell what was stored from what was merely in
 * memory.
 */
#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/adverts/ad_provider.hpp"
#include "client/platform/adverts/ads_manager.hpp"
#include "client/platform/application/app_state.hpp"
#include "client/platform/notifications/push_notifications.hpp"
#include "client/platform/notifications/push_notifications_local.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/idle.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/platform/services/analytics.hpp"
#include "client/platform/services/audio.hpp"
#include "client/platform/services/clean_memory.hpp"
#include "client/platform/services/file_picker.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/services/audio.hpp"
#include "engine/services/browser.hpp"
#include "shared/foundation/codecs/compression_utility.hpp"
#include "shared/foundation/core/lifetime.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/map/grid_map.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/protocol/progress/level_unlockable.hpp"
#include "shared/protocol/requests/notification_requests.hpp"
#include "shared/protocol/requests/report_requests.hpp"
#include "shared/protocol/requests/sign_in_requests.hpp"
#include "shared/viewmodels/adverts/ad_manager_vm.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/pinned_maps.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/facades/files.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"
#include "tests/client/platform/online_fixture.hpp"

namespace quorvel::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

struct DeviceServices : OnlineFixture {
    std::vector<std::string> Events;

    Action Note(std::string event) {
        return [this, event] { Events.push_back(event); };
    }

    /// Whether the next few seconds make any sound.
    static bool IsAudible() {
        // Mixing moves playback on, so a call uses up what it listens to. A clip that ends within
        // this buffer is silent at the next call, which the loop over the sounds relies on.
        std::vector<std::int16_t> samples(2 * 3 * engine::AudioMixer::kSampleRate);
        Audio::Mixer().Mix(samples);
        return std::ranges::any_of(samples, [](std::int16_t sample) { return sample != 0; });
    }
};

TEST_F(DeviceServices, EverySoundHasAClipAndTheSettingsAreKept) {
    using Audio::Channel, AudioVM::Sound;
    const auto sounds = BuildDir() / "share/quorvel/Sounds";
    Audio::Init(sounds);
    EXPECT_TRUE(IsAudible());
    // The mixer is audible right after `Init`, so the music has to be off before single clips can
    // be told from silence.
    Audio::SetEnabled(Channel::Music, false);
    // Goes through the enumerators by number, so it covers them all only while they are contiguous
    // and `GameChat` is the last. A sound added after it would go unchecked.
    for (int sound = 0; sound <= static_cast<int>(Sound::GameChat); ++sound) {
        EXPECT_FALSE(IsAudible());
        AudioVM::Play(static_cast<Sound>(sound));
        EXPECT_TRUE(IsAudible()) << sound;
    }
    Audio::SetEnabled(Channel::Main, false);
    Audio::SetVolume(Channel::Critical, 0.25f);

    Restart();
    Audio::Init(sounds);
    Audio::PlayButtonTick();
    // The tick is silent because the main channel was turned off before the restart. The next
    // sound is heard, so it does not depend on that channel.
    EXPECT_FALSE(IsAudible());
    AudioVM::Play(Sound::TurnAdvance);
    EXPECT_TRUE(IsAudible());
    // 0.25 has an exact binary form, so the stored volume can be compared with plain equality.
    EXPECT_EQ(Audio::Volume(Channel::Critical), 0.25f);
}

TEST_F(DeviceServices, AnalyticsObeysTheServer) {
    Open::Kelv.Fill([this](StackRef) { Events.push_back("Idle"); });
    Analytics::Init();
    // The first start names the graphics device, which the first frame makes ready, so it goes with that frame.
    EXPECT_THAT(Server->Pending(), testing::Not(testing::Contains(Message::AnalyticsAnonAsync.Type)));
    Advance();
    const auto first = Server->Take(Message::AnalyticsAnonAsync);
    EXPECT_THAT(std::get<1>(first.Arguments), testing::StartsWith("v5.23.0 FirstStart  c=VantorStandalone id="));
    first.Answer("StartIdle");
    SignInAs(5);
    // With the answer to the first start, the server says `StartIdle` twice, yet `Idle` is noted
    // once. After `Stop`, the next tracked page sends nothing.
    for (const char* answer : {"StartIdle", "Stop"}) {
        AnalyticsVM::Track("Page");
        Server->Take(Message::AnalyticsAsync).Answer(answer);
    }
    AnalyticsVM::Track("Page");
    EXPECT_THAT(Server->Pending(), IsEmpty());
    EXPECT_THAT(Events, ElementsAre("Idle"));

    Restart();
    Analytics::Init();
    // The kept data folder makes this a repeated start. That the message is sent at all shows that
    // the `Stop` of the last run does not outlive it.
    EXPECT_EQ(std::get<1>(Server->Take(Message::AnalyticsAnonAsync).Arguments), "v5.23.0 RepeatStart");
    Settings.Server.clear();
    // A changed setting takes effect only through a restart, since the services are handed
    // `Settings` when a run starts.
    Restart();
    Analytics::Init();
    EXPECT_THAT(Server->Pending(), IsEmpty());
}

// An advert network that does nothing by itself. It counts loads and shows, and reports an event
// only when a test calls the slot's listener. `Loaded` starts as true, so an advert is ready
// unless a test says otherwise.
struct ScriptedAds : IAdProvider {
    struct Slot {
        AdListener Listener;
        int Loads = 0;
        bool Loaded = true;
        int Shows = 0;
        engine::Vector2Int Position{};
    };
    struct Ad : IAd {
        Slot& State;
        explicit Ad(Slot& state) : State(state) {}
        void Load() override { ++State.Loads; }
        bool IsLoaded() const override { return State.Loaded; }
        void Show() override { ++State.Shows; }
    };

    // The slots outlive the adverts, so the counts go on when an advert is made again for the same
    // unit. Each `Ad` holds a reference to its slot, which stays valid because a `std::map` does
    // not move its elements when others are added.
    std::map<std::string, Slot> Units;

    // Reports completion before returning, so a caller must be ready for `done` to run inside this
    // call.
    void Initialize(const std::string&, std::function<void()> done) override { done(); }
    int BannerHeight() const override { return 50; }
    std::unique_ptr<IAd> CreateFullScreen(AdTypeEnum, const std::string& unit, AdListener listener) override {
        return CreateBanner(unit, {}, listener);
    }
    std::unique_ptr<IAd> CreateBanner(const std::string& unit, engine::Vector2Int at, AdListener listener) override {
        // Only the listener and the position are replaced here. Events sent by a test therefore
        // reach the newest advert of the unit, while its counts and `Loaded` are left alone.
        Units[unit].Listener = listener;
        Units[unit].Position = at;
        return std::make_unique<Ad>(Units[unit]);
    }
};

struct Adverts : DeviceServices {
    const std::shared_ptr<ScriptedAds> Network = std::make_shared<ScriptedAds>();

    void StartOnAPhone() {
        App().Profile.System = TargetSystem::Android;
        Deployment().Adverts.Units = {
            {"android.rewarded", "R"}, {"android.interstitial", "I"}, {"android.banner", "B"}};
        AdsManager::Init(Network);
        Advance();
    }

    // Sends the events straight to the listener, in the order given, and then runs a frame so that
    // callbacks put off until then have been noted. An empty list leaves the request without any
    // word from the provider.
    void ShowRewarded(std::initializer_list<AdEvent> events) {
        AdsManager::ShowInterstitialAd(AdTypeEnum::Rewarded, Note("success"), Note("failure"));
        for (const AdEvent event : events) {
            Network->Units["R"].Listener(event, "");
        }
        Advance();
    }
};

TEST_F(Adverts, EveryRequestEndsExactlyOnce) {
    // With no provider installed, the request still ends, as a failure.
    AdsManager::Init();
    ShowRewarded({});
    EXPECT_THAT(std::exchange(Events, {}), ElementsAre("failure"));

    StartOnAPhone();
    // A reward before the close is a success and a close alone is a failure. A failure to show
    // followed by a close must count once, so the three requests leave three entries and not four.
    ShowRewarded({AdEvent::RewardEarned, AdEvent::Closed});
    ShowRewarded({AdEvent::Closed});
    ShowRewarded({AdEvent::FailedToShow, AdEvent::Closed});
    EXPECT_THAT(std::exchange(Events, {}), ElementsAre("success", "failure", "failure"));
    // Four loads fit one at the start and one more after each of the three finished requests.
    EXPECT_EQ(Network->Units["R"].Loads, 4);

    // Two requests now meet an advert that is not loaded. One of them has failed by 8000 ms and
    // the other by 9000 ms. The advert becomes ready at 8500 ms but is not shown, so `Shows` stays
    // at the 3 of the earlier requests.
    Network->Units["R"].Loaded = false;
    ShowRewarded({});
    ShowRewarded({});
    Advance(8000);
    EXPECT_EQ(Events.size(), 1u);
    Advance(500);
    Network->Units["R"].Loaded = true;
    Advance(500);
    EXPECT_THAT(Events, ElementsAre("failure", "failure"));
    EXPECT_EQ(Network->Units["R"].Shows, 3);
}

TEST_F(Adverts, ALevelShowsAnAdvertOnlyFromAProviderAndHearsHowItEnded) {
    std::vector<bool> watched;
    const auto launch = [&] {
        AdManagerVM::Launch(AdLaunchedFrom::SinglePlayerGameStart, AdTypeEnum::Interstitial,
                            [&](bool shown) { watched.push_back(shown); });
    };
    AdsManager::Init();
    launch();
    // Without a provider the answer is there as soon as `launch` returns, with no frame in
    // between.
    EXPECT_THAT(std::exchange(watched, {}), ElementsAre(false));

    StartOnAPhone();
    launch();
    EXPECT_EQ(Network->Units["I"].Shows, 1);
    // Showing the advert is not yet an answer. The level hears true once the advert is closed, and
    // false if it could not be shown.
    EXPECT_THAT(watched, IsEmpty());
    Network->Units["I"].Listener(AdEvent::Closed, "");
    Advance();
    launch();
    Network->Units["I"].Listener(AdEvent::FailedToShow, "");
    Advance();
    EXPECT_THAT(watched, ElementsAre(true, false));
}

TEST_F(Adverts, TheBannerIsCentredRetriedAndRespectsAdFreeTime) {
    Stage.SetScreen({.Size = {1080, 1920}, .Dpi = 306.14f});
    // Starts at a value that is no valid height, so a missing notification cannot pass for a
    // reserved space of 0.
    float reserved = -1;
    AdsManager::Installed().TopSpaceReservedForAds.Add([&](float pixels) { reserved = pixels; });
    AdsManager::Installed().Tabs = [] { return std::vector<AdsManager::TabContents>(1); };
    StartOnAPhone();
    AdsManager::RefreshBannerAds();
    ScriptedAds::Slot& banner = Network->Units["B"];
    // Equal margins of 110 on a screen 1080 wide leave 1080 - 2 * 110 = 860 pixels for the banner.
    EXPECT_EQ(banner.Position, engine::Vector2Int(110, 0));
    EXPECT_EQ(reserved, 100);

    banner.Listener(AdEvent::FailedToLoad, "No fill");
    // This frame takes in the failure, and the retry counts from here: nothing after 1299 ms, a
    // second load at 1300 ms.
    Advance();
    Advance(1299);
    EXPECT_EQ(banner.Loads, 1);
    Advance(1);
    EXPECT_EQ(banner.Loads, 2);

    banner.Listener(AdEvent::FailedToLoad, "No fill");
    Advance();
    // The banner has just failed again, so a retry is outstanding when the minute without adverts
    // begins.
    SignInAs(5).ShowAdsMC = true;
    SignIn::CurrentPlayer().AdFreePlayUntil = TimeZk::Now() + TimeSpan::FromMinutes(1);
    AdsManager::RefreshBannerAds();
    // The minute is over after 61 seconds, but neither its end nor the outstanding retry brings
    // the banner back: no space is reserved and `Loads` is still 2. It takes another refresh to
    // reserve the space again.
    Advance(61'000);
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(banner.Loads, 2);
    AdsManager::RefreshBannerAds();
    EXPECT_EQ(reserved, 100);

    // Applying the reward gives the space back at once, without a refresh or a frame.
    ApplyAdFreePlay{.NumDays = 7}.Apply(SignIn::CurrentPlayer());
    EXPECT_EQ(reserved, 0);
}

// Keeps the two callbacks so that a test can deliver tokens and messages itself. One object serves
// several runs: each `Init` listens again and replaces the callbacks of the run before.
struct ScriptedPush : IPushProvider {
    std::function<void(const std::string&)> Token;
    std::function<void(const PushMessage&)> Message;

    void Listen(std::function<void(const std::string&)> token,
                std::function<void(const PushMessage&)> message) override {
        Token = token;
        Message = message;
    }
};

TEST_F(DeviceServices, TheDeviceIsRegisteredForPushesUntilThePlayerSignsOut) {
    const auto service = std::make_shared<ScriptedPush>();
    PushNotifications::Init(service);
    // The token arrives while nobody is signed in and is not sent again after the restart, so
    // registering the device later depends on its having been stored. As the token is `kSecret`,
    // the end of each run also checks that it was not logged.
    service->Token(kSecret);
    Restart();
    PushNotifications::Init(service);
    SignInAs(5);
    PushNotifications::MinuteUpdate();
    const auto call = Server->Take(Message::ChangePushNotificationsAsync);
    EXPECT_EQ(std::get<1>(call.Arguments), "Firebase|s3cret");
    call.Answer();
    // The server has confirmed the registration, so the next minute has nothing to send.
    PushNotifications::MinuteUpdate();
    EXPECT_THAT(Server->Pending(), IsEmpty());

    SignInUtility::SignOut(Stack);
    // The server ends this device's token, and no other.
    const auto signedOut = Server->Take(Message::SignOutAsync);
    EXPECT_FALSE(std::get<1>(signedOut.Arguments));
    signedOut.Answer();
    Server->Take(Message::RemovePushNotificationDeviceAsync).Answer();
    // The new player already has this very device on the list, but disabled. The minute update
    // must leave that choice alone and not register the device again.
    SignInAs(6).SetPushNotificationDevices({{"Firebase|s3cret", {.Disabled = true}}});
    PushNotifications::MinuteUpdate();
    EXPECT_THAT(Server->Pending(), IsEmpty());
}

TEST_F(DeviceServices, EachPushGoesToItsScreenOnce) {
    const auto service = std::make_shared<ScriptedPush>();
    PushNotifications::Init(service);
    SignInAs(5);
    auto& hooks = PushNotifications::Installed();
    // Game 1 counts as open already: a true result means that the push was dealt with by
    // refreshing, and no screen opens.
    hooks.RefreshOpenGame = [](GameIDType id) { return id == GameIDType(1); };
    hooks.QuickmatchWaitingScenes = [] {
        // Stands for a scene waiting for game 2. It keeps that game to itself and calls `notOurs`
        // for the others, which lets the push go on and open its game.
        return std::vector<PushNotifications::Hooks::QuickmatchCheck>{
            [](GameIDType id, const Action& notOurs) { id == GameIDType(2) ? void() : notOurs(); }};
    };
    Open::MultiPlayerGame.Fill([this](StackRef, GameIDType id, auto...) { Events.push_back("Game " + id.ToString()); });
    Open::Tournament.Fill([this](StackRef, int) { Events.push_back("Tournament"); });
    engine::Browser::SetOpener([this](const std::string& url) { Events.push_back(url); });
    // Returns what this one push caused and empties `Events`, so the checks do not build on each
    // other.
    const auto push = [&](const char* id, bool opened, Dictionary<std::string, std::string> data) {
        service->Message({.MessageId = id, .NotificationOpened = opened, .Data = data});
        return std::exchange(Events, {});
    };

    EXPECT_THAT(push("a", true, {{"GameID", "1"}}), IsEmpty());
    EXPECT_THAT(push("b", true, {{"GameID", "2"}}), IsEmpty());
    EXPECT_THAT(push("c", true, {{"GameID", "3"}}), ElementsAre("Game 3"));
    // The same message ID again is a repeat and does nothing. Six days later the ID is no longer
    // remembered, and the push opens its game once more.
    EXPECT_THAT(push("c", true, {{"GameID", "3"}}), IsEmpty());
    Clock.Advance(TimeSpan::FromDays(6));
    EXPECT_THAT(push("c", true, {{"GameID", "3"}}), ElementsAre("Game 3"));
    // A game ID that is not a number is passed over and the tournament is used instead. The odd
    // start date does not keep it from opening.
    EXPECT_THAT(push("d", true, {{"GameID", "x"}, {"TournamentID", "4"}, {"TournamentStartDate", "-1"}}),
                ElementsAre("Tournament"));
    EXPECT_THAT(push("e", true, {{"Url", "https://news.example/"}}), ElementsAre("https://news.example/"));
    // A push that arrives without being tapped opens no page. The next one is tapped, but its
    // address is a local file, which is not handed to the browser.
    EXPECT_THAT(push("f", false, {{"Url", "https://news.example/"}}), IsEmpty());
    EXPECT_THAT(push("g", true, {{"Url", "file:///etc/passwd"}}), IsEmpty());
    EXPECT_THAT(push("h", false, {{"GameID", "5"}, {"GameAlert", "Your turn"}}), IsEmpty());
    // A push with an alert that was not tapped asks first, and the first choice opens the game.
    // That this prompt is number 0 also shows that none of the pushes before it asked anything.
    Prompts.at(0).Chosen(0);
    EXPECT_THAT(Events, ElementsAre("Game 5"));
}

TEST_F(DeviceServices, APushAboutARealTimeTournamentAsksForItsCountdownInLocalTime) {
    const auto service = std::make_shared<ScriptedPush>();
    PushNotifications::Init(service);
    SignInAs(5);
    Open::Tournament.Fill([this](StackRef, int id) { Events.push_back(fmt::format("Tournament {}", id)); });
    Lifetime listening;
    PushNotifications::Installed().ShowTournamentBanner.Add(listening, [this](int id, const std::string& name,
                                                                              DateTime start) {
        // The push carries UTC ticks, while the start is measured here against `Now()`. The result
        // is 4 minutes only if the start has been brought to the same clock as `Now()`.
        Events.push_back(fmt::format("Banner {} {} in {} minutes", id, name, (start - TimeZk::Now()).TotalMinutes()));
    });
    const DateTime start = TimeZk::UtcNow() + TimeSpan::FromMinutes(4);
    service->Message({.MessageId = "a",
                      .NotificationOpened = true,
                      .Data = {{"TournamentID", "9"},
                               {"TournamentName", "Cup"},
                               {"TournamentStartDate", std::to_string(start.Ticks())}}});
    EXPECT_THAT(std::exchange(Events, {}), ElementsAre("Banner 9 Cup in 4 minutes", "Tournament 9"));
    // Neither tapped nor given a start date, this push brings up no banner and opens no
    // tournament.
    service->Message({.MessageId = "b", .NotificationOpened = false, .Data = {{"TournamentID", "9"}}});
    EXPECT_THAT(Events, IsEmpty());
}

TEST_F(DeviceServices, RemindersShowWhenDueUnlessCancelled) {
    const auto remind = [](const char* title, int minutes) {
        PushNotificationsLocal::ScheduleNotification(LocalPushNotificationChannel::MortarLoaded,
                                                     TimeZk::Now() + TimeSpan::FromMinutes(minutes), title, "");
    };
    // Counts the reminders by the log line each one leaves. The log buffer is never emptied here,
    // so the count is a running total.
    const auto shown = [] {
        return SharedUtility::NumOccurancesOf(Logging::GetBuffer(), "Received notification: ID=");
    };
    remind("Cancelled", 1);
    // Cancelling affects what is scheduled so far, so it has to come before the reminder that
    // should still show.
    PushNotificationsLocal::CancelNotifications();
    remind("Past", -1);
    remind("Due", 90);
    // After 89 minutes the cancelled reminder would have been due for 88, and the one set in the
    // past has not been shown late. One more minute reaches the 90 of the last reminder exactly.
    Advance(89 * 60'000);
    EXPECT_EQ(shown(), 0);
    Advance(60'000);
    EXPECT_EQ(shown(), 1);
}

TEST_F(DeviceServices, AnExportGoesStraightToTheChosenFile) {
    // The preset path answers both dialogs, so the import reads back what the export wrote, and
    // the suggested name `Other.svg` is not used.
    FilePicker::SetPathForTests(Data.Path() / "map.svg");
    FilePicker::SaveFile("Export", "Other.svg", {1, 2, 3});
    Bytes read;
    FilePicker::BrowseForFile("Import", ".svg", [&](Bytes bytes) { read = bytes; });
    Advance();
    EXPECT_THAT(read, ElementsAre(1, 2, 3));
}

TEST_F(DeviceServices, OnlyStrayObjectsAreCleanedAway) {
    using engine::Handle, engine::Object;
    Object& world = Object::Create("WorldRoot_SC_1");
    // Handles are needed because the sweep destroys some of these objects: a handle then turns
    // false, where a reference would dangle. The four cover owned and stray objects, both below
    // the world root and at the top level.
    const Handle<Object> owned = Object::Create("Owned", &world), strayChild = Object::Create("Stray", &world),
                         ownedRoot = Object::Create("Owned"), strayRoot = Object::Create("Stray");
    CleanMemory::Installed().IsOwned = [](const Object& object) { return object.Name() == "Owned"; };
    CleanMemory::CleanRoot();
    EXPECT_TRUE(owned && ownedRoot);
    EXPECT_FALSE(strayChild || strayRoot);
}

/// A drawing of one byte, which the sweep never looks into.
struct OneByteVision : IVision {
    std::vector<const IVisionSprite*> GetSprites() const override { return {}; }
    int GetVisionRevision() const override { return 1; }
    int GetWidth() const override { return 1; }
    int GetHeight() const override { return 1; }
    MapVisionType VisionType() const override { return MapVisionType::UCustom; }
};

TEST_F(DeviceServices, TheMapSweepKeepsTheMapsAskedForOnShowAndPinnedAndLeavesEveryStoredDrawing) {
    ConfigurationVM::SetSaveMapsOnDiskOverride([] { return true; });
    // The built-in resources answer with nothing, so the details and the drawings have to come
    // from local storage, where the loop below puts them.
    ResourcesVM::Init({.TryGetBinary = [](StackRef, const std::string&, ResourcesVM::Continuation cont) { cont({}); },
                       .MapAndVisionsInResources = [] { return std::vector<MapIDType>(); }});
    VisionCacheManager::Init({.VantorVisionType = [](const MapDetails*) { return MapVisionType::UCustom; },
                              .ReadVision = [](ByteSpan, MapVisionType) { return std::make_shared<OneByteVision>(); }});
    // Each map has a different claim to stay: 61 is passed to the sweep, 62 is reported as on
    // show, 63 is pinned, and 64 has none.
    const std::vector<MapIDType> ids{MapIDType(61), MapIDType(62), MapIDType(63), MapIDType(64)};
    int loaded = 0;
    for (const MapIDType id : ids) {
        MapDetails map = CreateGridMap({.Territories = 2, .ID = id});
        map.StateForClient = MapState::Public;
        MapDetailsCacheManager::ForceCacheInLocalStorage(std::span(&map, 1));
        // Stored under the key by which the vision cache looks it up, and compressed as it
        // expects. The content does not matter, since `ReadVision` ignores the bytes.
        LocalStorageVM::SharedBucket()->SetValue(VisionCacheManager::CacheKey(id, MapVisionType::UCustom),
                                                 CompressionUtility::CompressBytes(Bytes{1}), true);
        MapDetailsCacheManager::GetMap(id, [this, &loaded](std::shared_ptr<const MapDetails> got) {
            VisionCacheManager::TryGetVision(
                Stack, std::move(got), std::nullopt, [&loaded](VisionPtr) { ++loaded; }, MapDetailsCacheManager::Raise);
        });
    }
    RunUntil([&] { return loaded == 4; });
    // All four maps must be in memory before the sweep, or the absence of 64 afterwards would
    // prove nothing.
    ASSERT_THAT(MapDetailsCacheManager::MapsInMemory(), testing::UnorderedElementsAreArray(ids));
    ASSERT_THAT(VisionCacheManager::MapsInMemory(), testing::UnorderedElementsAreArray(ids));

    PinnedMapsVM::KelvPin.Set({MapIDType(63)});
    CleanMemory::Installed().CollectMapsInUse.Add([](HashSet<MapIDType>& shown) { shown.insert(MapIDType(62)); });
    CleanMemory::CleanMaps({MapIDType(61)});
    const auto kept = testing::UnorderedElementsAre(MapIDType(61), MapIDType(62), MapIDType(63));
    EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), kept);
    EXPECT_THAT(VisionCacheManager::MapsInMemory(), kept);
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr("CleanMaps: MapsInUse=61,62,63 visionCache="));
    EXPECT_THAT(Logging::GetBuffer(), testing::HasSubstr(" removingFromCache=64"));
    EXPECT_FALSE(MapDetailsCacheManager::IsInCache(MapIDType(64), true)) << "its stored details are deleted";
    EXPECT_TRUE(VisionCacheManager::IsInCache(MapIDType(64), true)) << "its stored drawing stays";

    // Once nothing asks for them, only the pinned map stays.
    CleanMemory::Installed().CollectMapsInUse = {};
    CleanMemory::CleanMaps();
    EXPECT_THAT(MapDetailsCacheManager::MapsInMemory(), ElementsAre(MapIDType(63)));
    EXPECT_THAT(VisionCacheManager::MapsInMemory(), ElementsAre(MapIDType(63)));
    EXPECT_TRUE(MapDetailsCacheManager::IsInCache(MapIDType(63), true));
}

}  // namespace
}  // namespace quorvel::test
