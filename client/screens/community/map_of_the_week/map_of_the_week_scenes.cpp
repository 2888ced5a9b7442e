/*
 * Shows the maps of the week: a paged list of weeks, the candidates of one week, and a row for
 * each candidate with its vote button or its votes. Both scenes are pushed with their data already
 * loaded. MapOfTheWeekScene owns the week's data and its rows hold a reference to it, so a vote
 * stored by one row is what the header reads next. Voting runs through two callbacks from the
 * scene: one puts back the vote button on every row before the request, the other refreshes the
 * header after the reply.
 */
#include "client/screens/community/map_of_the_week/map_of_the_week_scenes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/platform/openers/maps.hpp"
#include "client/screens/common/map_rating.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// Room for a count of four digits beside its bar, so that the bars of every row start in one column.
constexpr float kVotesWidth = 40;

// Gives 0 both when the week carries no votes at all and when this map is missing from them. Code
// that must tell the two apart checks VotesOpt itself, as Build does.
int VotesOf(const MapOfTheWeekData& data, MapFamilyIDType map) {
    if (!data.VotesOpt) {
        return 0;
    }
    const auto found = data.VotesOpt->find(map);
    return found == data.VotesOpt->end() ? 0 : found->second;
}

}  // namespace

// The stack and the data are kept by reference and must outlive the row. The data is also written
// through that reference when a vote succeeds.
MapOfTheWeekItem::MapOfTheWeekItem(SceneStack& stack, MotwMap map, MapOfTheWeekData& data, int maxVotes,
                                   Action beforeVote, Action afterVote)
    : _stack(stack),
      _map(std::move(map)),
      _data(data),
      _maxVotes(maxVotes),
      _beforeVote(std::move(beforeVote)),
      _afterVote(std::move(afterVote)) {}

// With votes given but none cast, every bar is empty rather than a division by zero.
float MapOfTheWeekItem::BarWidth(int votes, int maxVotes) {
    // The division is done in double, as whole numbers would turn every share below the maximum
    // into 0. For 3 votes of at most 4 it gives 0.75 * 120 = 90.
    return maxVotes <= 0 ? 0 : static_cast<float>(static_cast<double>(votes) / maxVotes * kBarWidth);
}

// Content creates the vote controls and the bar alike and fills the refs, so it has to come before
// the lines that use them. SetActive then leaves one of the two groups visible, depending on
// whether the week is decided.
void MapOfTheWeekItem::Build() {
    Content(ListRow(
        Picture(MapThumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
        Column(Paragraph({MapNameLabel, ""}).Tint(Theme::kStrongText), Caption({CreatedByLabel, ""}),
               Caption({RatingLabel, ""}))
            .Gap(Theme::kTightGap)
            .Grow(),
        // The vote, or the votes once the week is decided, beside the map's button: at the row's end where there
        // is room, under the map's name on a phone.
        Row(Row(PrimaryButton(VoteBtn, "Vote").Small().WithIcon("how_to_vote"),
                Row(Glyph("check_circle").Tint(Theme::kSuccess), Caption("Your vote"))
                    .Gap(Theme::kTightGap)
                    .As(VotedLabel))
                .As(VoteBtnContainer),
            Row(Caption({VotesLabel, ""}).Width(kVotesWidth).RightAligned(),
                Overlay(Blank("VotesBar").Background(Theme::kAccent).Radius(Theme::kSmallRadius).Hug().As(VotesBar))
                    .Width(kBarWidth)
                    .Height(Theme::kSwatchSize))
                .Gap(Theme::kItemGap)
                .As(BarContainer),
            SecondaryButton(ViewMapBtn, "View map").Small().WithIcon("map"))
            .Gap(Theme::kItemGap)));
    const bool finished = _data.Data.IsFinished();
    VoteBtnContainer->SetActive(!finished);
    BarContainer->SetActive(finished);
    // Throws if the map has no details. MapOfTheWeekScene::Build leaves out such maps before it
    // makes a row.
    const MapOfTheWeekMapData& details = _data.MapData.at(_map.Map);
    ShowFogMapImage(*MapThumbnail, details.MapID, details.VisionRevision);
    MapNameLabel->SetText(RichTextUtility::Literal(details.MapName));
    CreatedByLabel->SetText("Created by " + RichTextUtility::Literal(details.CreatorName));
    RatingLabel->SetText(MapRatingText(details.AverageRating, details.NumRatings));
    ViewMapBtn->Clicked.Add(*this, [this, id = details.MapID] { Open::MapPreview(_stack, id); });
    // The row of the map already voted for shows the mark in place of its button, while the others
    // keep theirs.
    const bool voted = _data.MyVote == _map.Map;
    VoteBtn->Owner().SetActive(!voted);
    VotedLabel->SetActive(voted);
    // Filled whenever votes are present, though BarContainer shows them only for a finished week.
    // With no votes for this map the count reads 0 and the bar is hidden.
    if (_data.VotesOpt) {
        const int votes = VotesOf(_data, _map.Map);
        VotesLabel->SetText(std::to_string(votes));
        VotesBar->SetActive(votes > 0);
        Node(*VotesBar).Width(BarWidth(votes, _maxVotes));
    }
    VoteBtn->Clicked.Add(*this, [this] { VoteClicked(); });
}

// Changes what the row shows and nothing else; MyVote keeps its value until a reply replaces it.
void MapOfTheWeekItem::ResetVoteButton() {
    VotedLabel->SetActive(false);
    VoteBtn->Owner().SetActive(true);
}

void MapOfTheWeekItem::VoteClicked() {
    // Comes before the request, so that every row offers its button again by the time the reply
    // marks this one. After a vote for one map and then another, only the second is left marked.
    _beforeVote();
    Message::VoteOnMapOfTheWeekAsync(
        SignIn::AuthOpt(), _map.Map,
        WaitDialogVM::During(_stack, "Voting...", "VoteOnMapOfTheWeek", Bind([this](Reply<bool> reply) {
                                 reply.ThrowIfError();
                                 // Must be set before _afterVote, because RefreshHeader reads
                                 // MyVote to choose its text.
                                 _data.MyVote = _map.Map;
                                 VoteBtn->Owner().SetActive(false);
                                 VotedLabel->SetActive(true);
                                 _afterVote();
                             })));
}

MapOfTheWeekScene::MapOfTheWeekScene(StackRef stack, MapOfTheWeekData data)
    : Screen(stack, "Map Of The Week"), _data(std::move(data)) {}

void MapOfTheWeekScene::Open(StackRef stack, int weekNumber) {
    Message::GetMapOfTheWeekDataAsync(
        SignIn::AuthOpt(), weekNumber,
        WaitDialogVM::During(stack, "Getting maps...", "GetMapOfTheWeekData",
                             [stack](Reply<std::optional<MapOfTheWeekData>> reply) {
                                 // This one error gets its own popup and ends here; it has to be
                                 // tested before Require asks for the value.
                                 if (reply.Is(ErrorTypes::MotwKeyNotFound)) {
                                     AlertVM::DoPopup(stack, "Sorry, that item does not exist");
                                     return;
                                 }
                                 PushScreen<MapOfTheWeekScene>(stack, std::move(reply.Require()));
                             }));
}

void MapOfTheWeekScene::RefreshHeader() {
    // A finished week is tested first, so its header is empty whether or not the player voted, and
    // the line below then hides the label.
    HeaderLabel->SetText(_data.Data.IsFinished() ? ""
                         : _data.MyVote          ? "Thanks for voting!"
                                                 : "Select the map you'd like to see win!");
    HeaderLabel->Owner().SetActive(!HeaderLabel->Text().empty());
}

void MapOfTheWeekScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()), Column(Heading(fmt::format("Week {}", _data.Data.WeekNumber)),
                                                                 Paragraph({HeaderLabel, ""}), List().As(MapsContainer))
                                                              .Gap(Theme::kItemGap));
    RefreshHeader();
    // The highest count sets the scale for all the bars. With votes of 30, 12 and 6 the widths are
    // 120, 48 and 24.
    int maxVotes = 0;
    // A copy is sorted, which leaves _data.Maps in the order it arrived in.
    std::vector<MotwMap> maps = _data.Maps;
    if (_data.VotesOpt) {
        for (const auto& [map, votes] : *_data.VotesOpt) {
            maxVotes = std::max(maxVotes, votes);
        }
        // Stable, so that maps with equal votes keep their order: A with 5, B with 9 and C with 5
        // come out as B, A, C. A map without an entry counts as 0 and goes to the end.
        std::ranges::stable_sort(maps, std::greater<>(), [&](const MotwMap& map) { return VotesOf(_data, map.Map); });
    }
    for (const MotwMap& map : maps) {
        // The row reads the details with at, which would throw for this map.
        if (!_data.MapData.contains(map.Map)) {
            continue;
        }
        CreateView<MapOfTheWeekItem>(
            MapsContainer.Get(), Stack(), map, _data, maxVotes, Bind([this] {
                // The rows are looked up when a vote is cast and not when the callback is made, so
                // rows created after this one are reset too.
                for (MapOfTheWeekItem* item : MapsContainer->GetAllInChildren<MapOfTheWeekItem>()) {
                    item->ResetVoteButton();
                }
            }),
            Bind([this] { RefreshHeader(); }));
    }
}

MapOfTheWeeksScene::MapOfTheWeeksScene(StackRef stack, std::vector<MapOfTheWeekInfo> weeks)
    : Screen(stack, "Map Of The Weeks", "Maps of the week"), _weeks(std::move(weeks)) {
    // Sorted once here, before Build hands the list to the paging, so that the pages run on from
    // each other in the same order.
    std::ranges::stable_sort(_weeks, std::greater<>(), &MapOfTheWeekInfo::WeekNumber);
}

void MapOfTheWeeksScene::Open(StackRef stack) {
    Message::GetAllMapsOfTheWeekAsync(
        WaitDialogVM::During(stack, "Getting map of the weeks...", "GetAllMapsOfTheWeek",
                             [stack](Reply<std::optional<std::vector<MapOfTheWeekInfo>>> reply) {
                                 PushScreen<MapOfTheWeeksScene>(stack, std::move(reply.Require()));
                             }));
}

void MapOfTheWeeksScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(List().As(WeeksContainer), Embed(PagingContainer)).Gap(Theme::kGroupGap));
    // All the weeks are already in memory, so changing the page sends no request. With 45 weeks
    // the pages hold 20, 20 and 5.
    PagingContainer->Init<MapOfTheWeekInfo>(Stack(), "Weeks", _weeks, kWeeksPerPage,
                                            [this](std::span<const MapOfTheWeekInfo> page) {
                                                // AddWeek appends, so the previous page has to go
                                                // first.
                                                WeeksContainer->DestroyChildren();
                                                for (const MapOfTheWeekInfo& week : page) {
                                                    AddWeek(week);
                                                }
                                            });
}

void MapOfTheWeeksScene::AddWeek(const MapOfTheWeekInfo& week) {
    ImageRef thumbnail;
    ButtonRef view;
    // Null for a week without a map. Its row then reads "TBD", leaves the creator and rating blank
    // and loads no thumbnail, but still has its View button.
    const MapOfTheWeekMapData* map = week.MapOpt ? &*week.MapOpt : nullptr;
    ListRow(Picture(thumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
            Column(Caption(fmt::format("Week {} · {}", week.WeekNumber, ToShortDateString(week.CreatedDate)))
                       .Named("WeekNumberLabel"),
                   Line(map ? RichTextUtility::Literal(map->MapName) : "TBD").Named("MapNameLabel"),
                   Caption(map ? "Created by " + RichTextUtility::Literal(map->CreatorName) : ""),
                   Caption(map ? MapRatingText(map->AverageRating) : ""))
                .Gap(Theme::kTightGap)
                .Grow(),
            SecondaryButton(view, "View").Small())
        .Named("Week")
        .AddTo(*WeeksContainer);
    if (map) {
        ShowFogMapImage(*thumbnail, map->MapID, map->VisionRevision);
    }
    // Copies the number and the stack reference, since `week` is a reference that is meant for
    // this call and the click comes later.
    view->Clicked.Add(
        *this, [stack = StackRef(Stack()), number = week.WeekNumber] { MapOfTheWeekScene::Open(stack, number); });
}

}  // namespace quorvel
