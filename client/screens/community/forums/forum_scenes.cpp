/*
 * Lists the forums, then the threads of the one chosen, and builds the rows that open a thread.
 * ForumsScene is made once the forums have been read, while ForumScene is made first and pushed
 * when its first page has arrived. Two fields tell ForumScene what it shows: _forumOpt holds a
 * public forum, _isClanForum means the clan's, and with neither it shows all public forums
 * together. Its reads go through Refresh, whether from paging, the refresh button, a return to the
 * screen or news by way of _postNews.
 */
#include "client/screens/community/forums/forum_scenes.hpp"

#include <algorithm>

#include "client/platform/application/app_state.hpp"
#include "client/platform/application/community_news.hpp"
#include "client/platform/network/sockets.hpp"
#include "client/platform/openers/community.hpp"
#include "client/screens/community/forums/discussion_scene.hpp"
#include "client/screens/community/mail/mail_scenes.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/news_reread.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A subject on one line, censored and literal.
std::string ForumOneLine(std::string text) {
    std::ranges::replace(text, '\n', ' ');
    std::erase(text, '\r');
    return RichTextUtility::Literal(Utility::Censor(text));
}

// Without a current player the answer is no, so callers needn't test for one first.
bool PlayerHasClan() {
    const Player* player = SignIn::CurrentPlayerOpt();
    return player && player->ClanID.has_value();
}

}  // namespace

// Rounds the pages up and gives the offset where the last one starts. With 20 a page, 40 posts
// make 2 pages and offset 20, and 41 make 3 and offset 40. No posts count as one page, so the
// offset is 0 and not -20. perPage must not be zero.
int LastPageOffset(int numPosts, int perPage) {
    const int pages = (numPosts + perPage - 1) / perPage;
    return (std::max(pages, 1) - 1) * perPage;
}

Node DiscussionRow(StackRef stack, const DiscussionInfo& discussion, std::optional<PublicForum> forumOpt,
                   bool allowHighlight) {
    // A thread that is both unread and promoted gets one badge, and "New" wins over "Pinned".
    const bool highlight =
        allowHighlight && (discussion.Unread || discussion.Visibility == DiscussionVisibility::Promoted);
    // The button keeps its own copies of the ID, forum and post count, as the discussion is only a
    // reference here. The thread opens at its last page, worked out from the count when the row
    // was built.
    Node row = ListRow(SecondaryButton("View",
                                       [stack, id = discussion.DiscussionID, forumOpt, posts = discussion.NumPosts] {
                                           DiscussionScene::Open(stack, id, forumOpt,
                                                                 LastPageOffset(posts, Discussion::MaxPostsPerPage));
                                       })
                           .Small(),
                       Titled(ForumOneLine(discussion.Subject),
                              "by " + RichTextUtility::Literal(Utility::Censor(discussion.CreatedBy)) +
                                  fmt::format(" · {} post{}", discussion.NumPosts, discussion.NumPosts == 1 ? "" : "s"))
                           .Grow(),
                       highlight ? Badge(discussion.Unread ? "New" : "Pinned", Tone::Accent).Named("UnreadHighlight")
                                 : Fragment())
                   .Named(fmt::format("Discussion_{}", discussion.DiscussionID));
    return row;
}

// The list of forums.

ForumsScene::ForumsScene(StackRef stack, std::vector<PublicForum> forums)
    : Screen(stack, "Forums"), _forums(std::move(forums)) {}

// The screen isn't made until the forums are here, so a failed read leaves the player where they
// were. An answer without a list gives a screen with no public forums of its own, but still with
// the "All" row.
void ForumsScene::Open(StackRef stack) {
    Message::GetForumsAsync(WaitDialogVM::During(
        stack, "Getting forums...", "GetForums", [stack](const Reply<std::optional<std::vector<PublicForum>>>& reply) {
            reply.ThrowIfError();
            PushScreen<ForumsScene>(stack, reply.Value.value_or(std::vector<PublicForum>{}));
        }));
}

void ForumsScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()), List().As(ForumsContainer));
    AddRow("All", "All public forums on one page", [this] { ForumScene::Open(Stack(), std::nullopt, false); });
    std::vector<PublicForum> sorted = _forums;
    // Sorts a copy and leaves _forums as it came. Forums with the same OrderBy keep the order in
    // which they arrived.
    std::ranges::stable_sort(sorted, {}, &PublicForum::OrderBy);
    for (const PublicForum& forum : sorted) {
        // The forum is captured by value, because sorted is gone once Build returns.
        AddRow(forum.Name, forum.Description, [this, forum] { ForumScene::Open(Stack(), forum, false); });
    }
    if (SignIn::IsSignedIn() && PlayerHasClan()) {
        // No forum together with true means the clan's threads; the "All" row above passes no
        // forum with false.
        AddRow("Clan Forum", "Private forum for your clan", [this] { ForumScene::Open(Stack(), std::nullopt, true); });
    }
}

void ForumsScene::AddRow(const std::string& name, const std::string& desc, std::function<void()> clicked) {
    ListRow(SecondaryButton("View", std::move(clicked)).Small(),
            Titled(RichTextUtility::Literal(name), RichTextUtility::Literal(desc)).Grow())
        .Named("ForumRow")
        .AddTo(*ForumsContainer);
}

// One forum.

ForumScene::ForumScene(StackRef stack, std::optional<PublicForum> forumOpt, bool isClanForum)
    : Screen(stack, "Forum",
             isClanForum ? std::string("Clan Forum")
             : !forumOpt ? std::string("All Forums")
                         : RichTextUtility::Literal(forumOpt->Name) + " Forum"),
      _forumOpt(std::move(forumOpt)),
      _isClanForum(isClanForum) {}

ForumScene::~ForumScene() = default;

// Ends the subscription as the screen is destroyed, ahead of the base class's own clearing up, and
// doesn't leave it for the destructor.
void ForumScene::OnDestroy() {
    _postsChannel.reset();
    Screen::OnDestroy();
}

// Starts listening for new posts. Without a server, or for the clan forum without a clan, it
// returns early and _postNews stays null, which is why Refresh and SceneActivated test it.
void ForumScene::FollowPosts() {
    const Player* player = SignIn::CurrentPlayerOpt();
    if (!ConfigurationVM::HasServer() || (_isClanForum && !(player && player->ClanID))) {
        return;
    }
    // The test above makes sure of the player and the clan before they are dereferenced here. Clan
    // 7 is followed as "ClanForum_7".
    _postsChannel = std::make_unique<SocketSubscription>(
        _isClanForum ? fmt::format("ClanForum_{}", player->ClanID->GetValue()) : std::string("Forums"));
    // Made before the listeners below are added, since they call it without a test. It re-reads
    // quietly the page that _offset names at that time.
    _postNews = std::make_unique<NewsReread>(*this, "ForumScene-Posted", kRereadMilliseconds,
                                             [this] { Refresh(_offset, {}, true); });
    // The public forums' news names no thread, so a forum's list reads again at a post in any of them.
    if (_isClanForum) {
        CommunityNews::ClanForumPosted().Add(*this, [this] { _postNews->Told(); });
    } else {
        App().ForumPosted.Add(*this, [this] { _postNews->Told(); });
    }
}

void ForumScene::Open(StackRef stack, std::optional<PublicForum> forumOpt, bool isClanForum) {
    ForumScene& scene = MakeScreen<ForumScene>(stack, std::move(forumOpt), isClanForum);
    scene.Refresh(0, scene.Bind([&scene] {
        // A new thread needs a forum to go into, so the page of all forums offers no button, nor
        // does it show for a player who isn't signed in.
        if (!SignIn::IsSignedIn() || (!scene._forumOpt && !scene._isClanForum)) {
            scene.CreateNewBtn->Owner().SetActive(false);
        } else if (scene._forumOpt && SignIn::CurrentPlayerOpt()) {
            // Kept for CreateNewClicked, since the restyled button can still be clicked and then
            // tells the reason.
            scene._cannotPostReason = scene._forumOpt->CanPostToForum(*SignIn::CurrentPlayerOpt());
            // Not an action: it says why there is none.
            if (scene._cannotPostReason) {
                scene.CreateNewBtn->SetText("Cannot post");
                scene.CreateNewBtn->SetIcon("lock");
                Restyle(*scene.CreateNewBtn, GhostButton);
            }
        }
        // Following starts after the first page has been shown and the screen pushed, so a screen
        // whose first read failed listens to nothing.
        scene.Push();
        scene.FollowPosts();
    }));
}

void ForumScene::Build() {
    // The new thread's button sits under the header, which on a phone leaves the forum's name no room beside it.
    ScreenPage(HeaderTools(IconButton(RefreshBtn, "refresh"), TopRightControlPlaceholder()),
               Subheader(Row(Spacer(), PrimaryButton(CreateNewBtn, "New").Small().WithIcon("add"))),
               Column(List().As(ThreadsContainer), Embed(_paging).As(PagingContainer)).Gap(Theme::kGroupGap));
    CreateNewBtn->Clicked.Add(*this, [this] { CreateNewClicked(); });
    RefreshBtn->Clicked.Add(*this, [this] { Refresh(_offset, {}); });
}

// A FromLeft activation reads the current page again with the wait dialog; any other one just lets
// _postNews know that the list is on screen.
void ForumScene::SceneActivated(SceneAnimation anim) {
    if (anim == SceneAnimation::FromLeft) {
        Refresh(_offset, {});
    } else if (_postNews) {
        _postNews->Shown();
    }
}

// Reads one page of threads and shows it. _offset is set when asking, not when the answer comes,
// so the refresh button and news repeat the page last asked for.
void ForumScene::Refresh(int offset, std::function<void()> contOpt, bool quietly) {
    _offset = offset;
    if (_postNews) {
        // Told for reads the player asks for as well, so that _postNews knows of them too.
        _postNews->Read();
    }
    using Handler = std::function<void(const Reply<std::optional<DiscussionInfos>>&)>;
    Handler handle =
        Bind([this, offset, quietly, contOpt = std::move(contOpt)](const Reply<std::optional<DiscussionInfos>>& reply) {
            // A read behind the player's back that failed leaves the list as it was.
            if (quietly && (reply.Error || !reply.Value || _offset != offset)) {
                return;
            }
            reply.ThrowIfError();
            ShowThreads(reply.Value.value_or(DiscussionInfos{}), offset);
            if (contOpt) {
                contOpt();
            }
        });
    if (!quietly) {
        // Wraps the handler before it is moved into one of the requests below, so both kinds of
        // forum share the dialog and the handling.
        handle = WaitDialogVM::During(Stack(), "Getting threads...",
                                      _isClanForum ? "GetClanForumThreads" : "GetForumThreads", std::move(handle));
    }
    if (_isClanForum) {
        Message::GetClanForumThreadsAsync(SignIn::AuthOpt(), offset, NumPerPage, std::move(handle));
    } else {
        // An empty forum ID asks for the threads of all public forums.
        Message::GetForumThreadsAsync(SignIn::AuthOpt(), _forumOpt ? std::optional(_forumOpt->ID) : std::nullopt,
                                      offset, NumPerPage, std::move(handle));
    }
}

// Replaces the rows and sets up the paging again with the new total, from which the page links
// follow.
void ForumScene::ShowThreads(const DiscussionInfos& infos, int offset) {
    _paging->Init(Stack(), "Threads", offset, infos.TotalDiscussions, NumPerPage,
                  Bind([this](int newOffset) { Refresh(newOffset, {}); }), true);
    ThreadsContainer->DestroyChildren();
    int shown = 0;
    for (const DiscussionInfo& info : infos.Discussions) {
        if (info.Visibility != DiscussionVisibility::Hidden) {
            DiscussionRow(Stack(), info, _forumOpt, true).AddTo(*ThreadsContainer);
            ++shown;
        }
    }
    // Counts the rows added and not the threads received, so a page whose threads are all hidden
    // gets the empty text too.
    if (shown == 0) {
        EmptyState("forum", "No threads yet", "Start the first one.").AddTo(*ThreadsContainer);
    }
}

// Either tells the reason found when the forum was opened, or hands on the same forum and clan
// choice that this screen was opened with.
void ForumScene::CreateNewClicked() {
    if (_cannotPostReason) {
        AlertVM::DoPopup(Stack(), _cannotPostReason->Reason);
        return;
    }
    CreateDiscussionScene::InitCreateForumThread(Stack(), _forumOpt, _isClanForum);
}

}  // namespace quorvel
