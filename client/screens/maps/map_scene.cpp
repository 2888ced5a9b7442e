/*
 * Shows a map family as a page with details, tags and paged reviews, and offers a separate dialog
 * to rate and review it. Both entry points fetch a MapFamilyExtended from the server and hold it
 * in a shared pointer; the page hands that same object to its favorite buttons and to each review
 * view, so what one of them stores the others read. User actions follow one path: send a request,
 * and only when the reply carries no error update the state and redraw. Each Build lays out its
 * widgets first and fills them afterwards, because the layout call is what binds the member
 * references.
 */
#include "client/screens/maps/map_scene.hpp"

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/screens/common/map_rating.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/maps/map_texts.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/community/feedback.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/map_requests.hpp"
#include "shared/viewmodels/caches/maps_cache.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Replaces whatever the container holds with this one player, so it can run again on the same
// container; MapReview::SetResponse relies on that when a review is answered a second time.
void AddPlayer(SceneStack& stack, Object& container, Object& genericContainer, PlayerIDType id,
               const PlayerInfo2& info) {
    container.DestroyChildren();
    MiniProfile::AddAll(stack, id, &info, container,
                        {.GenericContainerOpt = &genericContainer, .AllowWrapping = true, .IncludeClan = true});
}

}  // namespace

// The favourites.

MapFavoriteButtons::MapFavoriteButtons(SceneStack& stack, std::shared_ptr<MapFamilyExtended> data, Button& favorite,
                                       Button& onProfile)
    : _stack(stack), _data(std::move(data)), _favorite(favorite), _onProfile(onProfile) {
    // Both handlers capture this, so the object has to stay at one address for as long as the
    // buttons can be clicked. Its owners therefore build it in place with emplace.
    favorite.Clicked.Add(favorite, [this] { FavoriteClicked(); });
    onProfile.Clicked.Add(onProfile, [this] { OnProfileClicked(); });
    Redraw();
}

// Derives text, icon and style from the two flags in the shared data, with no state of its own. A
// set flag gives "- Favorite" with a broken heart in the danger style, an unset one "+ Favorite"
// with a plain heart. Call it after either flag changes.
void MapFavoriteButtons::Redraw() {
    const auto draw = [](Button& button, bool on, const std::string& what) {
        button.SetText((on ? "- " : "+ ") + what);
        button.SetIcon(on ? "heart_broken" : "favorite");
        Restyle(button, on ? DangerButton : SecondaryButton);
    };
    draw(*_favorite, _data->Favorited, "Favorite");
    draw(*_onProfile, _data->FavoriteOnProfile, "Show as favorite on your Profile");
}

void MapFavoriteButtons::FavoriteClicked() {
    if (!SignIn::IsSignedIn()) {
        AlertVM::DoPopup(_stack, "You must be signed into a Quorvel account to favorite a map");
        return;
    }
    // The wanted value is fixed at the click and travels with the request, and the reply stores
    // that same value instead of toggling again. If Favorited is false, true is sent and true is
    // stored.
    const bool favorite = !_data->Favorited;
    Message::SetMapFavoriteAsync(
        SignIn::AuthOpt(), _data->Family.ID, favorite,
        WaitDialogVM::During(_stack, "Setting...", "SetMapFavorite", _favorite->Bind([this, favorite](Reply<> reply) {
            // Throws before the flag is touched, so a refused request leaves the data and the
            // buttons as they were.
            reply.ThrowIfError();
            _data->Favorited = favorite;
            // Maps cached earlier may still reflect the old favorite state, so the cache is
            // dropped once the server has accepted the change.
            MapsCacheManager::ClearCache();
            Redraw();
        })));
}

// Works like FavoriteClicked on the other flag, FavoriteOnProfile; the two are set by separate
// requests and neither changes the other here.
void MapFavoriteButtons::OnProfileClicked() {
    if (!SignIn::IsSignedIn()) {
        AlertVM::DoPopup(_stack, "You must be signed into a Quorvel account to favorite a map");
        return;
    }
    const bool show = !_data->FavoriteOnProfile;
    Message::SetMapShowOnProfileAsync(
        SignIn::AuthOpt(), _data->Family.ID, show,
        WaitDialogVM::During(_stack, "Setting...", "SetMapShowOnProfile", _onProfile->Bind([this, show](Reply<> reply) {
            reply.ThrowIfError();
            _data->FavoriteOnProfile = show;
            Redraw();
        })));
}

// The page.

MapScene::MapScene(StackRef stack, std::shared_ptr<MapFamilyExtended> data)
    : Screen(stack, "Map: " + data->Family.Name), _data(std::move(data)) {}

// Fetches first and pushes the page only from the reply, so no MapScene exists while the request
// runs. That is why the callback captures the stack and not a screen. A missing map or one in
// development ends in a popup with no page pushed.
void MapScene::Open(StackRef stack, MapFamilyIDType familyID) {
    Message::GetMapFamilyExtendedAsync(
        SignIn::AuthOpt(), familyID, true,
        WaitDialogVM::During(stack, "Getting map details...", "GetMapFamilyExtended",
                             [stack](Reply<std::optional<MapFamilyExtended>> reply) {
                                 auto data = std::make_shared<MapFamilyExtended>(std::move(reply.Require()));
                                 // FillDetails dereferences Map without a check of its own, so a
                                 // family with no map has to be turned away here. The state test
                                 // below reads Map as well and must come second.
                                 if (!data->Map) {
                                     AlertVM::DoPopup(stack, "This map is currently unavailable.");
                                     return;
                                 }
                                 if (data->Map->StateForClient == MapState::Development) {
                                     AlertVM::DoPopup(stack, "This map is not yet public");
                                     return;
                                 }
                                 PushScreen<MapScene>(stack, std::move(data));
                             }));
}

void MapScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(engine::Split(Picture(MapThumbnail).Aspect(Theme::kThumbnailAspect),
                             Column(Title({MapNameLabel, ""}),
                                    Row(Caption("Created by"), Row().As(CreatorContainer)).Gap(Theme::kItemGap),
                                    Caption({WentPublicDateLabel, ""}), Line({RatingLabel, ""}),
                                    Caption({SizeLabel, ""}), Wrap().As(TagsContainer),
                                    Wrap(PrimaryButton(ViewMapBtn, "View map").WithIcon("map"),
                                         SecondaryButton(FavoriteBtn).Small().WithIcon("favorite"),
                                         SecondaryButton(ShowFavoriteOnProfileBtn).Small().WithIcon("favorite")))
                                 .Gap(Theme::kItemGap)),
               Paragraph({DescriptionLabel, ""}), Section("Reviews", List().As(ReviewsContainer), Embed(ReviewsPager)))
            .Gap(Theme::kGroupGap));
    // These calls use the labels, buttons and containers bound by the layout above, so they cannot
    // move before it.
    FillDetails();
    ShowReviews();
    AddTags();
}

// Fills the upper part of the page from the fetched data. The name and description pass through
// RichTextUtility::Literal before they reach a label, as review and response texts do further
// down; keep that for any other free text added here.
void MapScene::FillDetails() {
    const MapFamily& family = _data->Family;
    const MapDetails& map = *_data->Map;
    MapNameLabel->SetText(RichTextUtility::Literal(family.Name));
    ShowBigMapImage(*MapThumbnail, map.ID, map.VisionRevision);
    AddPlayer(Stack(), *CreatorContainer, GenericContainer(), family.CreatedBy, _data->CreatorInfo);
    // A map that ships with the server has no player for a creator, and says nothing of one.
    CreatorContainer->Parent()->SetActive(!_data->CreatorInfo.Name.empty());
    // DateMadePublic is optional and is dereferenced only when it is set.
    WentPublicDateLabel->SetText(family.DateMadePublic ? "Went public on " + ToString(*family.DateMadePublic)
                                                       : "Not yet public");
    RatingLabel->SetText(MapRatingText(_data->AverageRating, _data->NumRatings));
    SizeLabel->SetText(MapTexts::Size(map));
    // Open:: names a scope here, not MapScene::Open, since C++ ignores functions when it looks up
    // a name before "::". The map's ID is copied into the handler, so the click does not depend on
    // the local reference.
    ViewMapBtn->Clicked.Add(*this, [this, id = map.ID] { Open::MapPreview(Stack(), id); });
    // The constructor wires and draws both buttons at once, so they must already be bound. It
    // shares _data with the page.
    _favorites.emplace(Stack(), _data, *FavoriteBtn, *ShowFavoriteOnProfileBtn);
    DescriptionLabel->SetText(RichTextUtility::Literal(family.Description));
    // Hides the paragraph when there is no description, so that it leaves no empty block.
    DescriptionLabel->Owner().SetActive(!family.Description.empty());
}

// Sorts the shared list in place before the pager receives it, so pages are cut from the sorted
// order. The pager then calls back with one page at a time, up to kReviewsPerPage reviews, and the
// callback rebuilds the list from that span.
void MapScene::ShowReviews() {
    _data->SortReviews();
    ReviewsPager->Init<MapReviewInfo>(
        Stack(), "Reviews", _data->Reviews, kReviewsPerPage, [this](std::span<const MapReviewInfo> page) {
            // Pages replace one another; without this, each turn of the page would append to the
            // previous one.
            ReviewsContainer->DestroyChildren();
            for (const MapReviewInfo& review : page) {
                // The view takes its review by value, so it does not depend on the span after this
                // call, while the family data stays shared.
                CreateView<MapReview>(ReviewsContainer.Get(), Stack(), review, _data);
            }
            if (page.empty()) {
                EmptyState("rate_review", "No reviews yet", "Reviews that players write of this map show here.")
                    .AddTo(*ReviewsContainer);
            }
        });
    // The empty list says so itself.
    ReviewsPager->Owner().SetActive(!_data->Reviews.empty());
}

// Shows the family's tags and passes a callback that fetches the family again, so that the page
// takes its tags from the server's answer and not from a local guess.
void MapScene::AddTags() {
    const std::string entity = Tags::MapFamilyTag(_data->Family.ID);
    TagsDialog::AddTags(
        Stack(), *TagsContainer, GenericContainer(), _data->Family.Tags, entity,
        "Please select up to three tags that best describe this map.  Your selections will influence the tags that "
        "everyone sees.",
        Bind([this] {
            Message::GetMapFamilyAsync(
                _data->Family.ID, WaitDialogVM::During(Stack(), "Refreshing...", "GetMapFamily",
                                                       Bind([this](Reply<std::optional<MapFamily>> reply) {
                                                           // Only the tags are taken from the fresh family;
                                                           // everything else stays as the page first loaded it.
                                                           _data->Family.Tags = reply.Require().Tags;
                                                           TagsDialog::RefreshTags(*TagsContainer, _data->Family.Tags);
                                                       })));
        }));
}

// A review.

MapReview::MapReview(SceneStack& stack, MapReviewInfo review, std::shared_ptr<MapFamilyExtended> data)
    : _stack(stack), _review(std::move(review)), _data(std::move(data)) {
    // Both counts are stored without the player's own vote, so that RefreshVotes can add the
    // current one back. With 5 helpful votes including ours this keeps 4: the label shows 5, and
    // after a switch to not helpful it shows 4 while the other count rises by one.
    // CurrentUserFoundHelpful is an optional bool, and an empty one equals neither true nor false,
    // so nothing is subtracted when no vote was cast.
    _helpfulWithoutMine = _review.NumHelpful - (_review.CurrentUserFoundHelpful == true ? 1 : 0);
    _unhelpfulWithoutMine = _review.NumUnhelpful - (_review.CurrentUserFoundHelpful == false ? 1 : 0);
}

// Lays out one review with its votes and the optional response, then decides which buttons this
// player gets. The response block is part of the layout even when there is no response, so that
// SetResponse can reveal it later without a rebuild.
void MapReview::Build() {
    Content(Column(Row(Row().As(ReviewByContainer), Spacer(), Caption({ReviewDateLabel, ""})).Gap(Theme::kItemGap),
                   Paragraph({ReviewLabel, ""}),
                   Column(Row(Caption("Response from"), Row().As(ResponderContainer), Spacer(),
                              Caption({ResponseDateLabel, ""}))
                              .Gap(Theme::kItemGap),
                          Paragraph({ResponseLabel, ""}))
                       .Gap(Theme::kTightGap)
                       .Padding(Theme::kItemGap)
                       .Background(Theme::kRaised)
                       .Radius(Theme::kSmallRadius)
                       .As(ResponseContainer),
                   Row(Caption({HelpfulStatusLabel, ""}).Grow(),
                       SecondaryButton(HelpfulBtn, "Helpful").Small().WithIcon("thumb_up"),
                       SecondaryButton(NotHelpfulBtn, "Not helpful").Small().WithIcon("thumb_down"),
                       SecondaryButton(RespondBtn, "Respond").Small().WithIcon("reply"))
                       .Gap(Theme::kItemGap))
                .Gap(Theme::kItemGap)
                .Padding(Theme::kItemGap)
                .Named("MapReview"));
    AddPlayer(_stack, *ReviewByContainer, Owner(), _review.Reviewer.PlayerID, _review.Reviewer.Info);
    ReviewLabel->SetText(RichTextUtility::Literal(_review.Review));
    ReviewDateLabel->SetText("Review on " + ToString(_review.ReviewDate));
    RefreshVotes();
    HelpfulBtn->Clicked.Add(*this, [this] { Vote(true); });
    NotHelpfulBtn->Clicked.Add(*this, [this] { Vote(false); });
    ResponseContainer->SetActive(_review.ResponseOpt.has_value());
    if (_review.ResponseOpt) {
        // The responder is optional independently of the response, so a response without one shows
        // its text and date and leaves the player slot empty.
        if (_review.Responder) {
            AddPlayer(_stack, *ResponderContainer, Owner(), _review.Responder->PlayerID, _review.Responder->Info);
        }
        ResponseLabel->SetText(RichTextUtility::Literal(*_review.ResponseOpt));
        ResponseDateLabel->SetText(ToString(_review.ResponseDate));
    }
    // Empty for a signed-out player. The respond button then stays hidden, whereas the two vote
    // buttons stay visible and Vote asks for a sign-in.
    const std::optional<PlayerIDType> us = SignIn::PlayerIDOrNull();
    RespondBtn->Owner().SetActive(us && MapReviewInfo::MayRespond(*us, _data->Family.CreatedBy));
    // A signed-out player is told to sign in on a click; one's own review takes no judgement.
    const bool judges = !us || MapReviewInfo::MayJudge(*us, _review.Reviewer.PlayerID);
    HelpfulBtn->Owner().SetActive(judges);
    NotHelpfulBtn->Owner().SetActive(judges);
    // The answering screen gets its own copy of the review and a callback. It calls back only
    // after the server has accepted the response, so SetResponse never shows an unsaved one.
    RespondBtn->Clicked.Add(*this, [this] {
        PushScreen<RespondToMapReviewScene>(
            _stack, _data->Family.ID, _review,
            Bind([this](const std::optional<std::string>& response) { SetResponse(response); }));
    });
}

// Recomputes the buttons and the status text from the stored vote. An empty vote differs from both
// true and false, so both buttons are enabled; after a vote, the button already chosen is disabled
// and the opposite one allows a change of mind.
void MapReview::RefreshVotes() {
    const std::optional<bool> mine = _review.CurrentUserFoundHelpful;
    HelpfulBtn->SetInteractable(mine != true);
    NotHelpfulBtn->SetInteractable(mine != false);
    HelpfulStatusLabel->SetText(MapTexts::HelpfulStatus(_helpfulWithoutMine + (mine == true ? 1 : 0),
                                                        _unhelpfulWithoutMine + (mine == false ? 1 : 0)));
}

// Casts or switches the player's vote. The review is identified by its map family and its
// reviewer's player ID. A value is always sent, so a vote can be changed here but not withdrawn.
void MapReview::Vote(bool helpful) {
    if (!SignIn::IsSignedIn()) {
        AlertVM::DoPopup(_stack, "You must be signed into an account to vote");
        return;
    }
    Message::FindReviewHelpfulAsync(
        SignIn::AuthOpt(), _data->Family.ID, _review.Reviewer.PlayerID, std::optional(helpful),
        WaitDialogVM::During(_stack, "Setting...", "FindReviewHelpful", Bind([this, helpful](Reply<> reply) {
                                 reply.ThrowIfError();
                                 // Replacing the stored vote is enough to correct both totals,
                                 // because the base counts exclude it; do not adjust them here.
                                 _review.CurrentUserFoundHelpful = helpful;
                                 RefreshVotes();
                             })));
}

// Updates the view in place after a successful answer, without fetching the review again. The date
// comes from the client's clock and the responder is the signed-in player. An empty optional hides
// the whole block.
void MapReview::SetResponse(const std::optional<std::string>& responseOpt) {
    ResponseContainer->SetActive(responseOpt.has_value());
    ResponseLabel->SetText(RichTextUtility::Literal(responseOpt.value_or("")));
    ResponseDateLabel->SetText("Responded on " + ToString(TimeZk::Now()));
    const PlayerInfo2 me = SignIn::MakePlayerInfo2WithoutClan();
    AddPlayer(_stack, *ResponderContainer, Owner(), SignIn::PlayerIDOrNegativeOne(), me);
}

// The answer.

RespondToMapReviewScene::RespondToMapReviewScene(StackRef stack, MapFamilyIDType familyID, MapReviewInfo review,
                                                 SetResponse setResponse)
    : Screen(stack, "Respond To Map Review"),
      _familyID(familyID),
      _review(std::move(review)),
      _setResponse(std::move(setResponse)) {}

void RespondToMapReviewScene::Build() {
    ScreenPage(Column(Section("Review", CardPanel(Paragraph({ReviewLabel, ""}))),
                      FormRow("Your response", TextArea(Response, "Leave it empty to remove your response", 6)),
                      Footer(PrimaryButton(Submit, "Submit")))
                   .Gap(Theme::kGroupGap));
    ReviewLabel->SetText(RichTextUtility::Literal(_review.Review));
    // Starts from the existing response, so the player edits it instead of retyping it; with none,
    // the box starts empty.
    Response->SetTextSilently(_review.ResponseOpt.value_or(""));
    Submit->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void RespondToMapReviewScene::SubmitClicked() {
    const std::string text = SharedUtility::SmartTrim(Response->Text());
    // Text that trims to nothing is sent as an empty optional, not as an empty string; that is how
    // a response is removed, as the hint in the box promises.
    const std::optional<std::string> response = text.empty() ? std::nullopt : std::optional(text);
    Message::RespondToMapReviewAsync(
        SignIn::AuthOpt(), _familyID, _review.Reviewer.PlayerID, response,
        WaitDialogVM::During(Stack(), "Responding...", "RespondToMapReview", Bind([this, response](Reply<> reply) {
                                 // Tested before ThrowIfError, which would otherwise raise this
                                 // error too. Returning here leaves the screen open with the typed
                                 // text, ready to be shortened.
                                 if (reply.Is(ErrorTypes::StringTooLong)) {
                                     AlertVM::DoPopup(Stack(),
                                                      "Sorry, that response is too long.  Please shorten it and try "
                                                      "again");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 // The callback is copied to a local before Close, so that calling
                                 // it afterwards does not read a member of a screen that has been
                                 // closed.
                                 const SetResponse setResponse = _setResponse;
                                 Close();
                                 setResponse(response);
                             })));
}

// The rating dialog.

RateAndReviewMapDialog::RateAndReviewMapDialog(StackRef stack, std::shared_ptr<MapFamilyExtended> data)
    : Dialog(stack), _data(std::move(data)) {}

// Shows the rating dialog for a signed-in player once the family has been fetched; anyone else is
// sent to the map page and no request is made from here.
void RateAndReviewMapDialog::Open(StackRef stack, MapFamilyIDType familyID) {
    if (!SignIn::IsSignedIn()) {
        // A map is only rated by a player whom the server knows; its page is open to everyone.
        return Open::MapPage(stack, familyID);
    }
    Message::GetMapFamilyExtendedAsync(
        SignIn::AuthOpt(), familyID, false,
        WaitDialogVM::During(
            stack, "Loading...", "GetMapFamilyExtended", [stack](Reply<std::optional<MapFamilyExtended>> reply) {
                auto data = std::make_shared<MapFamilyExtended>(std::move(reply.Require()));
                ShowSoleDialog<RateAndReviewMapDialog>(GenericContainerOf(stack), stack, std::move(data));
            }));
}

void RateAndReviewMapDialog::Build() {
    // The code below reads the current player to decide whether rating is allowed, so the dialog
    // must not be built without a sign-in. Open checks this before it sends the request.
    Assert::Fatal(SignIn::IsSignedIn(), "Not signed in");
    DialogWindow("Rate this map", Paragraph({IntroLabel, ""}),
                 Column(Row(Spacer(), IconButton(StarBtns[0], "star_border"), IconButton(StarBtns[1], "star_border"),
                            IconButton(StarBtns[2], "star_border"), IconButton(StarBtns[3], "star_border"),
                            IconButton(StarBtns[4], "star_border"), Spacer())
                            .Gap(Theme::kTightGap),
                        FormRow("Review", TextArea(ReviewBox, "What do you think of this map?")),
                        Row(Spacer(), SecondaryButton(SubmitReview, "Submit review").Small().WithIcon("rate_review")))
                     .Gap(Theme::kItemGap)
                     .As(_rating),
                 Wrap(SecondaryButton(FavoriteBtn).Small().WithIcon("favorite"),
                      SecondaryButton(ShowFavoriteOnProfileBtn).Small().WithIcon("favorite")),
                 Actions(SecondaryButton(MapPageBtn, "Map page"), CancelButton("Close")))
        .Width(Theme::kMediumDialogWidth);
    IntroLabel->SetText(
        fmt::format("On a scale from 1 star to 5 stars, please rate how much you enjoy playing on the map \"{}\".\n\n"
                    "Note: You should rate the map itself. not the settings of this particular game.",
                    RichTextUtility::Literal(_data->Family.Name)));
    // A map's maker gets a different intro, which overwrites the one set just above, and the stars
    // and review box are hidden together. The favorite buttons and the map page button remain.
    if (!MapReviewInfo::MayRate(SignIn::CurrentPlayer().ID, _data->Family.CreatedBy)) {
        IntroLabel->SetText(fmt::format("You made \"{}\": the players who play on it rate and review it.",
                                        RichTextUtility::Literal(_data->Family.Name)));
        _rating->SetActive(false);
    }
    // Stars count from 1 and the array from 0, so 1 star is StarBtns[0] and 5 stars is
    // StarBtns[4]. Each handler captures its own star count by value.
    for (int stars = 1; stars <= 5; ++stars) {
        StarBtns[static_cast<std::size_t>(stars - 1)]->Clicked.Add(*this, [this, stars] { Rate(stars); });
        StarBtns[static_cast<std::size_t>(stars - 1)]->Owner().SetName(fmt::format("StarBtn{}", stars));
    }
    RedrawStars();
    SubmitReview->Clicked.Add(*this, [this] { SubmitClicked(); });
    MapPageBtn->Clicked.Add(*this, [this] { Open::MapPage(Stack(), _data->Family.ID); });
    _favorites.emplace(Stack(), _data, *FavoriteBtn, *ShowFavoriteOnProfileBtn);
}

// Fills every star up to the player's rating: a rating of 3 fills stars 1 to 3 and leaves 4 and 5
// as outlines. No rating counts as 0, which fills none.
void RateAndReviewMapDialog::RedrawStars() {
    const int rating = _data->YourRating.value_or(0);
    for (int stars = 1; stars <= 5; ++stars) {
        Button& button = *StarBtns[static_cast<std::size_t>(stars - 1)];
        button.SetIcon(rating >= stars ? "star" : "star_border");
        button.SetSelected(rating >= stars);
    }
}

void RateAndReviewMapDialog::Rate(int stars) {
    // Clicking the current rating again sends nothing. An unrated map counts as 0, which no star
    // equals, so a first click always goes out.
    if (_data->YourRating.value_or(0) == stars) {
        return;
    }
    Message::RateMapAsync(SignIn::AuthOpt(), _data->Family.ID, stars,
                          WaitDialogVM::During(Stack(), "Rating...", "RateMap", Bind([this, stars](Reply<> reply) {
                                                   reply.ThrowIfError();
                                                   // Stored only after the server accepts it, so the
                                                   // stars keep showing the previous rating while the
                                                   // request runs and if it fails.
                                                   _data->YourRating = stars;
                                                   RedrawStars();
                                               })));
}

// Sends the review text by itself; the star rating goes through Rate, so either can be given
// without the other. Text that trims to nothing is stopped with a popup before any request.
void RateAndReviewMapDialog::SubmitClicked() {
    const std::string review = SharedUtility::SmartTrim(ReviewBox->Text());
    if (review.empty()) {
        AlertVM::DoPopup(Stack(), "To leave a review, type your review in the box first.");
        return;
    }
    Message::SetMapReviewAsync(
        SignIn::AuthOpt(), _data->Family.ID, review,
        WaitDialogVM::During(Stack(), "Reviewing...", "SetMapReview", Bind([this](Reply<> reply) {
                                 // Handled ahead of ThrowIfError so that the player gets advice
                                 // instead of a thrown error, with the text still in the box to be
                                 // shortened.
                                 if (reply.Is(ErrorTypes::StringTooLong)) {
                                     AlertVM::DoPopup(Stack(),
                                                      "Your review is too long.  Please shorten it and try "
                                                      "again");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 // The dialog stays open after the thanks, so the player can still
                                 // rate or favorite the map.
                                 AlertVM::DoPopup(Stack(), "Thank you for your review!");
                             })));
}

}  // namespace quorvel
