#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/clans/clan_war_replies.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"

namespace quorvel {

/// Every season of the clan wars, oldest first, with its winner once it has one.
class ClanWarsScene final : public Screen {
public:
    ClanWarsScene(StackRef stack, std::vector<ClanWarInfo> seasons);

    engine::ObjectRef MainContainer;

    static void Init(StackRef stack);
    void LoadSeason(int warID);

private:
    void Build() override;

    std::vector<ClanWarInfo> _seasons;
};

/// One season: its state, how far the player's clan has come, and the countdown to the next timeslot, with the ways
/// to the timeslot, the war map, the rewards, the notifications, the other seasons and the wiki.
class ClanWarScene final : public Screen {
public:
    /// So long after a timeslot's start the page looks again every few seconds for the next one.
    static constexpr double kRefreshWindowMinutes = 10;
    static constexpr int kRefreshDelayMs = 5000;

    ClanWarScene(StackRef stack, std::optional<int> clanWarID, std::optional<int> timeslotOverOpt = std::nullopt);

    engine::LabelRef HeaderLabel, StatusLabel, YourClanStatusLabel, ActiveTimeslotLabel, SettingsLabel;
    engine::ImageRef Thumbnail;
    engine::ObjectRef ActiveTimeslotContainer;
    engine::ButtonRef ActiveTimeslotBtn, MapBtn, RewardsBtn, AllSeasonsBtn, NotifyMeBtn, WikiBtn;

    /// The season asked for, or the current one; pushed once it has loaded, and then, when a timeslot is given, that
    /// timeslot's screen over it.
    static void Init(std::optional<int> clanWarID, StackRef stack, std::optional<int> timeslotOverOpt = std::nullopt);
    void Refresh(bool startInterval, Action cont);
    /// One tick of the countdown; false stops it.
    bool UpdateActiveSlotCountdown();

    const GetClanWarReturn& Data() const { return _data; }

    /// "Your clan has earned 1 territory and will earn its next in 3 more wins".
    static std::string YourClanText(int territories, int winsNeeded);
    /// "Timeslots occur every 2 hours".
    static std::string SettingsText(int minutesBetweenTimeslots);
    /// Whether a countdown with so long left lies within the first minutes after a timeslot's start.
    static bool InRefreshWindow(TimeSpan timeLeft, int minutesBetweenTimeslots);
    /// The picture of a season, below the files that the server serves.
    static std::string ThumbnailUrl(int warID, int rev);

private:
    void Build() override;
    void SetUp();
    void NotifyMe();
    void Fill(bool startInterval);

    std::optional<int> _clanWarID;
    std::optional<int> _timeslotOverOpt;
    GetClanWarReturn _data;
    bool _loaded = false;
    ServerTimeQuestion _serverTime;
};

/// Asks the server to bring a season up to date when it is overdue by a few minutes, as the season's pages do.
void NudgeStaleClanWar(const ClanWar& war, const char* area);

}  // namespace quorvel
