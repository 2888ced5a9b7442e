/*
 * Draws the single-player levels as a winding path of stations and starts a level when its
 * unlocked station is clicked. Activating the tab refreshes it; the first refresh also builds the
 * stations of the built-in levels and connects the buttons, scrolling and sign-in. Every refresh
 * then fetches the player's progress and hands it to the stations, which keep what they need for
 * clicks and for the gold star popup. Levels that are not built in join the end of the path once
 * the player has scrolled far enough. A refresh may also schedule an update of the levels cache,
 * limited by state that outlives the tab.
 */
#include "client/screens/levels/single_player_tab.hpp"

#include <fmt/format.h>

#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/create.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/levels/level_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/input/input_handler.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/singleplayer/levels/level_progression.hpp"
#include "shared/singleplayer/levels/non_built_in_level_data.hpp"
#include "shared/viewmodels/caches/levels_cache.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/caches/vision_cache.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/singleplayer/level_results.hpp"
#include "shared/viewmodels/singleplayer/spe_manager.hpp"

namespace quorvel {
namespace {

using namespace engine;

constexpr auto kArea = "SinglePlayerTab";
/// How far down the player scrolls before the community's levels are added below the campaign.
constexpr float kAddNonBuiltInAfter = 500;
constexpr float kStationWidth = 176;
/// Where each station of one turn of the path stands, as its share of the spare width on its left.
constexpr float kPathShape[] = {0.5f, 0.82f, 0.96f, 0.82f, 0.5f, 0.18f, 0.04f, 0.18f};
constexpr int kPathShapeLength = static_cast<int>(std::size(kPathShape));

// A station's frame says how it stands, in the colours that the level path gives it: won in gold, skipped in red,
// open in green and locked in grey.
constexpr Color kWonColor = Theme::kPrize;
constexpr Color kSkippedColor = Theme::kPathBarred;
constexpr Color kOpenColor = Theme::kPathOpen;
constexpr Color kLockedColor = Theme::kPathLocked;
/// The glyphs over a station's picture.
constexpr float kStationGlyphSize = 40;

/// Shared by every tab for the run: at most one refresh of the community's levels every ten minutes.
struct LevelsCacheRefresh {
    // True from the moment a delayed refresh is scheduled until its timer fires, so that further
    // tab refreshes do not schedule another.
    bool Pending = false;
    // Empty until the first refresh of the run. It holds the time at which a refresh was started,
    // not when it finished.
    std::optional<DateTime> LastRefreshed;
};

// What a station needs to draw its picture and name, whichever kind of level it stands for.
struct LevelMap {
    MapIDType MapID;
    int Revision = 0;
    std::string Name;
};

// Looks among the built-in levels first and then among the others. An ID that neither knows gives
// map 0, revision 0 and an empty name rather than an error.
LevelMap MapOf(TemplateIDType levelID) {
    if (const LazyLoadGameTemplate* builtIn = BuiltInTemplate::TryGetBuiltInTemplate(levelID)) {
        const GameTemplate& level = builtIn->Template();
        return {level.MapID, level.MapRevision, std::string(builtIn->TemplateName)};
    }
    if (const NonBuiltInLevelData* level = NonBuiltInLevelData::TryGet(levelID)) {
        return {level->MapID, level->MapVisionRevision, std::string(level->Name)};
    }
    return {MapIDType(0), 0, {}};
}

// Zero takes the plural as well: "0 turns", "1 turn", "2 turns".
std::string Plural(int count) {
    return count == 1 ? "" : "s";
}

// Places a station by sharing the spare width between two blanks. Position 9 wraps to entry 1 of
// the shape, 0.82, so the blanks grow by 0.821 and 0.181 and the station stands well to the right.
// The added 0.001 keeps either weight above zero even for a share of 0 or 1. The position must not
// be negative, since it indexes the table.
Node Shaped(int position, Node station) {
    const float left = kPathShape[position % kPathShapeLength];
    return Row(Blank().Grow(left + 0.001f), station, Blank().Grow(1.001f - left)).Gap(0);
}

/// The dots that lead from one station to the next.
Node Connector(int position) {
    // The dots stand halfway between the station at this position and the next. After position 7
    // the shape starts over, so the dots go between 0.18 and 0.5, at 0.34.
    const float from = kPathShape[position % kPathShapeLength];
    const float to = kPathShape[(position + 1) % kPathShapeLength];
    const float middle = (from + to) / 2;
    return Row(Blank().Grow(middle + 0.001f), Glyph("more_vert", Theme::kLeadIconSize).Tint(Theme::kStrongBorder),
               Blank().Grow(1.001f - middle))
        .Gap(0)
        .Named("Line");
}

}  // namespace

// A station.

LevelOnPath::LevelOnPath(SceneStack& stack, SinglePlayerTab& tab, TemplateIDType levelID, int position)
    : _stack(stack), _parent(tab), _levelID(levelID), _position(position) {}

// Builds the parts for every condition a station can be in; Refresh later shows, hides and colours
// them. Until then the frame is in the locked colour.
void LevelOnPath::Build() {
    const LevelMap map = MapOf(_levelID);
    const bool isTutorial = _levelID == BuiltInTemplate::Tutorial;
    // Positions count from 0, so with the tutorial at the start of the path the station after it
    // reads "Level 1".
    const std::string number = isTutorial ? "Tutorial" : fmt::format("Level {}", _position);
    // The layers are drawn over one another. The picture is padded inside Frame, so the background
    // of Frame shows as a border around it, and that is the colour which Refresh changes.
    Content(
        Column(
            Overlay(Column(Picture(Thumbnail).Aspect(Theme::kThumbnailAspect).Radius(Theme::kControlRadius))
                        .Padding(Theme::kTightGap)
                        .Background(kLockedColor)
                        .Radius(Theme::kPanelRadius)
                        .As(Frame),
                    Column(Glyph("map", Theme::kFeatureIconSize).Tint(Theme::kStrongBorder))
                        .Align(Alignment::MiddleCenter)
                        .As(MapPlaceholder),
                    Column(Glyph("lock", kStationGlyphSize).Tint(Theme::kStrongText))
                        .Align(Alignment::MiddleCenter)
                        .Background(Theme::kScrim)
                        .Radius(Theme::kPanelRadius)
                        .As(LockedImage),
                    Overlay(Glyph("star", Theme::kLeadIconSize).Tint(kWonColor).As(FilledStarImage),
                            Glyph("star_border", Theme::kLeadIconSize).Tint(Theme::kStrongText).As(UnfilledStarImage))
                        .Pinned({1, 1}, {-Theme::kItemGap, -Theme::kItemGap})
                        .As(StarContainer),
                    Row(Glyph(RequiresInternetGlyph, "cloud_download", Theme::kSwatchSize).Tint(Theme::kStrongText),
                        Caption(RequiresInternetLabel, ""))
                        .Gap(Theme::kTightGap)
                        .Padding(Theme::kItemGap, Theme::kTightGap)
                        .Background(Theme::kScrim)
                        .Radius(Theme::kPillRadius)
                        .Hug()
                        .Pinned({0, 1}, {Theme::kItemGap, -Theme::kItemGap})
                        .As(RequiresInternetIcon),
                    Badge(number, isTutorial ? Tone::Accent : Tone::Neutral)
                        .Pinned({0, 0}, {Theme::kItemGap, Theme::kItemGap})),
            Line({NameLabel, RichTextUtility::Literal(map.Name)}).Centered(),
            Row(Glyph("star", Theme::kSwatchSize).Tint(kWonColor), Caption(GoldStarLabel, ""))
                .Gap(Theme::kTightGap)
                .Align(Alignment::MiddleCenter)
                .Named("GoldStarTarget"))
            .Gap(Theme::kTightGap)
            .Width(kStationWidth)
            .OnClick([this] { Clicked(); }));

    // Hidden until Refresh finds the level won. The hover handlers sit on this container, so the
    // gold star popup cannot be opened before there is a win to tell of.
    StarContainer->SetActive(false);
    auto& hover = StarContainer->Add<PointerEvents>();
    hover.Entered.Add(*this, [this](const PointerEvent&) { ShowGoldStarInfo(); });
    hover.Exited.Add(*this, [this](const PointerEvent&) { CloseGoldStarInfo(); });
    // The map glyph stands in for the picture and is taken away when the picture arrives; if none
    // comes, it stays.
    ShowFogMapImage(*Thumbnail, map.MapID, map.Revision, Bind([this] { MapPlaceholder->SetActive(false); }));
}

// Brings the station in line with the player's progress. It can run any number of times, so each
// part is set both ways, on as well as off.
void LevelOnPath::Refresh(const SPEData& data) {
    const bool won = data.HasWon(_levelID);
    // HasWonOrSkipped covers wins too, so these are ruled out first to leave the levels that were
    // merely skipped.
    const bool skipped = !won && data.HasWonOrSkipped(_levelID);
    _isUnlocked = LevelProgression::IsUnlocked(_levelID, data);
    const auto results = data.Results.find(_levelID);
    // -1 means that there is no number of turns to show, either because the level is not won or
    // because no result is stored for the win.
    _wonInTurns = won && results != data.Results.end() ? results->second.WonInTurns : -1;
    _isGoldStar = won && results != data.Results.end() && LevelProgression::IsGoldStar(results->second);

    // The order matters: a win beats a skip, and both beat open or locked. A won level is usually
    // unlocked too, and testing that first would hide the gold.
    Frame->SetColor(won ? kWonColor : skipped ? kSkippedColor : _isUnlocked ? kOpenColor : kLockedColor);
    LockedImage->SetActive(!_isUnlocked);
    StarContainer->SetActive(_levelID != BuiltInTemplate::Tutorial && won);
    FilledStarImage->SetActive(_isGoldStar);
    UnfilledStarImage->SetActive(!_isGoldStar);
    // The tutorial has no gold star, so its target is empty, as is that of a level without a turn
    // limit for one.
    const std::string target = _levelID == BuiltInTemplate::Tutorial
                                   ? ""
                                   : GoldStarInfo::Target(LevelProgression::GoldStar(_levelID), _isGoldStar);
    GoldStarLabel->SetText(target);
    // The caption shares its row with a small star, so the row is hidden as a whole; hiding the
    // label alone would leave the star behind.
    GoldStarLabel->Owner().Parent()->SetActive(!target.empty());

    const LevelMap map = MapOf(_levelID);
    const bool builtIn = BuiltInTemplate::TryGetBuiltInTemplate(_levelID) != nullptr;
    // A level that is not built in can do without the connection only if the level, its vision
    // data and its map details are all cached. One of the three missing is enough to show the
    // mark.
    const bool online =
        !builtIn && !(LevelsCacheManager::IsInCache(_levelID) && VisionCacheManager::IsInCache(map.MapID, false) &&
                      MapDetailsCacheManager::IsInCache(map.MapID, false));
    RequiresInternetIcon->SetActive(online);
    // Without a server such a level cannot be fetched, and its picture never comes.
    RequiresInternetLabel->SetText(ConfigurationVM::HasServer() ? "Online" : "Needs a connection");
    RequiresInternetGlyph->SetName(ConfigurationVM::HasServer() ? "cloud_download" : "cloud_off");
}

// Relies on the lock state from the last Refresh. A click on a locked station, or on one not yet
// refreshed, is logged and goes no further.
void LevelOnPath::Clicked() {
    Logging::Log("LevelOnPath", "OnPointerClick");
    if (_isUnlocked) {
        SPEManager::StartLevel(_stack, _levelID);
    }
}

// The first line gives the player's own turns, the second the turns that the star asks for. With
// 7, 5 and no star it reads "You won in 7 turns." and then "Win in 5 turns to earn a gold star!".
std::string GoldStarInfo::Text(int wonInTurns, int goldStarTurns, bool isGoldStar) {
    std::string text = fmt::format("You won in {} turn{}.\n", wonInTurns, Plural(wonInTurns));
    if (isGoldStar) {
        return text + fmt::format("You have earned a gold star for winning in {} turn{}", goldStarTurns,
                                  Plural(goldStarTurns));
    }
    return text + fmt::format("Win in {} turn{} to earn a gold star!", goldStarTurns, Plural(goldStarTurns));
}

// The short line under a station. A target of zero or less means that the level offers no star and
// gives an empty text, on which the station hides the row; 1 without a star gives "Gold star in 1
// turn".
std::string GoldStarInfo::Target(int goldStarTurns, bool isGoldStar) {
    if (goldStarTurns <= 0) {
        return "";
    }
    return isGoldStar ? "Gold star earned"
                      : fmt::format("Gold star in {} turn{}", goldStarTurns, Plural(goldStarTurns));
}

void GoldStarInfo::Build() {
    Content(Column(Row(Glyph("star").Tint(kWonColor), Subheading("Gold star")), Paragraph(_text))
                .Padding(Theme::kPanelPadding)
                .Gap(Theme::kItemGap)
                .MaxWidth(Theme::kReadingWidth));
}

void LevelOnPath::ShowGoldStarInfo() {
    // A popup that is already open is kept, so entering the star again does not stack a second one
    // on top.
    if (_goldStarInfoOpt) {
        return;
    }
    // The view is made without a parent, because ShowPopup places it by the star. Its text is
    // fixed here from the values of the last Refresh.
    auto& info = CreateView<GoldStarInfo>(
        nullptr, GoldStarInfo::Text(_wonInTurns, LevelProgression::GoldStar(_levelID), _isGoldStar));
    _goldStarInfoOpt = info;
    ShowPopup(*StarContainer, {Node(info)});
}

void LevelOnPath::CloseGoldStarInfo() {
    if (_goldStarInfoOpt) {
        // The popup is found by walking up from the view that it holds. The reference is cleared
        // even if no popup is found, or the next hover would show nothing.
        if (Popup* popup = _goldStarInfoOpt->Owner().GetInParents<Popup>()) {
            popup->Close();
        }
        _goldStarInfoOpt = {};
    }
}

// The tab.

void SinglePlayerTab::Build() {
    Content(Scroll(Column(CardPanel(Row(IconTile("emoji_events", Tone::Warning, Theme::kFeatureIconSize),
                                        Titled("Campaign", {TallyText, ""}).Grow(),
                                        Wrap(SecondaryButton(CommunityLevelsBtn, "Community levels").WithIcon("groups"),
                                             PrimaryButton(CreateSPGameBtn, "Custom game").WithIcon("tune")))),
                          Column().Gap(0).Padding(0, Theme::kGroupGap).As(LevelsContainer))
                       .Gap(Theme::kGroupGap)
                       .Padding(Theme::kGroupGap))
                .As(ScrollView));
}

// Adds one station to the end of the path. Its position is the number of stations before it, so
// the handle must be stored last and the order of calls is the order of the path.
void SinglePlayerTab::AddStation(TemplateIDType levelID) {
    const int position = static_cast<int>(_levels.size());
    // The dots belong to the gap before this station, hence position - 1; the first station has
    // none before it.
    if (position > 0) {
        Connector(position - 1).AddTo(*LevelsContainer);
    }
    Handle<LevelOnPath> station;
    Shaped(position, Embed(station, _stack, *this, levelID, position)).Named("Station").AddTo(*LevelsContainer);
    _levels.push_back(station);
}

void SinglePlayerTab::FirstRefresh() {
    Logging::Log(kArea, "Initing");
    // Comes before anything else here, and so before Refresh asks the manager for the player's
    // progress.
    SPEManager::Init(_stack);
    for (const TemplateIDType levelID : LevelProgression::Levels()) {
        // Levels that are not built in are passed over; CheckAddNonBuiltInLevels adds them later.
        if (BuiltInTemplate::TryGetBuiltInTemplate(levelID)) {
            AddStation(levelID);
        }
    }
    ScrollView->ValueChanged.Add(*this, [this](Vector2) {
        // The normalized position is 1 at the top and falls to 0 at the bottom, so it is turned
        // round to measure the way down. With content 2400 high and y at 0.75, the result is 600,
        // which is past the 500 needed.
        const float scrolled =
            (1 - ScrollView->NormalizedPosition().y) * ScrollView->Content().RectTransform().Height();
        if (scrolled > kAddNonBuiltInAfter) {
            CheckAddNonBuiltInLevels();
        }
    });
    // Automated tests get the full path at once, without having to scroll.
    if (ConfigurationVM::IsAutomatedTest()) {
        CheckAddNonBuiltInLevels();
    }
    CreateSPGameBtn->Clicked.Add(
        *this, [this] { SPEManager::CustomGameClicked(_stack, Bind([this] { Open::CreateGame(_stack, true); })); });
    CommunityLevelsBtn->Clicked.Add(*this, [this] { Open::CommunityLevels(_stack); });
    // Another player has other progress, so the stations and the tally are brought up to date on
    // signing in or out.
    App().SignInChanged.Add(*this, [this](bool) { Refresh(); });
}

void SinglePlayerTab::Refresh() {
    // The flag is set before FirstRefresh runs because that can come back here: in an automated
    // test it calls CheckAddNonBuiltInLevels, which calls Refresh. With the flag set afterwards,
    // the built-in stations would be added twice.
    if (!std::exchange(_initialized, true)) {
        FirstRefresh();
    }
    Logging::Log(kArea, "Refreshing");
    // The progress may arrive later, so the loop covers the stations that exist at that time.
    // Handles that no longer point to a station are passed over.
    SPEManager::PathSPEData(_stack, Bind([this](SPEData& data) {
                                for (const Handle<LevelOnPath>& station : _levels) {
                                    if (station) {
                                        station->Refresh(data);
                                    }
                                }
                                TallyText->SetText(LevelProgression::TallyText(data));
                                CheckRefreshLevelsCache();
                            }));
}

void SinglePlayerTab::TabActivated() {
    Logging::Log(kArea, "Msg_TabActivated");
    AnalyticsVM::Track("SinglePlayerTab.Activated");
    Refresh();
}

void SinglePlayerTab::CheckAddNonBuiltInLevels() {
    // Scrolling calls this again and again past the threshold; the exchange lets the first call
    // through and stops the rest.
    if (std::exchange(_addedNonBuiltIn, true)) {
        return;
    }
    for (const NonBuiltInLevelData& level : NonBuiltInLevelData::All()) {
        AddStation(level.ID);
    }
    // The new stations still look locked and ignore clicks, so they need the player's progress
    // straight away.
    Refresh();
}

void SinglePlayerTab::CheckRefreshLevelsCache() {
    auto& refresh = RunState<LevelsCacheRefresh>();
    const DateTime now = TimeZk::Now();
    // Stops if a refresh is waiting or the last began under ten minutes ago. After one at 12:00, a
    // call at 12:06 does nothing and one at 12:10 goes on.
    if (refresh.Pending || (refresh.LastRefreshed && now - *refresh.LastRefreshed < TimeSpan::FromMinutes(10))) {
        return;
    }
    refresh.Pending = true;
    // The timer captures the stack and not the tab, and looks the shared state up again when it
    // fires, so it does not depend on this tab still being there.
    TimerVM::Delay("CheckRefreshLevelsCache-DontPauseTests", 10000, [stack = StackRef(_stack)] {
        auto& state = RunState<LevelsCacheRefresh>();
        state.Pending = false;
        // The time is noted before the refresh is called, so the ten minutes count from here
        // whatever the outcome.
        state.LastRefreshed = TimeZk::Now();
        LevelsCacheManager::Refresh(stack);
    });
}

}  // namespace quorvel
