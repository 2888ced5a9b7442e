#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/protocol/maps/map_family_extended.hpp"

namespace quorvel {

/// The favourite and shown-on-profile buttons of a map, as its page and the rating dialog show them.
class MapFavoriteButtons {
public:
    MapFavoriteButtons(SceneStack& stack, std::shared_ptr<MapFamilyExtended> data, engine::Button& favorite,
                       engine::Button& onProfile);

    void Redraw();

private:
    void FavoriteClicked();
    void OnProfileClicked();

    SceneStack& _stack;
    std::shared_ptr<MapFamilyExtended> _data;
    engine::ButtonRef _favorite, _onProfile;
};

/// One public map family: its picture, creator, rating, size, tags, description and reviews.
class MapScene final : public Screen {
public:
    static constexpr int kReviewsPerPage = 15;

    MapScene(StackRef stack, std::shared_ptr<MapFamilyExtended> data);

    engine::ImageRef MapThumbnail;
    engine::LabelRef MapNameLabel, WentPublicDateLabel, RatingLabel, SizeLabel, DescriptionLabel;
    engine::ObjectRef CreatorContainer, TagsContainer, ReviewsContainer;
    engine::ButtonRef ViewMapBtn, FavoriteBtn, ShowFavoriteOnProfileBtn;
    engine::Handle<Paging> ReviewsPager;

    /// Shows the page of a map that players can see; says so of one that is missing or still in development.
    static void Open(StackRef stack, MapFamilyIDType familyID);

private:
    void Build() override;
    void FillDetails();
    void ShowReviews();
    void AddTags();

    std::shared_ptr<MapFamilyExtended> _data;
    std::optional<MapFavoriteButtons> _favorites;
};

/// A review of a map, the votes on how helpful it was, and its creator's answer.
class MapReview final : public engine::View {
public:
    MapReview(SceneStack& stack, MapReviewInfo review, std::shared_ptr<MapFamilyExtended> data);

    engine::ObjectRef ReviewByContainer, ResponseContainer, ResponderContainer;
    engine::LabelRef ReviewLabel, ReviewDateLabel, ResponseLabel, ResponseDateLabel, HelpfulStatusLabel;
    engine::ButtonRef HelpfulBtn, NotHelpfulBtn, RespondBtn;

    void Vote(bool helpful);
    /// Shows the creator's new answer without loading the page again.
    void SetResponse(const std::optional<std::string>& responseOpt);

private:
    void Build() override;
    void RefreshVotes();

    SceneStack& _stack;
    MapReviewInfo _review;
    std::shared_ptr<MapFamilyExtended> _data;
    int _helpfulWithoutMine = 0, _unhelpfulWithoutMine = 0;
};

/// The creator's answer to a review.
class RespondToMapReviewScene final : public Screen {
public:
    using SetResponse = std::function<void(const std::optional<std::string>&)>;

    RespondToMapReviewScene(StackRef stack, MapFamilyIDType familyID, MapReviewInfo review, SetResponse setResponse);

    engine::LabelRef ReviewLabel;
    engine::InputFieldRef Response;
    engine::ButtonRef Submit;

    void SubmitClicked();

private:
    void Build() override;

    MapFamilyIDType _familyID;
    MapReviewInfo _review;
    SetResponse _setResponse;
};

/// Stars, a review and the favourites that a signed-in player gives a map, usually at the end of a game on it.
class RateAndReviewMapDialog final : public Dialog {
public:
    RateAndReviewMapDialog(StackRef stack, std::shared_ptr<MapFamilyExtended> data);

    engine::LabelRef IntroLabel;
    std::array<engine::ButtonRef, 5> StarBtns;
    engine::InputFieldRef ReviewBox;
    engine::ButtonRef SubmitReview, FavoriteBtn, ShowFavoriteOnProfileBtn, MapPageBtn;

    /// Loads the family and opens the dialog over the screen that is showing.
    static void Open(StackRef stack, MapFamilyIDType familyID);
    void Rate(int stars);
    void SubmitClicked();

private:
    void Build() override;
    void RedrawStars();

    std::shared_ptr<MapFamilyExtended> _data;
    /// The stars and the review, which the map's creator is not shown.
    engine::ObjectRef _rating;
    std::optional<MapFavoriteButtons> _favorites;
};

}  // namespace quorvel
