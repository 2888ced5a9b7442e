#pragma once

#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/players/profile.hpp"

namespace quorvel {

struct LadderStat;
struct Player;

/// One ladder standing on a profile: the ladder, the teammates, and the rank now and at best.
class FullProfileLadderItem final : public engine::View {
public:
    explicit FullProfileLadderItem(const LadderStat& stat);

    engine::LabelRef LadderLabel, RankLabel, BestRankLabel;
    engine::ObjectRef TeammatesContainer;

private:
    void Build() override;

    const LadderStat& _stat;
};

/// Everything the server tells of one player: who they are, how they play, what they made and won. Another player's
/// profile offers friendship, mail, blocking and a report; one's own, the profile editor.
class FullProfileScene final : public Screen {
public:
    FullProfileScene(StackRef stack, PlayerIDType playerID);

    PlayerIDType PlayerID;
    FullProfileData Data;

    // The header.
    engine::ButtonRef EditProfileBtn, ViewOnWebsiteBtn, ViewSelfOnWebsiteBtn;
    engine::ObjectRef PlayerNameAndInfo, PictureSection;
    engine::ImageRef ProfileImage;
    // Actions on another player.
    engine::ObjectRef ControlsSection;
    engine::ButtonRef FriendBtn, MailBtn, BlacklistBtn, ReportBtn;
    engine::LabelRef ControlsLabel;
    // Core information.
    engine::ButtonRef CommonGamesBtn;
    engine::LabelRef LevelLabel, PlayerNumberLabel, PointsLabel, VacationLabel, JoinDateLabel, MemberDateLabel,
        InvitedByLabel;
    engine::LabelRef GamesInLabel, GamesPlayedLabel, LastSeenLabel, SuspendedLabel, BootRateLabel, TaglineLabel,
        BioLabel;
    engine::ObjectRef ClanContainer;
    // Sections.
    engine::ObjectRef FavoriteGamesSection, FavoriteGamesContainer, FavoriteTournamentsSection,
        FavoriteTournamentsContainer, CreatedMapsSection, CreatedMapsContainer, FavoriteMapsSection,
        FavoriteMapsContainer, CreatedLevelsSection, CreatedLevelsContainer, QuickmatchSection, QuickmatchContainer,
        PlaySpeedSection, CoinLeaderboardSection, CoinLeaderboardContainer, LaddersSection, LaddersContainer,
        SinglePlayerSection, SinglePlayerContainer, PreviouslyKnownAsSection, PreviouslyKnownAsContainer,
        RankedStatsSection, RankedStatsContainer, AchievementsContainer;
    engine::LabelRef RankedStatsLabel, AchievementsHeader;
    engine::ButtonRef AchievementsShowAllBtn;

    /// Loads the profile and pushes the screen; nothing is shown when the first load fails.
    static void Open(StackRef stack, PlayerIDType playerID);

    /// Loads the profile and fills the screen, then runs `cont`.
    void Refresh(Action cont);
    void FriendBtnClicked();
    void MailBtnClicked();
    /// "Level 3: 1,150 of the 3,000 points that level 4 takes".
    static std::string LevelProgress(const Player& player);
    static std::string MailProgress(const Player& player);
    void BlacklistBtnClicked();
    void RefreshFriendButtonText();
    void RefreshBlacklistButtonText();

    // Texts of the core labels.
    static std::string GamesPlayedText(const FullProfileData& data);
    static std::optional<std::string> LastSeenText(const FullProfileData& data);
    /// The row of one kind of ranked game; "-" for none played, where a share cannot be worked out.
    static std::string RankedStatText(int teamSize, int numTeams, int wins, int games);
    static std::string CoinLeaderboardText(const CoinLeaderboardPlayerOnProfile& season);

private:
    void Build() override;
    void SceneActivated(SceneAnimation animation) override;
    void Opened();
    void Fill();
    void FillSections();
    void RefreshRankedStats();
    void RefreshCoinLeaderboard();
    engine::Node CreateFavoriteGame(const FavoriteGameOnProfile& fav);
    engine::Node CreateTournament(const TournamentOnProfile& fav);
    engine::Node CreateMap(const MapInfo2& map);
    engine::Node CreateLevel(const LevelForProfile& level);
    engine::Node CreateMapThumbnail(MapIDType mapID, int revision);
    engine::Node CreateAchievements();

    bool IsOwn() const;
    bool _opened = false;
};

}  // namespace quorvel
