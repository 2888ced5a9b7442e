/*
 * Shows tournaments on two screens: a hub with the player's own and the open ones, and a paged
 * list that can be filtered and sorted. Both are pushed onto the stack only after a reply has
 * filled them. Requests run under a wait dialog, and a reply replaces all rows of the container it
 * belongs to. The hub gets both lists in one reply when it opens, and later refreshes each with
 * its own request. The paged list keeps its pager and count from page to page and drops them when
 * the filter or sort changes.
 */
#include "client/screens/tournaments/tournaments_scene.hpp"

#include <climits>

#include <fmt/format.h>

#include "client/screens/tournaments/create_tournament_scene.hpp"
#include "client/screens/tournaments/tournament_info_control.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/requests/tournament_requests.hpp"
#include "shared/viewmodels/session/server_time_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Old children go first, so a refresh replaces rows instead of adding to them and also clears an
// earlier empty message. With no tournaments the loop adds nothing and the message is the only
// child. The hub passes isOpen as false for the player's own list and true for the open one.
void FillRows(SceneStack& stack, Object& container, const std::vector<TournamentInfo>& tournaments, bool isOpen,
              const char* emptyName, const char* emptyText) {
    container.DestroyChildren();
    if (tournaments.empty()) {
        EmptyState("emoji_events", emptyText).Named(emptyName).AddTo(container);
    }
    for (const TournamentInfo& tournament : tournaments) {
        Node(CreateView<TournamentInfoControl>(nullptr, stack, tournament, isOpen)).AddTo(container);
    }
}

}  // namespace

// The hub.

TournamentsScene::TournamentsScene(StackRef stack) : Screen(stack, "Tournaments") {}

// The hub has no pager, so it asks for up to INT_MAX results from offset 0.
MyTournamentsFilter TournamentsScene::Filter() {
    return {.Filter = MyTournamentsFilterType::ActiveTournamentsIDidNotDecline,
            .NumberPerPage = INT_MAX,
            .Sort = MyTournamentsSort::Default};
}

// The request goes out before a scene exists, which is why RefreshMyTournamentsMessage is static
// and takes the stack as an argument.
void TournamentsScene::Init(StackRef stack) {
    RefreshMyTournamentsMessage(stack, [stack](MyTournamentsReturn reply) {
        // Time passes before the reply comes, so the stack is checked here and not in advance. If
        // there is none to open on, the reply is dropped and no scene is made.
        if (!StackToOpenOn(stack)) {
            return;
        }
        TournamentsScene& scene = MakeScreen<TournamentsScene>(stack);
        scene.RefreshMyTournaments(reply);
        scene.RefreshOpenTournaments(reply.OpenTournaments);
        scene.Push();
    });
}

// cont is not bound to a scene here, as there may be none yet. A caller whose callback captures a
// scene must Bind it, as RefreshMyTournamentsClicked does.
void TournamentsScene::RefreshMyTournamentsMessage(StackRef stack, std::function<void(MyTournamentsReturn)> cont) {
    // Started before the request, so at the reply it shows the whole round trip, which
    // GotServerTime gets along with the server's time. It is shared because the callback outlives
    // this function.
    auto watch = std::make_shared<Stopwatch>();
    Message::GetMyTournamentsAsync(SignIn::AuthOpt(), Filter(), 0,
                                   WaitDialogVM::During(stack, "Loading your tournaments...", "GetMyTournaments",
                                                        [watch, cont](Reply<std::optional<MyTournamentsReturn>> reply) {
                                                            MyTournamentsReturn mine = reply.Require();
                                                            ServerTimeVM::GotServerTime(mine.ServerTime, *watch);
                                                            cont(std::move(mine));
                                                        }));
}

void TournamentsScene::RefreshOpenTournamentsMessage(std::function<void(std::vector<TournamentInfo>)> cont) {
    Message::GetOpenTournamentsAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(Stack(), "Loading open tournaments...", "GetOpenTournaments",
                                                Bind([cont](Reply<std::optional<std::vector<TournamentInfo>>> reply) {
                                                    cont(reply.Require());
                                                })));
}

// The button and container members are filled while the page is composed, so handlers can be added
// only after ScreenPage. Init writes to the containers as soon as MakeScreen returns and relies on
// this having run.
void TournamentsScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(
            Row(PrimaryButton(CreateTournamentBtn, "Create tournament").WithIcon("add").Named("CreateTournamentBtn"),
                SecondaryButton(PastTournamentsBtn, "Past tournaments").WithIcon("history").Named("PastTournamentsBtn"))
                .Gap(Theme::kItemGap),
            Section("Your tournaments",
                    Row(Spacer(), IconButton(RefreshMyTournamentsBtn, "refresh").Named("RefreshMyTournamentsBtn")),
                    List().As(MyTournamentsContainer).Named("MyTournamentsContainer")),
            Section("Open tournaments",
                    Row(Spacer(), IconButton(RefreshOpenTournamentsBtn, "refresh").Named("RefreshOpenTournamentsBtn")),
                    List().As(OpenTournamentsContainer).Named("OpenTournamentsContainer")))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
    RefreshMyTournamentsBtn->Clicked.Add(*this, [this] { RefreshMyTournamentsClicked(); });
    RefreshOpenTournamentsBtn->Clicked.Add(*this, [this] { RefreshOpenTournamentsClicked(); });
    PastTournamentsBtn->Clicked.Add(*this, [this] { PastTournamentsClicked(); });
    CreateTournamentBtn->Clicked.Add(*this, [this] { CreateTournamentScene::Init(Stack()); });
}

void TournamentsScene::RefreshMyTournaments(const MyTournamentsReturn& reply) {
    FillRows(Stack(), *MyTournamentsContainer, reply.Tournaments, false, "NoTournamentsMessage",
             "You are not in any tournaments.  Join one below!");
}

void TournamentsScene::RefreshOpenTournaments(const std::vector<TournamentInfo>& list) {
    FillRows(Stack(), *OpenTournamentsContainer, list, true, "NoOpenTournamentsMessage",
             "There are no open tournaments.  Check back later or create one!");
}

void TournamentsScene::RefreshMyTournamentsClicked() {
    RefreshMyTournamentsMessage(Stack(), Bind([this](MyTournamentsReturn reply) { RefreshMyTournaments(reply); }));
}

void TournamentsScene::PastTournamentsClicked() {
    PastTournamentsScene::Init(Stack());
}

void TournamentsScene::RefreshOpenTournamentsClicked() {
    RefreshOpenTournamentsMessage(Bind([this](std::vector<TournamentInfo> list) { RefreshOpenTournaments(list); }));
}

// Only the FromLeft animation reloads the lists, by the same path as the two refresh buttons. Each
// request replaces only its own container, so the replies may come in either order.
void TournamentsScene::SceneActivated(SceneAnimation animation) {
    if (animation == SceneAnimation::FromLeft) {
        RefreshMyTournamentsClicked();
        RefreshOpenTournamentsClicked();
    }
}

// Past tournaments.

PastTournamentsScene::PastTournamentsScene(StackRef stack) : Screen(stack, "Past Tournaments") {}

// Here the scene is made before the request, since Refresh is a member that writes to its
// containers. Push is passed as the continuation and so runs after the first page is filled in.
void PastTournamentsScene::Init(StackRef stack) {
    PastTournamentsScene& scene = MakeScreen<PastTournamentsScene>(stack);
    scene.Refresh(0, scene.Bind([&scene] { scene.Push(); }));
}

// Only 1 takes the singular: 0 gives "0 Tournaments".
std::string PastTournamentsScene::HeaderText(int count) {
    return count == 1 ? "1 Tournament" : fmt::format("{} Tournaments", count);
}

// FilterClicked uses these texts as button labels, so a choice added there needs a case here too.
// ActiveTournamentsIDidNotDecline, the hub's filter, is not offered there and takes the default.
std::string PastTournamentsScene::FilterText(MyTournamentsFilterType filter) {
    switch (filter) {
        case MyTournamentsFilterType::All: return "All Tournaments";
        case MyTournamentsFilterType::Finished: return "That have finished";
        case MyTournamentsFilterType::InProgress: return "That are currently in-progress";
        case MyTournamentsFilterType::NotYetBegun: return "That have not yet begun";
        case MyTournamentsFilterType::TournamentsIDidNotDecline: return "Tournaments I did not decline";
        default: return "";
    }
}

void PastTournamentsScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(
            Row(Subheading({Header, ""}).Grow().Named("Header"),
                SecondaryButton(FilterTournamentsBtn, "Filter").WithIcon("filter_list").Named("FilterTournamentsBtn"),
                SecondaryButton(SortTournamentsBtn, "Sort").WithIcon("sort").Named("SortTournamentsBtn"))
                .Gap(Theme::kItemGap),
            List().As(TournamentsContainer).Named("TournamentsContainer"),
            Column().As(PagingContainer).Named("PagingContainer"))
            .Gap(Theme::kGroupGap));
    SetPageWidth(Theme::kWideDialogWidth);
    FilterTournamentsBtn->Clicked.Add(*this, [this] { FilterClicked(); });
    SortTournamentsBtn->Clicked.Add(*this, [this] { SortClicked(); });
}

// While _pagerShown is false, offset must be 0, because a new pager starts at 0. Init,
// FilterClicked and SortClicked keep to this; other offsets come from the pager itself.
void PastTournamentsScene::Refresh(int offset, Action contOpt) {
    const MyTournamentsFilter filter{.Filter = _filter, .NumberPerPage = kPerPage, .Sort = _sort};
    Message::GetMyTournamentsAsync(
        SignIn::AuthOpt(), filter, offset,
        WaitDialogVM::During(Stack(), "Getting tournaments...", "RefreshPastTournaments",
                             Bind([this, contOpt](Reply<std::optional<MyTournamentsReturn>> reply) {
                                 const MyTournamentsReturn page = reply.Require();
                                 // With 65 results the first reply sets the header to "65
                                 // Tournaments"; turning the page then changes the rows but not
                                 // the header or pager.
                                 if (!_pagerShown) {
                                     _pagerShown = true;
                                     CreateView<Paging>(PagingContainer.Get())
                                         .Init(Stack(), "Tournaments", 0, page.NumResults, kPerPage,
                                               Bind([this](int at) { Refresh(at, {}); }));
                                     Header->SetText(HeaderText(page.NumResults));
                                 }
                                 TournamentsContainer->DestroyChildren();
                                 for (const TournamentInfo& tournament : page.Tournaments) {
                                     Node(CreateView<TournamentInfoControl>(nullptr, Stack(), tournament, false))
                                         .AddTo(*TournamentsContainer);
                                 }
                                 if (page.Tournaments.empty()) {
                                     EmptyState("history", "No tournaments to show")
                                         .Named("NoTournamentsLabel")
                                         .AddTo(*TournamentsContainer);
                                 }
                                 // Only Init passes a continuation; the pager, filter and sort
                                 // pass none, as the scene is already on the stack.
                                 if (contOpt) {
                                     contOpt();
                                 }
                             })));
}

void PastTournamentsScene::FilterClicked() {
    // Static storage lets the callback read the array after this function has returned. Buttons
    // are added in array order, so a button's index is also the index of its choice.
    static constexpr MyTournamentsFilterType kChoices[] = {
        MyTournamentsFilterType::All, MyTournamentsFilterType::Finished, MyTournamentsFilterType::InProgress,
        MyTournamentsFilterType::NotYetBegun, MyTournamentsFilterType::TournamentsIDidNotDecline};
    std::vector<std::string> buttons;
    for (const MyTournamentsFilterType choice : kChoices) {
        buttons.push_back(FilterText(choice));
    }
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(Stack(), "Select filter", buttons, Bind([this](int chosen) {
                          // Cancel comes after the five choices and has index 5, so it fails this
                          // test, as a negative number does. Index 2 selects InProgress.
                          if (chosen >= 0 && chosen < static_cast<int>(std::size(kChoices))) {
                              // The pager was built for the old result count. Removing it and
                              // clearing the flag makes the next reply build a new one; _filter
                              // must be set before Refresh, which reads it at once.
                              PagingContainer->DestroyChildren();
                              _pagerShown = false;
                              _filter = kChoices[chosen];
                              Refresh(0, {});
                          }
                      }));
}

void PastTournamentsScene::SortClicked() {
    AlertVM::DoPrompt(Stack(), "Select sorting method", {"Age", "Name", "Cancel"}, Bind([this](int chosen) {
                          // Age is 0 and Name is 1; Cancel, at 2, changes nothing. Choosing the
                          // current sort still reloads from the first page.
                          if (chosen == 0 || chosen == 1) {
                              PagingContainer->DestroyChildren();
                              _pagerShown = false;
                              _sort = chosen == 0 ? MyTournamentsSort::Age : MyTournamentsSort::Name;
                              Refresh(0, {});
                          }
                      }));
}

}  // namespace quorvel
