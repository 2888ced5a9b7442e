#include "client/screens/clans/wars/clan_war_scene.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/account/sign_in_utility.hpp"
#include "client/screens/clans/wars/clan_war_lists.hpp"
#include "client/screens/clans/wars/clan_war_map.hpp"
#include "client/screens/clans/wars/clan_war_rewards.hpp"
#include "client/screens/clans/wars/clan_war_timeslot.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/image_utility.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/random.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/rounding.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/protocol/requests/clan_war_requests.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// The size that a season's picture takes in the list, in the proportions the server draws it.
constexpr float kThumbWidth = 100;
constexpr float kThumbHeight = 57;
/// The season's picture on its page.
constexpr float kPageThumbWidth = 280;
constexpr float kPageThumbHeight = 160;
constexpr float kViewWidth = 70;

}  // namespace

std::string ClanWarScene::ThumbnailUrl(int warID, int rev) {
    return ConfigurationVM::Settings().DynamicCDNHttpRoot + ClanWar::MakeThumbnail(warID, rev).Path;
}

void NudgeStaleClanWar(const ClanWar& war, const char* area) {
    if (!ServerTimeVM::Available()) {
        return;
    }
    const double overdue = (war.NextUpdateDate.ToUniversalTime() - ServerTimeVM::UtcNow()).TotalMinutes();
    if (overdue < RandomUtility::RandomNumberBetweenF(-2, -6)) {
        LoggingVM::Log(area, "Clan war is not updated, issuing update ourselves");
        Message::UpdateClanWarAsync([](const Reply<>& reply) {
            LoggingVM::Log("ClanWarScene", "Clan war update done, err={}",
                           reply.Error ? ToString(reply.Error->ErrorType) : std::string("null"));
        });
    }
}

// The list of seasons.

ClanWarsScene::ClanWarsScene(StackRef stack, std::vector<ClanWarInfo> seasons)
    : Screen(stack, "Clan Wars"), _seasons(std::move(seasons)) {}

void ClanWarsScene::Init(StackRef stack) {
    Message::GetClanWarsAsync(WaitDialogVM::During(stack, "Getting seasons...", "GetClanWars",
                                                   [stack](Reply<std::optional<std::vector<ClanWarInfo>>> reply) {
                                                       std::vector<ClanWarInfo> seasons = reply.Require();
                                                       std::ranges::sort(seasons, {}, &ClanWarInfo::WarID);
                                                       PushScreen<ClanWarsScene>(stack, std::move(seasons));
                                                   }));
}

void ClanWarsScene::LoadSeason(int warID) {
    ClanWarScene::Init(warID, Stack());
}

void ClanWarsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()), List().As(MainContainer));
    if (_seasons.empty()) {
        Paragraph("No Clan War seasons yet.  Check back later.").AddTo(*MainContainer);
    }
    for (const ClanWarInfo& season : _seasons) {
        ImageRef thumbnail;
        ObjectRef winnerRow;
        // A season whose picture the server has not drawn shows the clan wars' emblem instead.
        const bool drawn = season.ThumbnailRev > 0;
        ListRow(
            drawn ? Picture(thumbnail).Size(kThumbWidth, kThumbHeight).Radius(Theme::kControlRadius).Named("Thumbnail")
                  : IconTile("shield").Named("Thumbnail"),
            PrimaryButton("View", Bind([this, id = season.WarID] { LoadSeason(id); })).Small().MinWidth(kViewWidth),
            Column(Paragraph(ClanWar::SeasonName(season.WarID)).Bold(),
                   season.WinningClanNameOpt ? Row().As(winnerRow).Gap(Theme::kItemGap) : Caption("In progress"))
                .Gap(Theme::kTightGap)
                .Grow())
            .Named("row")
            .AddTo(*MainContainer);
        if (drawn) {
            ImageUtility::SetSpriteFromUrl(*thumbnail, ClanWarScene::ThumbnailUrl(season.WarID, season.ThumbnailRev));
        }
        if (season.WinningClanNameOpt && season.WinningClanOpt) {
            MiniProfile::AddClanIcon(Stack(), *season.WinningClanOpt, *season.WinningClanNameOpt,
                                     season.WinningClanIconIncre.value_or(0), *winnerRow, false);
            Caption(RichTextUtility::Literal("Won by " + *season.WinningClanNameOpt)).AddTo(*winnerRow);
        }
    }
}

// One season.

ClanWarScene::ClanWarScene(StackRef stack, std::optional<int> clanWarID, std::optional<int> timeslotOverOpt)
    : Screen(stack, "Clan War"), _clanWarID(clanWarID), _timeslotOverOpt(timeslotOverOpt) {}

void ClanWarScene::Init(std::optional<int> clanWarID, StackRef stack, std::optional<int> timeslotOverOpt) {
    ClanWarScene& scene = MakeScreen<ClanWarScene>(stack, clanWarID, timeslotOverOpt);
    scene.Refresh(true, scene.Bind([&scene] { scene.SetUp(); }));
}

void ClanWarScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(CardPanel(Row(Picture(Thumbnail)
                                 .Size(kPageThumbWidth, kPageThumbHeight)
                                 .Radius(Theme::kControlRadius)
                                 .Named("Thumbnail"),
                             Column(Heading({HeaderLabel, ""}), Paragraph({StatusLabel, ""}).Bold(),
                                    Paragraph({YourClanStatusLabel, ""}), Caption({SettingsLabel, ""}))
                                 .Gap(Theme::kTightGap)
                                 .Grow())
                             .Gap(Theme::kGroupGap)),
               CardPanel(Row(Glyph("schedule"), Paragraph({ActiveTimeslotLabel, ""}).Grow(),
                             PrimaryButton(ActiveTimeslotBtn, "Join timeslot").WithIcon("login")))
                   .As(ActiveTimeslotContainer),
               Section("This season",
                       List(NavigationRow(MapBtn, "map", "War map", "The territories each clan has earned"),
                            NavigationRow(RewardsBtn, "redeem", "Rewards", "What territories and final ranks earn"),
                            NavigationRow(NotifyMeBtn, "notifications", "Notify me",
                                          "Be told when the timeslots you choose go live"))),
               Section("More", List(NavigationRow(AllSeasonsBtn, "history", "All seasons"),
                                    NavigationRow(WikiBtn, "help", "How clan wars work"))))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
}

std::string ClanWarScene::YourClanText(int territories, int winsNeeded) {
    return fmt::format("Your clan has earned {} {} and will earn its next in {} more win{}", territories,
                       territories == 1 ? "territory" : "territories", winsNeeded, winsNeeded == 1 ? "" : "s");
}

std::string ClanWarScene::SettingsText(int minutesBetweenTimeslots) {
    const int hours = SharedUtility::RoundF(static_cast<float>(minutesBetweenTimeslots) / 60.0f);
    return "Timeslots occur every " + (hours == 1 ? std::string("hour") : fmt::format("{} hours", hours));
}

bool ClanWarScene::InRefreshWindow(TimeSpan timeLeft, int minutesBetweenTimeslots) {
    const double left = timeLeft.TotalMinutes();
    return left > minutesBetweenTimeslots - kRefreshWindowMinutes && left < minutesBetweenTimeslots;
}

void ClanWarScene::Refresh(bool startInterval, Action cont) {
    Message::GetClanWarAsync(
        SignIn::AuthOpt(), _clanWarID,
        WaitDialogVM::During(Stack(), "Getting clan war...", "GetClanWar",
                             Bind([this, startInterval, cont](Reply<std::optional<GetClanWarReturn>> reply) {
                                 if (reply.Is(ErrorTypes::KeyNotFound) || (!reply.Error && !reply.Value)) {
                                     if (_clanWarID) {
                                         AlertVM::DoPopup(Stack(), "Clan war not found");
                                     } else {
                                         ClanWarsScene::Init(Stack());
                                     }
                                     if (!_loaded) {
                                         Owner().Destroy();
                                     }
                                     return;
                                 }
                                 if (reply.Error && !_loaded) {
                                     Owner().Destroy();
                                 }
                                 _data = std::move(reply.Require());
                                 Fill(startInterval);
                                 if (cont) {
                                     cont();
                                 }
                             })));
}

void ClanWarScene::Fill(bool startInterval) {
    const ClanWar& war = _data.War;
    HeaderLabel->SetText(ClanWar::SeasonName(war.ID));
    StatusLabel->SetText(war.FinishedDate ? "Finished on " + ToString(*war.FinishedDate) : std::string("In-progress"));
    // A season whose picture the server has not drawn shows its war map.
    if (war.ThumbnailRev > 0) {
        ImageUtility::SetSpriteFromUrl(*Thumbnail, ThumbnailUrl(war.ID, war.ThumbnailRev));
    } else {
        ShowFogMapImage(*Thumbnail, war.MapID(), 0);
    }
    YourClanStatusLabel->Owner().SetActive(_data.YourClanOpt.has_value());
    if (_data.YourClanOpt) {
        YourClanStatusLabel->SetText(
            YourClanText(_data.YourClanTerritories,
                         war.WinsNeededForNextTerritory(_data.YourClanTerritories) - _data.YourClanUnassignedWins));
    }
    ActiveTimeslotBtn->Owner().SetActive(_data.ActiveTimeSlotOpt.has_value());
    SettingsLabel->SetText(SettingsText(war.MinutesBetweenTimeslots()));
    ActiveTimeslotContainer->SetActive(!war.FinishedDate);
    if (!war.FinishedDate) {
        if (_data.ActiveTimeSlotOpt) {
            ActiveTimeslotLabel->SetText("Join timeslot now!");
        } else {
            _serverTime.AskUnlessKnown();
            ActiveTimeslotLabel->SetText("");
            if (startInterval) {
                PmqExtenz::StartInterval(*this, 0.1, [this] { return UpdateActiveSlotCountdown(); });
            }
        }
    }
    NudgeStaleClanWar(war, "ClanWarScene");
}

bool ClanWarScene::UpdateActiveSlotCountdown() {
    if (!ServerTimeVM::Available()) {
        _serverTime.AskUnlessKnown();
        ActiveTimeslotLabel->SetText("Loading...");
        return true;
    }
    const DateTime now = ServerTimeVM::UtcNow();
    const DateTime next = _data.War.NextTimeslotToBeCreatedAt(now, _data.MostRecentMidnight.ToUniversalTime());
    const TimeSpan timeLeft = next - now;
    const int between = _data.War.MinutesBetweenTimeslots();
    if (InRefreshWindow(timeLeft, between)) {
        ActiveTimeslotLabel->SetText("Refreshing...");
        LoggingVM::Log("ClanWarScene",
                       "Returning false and starting a 5s timer to call Refresh, timeLeft={} "
                       "timeBetweenTimeslots={} nowUtc={}",
                       ToString(timeLeft), between, ToString(now));
        TimerVM::Delay("ClanWarScene", kRefreshDelayMs, Bind([this] {
                           LoggingVM::Log("ClanWarScene", "5s timer done, calling refresh");
                           Refresh(true, {});
                       }));
        return false;
    }
    ActiveTimeslotLabel->SetText("Timeslot available in " + SharedUtility::TurnForFriendlyStringWithSeconds(timeLeft));
    return true;
}

void ClanWarScene::SetUp() {
    _loaded = true;
    ActiveTimeslotBtn->Clicked.Add(*this, [this] {
        if (_data.ActiveTimeSlotOpt) {
            ClanWarTimeslotScene::Init(Stack(), _data.ActiveTimeSlotOpt->Timeslot.ID);
        }
    });
    RewardsBtn->Clicked.Add(*this, [this] { ClanWarRewardsScene::Init(_data, Stack()); });
    MapBtn->Clicked.Add(*this, [this] { ClanWarMapScene::Init(_data.War.ID, Stack()); });
    AllSeasonsBtn->Clicked.Add(*this, [this] { ClanWarsScene::Init(Stack()); });
    const std::string wiki = ZkUtility::WikiURL("Clan Wars", "");
    WikiBtn->Owner().Add<ExternalLinkButton>().Init(wiki);
    WikiBtn->Owner().SetActive(Utility::CanOpen(wiki));
    NotifyMeBtn->Clicked.Add(*this, [this] { NotifyMe(); });
    Push();
    // Asked for once the season is on the stack, so that the timeslot is pushed over it whichever reply comes first.
    if (_timeslotOverOpt) {
        ClanWarTimeslotScene::Init(Stack(), *_timeslotOverOpt);
    }

    if (!_data.UnclaimedFinalRanks.empty() || !_data.UnclaimedTerritories.empty()) {
        MapDetailsCacheManager::GetMap2(Stack(), _data.War.MapID(), Bind([this](std::shared_ptr<const MapDetails> map) {
                                            ClanWarNewsDialog::InitAll(GenericContainer(), Stack(), _data, map);
                                        }));
    }
}

void ClanWarScene::NotifyMe() {
    if (!SignIn::IsSignedIn()) {
        AlertVM::DoPopup(Stack(), "You must be signed into a Quorvel account to receive notifications");
        return;
    }
    if (_data.War.FinishedDate) {
        AlertVM::DoPopup(Stack(), "This war has already finished.  Open an active one to get notified");
        return;
    }
    ClanWarNotificationsScene::Init(_data, Stack());
}

}  // namespace quorvel
