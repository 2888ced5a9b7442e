#include "client/screens/account/profile/change_profile_scene.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/account/sign_in_utility.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/players/profile.hpp"
#include "shared/protocol/requests/coin_requests.hpp"
#include "shared/protocol/requests/profile_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

using namespace engine;

/// Every row's toggle takes one width whatever it says, so that the rows' texts line up.
constexpr float kToggleWidth = 150;

constexpr int kPageSize = 50;
constexpr std::size_t kMaxImageBytes = 3'000'000;
constexpr TimeSpan kSearchPause = TimeSpan::FromMilliseconds(200);

/// "Favorite: Yes" lit, "Favorite: No" plain.
void PaintToggle(Button& button, const char* word, bool on) {
    button.SetText(fmt::format("{}: {}", word, on ? "Yes" : "No"));
    Restyle(button, on ? PrimaryButton : SecondaryButton);
}

/// The row of a list editor: its toggle, a View button where there is something to open, and the text.
Node EditorRow(ButtonRef& toggle, std::optional<Action> view, std::string text) {
    return ListRow(PrimaryButton(toggle, "").Small().Width(kToggleWidth).Named("changeBtn"),
                   view ? SecondaryButton("View", std::move(*view)).Small().Named("ViewBtn") : Fragment(),
                   Paragraph(std::move(text)).Grow())
        .Named("empty");
}

/// A pager under its container, redrawn from the start.
template <class T>
void PageThrough(StackRef stack, Object& pagingContainer, const char* itemName, const std::vector<T>& items,
                 std::function<void(std::span<const T>)> render) {
    pagingContainer.DestroyChildren();
    CreateView<Paging>(&pagingContainer).template Init<T>(stack, itemName, items, kPageSize, std::move(render));
}

/// The ids whose name or number holds the typed text, newest first.
template <class ID, class Names>
std::vector<ID> MatchingIDs(const Names& names, std::string_view typed) {
    const std::string term = ToLower(Trim(typed));
    std::vector<ID> found;
    for (const auto& [id, name] : names) {
        if (term.empty() || ToLower(name).find(term) != std::string::npos ||
            fmt::format("{}", id).find(term) != std::string::npos) {
            found.push_back(id);
        }
    }
    std::ranges::stable_sort(found, std::greater<>());
    return found;
}

}  // namespace

// The list editors' page.

void ProfileListScene::BuildPage(std::optional<std::string> searchPlaceholder) {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               searchPlaceholder ? Subheader(SearchField(SearchBox, std::move(*searchPlaceholder))) : Fragment(),
               Column(List().As(ListContainer), Column().As(PagingContainer)).Gap(Theme::kGroupGap));
    if (SearchBox) {
        SearchBox->ValueChanged.Add(*this, [this](const std::string&) { _lastEdit = TimeZk::Monotonic(); });
    }
}

void ProfileListScene::Update() {
    CheckTextChange();
}

bool ProfileListScene::CheckTextChange() {
    if (_lastEdit && TimeZk::Monotonic() - *_lastEdit > kSearchPause) {
        _lastEdit.reset();
        Refresh();
    }
    return true;
}

template <class T, class MakeRow>
void ProfileListScene::ShowPaged(const char* itemName, const std::vector<T>& items, MakeRow makeRow,
                                 std::function<Node()> emptyState) {
    PageThrough<T>(Stack(), *PagingContainer, itemName, items,
                   [this, makeRow, emptyState = std::move(emptyState)](std::span<const T> page) {
                       ListContainer->DestroyChildren();
                       for (const T& item : page) {
                           makeRow(item);
                       }
                       // The page is drawn afresh at every search, so what says it is empty is drawn with it.
                       if (page.empty()) {
                           emptyState().AddTo(*ListContainer);
                       }
                   });
    // The notice says it all; a footer counting nothing under it would only repeat it.
    PagingContainer->SetActive(!items.empty());
}

// The editor.

ChangeProfileScene::ChangeProfileScene(StackRef stack, bool hasImage)
    : Screen(stack, "Change Profile"), _hasImage(hasImage) {}

void ChangeProfileScene::Open(StackRef stack) {
    Message::GetFullProfileAsync(
        SignIn::AuthOpt(), SignIn::CurrentPlayer().ID,
        WaitDialogVM::During(
            stack, "Loading...", "GetFullProfile", [stack](Reply<std::optional<FullProfileData>> reply) {
                const FullProfileData& profile = reply.Require();
                // It shows a frame later, filled.
                if (auto* screen =
                        PushScreen<ChangeProfileScene>(stack, Profile::HasPhotoFromIncre(profile.ImageIncre))) {
                    screen->TaglineBox->SetTextSilently(profile.Tagline.value_or(""));
                    screen->LinkBox->SetTextSilently(profile.PlayerSuppliedLink.value_or(""));
                    screen->BioBox->SetTextSilently(profile.Bio.value_or(""));
                }
            }));
}

void ChangeProfileScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Section("About you", FormRow("Tagline", TextField(TaglineBox, "A line about you")),
                              FormRow("Link", TextField(LinkBox, "https://")),
                              FormRow("Bio", TextArea(BioBox, "Tell other players about yourself"))),
                      Section("Shown on your profile",
                              List(ListRow(Titled("Ranked statistics", "Your wins in ranked games").Grow(),
                                           SwitchRow(ShowRankedStatisticsToggle)),
                                   ListRow(Titled("Single-player progress", "Levels won and stars").Grow(),
                                           SwitchRow(ShowSPEStatisticsToggle)),
                                   NavigationRow(ChangeFavoriteGamesBtn, "star", "Favorite games"),
                                   NavigationRow(ChangeFavoriteTournamentsBtn, "emoji_events", "Favorite tournaments"),
                                   NavigationRow(ChangeLadderStatsBtn, "leaderboard", "Ladder standings"),
                                   NavigationRow(ChangeCoinLeaderboardBtn, "toll", "Coin leaderboard seasons"),
                                   NavigationRow(ChangeImageBtn, "photo_camera", "Profile picture"))),
                      Footer(PrimaryButton(SaveBtn, "Save")))
                   .Gap(Theme::kGroupGap));
    const Player& player = SignIn::CurrentPlayer();
    ShowRankedStatisticsToggle->SetIsOnSilently(player.ShowRankedStatistics);
    ShowSPEStatisticsToggle->SetIsOnSilently(player.ShowSPEStatistics);
    ChangeFavoriteGamesBtn->Clicked.Add(*this, [this] { ChangeFavoriteGamesScene::Open(Stack()); });
    ChangeFavoriteTournamentsBtn->Clicked.Add(*this, [this] { ChangeFavoriteTournamentsScene::Open(Stack()); });
    ChangeLadderStatsBtn->Clicked.Add(*this, [this] { ChangeLadderStatsScene::Open(Stack()); });
    ChangeCoinLeaderboardBtn->Clicked.Add(*this, [this] { ChangeCoinLeaderboardStatsScene::Open(Stack()); });
    SaveBtn->Clicked.Add(*this, [this] { SaveClicked(); });
    ChangeImageBtn->Clicked.Add(*this, [this] {
        const auto [width, height] = Profile::PhotoSize(ProfilePhotoSize::ProfileSize);
        const auto upload = Bind([this](Bytes image, Action done) {
            Message::StoreProfileImageAsync(
                SignIn::AuthOpt(), std::move(image),
                WaitDialogVM::During(
                    Stack(), "Uploading image...", "StoreProfileImage", Bind([this, done](const Reply<>& reply) {
                        // The editor stays, with whatever is typed in it still to be saved.
                        ImageChooserScene::Answered(reply, &GenericContainer(), done, [this] { _hasImage = true; });
                    })));
        });
        std::function<void(Action)> remove;
        if (_hasImage) {
            remove = Bind([this](Action done) {
                Message::StoreProfileImageAsync(
                    SignIn::AuthOpt(), std::nullopt,
                    WaitDialogVM::During(
                        Stack(), "Deleting image...", "StoreProfileImage", Bind([this, done](const Reply<>& reply) {
                            ImageChooserScene::Answered(reply, nullptr, done, [this] { _hasImage = false; });
                        })));
            });
        }
        ShowDialog<ImageChooserScene>(
            GenericContainer(), Stack(), "Pick Image",
            fmt::format("Please pick an image you want to display on your profile page.  Please keep the image "
                        "family-friendly.  The maximum dimensions of the image are {}x{}",
                        width, height),
            kMaxImageBytes, upload, remove);
    });
}

void ChangeProfileScene::SaveClicked() {
    const auto text = [](InputField& box) { return std::optional(box.Text()); };
    Message::StoreProfileDataAsync(
        SignIn::AuthOpt(), text(*BioBox), text(*TaglineBox), text(*LinkBox), ShowRankedStatisticsToggle->IsOn(),
        ShowSPEStatisticsToggle->IsOn(),
        WaitDialogVM::During(Stack(), "Saving...", "StoreProfileData", Bind([this](const Reply<>& reply) {
                                 if (reply.Is(ErrorTypes::LinkInvalid)) {
                                     AlertVM::DoPopup(Stack(), "Please ensure the link you provided is a valid url");
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::StringTooLong)) {
                                     AlertVM::DoPopup(
                                         Stack(),
                                         "Sorry, one of the entries you submitted is too long.  Please shorten it "
                                         "and try again");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 SignInUtility::RefreshPlayer(Stack(), Bind([this] { Close(); }));
                             })));
}

// The picture.

ImageChooserScene::ImageChooserScene(StackRef stack, std::string header, std::string intro, std::size_t maxBytes,
                                     Upload upload, std::function<void(Action)> deleteOpt)
    : Dialog(stack),
      _header(std::move(header)),
      _intro(std::move(intro)),
      _maxBytes(maxBytes),
      _upload(std::move(upload)),
      _deleteOpt(std::move(deleteOpt)) {}

void ImageChooserScene::Build() {
    DialogFrame(
        _header, CloseBtn, Paragraph(_intro),
        Actions(DangerButton(DeleteExistingBtn, "Delete existing").Hidden(!_deleteOpt),
                GhostButton(CancelBtn, "Cancel"), PrimaryButton(PickImageBtn, "Pick image").WithIcon("upload")));
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    PickImageBtn->Clicked.Add(*this, [this] {
        // The size is looked at before the file is read, and nothing here decodes it.
        FilePicker::BrowseForLimitedFile("Select Image", {"png", "jpg", "jpeg"}, _maxBytes,
                                         Bind([this](FilePicker::LimitedFile file) { Received(std::move(file)); }));
    });
    DeleteExistingBtn->Clicked.Add(*this, [this] {
        if (_deleteOpt) {
            _deleteOpt(Bind([this] { Close(); }));
        }
    });
}

void ImageChooserScene::Received(FilePicker::LimitedFile file) {
    if (file.Result == FilePicker::LimitedFile::Outcome::TooBig) {
        AlertVM::DoPopup(Stack(), "That file is too big. Please try a file that's less than " +
                                      SharedUtility::ToCommaString(static_cast<std::int64_t>(_maxBytes)) + " bytes");
        return;
    }
    Chosen(std::move(file.Contents));
}

void ImageChooserScene::Chosen(Bytes image) {
    if (image.size() > _maxBytes) {
        AlertVM::DoPopup(Stack(), "That file is too big. Please try a file that's less than " +
                                      SharedUtility::ToCommaString(static_cast<std::int64_t>(_maxBytes)) + " bytes");
        return;
    }
    if (image.empty()) {
        AlertVM::DoPopup(Stack(), "That file is invalid. Please try a different file.");
        return;
    }
    _upload(std::move(image), Bind([this] { Close(); }));
}

void ImageChooserScene::Answered(const Reply<>& reply, Object* chooserIn, const Action& done, const Action& after) {
    if (ImageChooserScene* chooser = chooserIn ? chooserIn->GetInChildren<ImageChooserScene>() : nullptr;
        reply.Error && chooser && chooser->HandleError(reply)) {
        return;
    }
    reply.ThrowIfError();
    done();
    after();
}

bool ImageChooserScene::HandleError(const Reply<>& reply) {
    if (reply.Is(ErrorTypes::ImageTooBig)) {
        return !AlertVM::DoPopup(Stack(), "Sorry, that image is too big.  Try uploading an image 3 MB or smaller");
    }
    if (reply.Is(ErrorTypes::ImageFailedToParse)) {
        return !AlertVM::DoPopup(
            Stack(), "Sorry, that doesn't appear to be a valid image.  Please check the image and try again.");
    }
    if (reply.Is(ErrorTypes::ImageHeightIsZero) || reply.Is(ErrorTypes::ImageWidthIsZero)) {
        return !AlertVM::DoPopup(Stack(),
                                 "Sorry, that image appears to be empty.  Please check the image and try again.");
    }
    return false;
}

// Favourite games.

ChangeFavoriteGamesScene::ChangeFavoriteGamesScene(StackRef stack, GetFavoriteGamesReturn reply)
    : ProfileListScene(stack, "Change Favorite Games"), _reply(std::move(reply)) {}

void ChangeFavoriteGamesScene::Open(StackRef stack) {
    Message::GetFavoriteGamesAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(stack, "Getting favorite games...", "GetFavoriteGames",
                                                [stack](Reply<std::optional<GetFavoriteGamesReturn>> reply) {
                                                    PushScreen<ChangeFavoriteGamesScene>(stack, reply.Require());
                                                }));
}

std::vector<GameIDType> ChangeFavoriteGamesScene::Matching(const GetFavoriteGamesReturn& reply,
                                                           std::string_view typed) {
    return MatchingIDs<GameIDType>(reply.AllGames, typed);
}

void ChangeFavoriteGamesScene::Build() {
    BuildPage("Search your games");
    Refresh();
}

void ChangeFavoriteGamesScene::Refresh() {
    _shown = Matching(_reply, SearchBox->Text());
    ShowPaged(
        "Games", _shown, [this](GameIDType id) { CreateRow(id); },
        [this] {
            return _reply.AllGames.empty()
                       ? EmptyState("star", "No games yet", "Games you play show here, to be made favorites.")
                       : EmptyState("search", "No games match", "Try part of a game's name or its number.");
        });
}

void ChangeFavoriteGamesScene::CreateRow(GameIDType gameID) {
    ButtonRef toggle;
    EditorRow(
        toggle, [stack = StackRef(Stack()), gameID] { Open::MultiPlayerGame(stack, gameID, "FavoriteGames", false); },
        fmt::format("{}: {}", gameID, RichTextUtility::Literal(_reply.AllGames.at(gameID))))
        .AddTo(*ListContainer);
    PaintToggle(*toggle, "Favorite", _reply.FavoriteGames.contains(gameID));
    toggle->Clicked.Add(*toggle, [this, gameID, toggle] {
        const bool set = !_reply.FavoriteGames.contains(gameID);
        Message::SetFavoriteGameAsync(
            SignIn::AuthOpt(), gameID, set,
            WaitDialogVM::During(
                Stack(), "Changing...", "SetFavoriteGame", Bind([this, gameID, set, toggle](const Reply<>& reply) {
                    if (reply.Is(ErrorTypes::TooManyFavoriteGames)) {
                        AlertVM::DoPopup(Stack(),
                                         "You've reached the maximum number of favorite games.  Please "
                                         "un-favorite an existing one to add a new one");
                        return;
                    }
                    reply.ThrowIfError();
                    set ? void(_reply.FavoriteGames.insert(gameID)) : void(_reply.FavoriteGames.erase(gameID));
                    if (toggle) {
                        PaintToggle(*toggle, "Favorite", set);
                    }
                })));
    });
}

// Favourite tournaments.

ChangeFavoriteTournamentsScene::ChangeFavoriteTournamentsScene(StackRef stack, GetFavoriteTournamentsReturn reply)
    : ProfileListScene(stack, "Change Favorite Tournaments"), _reply(std::move(reply)) {}

void ChangeFavoriteTournamentsScene::Open(StackRef stack) {
    Message::GetFavoriteTournamentsAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(stack, "Getting favorite tournaments...", "GetFavoriteTournaments",
                                                [stack](Reply<std::optional<GetFavoriteTournamentsReturn>> reply) {
                                                    PushScreen<ChangeFavoriteTournamentsScene>(stack, reply.Require());
                                                }));
}

std::string ChangeFavoriteTournamentsScene::RowText(const GetFavoriteTournamentsReturn& reply, int tournamentID) {
    std::string text =
        fmt::format("{}: {}", tournamentID, RichTextUtility::Literal(reply.AllTournaments.at(tournamentID)));
    if (const auto place = reply.TournamentPlaces.find(tournamentID); place != reply.TournamentPlaces.end()) {
        text += fmt::format(" (Placed {}{})", place->second, SharedUtility::NumberSuffix(place->second));
    }
    return text;
}

std::vector<int> ChangeFavoriteTournamentsScene::Matching(const GetFavoriteTournamentsReturn& reply,
                                                          std::string_view typed) {
    return MatchingIDs<int>(reply.AllTournaments, typed);
}

void ChangeFavoriteTournamentsScene::Build() {
    BuildPage("Search your tournaments");
    Refresh();
}

void ChangeFavoriteTournamentsScene::Refresh() {
    _shown = Matching(_reply, SearchBox->Text());
    ShowPaged(
        "Tournaments", _shown, [this](int id) { CreateRow(id); },
        [this] {
            return _reply.AllTournaments.empty()
                       ? EmptyState("emoji_events", "No tournaments yet",
                                    "Tournaments you take part in show here, to be made favorites.")
                       : EmptyState("search", "No tournaments match", "Try part of a tournament's name or its number.");
        });
}

void ChangeFavoriteTournamentsScene::CreateRow(int tournamentID) {
    ButtonRef toggle;
    EditorRow(
        toggle, [stack = StackRef(Stack()), tournamentID] { Open::Tournament(stack, tournamentID); },
        RowText(_reply, tournamentID))
        .AddTo(*ListContainer);
    PaintToggle(*toggle, "Favorite", _reply.FavoriteTournaments.contains(tournamentID));
    toggle->Clicked.Add(*toggle, [this, tournamentID, toggle] {
        const bool set = !_reply.FavoriteTournaments.contains(tournamentID);
        Message::SetFavoriteTournamentAsync(
            SignIn::AuthOpt(), tournamentID, set,
            WaitDialogVM::During(Stack(), "Changing...", "SetFavoriteTournament",
                                 Bind([this, tournamentID, set, toggle](const Reply<>& reply) {
                                     if (reply.Is(ErrorTypes::TooManyFavoriteTournaments)) {
                                         AlertVM::DoPopup(Stack(),
                                                          "You've reached the maximum number of favorite "
                                                          "Tournaments.  Please un-favorite an existing one "
                                                          "to add a new one");
                                         return;
                                     }
                                     reply.ThrowIfError();
                                     set ? void(_reply.FavoriteTournaments.insert(tournamentID))
                                         : void(_reply.FavoriteTournaments.erase(tournamentID));
                                     if (toggle) {
                                         PaintToggle(*toggle, "Favorite", set);
                                     }
                                 })));
    });
}

// Ladder standings.

ChangeLadderStatsScene::ChangeLadderStatsScene(StackRef stack, std::vector<LadderStat> stats)
    : ProfileListScene(stack, "Change Ladder Stats"), _stats(std::move(stats)) {
    std::ranges::stable_sort(_stats, std::greater<>(), [](const LadderStat& stat) { return stat.Team.ID; });
}

void ChangeLadderStatsScene::Open(StackRef stack) {
    Message::GetLadderStatsAsync(SignIn::AuthOpt(),
                                 WaitDialogVM::During(stack, "Getting ladder stats...", "GetLadderStats",
                                                      [stack](Reply<std::optional<std::vector<LadderStat>>> reply) {
                                                          PushScreen<ChangeLadderStatsScene>(stack, reply.Require());
                                                      }));
}

void ChangeLadderStatsScene::Build() {
    BuildPage(std::nullopt);
    Refresh();
}

void ChangeLadderStatsScene::Refresh() {
    ShowPaged(
        "Ladders", _stats, [this](const LadderStat& stat) { CreateRow(const_cast<LadderStat&>(stat)); },
        [] {
            return EmptyState("leaderboard", "No ladder standings", "Join a ladder, and your standings show here.");
        });
}

void ChangeLadderStatsScene::CreateRow(LadderStat& stat) {
    ButtonRef toggle;
    EditorRow(toggle, std::nullopt, stat.DescriptorText(false)).AddTo(*ListContainer);
    PaintToggle(*toggle, "Show", stat.ShowOnProfile);
    toggle->Clicked.Add(*toggle, [this, &stat, toggle] {
        const bool set = !stat.ShowOnProfile;
        Message::SetLadderShowOnProfileAsync(SignIn::AuthOpt(), stat.Team.ID, set,
                                             WaitDialogVM::During(Stack(), "Changing...", "SetLadderShowOnProfile",
                                                                  Bind([&stat, set, toggle](const Reply<>& reply) {
                                                                      reply.ThrowIfError();
                                                                      stat.ShowOnProfile = set;
                                                                      if (toggle) {
                                                                          PaintToggle(*toggle, "Show", set);
                                                                      }
                                                                  })));
    });
}

// Coin-leaderboard seasons.

ChangeCoinLeaderboardStatsScene::ChangeCoinLeaderboardStatsScene(StackRef stack,
                                                                 std::vector<CoinLeaderboardPlayer> seasons)
    : ProfileListScene(stack, "Change  Coin  Leaderboard  Stats"), _seasons(std::move(seasons)) {
    std::ranges::stable_sort(_seasons, std::greater<>(), &CoinLeaderboardPlayer::CoinLeaderboardID);
}

void ChangeCoinLeaderboardStatsScene::Open(StackRef stack) {
    Message::GetCoinLeaderboardStatsAsync(
        SignIn::AuthOpt(),
        WaitDialogVM::During(stack, "Getting leaderboard stats...", "GetCoinLeaderboardStats",
                             [stack](Reply<std::optional<std::vector<CoinLeaderboardPlayer>>> reply) {
                                 PushScreen<ChangeCoinLeaderboardStatsScene>(stack, reply.Require());
                             }));
}

void ChangeCoinLeaderboardStatsScene::Build() {
    BuildPage(std::nullopt);
    Refresh();
}

void ChangeCoinLeaderboardStatsScene::Refresh() {
    ShowPaged(
        "Seasons", _seasons,
        [this](const CoinLeaderboardPlayer& season) { CreateRow(const_cast<CoinLeaderboardPlayer&>(season)); },
        [] {
            return EmptyState("toll", "No seasons yet", "Win coins in a coin-leaderboard season, and it shows here.");
        });
}

void ChangeCoinLeaderboardStatsScene::CreateRow(CoinLeaderboardPlayer& season) {
    ButtonRef toggle;
    EditorRow(toggle, std::nullopt, season.DescriptorText()).AddTo(*ListContainer);
    PaintToggle(*toggle, "Show", season.ShowOnProfile);
    toggle->Clicked.Add(*toggle, [this, &season, toggle] {
        const bool set = !season.ShowOnProfile;
        Message::SetCoinLeaderboardShowOnProfileAsync(
            SignIn::AuthOpt(), season.CoinLeaderboardID, set,
            WaitDialogVM::During(Stack(), "Changing...", "SetCoinLeaderboardShowOnProfile",
                                 Bind([&season, set, toggle](const Reply<>& reply) {
                                     reply.ThrowIfError();
                                     season.ShowOnProfile = set;
                                     if (toggle) {
                                         PaintToggle(*toggle, "Show", set);
                                     }
                                 })));
    });
}

}  // namespace quorvel
