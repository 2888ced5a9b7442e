/*
 * Fills the menu page about the community from one fetched data object and keeps it current while
 * the page is open. The widgets are laid out once by CheckInit; Refresh then fetches the data,
 * stores it in _data, and the Show methods each turn their part of it into rows. Those methods
 * read _data without testing it, so they may run only after a reply has been stored. Forum threads
 * can also be reread on their own between fetches, and the livestream card is fed by a timer from
 * server information, not from _data. The events scene is a separate page over a list handed to
 * it.
 */
#include "client/screens/main_menu/community_tab.hpp"

#include <cmath>

#include <fmt/format.h>

#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/account.hpp"
#include "client/platform/openers/community.hpp"
#include "client/platform/openers/games.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_rating.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/levels/community/level_info_control.hpp"
#include "client/screens/levels/level_openers.hpp"
#include "client/screens/main_menu/main_menu_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/lazy_section.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/news_reread.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/protocol/ladders/ladder.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/facades/feedback.hpp"
#include "shared/viewmodels/messaging/server_info_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Stands in for a ladder team whose ID has no entry in the fetched table of names, so that a row
// or a game line still reads as a sentence.
constexpr auto kUnknown = "(unknown player)";
/// The ladders load as this mark scrolls into view; it takes a line of height so that it has a place to be seen.
constexpr float kLoaderHeight = 1;

/// A section's heading and its list, hidden until it has something.
Node SectionOf(std::string title, ObjectRef& section, ObjectRef& items, Node trailing = Fragment()) {
    // Both references are filled as the nodes are built: items is the list that the Show methods
    // empty and refill, section the whole column that they switch on and off. Nothing is hidden
    // here; CheckInit does that after all the sections exist.
    return Column(Row(Subheading(std::move(title)).Grow(), trailing), List().As(items))
        .Gap(Theme::kItemGap)
        .As(section);
}

/// Who streams where: bright as a line, but wrapping, so that a phone shows the site as well as the name.
constexpr TextKind kLivestreamLead{Theme::kBodyType, Theme::kStrongText};

/// The site of a stream, as its address names it: "stream.example".
std::string SiteOf(std::string_view link) {
    // Without "://" there is no telling where a host would begin, so the sentence falls back to
    // "the web". Otherwise scheme + 3 steps over the three characters of "://".
    const std::size_t scheme = link.find("://");
    if (scheme == std::string_view::npos) {
        return "the web";
    }
    const std::string_view rest = link.substr(scheme + 3);
    std::string host(rest.substr(0, rest.find_first_of("/?#:")));
    if (host.starts_with("www.")) {
        host = host.substr(4);
    }
    // An address with nothing between "://" and the next delimiter leaves no host, and the label
    // would otherwise end in a blank.
    return host.empty() ? "the web" : host;
}

}  // namespace

// The events.

CommunityEventsScene::CommunityEventsScene(StackRef stack, std::vector<CommunityTabEvent> events)
    : Screen(stack, "Community Events"), _events(std::move(events)) {}

// The list is built once from the events given to the constructor. me stays null unless the player
// is fully signed in, and without a player no row says whether its event can be joined.
void CommunityEventsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()), List().As(Rows));
    const Player* me = SignIn::IsSignedInFull() ? SignIn::CurrentPlayerOpt() : nullptr;
    for (const CommunityTabEvent& event : _events) {
        ButtonRef view;
        Node details = Column(Line(RichTextUtility::Literal(event.Name)),
                              Caption(RichTextUtility::Literal(event.Players) + " players"))
                           .Gap(Theme::kTightGap)
                           .Grow();
        if (event.DescriptionOpt) {
            Append(details, {Paragraph(RichTextUtility::Literal(*event.DescriptionOpt))});
        }
        if (event.HasJoinRequirements && me) {
            // Allowed has three states: true gives the explanation in the success colour, false in
            // the danger colour, and unset adds no line. It must therefore be tested before it is
            // dereferenced for the tint.
            const CommunityTabEvent::Eligibility eligibility = event.CanJoin(*me);
            if (eligibility.Allowed) {
                Append(details, {Caption(RichTextUtility::Literal(eligibility.Explanation))
                                     .Tint(*eligibility.Allowed ? Theme::kSuccess : Theme::kDanger)});
            }
        }
        // The button reference is empty until this row is built, so the link can be attached only
        // afterwards.
        ListRow(details, SecondaryButton(view, "View").Small().WithIcon("open_in_new")).Named("EventRow").AddTo(*Rows);
        Utility::MakeServerLink(*view, Stack(), event.Url);
    }
}

// The tab.

CommunityTab::CommunityTab(SceneStack& stack) : _stack(stack) {}

CommunityTab::~CommunityTab() = default;

// The subscription is dropped first, while the view is still whole, and the base class tears down
// the rest afterwards.
void CommunityTab::OnDestroy() {
    _forumsChannel.reset();
    View::OnDestroy();
}

// Only the empty scrolling column is made here. Its contents and the first fetch wait for
// CheckInit, so building the view costs no request.
void CommunityTab::Build() {
    Content(
        Scroll(Column().Gap(Theme::kSectionGap).Padding(Theme::kGroupGap).MaxWidth(Theme::kWidePageWidth).As(_body)));
}

// Sets up the tab on the first call and does nothing on later ones: exchange stores true and hands
// back the old value in one step. The order below matters, since the handlers, the timers and
// Refresh all use widgets that the Append creates.
void CommunityTab::CheckInit() {
    if (std::exchange(_initialized, true)) {
        return;
    }
    ButtonRef chat, clanWars, tournaments, players;
    Append(
        *_body,
        {CardPanel(Row(Glyph("live_tv", Theme::kLeadIconSize).Tint(Theme::kDanger),
                       Column(kLivestreamLead({LivestreamLabel, ""}), Caption({LivestreamStreamName, ""}),
                              Row(Caption({LivestreamViewersLabel, ""}), Caption("watching ·"),
                                  Caption({LivestreamLiveForLabel, ""}))
                                  .Gap(Theme::kTightGap))
                           .Gap(Theme::kTightGap)
                           .Grow(),
                       PrimaryButton(LivestreamViewBtn, "Watch").Small().WithIcon("play_arrow")))
             .As(LivestreamContainer),
         CardPanel(Row(Picture(MapOfTheWeekThumbnail).Width(2 * Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
                       Column(Caption("Map of the week"), Heading({MapOfTheWeekName, ""}),
                              Caption({MapOfTheWeekVoteSummary, ""}), Caption({MapOfTheWeekTerritories, ""}),
                              Caption({MapOfTheWeekRating, ""}))
                           .Gap(Theme::kTightGap)
                           .Grow()),
                   Wrap(PrimaryButton(MapOfTheWeekVoteOnNextWeekBtn, "Vote on Next Week!").Small(),
                        SecondaryButton(ViewMapOfTheWeekBtn, "View map").Small().WithIcon("map"),
                        SecondaryButton(ViewAllWeeksBtn, "All weeks").Small().WithIcon("date_range")))
             .Gap(Theme::kItemGap)
             .As(MapOfTheWeekContainer),
         SectionOf("Blog", BlogContainer, BlogItemsContainer, LinkButton(ViewAllBlogPostsBtn, "All posts")),
         SectionOf("Forum", ForumContainer, ForumItemsContainer, LinkButton(ViewAllForumsBtn, "All forums")),
         SectionOf("New maps", NewMapsContainer, NewMapsItemsContainer),
         SectionOf("New levels", NewLevelsContainer, NewLevelsItemsContainer,
                   LinkButton(NewLevelsViewBtn, "Community levels")),
         CardPanel(Row(IconTile("celebration", Tone::Accent),
                       Titled("Community events", "Tournaments and leagues that players run"))
                       .Gap(Theme::kItemGap),
                   Actions(SecondaryButton(ViewCommunityEventsBtn, "View all community events")))
             .As(CommunityEventsContainer),
         Blank("LaddersLoader").Height(kLoaderHeight).As(_laddersLoader),
         Column().Gap(Theme::kGroupGap).As(LaddersContainer),
         Section("Meet other players",
                 List(NavigationRow(ViewClansBtn, "groups", "Clans", "Join a clan, or see how they rank"),
                      NavigationRow(chat, "chat", "Chat rooms", "Talk with players from all over the world"),
                      NavigationRow(clanWars, "shield", "Clan wars", "Fight for your clan, season by season"),
                      NavigationRow(tournaments, "emoji_events", "Tournaments", "Join a bracket and play for glory"),
                      NavigationRow(players, "person_search", "Find players", "Look somebody up by name")))});
    chat->Clicked.Add(*this, [this] { Open::ChatRoom(_stack); });
    clanWars->Clicked.Add(*this, [this] { Open::ClanWars(_stack); });
    tournaments->Clicked.Add(*this, [this] { Open::Tournaments(_stack); });
    players->Clicked.Add(*this, [this] { Open::PlayerSearch(_stack); });
    // These sections depend on data, so they start hidden and their own Show or Refresh method
    // reveals them. LaddersContainer is not in the list because ShowLadders hands it to the scroll
    // loader, and the links to other players stay visible even without data.
    for (Object* section :
         {LivestreamContainer.Get(), MapOfTheWeekContainer.Get(), BlogContainer.Get(), ForumContainer.Get(),
          NewMapsContainer.Get(), NewLevelsContainer.Get(), CommunityEventsContainer.Get()}) {
        section->SetActive(false);
    }
    // The handler is added once but reads _streamLink at the moment of the click, so it follows
    // whichever stream was shown last. The link is checked again here because it may have changed
    // since the button was shown.
    LivestreamViewBtn->Clicked.Add(*this, [this] {
        if (Utility::IsSafeServerLink(_stack, _streamLink)) {
            Utility::FollowLink(_stack, _streamLink);
        }
    });
    // The short interval makes the time on air count up and lets the card appear or vanish without
    // a fetch. The slower poll only rewords the ages of the forum posts.
    PmqExtenz::StartInterval(*this, 1.0, [this] { return RefreshLivestream(); });
    PmqExtenz::StartPoll(*this, kForumAgeSeconds, [this] { return AgeForumLines(); });
    WireButtons();
    // The clans row stays hidden until a community reply has been shown; Refresh turns it on as
    // its last step.
    ViewClansBtn->Owner().SetActive(false);
    // This comes before Refresh, which tells _forumNews about the read it makes and can do so only
    // if the object already exists.
    FollowForums();
    Refresh();
}

// New threads and posts in the public forums are told on a channel of their own while the tab is open. A burst of
// them is one read, a few seconds after the last one at most; a tab out of sight reads when it is next shown.
void CommunityTab::FollowForums() {
    // Without a server both forum members stay null, which is why Refresh and TabActivated test
    // _forumNews before using it.
    if (!ConfigurationVM::HasServer()) {
        return;
    }
    _forumsChannel = std::make_unique<SocketSubscription>("Forums");
    _forumNews = std::make_unique<NewsReread>(*this, "CommunityTab-ForumPosted", kForumRereadMilliseconds,
                                              [this] { ReadForum(); });
    // The handler uses _forumNews without a test, so it has to be added after the object is made.
    // It only passes the news on; NewsReread decides when ReadForum runs.
    App().ForumPosted.Add(*this, [this] { _forumNews->Told(); });
}

void CommunityTab::ReadForum() {
    // Asked behind the player's back: no wait over the menu, and a failure leaves the row as it was.
    Message::GetForumThreadsAsync(SignIn::AuthOpt(), std::optional<int>(), 0, kForumThreadsShown,
                                  Bind([this](const Reply<std::optional<DiscussionInfos>>& reply) {
                                      // _data is tested too, because news can arrive before the
                                      // first community reply, and then there is nothing to put
                                      // the threads into. On success only the threads are
                                      // replaced: the other sections and _retrieved stay as they
                                      // are, so this read does not put off the next full refresh.
                                      if (reply.Error || !reply.Value || !_data) {
                                          return;
                                      }
                                      _data->NotableForumPosts = reply.Value->Discussions;
                                      ShowForum();
                                  }));
}

// The handlers that need fetched data look into _data when clicked, not when wired. A refresh can
// thus replace _data without wiring the buttons again, and a click before the first reply does
// nothing.
void CommunityTab::WireButtons() {
    MapOfTheWeekVoteOnNextWeekBtn->Clicked.Add(*this, [this] {
        if (_data && _data->MapOfTheWeek) {
            // The vote is for the week after the one on the card: with week 12 shown, the page for
            // week 13 opens.
            Open::MapOfTheWeek(_stack, _data->MapOfTheWeek->WeekNumber + 1);
        }
    });
    ViewMapOfTheWeekBtn->Clicked.Add(*this, [this] {
        // Mixing an optional with nullopt makes the conditional yield a temporary copy, and the
        // const reference keeps that copy alive until the handler ends. The week, its data, its
        // winner and the winner's entry in MapData may each be absent, so each is tested before
        // the preview opens.
        const auto& week = _data ? _data->MapOfTheWeek : std::nullopt;
        if (week && week->Data && week->Data->Data.WinningMap) {
            const auto found = week->Data->MapData.find(*week->Data->Data.WinningMap);
            if (found != week->Data->MapData.end()) {
                Open::MapPreview(_stack, found->second.MapID);
            }
        }
    });
    ViewAllWeeksBtn->Clicked.Add(*this, [this] { Open::MapsOfTheWeek(_stack); });
    NewLevelsViewBtn->Clicked.Add(*this, [this] { Open::CommunityLevels(_stack); });
    ViewAllForumsBtn->Clicked.Add(*this, [this] { Open::Forums(_stack); });
    ViewClansBtn->Clicked.Add(*this, [this] { Open::Clans(_stack); });
    ViewCommunityEventsBtn->Clicked.Add(*this, [this] {
        if (_data) {
            // The scene's constructor takes the events by value, so a later refresh of _data does
            // not pull the list from under an open page.
            PushScreen<CommunityEventsScene>(_stack, _data->CommunityEvents);
        }
    });
    // "blog" is appended without a separator, so HttpRoot has to end in its own slash. With no
    // root configured the link is empty, not a bare "blog" that leads nowhere.
    Utility::MakeLink(
        *ViewAllBlogPostsBtn, _stack,
        ConfigurationVM::Settings().HttpRoot.empty() ? "" : ConfigurationVM::Settings().HttpRoot + "blog");
}

// An activation before CheckInit is ignored, since the widgets that a refresh fills do not exist
// yet.
void CommunityTab::TabActivated() {
    if (IsDestroyed() || !_initialized) {
        return;
    }
    AnalyticsVM::Track("MultiPlayerTab.Activated");
    LoggingVM::Log("CommunityTab", "Msg_TabActivated");
    // _retrieved is set only when a reply is taken in, so until one has arrived each activation
    // asks again. Data younger than kStaleAfter is kept, and only the forum helper learns that the
    // tab is in sight, so that it can catch up on news told meanwhile.
    if (!_retrieved || TimeZk::UtcNow() - *_retrieved > kStaleAfter) {
        Refresh();
    } else if (_forumNews) {
        _forumNews->Shown();
    }
}

void CommunityTab::Refresh() {
    // Played offline, there is no community to fetch: the tab says so instead of waiting on a server.
    if (!ConfigurationVM::HasServer()) {
        // The notice is kept in _offlineNotice, so repeated offline refreshes do not stack up
        // copies of it.
        if (!_offlineNotice) {
            _offlineNotice = EmptyState("cloud_off", "The community is online",
                                        "Connect to a game server to see the map of the week, the forums, new levels "
                                        "and the ladders.")
                                 .Named("OfflineNotice")
                                 .AddTo(*_body);
            // The column already holds the sections by now, so the notice is moved to the front to
            // be read first.
            _offlineNotice->SetAsFirstSibling();
        }
        return;
    }
    if (_forumNews) {
        // The reply to the request below carries the forum threads as well, so the helper is told
        // that they are being read.
        _forumNews->Read();
    }
    Message::GetCommunityTabAsync(SignIn::AuthOpt(),
                                  WaitDialogVM::During(_stack, "Loading community...", "GetCommunityTab",
                                                       Bind([this](Reply<std::optional<CommunityTabData>> reply) {
                                                           // The assignment has to come before the Show calls,
                                                           // which all read _data. The time is taken when the
                                                           // reply arrives, not when it was asked for, so a
                                                           // slow answer does not count as partly stale at
                                                           // once.
                                                           _data = std::move(reply.Require());
                                                           _retrieved = TimeZk::UtcNow();
                                                           ShowMapOfTheWeek();
                                                           ShowBlog();
                                                           ShowForum();
                                                           ShowNewMaps();
                                                           ShowNewLevels();
                                                           ShowEvents();
                                                           ShowLadders();
                                                           ViewClansBtn->Owner().SetActive(true);
                                                       })));
}

// Pads on the left to two digits: "" becomes "00", "7" becomes "07", and text of two or more
// characters is returned unchanged.
std::string CommunityTab::Pad0sTo2(std::string text) {
    return text.empty() ? "00" : text.size() == 1 ? "0" + text : text;
}

// Each unit is computed as a fraction of the next and floored only when it is printed. 3725
// seconds are 62.08 minutes and 1.03 hours, which gives "1:02:05"; 65 seconds give "1:05", since
// under an hour the minutes are not padded. Hours do not wrap into days, so 25 hours print as 25.
std::string CommunityTab::GetHMS(TimeSpan elapsed) {
    const double seconds = static_cast<double>(elapsed.Ticks()) / TimeSpan::TicksPerSecond;
    const double minutes = seconds / 60;
    const double hours = minutes / 60;
    const auto whole = [](double value) { return std::to_string(static_cast<long long>(std::floor(value))); };
    const std::string minutesPart = whole(std::fmod(minutes, 60));
    const std::string secondsPart = Pad0sTo2(whole(std::fmod(seconds, 60)));
    if (hours < 1) {
        return minutesPart + ":" + secondsPart;
    }
    return whole(hours) + ":" + Pad0sTo2(minutesPart) + ":" + secondsPart;
}

// Works from the server information already held on the client and sends no request of its own,
// which lets it run on a short timer. With no stream the card is hidden and its old texts are left
// alone.
bool CommunityTab::RefreshLivestream() {
    const std::optional<Livestream>& stream = ServerInfoVM::Get().LivestreamOpt;
    LivestreamContainer->SetActive(stream.has_value());
    if (!stream) {
        return true;
    }
    // The site that the deployment names, where its streams are shown; else the one that the stream's address names.
    const std::string& site = Deployment().StreamingSiteName;
    LivestreamLabel->SetText(RichTextUtility::Literal(SharedUtility::Ellipse(stream->StreamerName, 40) +
                                                      " streaming now on " +
                                                      (site.empty() ? SiteOf(stream->Link) : site)));
    LivestreamStreamName->SetText(RichTextUtility::Literal(stream->StreamName));
    LivestreamViewersLabel->SetText(std::to_string(stream->NumViewers));
    LivestreamLiveForLabel->SetText(GetHMS(TimeZk::UtcNow() - stream->Started));
    // Stored before the check below and for the click handler, which has no other way to the
    // current stream. A link that fails the check leaves the card visible but without its button.
    _streamLink = stream->Link;
    LivestreamViewBtn->Owner().SetActive(Utility::IsSafeServerLink(_stack, _streamLink));
    return true;
}

void CommunityTab::ShowMapOfTheWeek() {
    const auto& week = _data->MapOfTheWeek;
    MapOfTheWeekContainer->SetActive(week.has_value());
    if (!week) {
        return;
    }
    // VotedInNextWeek has three states: unset hides the button, false invites a vote, and true
    // thanks the player. After voting the button stays and still opens the voting page.
    MapOfTheWeekVoteOnNextWeekBtn->Owner().SetActive(_data->VotedInNextWeek.has_value());
    MapOfTheWeekVoteOnNextWeekBtn->SetText(_data->VotedInNextWeek.value_or(false) ? "Thanks for voting!"
                                                                                  : "Vote on Next Week!");
    // Points into _data, so it is good only within this call. It stays null when the week has no
    // data, no winner, or a winner missing from MapData, and all three cases lead to the card
    // without a map.
    const MapOfTheWeekMapData* map = nullptr;
    if (week->Data && week->Data->Data.WinningMap) {
        const auto found = week->Data->MapData.find(*week->Data->Data.WinningMap);
        map = found == week->Data->MapData.end() ? nullptr : &found->second;
    }
    ViewMapOfTheWeekBtn->Owner().SetActive(map != nullptr);
    MapOfTheWeekThumbnail->Owner().SetActive(map != nullptr);
    // The heading tells two cases apart: a week number below 1 means that no week has been held,
    // while week 5 without a winner reads "No map won week 5". The territories and rating are
    // blanked so that nothing from an earlier map remains.
    if (!map) {
        // No week has been won yet: the card invites the vote that decides the next one.
        MapOfTheWeekName->SetText(week->WeekNumber < 1 ? "No map of the week yet"
                                                       : fmt::format("No map won week {}", week->WeekNumber));
        MapOfTheWeekVoteSummary->SetText(
            "Players vote each week among a few maps, and the winner is the next "
            "week's map of the week.");
        MapOfTheWeekTerritories->SetText("");
        MapOfTheWeekRating->SetText("");
        return;
    }
    MapOfTheWeekName->SetText(RichTextUtility::Literal(map->MapName));
    MapOfTheWeekRating->SetText(MapRatingText(map->AverageRating));
    // Percentage is a fraction of one, so 0.4321 is multiplied by 100 and shown as 43.21% of the
    // votes.
    if (week->Percentage) {
        MapOfTheWeekVoteSummary->SetText("Won with " + ZkUtility::FormatFloat(*week->Percentage * 100, 2) +
                                         "% of the votes");
    }
    MapOfTheWeekTerritories->SetText(fmt::format("{} territories", map->NumberOfTerritories));
    ShowFogMapImage(*MapOfTheWeekThumbnail, map->MapID, map->VisionRevision);
}

void CommunityTab::ShowBlog() {
    BlogContainer->SetActive(!_data->BlogPosts.empty());
    if (_data->BlogPosts.empty()) {
        return;
    }
    // The old rows go before the new ones are added, or each refresh would repeat the list. With
    // no posts the method has already returned, and the old rows are merely hidden with their
    // section.
    BlogItemsContainer->DestroyChildren();
    for (const RssEntry& post : _data->BlogPosts) {
        ButtonRef view;
        ListRow(Line(RichTextUtility::Literal(post.Title)).Named("BlogLabel").Grow(),
                SecondaryButton(view, "View").Small())
            .Named("BlogRow")
            .AddTo(*BlogItemsContainer);
        Utility::MakeServerLink(*view, _stack, post.Link);
    }
}

// Runs after a full fetch, after a forum reread and when an age text changes. It rebuilds every
// row from _data alone, so it can be called again at no cost to the server.
void CommunityTab::ShowForum() {
    ForumContainer->SetActive(true);
    ForumItemsContainer->DestroyChildren();
    // On a server where nobody has posted yet, the way to the forums is still here, so that someone posts first.
    if (_data->NotableForumPosts.empty()) {
        ListRow(Caption("No threads yet: ask the first question in the forums.").Named("NoThreadsLabel"))
            .AddTo(*ForumItemsContainer);
        return;
    }
    // ForumLines adds one line per thread in the same order, so index i below fits both lists. The
    // lines are kept as the record of what is on screen, against which AgeForumLines compares.
    _forumLines = ForumLines();
    for (std::size_t i = 0; i < _data->NotableForumPosts.size(); ++i) {
        const DiscussionInfo& thread = _data->NotableForumPosts[i];
        ButtonRef row;
        NavigationRow(row, "forum", RichTextUtility::Literal(thread.Subject), _forumLines[i])
            .Named("DiscussionRow")
            .AddTo(*ForumItemsContainer);
        // The ID is copied into the handler because the thread belongs to _data, which a later
        // reply replaces while the row may still be there.
        row->Clicked.Add(*this, [this, id = thread.DiscussionID] { Open::Discussion(_stack, id, 0); });
    }
}

// The wording depends on the current time, so two calls over the same threads can differ. That
// difference is what triggers a redraw.
std::vector<std::string> CommunityTab::ForumLines() const {
    std::vector<std::string> lines;
    for (const DiscussionInfo& thread : _data->NotableForumPosts) {
        lines.push_back("Last post by " + RichTextUtility::Literal(thread.LastPostBy) + " " +
                        SharedUtility::AgoSyntax(thread.LastPostDate));
    }
    return lines;
}

// "17 seconds ago" stays true only for a moment: while the tab is in sight, the row says how long ago as time passes.
bool CommunityTab::AgeForumLines() {
    // The cheap tests come first, and the lines are composed only for a tab in sight that has
    // threads. The list is rebuilt only if at least one line reads differently now, so a post
    // whose age text is unchanged leaves the rows, and the player's hold on them, undisturbed.
    if (_data && !_data->NotableForumPosts.empty() && Owner().IsActiveInHierarchy() && ForumLines() != _forumLines) {
        ShowForum();
    }
    return true;
}

void CommunityTab::ShowNewMaps() {
    NewMapsContainer->SetActive(!_data->NewMaps.empty());
    if (_data->NewMaps.empty()) {
        return;
    }
    // As with the blog, rows are cleared only once there are new ones to take their place.
    NewMapsItemsContainer->DestroyChildren();
    for (const MapInfo2& map : _data->NewMaps) {
        ImageRef thumbnail;
        ButtonRef inspect;
        ListRow(Picture(thumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect),
                Titled(RichTextUtility::Literal(map.MapName), "Created by " + RichTextUtility::Literal(map.CreatedBy))
                    .Grow(),
                SecondaryButton(inspect, "Inspect").Small().WithIcon("search"))
            .Named("NewMap")
            .AddTo(*NewMapsItemsContainer);
        ShowFogMapImage(*thumbnail, map.MapID, map.Revision);
        // Captures the map's ID by value, since the loop's reference ends with the pass and the
        // list behind it with the next refresh.
        inspect->Clicked.Add(*this, [this, id = map.MapID] { Open::MapPreview(_stack, id); });
    }
}

void CommunityTab::ShowNewLevels() {
    NewLevelsContainer->SetActive(!_data->NewLevels.empty());
    if (_data->NewLevels.empty()) {
        return;
    }
    NewLevelsItemsContainer->DestroyChildren();
    for (const GameTemplateInfo& level : _data->NewLevels) {
        // Only Template is filled in; the other members of LevelInfo keep their defaults, because
        // the community reply brings no more than the template.
        CreateView<LevelInfoControl>(NewLevelsItemsContainer.Get(), _stack, LevelInfo{.Template = level}, false);
    }
}

void CommunityTab::ShowEvents() {
    const bool any = !_data->CommunityEvents.empty();
    CommunityEventsContainer->SetActive(any);
    if (any) {
        // The count is written only when there are events, so three of them read "View all 3
        // community events" and an empty list never shows a zero.
        ViewCommunityEventsBtn->SetText(fmt::format("View all {} community events", _data->CommunityEvents.size()));
    }
}

// Returns the name as plain text. Callers that put it in a label pass it, or the sentence made
// from it, through RichTextUtility::Literal.
std::string CommunityTab::LadderTeamName(const Dictionary<LadderTeamIDType, std::string>& names, LadderTeamIDType id) {
    const auto found = names.find(id);
    return found == names.end() ? kUnknown : found->second;
}

// With a winner, the other teams are gathered as the losers: for A, B and C with B winning, A and
// C are listed after "B defeated". Without a winner no team is left out, and the text is "A vs B
// vs C".
std::string CommunityTab::LadderGameText(const LadderGameInfo& game,
                                         const Dictionary<LadderTeamIDType, std::string>& names) {
    std::vector<std::string> teams;
    for (const LadderTeam& team : game.Teams) {
        if (!game.WinningTeam || team.ID != game.WinningTeam->ID) {
            teams.push_back(LadderTeamName(names, team.ID));
        }
    }
    if (game.WinningTeam) {
        return LadderTeamName(names, game.WinningTeam->ID) + " defeated " + SharedUtility::AppendInEnglish(teams);
    }
    return fmt::format("{}", fmt::join(teams, " vs "));
}

void CommunityTab::ShowLadders() {
    // The ladders are many rows: they are built hidden, and shown once the player scrolls down to them.
    auto& loader = _laddersLoader->GetOrAdd<LoadUponScrollIntoView>();
    // GetOrAdd returns the same loader on each refresh, so it is set up only until it has loaded.
    // Once the player has scrolled to the ladders, later refreshes just replace the rows inside
    // the container that is already showing.
    if (!loader.IsLoaded()) {
        loader.ToActivate = *LaddersContainer;
        loader.Scroller = Owner().RequireInChildren<ScrollView>();
        loader.Init(_stack);
    }
    LaddersContainer->DestroyChildren();
    const auto& names = _data->LadderTeamNames;
    for (const CommunityTabLadder& ladder : _data->Ladders) {
        // A ladder ID that this client does not know has no name for its headings, so the ladder
        // is skipped and the rest are still shown.
        const std::optional<Ladder> known = Ladder::TryFromID(ladder.LadderID);
        if (!known) {
            continue;
        }
        ObjectRef teams, games;
        ButtonRef open;
        // The ladder's own page, where a player joins it, opens from the heading of its rankings. Both headings
        // take the button's height, so that the two lists start level.
        const auto heading = [](std::string title, Node trailing) {
            return Row(Subheading(std::move(title)).Grow(), std::move(trailing))
                .Gap(Theme::kItemGap)
                .MinHeight(Theme::kCompactControlHeight);
        };
        engine::Split(
            Column(heading(fmt::format("{} Ladder Rankings", known->Name),
                           SecondaryButton(open, "Open ladder").Small().WithIcon("leaderboard").Named("ViewLadderBtn")),
                   List().As(teams))
                .Gap(Theme::kItemGap),
            Column(heading(fmt::format("{} Ladder Recent Games", known->Name), Fragment()), List().As(games))
                .Gap(Theme::kItemGap))
            .Named("Ladder")
            .AddTo(*LaddersContainer);
        // Wired after the Split is built, because that is what fills open. The ID is copied, as
        // the ladder itself lives in _data.
        open->Clicked.Add(*this, [this, id = ladder.LadderID] { Open::Ladder(_stack, id); });
        for (const LadderTeam& team : ladder.Teams) {
            ButtonRef view;
            ListRow(Line(ZkUtility::RankString(team.CurrentRank, false)).Width(Theme::kFigureWidth),
                    Line(RichTextUtility::Literal(LadderTeamName(names, team.ID))).Grow(),
                    Caption(std::to_string(team.CurrentRating)), SecondaryButton(view, "View").Small())
                .Named("LadderTeam")
                .AddTo(*teams);
            // The server keeps no page of a team apart from its ladder's, where the team stands among the rest.
            if (SignIn::IsSignedInFull()) {
                view->Clicked.Add(*this, [this, id = ladder.LadderID] { Open::Ladder(_stack, id); });
            } else {
                // A player who is not fully signed in sees the ranking but gets no button beside
                // the teams; the button in the heading stays for everyone.
                view->Owner().SetActive(false);
            }
        }
        for (const LadderGameInfo& game : ladder.Games) {
            ButtonRef view;
            // The whole sentence is made literal at once, so team names inside it cannot act as
            // markup. A game without a finishing time gets an empty second line.
            ListRow(Titled(RichTextUtility::Literal(LadderGameText(game, names)),
                           game.Game.FinishedOn ? SharedUtility::AgoSyntax(*game.Game.FinishedOn) : ""),
                    SecondaryButton(view, "View").Small())
                .Named("LadderGame")
                .AddTo(*games);
            view->Clicked.Add(*this, [this, id = game.Game.GameID] {
                Open::MultiPlayerGame(_stack, id, "CommunityTabLadderGame", false);
            });
        }
        // Rankings and games are checked separately, so a ladder with teams but no recent games
        // says "None" only in the games list.
        if (ladder.Teams.empty()) {
            ListRow(Caption("None").Named("NoneLabel")).AddTo(*teams);
        }
        if (ladder.Games.empty()) {
            ListRow(Caption("None").Named("NoneLabel")).AddTo(*games);
        }
    }
}

}  // namespace quorvel
