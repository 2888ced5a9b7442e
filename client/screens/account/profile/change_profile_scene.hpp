#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/platform/services/file_picker.hpp"
#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/protocol/coins/coin_leaderboard.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/messaging/reply.hpp"

namespace quorvel {

/// What other players read on one's profile: the tagline, link and biography, which statistics show, the picture,
/// and the lists of favourites and of statistics shown.
class ChangeProfileScene final : public Screen {
public:
    ChangeProfileScene(StackRef stack, bool hasImage);

    engine::InputFieldRef TaglineBox, LinkBox, BioBox;
    engine::ToggleRef ShowRankedStatisticsToggle, ShowSPEStatisticsToggle;
    engine::ButtonRef SaveBtn, ChangeFavoriteGamesBtn, ChangeFavoriteTournamentsBtn, ChangeLadderStatsBtn,
        ChangeCoinLeaderboardBtn, ChangeImageBtn;

    /// Loads the profile first, and pushes the screen once it is there.
    static void Open(StackRef stack);

    void SaveClicked();

private:
    void Build() override;

    bool _hasImage;
};

/// Picks a picture from the device and sends it, or deletes the one there is.
class ImageChooserScene final : public Dialog {
public:
    using Upload = std::function<void(Bytes image, Action done)>;

    ImageChooserScene(StackRef stack, std::string header, std::string intro, std::size_t maxBytes, Upload upload,
                      std::function<void(Action done)> deleteOpt);

    engine::ButtonRef PickImageBtn, DeleteExistingBtn, CancelBtn;

    /// The chooser explains the errors it knows; false for any other.
    bool HandleError(const Reply<>& reply);
    /// The reply to an upload, or to a deletion without `chooserIn`: an error that the chooser open in `chooserIn`
    /// explains keeps it open, any other is thrown, and a success runs `done` and then `after`.
    static void Answered(const Reply<>& reply, engine::Object* chooserIn, const Action& done, const Action& after);
    /// Refuses what is too big or empty before anything is sent.
    void Chosen(Bytes image);

private:
    void Build() override;
    void Received(FilePicker::LimitedFile file);

    std::string _header, _intro;
    std::size_t _maxBytes;
    Upload _upload;
    std::function<void(Action)> _deleteOpt;
};

/// One of the profile's list editors: a paged list of rows, each with a toggle kept on the server, under a search box
/// where the list has one. The search is applied once typing has paused for 200 ms.
class ProfileListScene : public Screen {
public:
    engine::InputFieldRef SearchBox;
    engine::ObjectRef ListContainer, PagingContainer;

    /// Shows the rows again from the first page.
    virtual void Refresh() = 0;
    /// Applies the search once typing has paused.
    bool CheckTextChange();

protected:
    using Screen::Screen;

    /// The page, with a search box when `searchPlaceholder` is given.
    void BuildPage(std::optional<std::string> searchPlaceholder);
    /// Pages through the items, a row each, or shows `emptyState` where there are none. Used by the editors beside it
    /// only, where it is defined.
    template <class T, class MakeRow>
    void ShowPaged(const char* itemName, const std::vector<T>& items, MakeRow makeRow,
                   std::function<engine::Node()> emptyState);

private:
    void Update() override;

    std::optional<TimeSpan> _lastEdit;
};

/// Which of the player's games are favourites, found by name or number.
class ChangeFavoriteGamesScene final : public ProfileListScene {
public:
    ChangeFavoriteGamesScene(StackRef stack, GetFavoriteGamesReturn reply);

    static void Open(StackRef stack);
    /// The games whose name or number holds the typed text, newest first.
    static std::vector<GameIDType> Matching(const GetFavoriteGamesReturn& reply, std::string_view typed);
    void Refresh() override;

private:
    void Build() override;
    void CreateRow(GameIDType gameID);

    GetFavoriteGamesReturn _reply;
    std::vector<GameIDType> _shown;
};

class ChangeFavoriteTournamentsScene final : public ProfileListScene {
public:
    ChangeFavoriteTournamentsScene(StackRef stack, GetFavoriteTournamentsReturn reply);

    static void Open(StackRef stack);
    static std::string RowText(const GetFavoriteTournamentsReturn& reply, int tournamentID);
    /// The tournaments whose name or number holds the typed text, newest first.
    static std::vector<int> Matching(const GetFavoriteTournamentsReturn& reply, std::string_view typed);
    void Refresh() override;

private:
    void Build() override;
    void CreateRow(int tournamentID);

    GetFavoriteTournamentsReturn _reply;
    std::vector<int> _shown;
};

/// Which ladder standings the profile shows.
class ChangeLadderStatsScene final : public ProfileListScene {
public:
    ChangeLadderStatsScene(StackRef stack, std::vector<LadderStat> stats);

    static void Open(StackRef stack);
    void Refresh() override;

private:
    void Build() override;
    void CreateRow(LadderStat& stat);

    std::vector<LadderStat> _stats;
};

/// Which coin-leaderboard seasons the profile shows.
class ChangeCoinLeaderboardStatsScene final : public ProfileListScene {
public:
    ChangeCoinLeaderboardStatsScene(StackRef stack, std::vector<CoinLeaderboardPlayer> seasons);

    static void Open(StackRef stack);
    void Refresh() override;

private:
    void Build() override;
    void CreateRow(CoinLeaderboardPlayer& season);

    std::vector<CoinLeaderboardPlayer> _seasons;
};

}  // namespace quorvel
