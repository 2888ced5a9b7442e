/*
 * Shows one discussion a page at a time and carries out the player's replies, thread watching and
 * mail deletion. Open makes the screen and reads a page first; the continuation of that read ends
 * in Init2, which finishes the set-up and pushes the screen, so a refused read gives a popup and
 * no screen. Page reads go through Refresh, which replaces _discussion and rebuilds the posts, and
 * _offset holds the page last asked for. News about a thread enters by RefreshOpen, which looks
 * for the thread's ID in a static list that Init2 adds to.
 */
#include "client/screens/community/forums/discussion_scene.hpp"

#include <algorithm>
#include <utility>

#include "client/platform/network/sockets.hpp"
#include "client/screens/community/forums/discussion_post_view.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/scroll_view.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/bbcode.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/messaging/message_extras_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Makes a subject fit one line. A "\r\n" becomes one space, as the "\r" is dropped and not
// replaced. Censor runs before Literal, so it sees the words as they were typed.
std::string OneLine(std::string text) {
    std::ranges::replace(text, '\n', ' ');
    std::erase(text, '\r');
    return RichTextUtility::Literal(Utility::Censor(text));
}

// Looks the name up without adding to the map, and falls back to a fixed text for a player whom
// the page's metadata leaves out.
std::string NameOf(const DiscussionForClient& data, PlayerIDType player) {
    const auto found = data.PlayerMetadata.find(player);
    return found == data.PlayerMetadata.end() ? std::string("(unknown)") : found->second.Name;
}

}  // namespace

DiscussionScene::DiscussionScene(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt)
    : Screen(stack, "Discussion"), _discussionID(discussionID), _forumOpt(std::move(forumOpt)) {}

// Defined here because the header only forward-declares SocketSubscription, and the unique_ptr
// needs the whole type to destroy it.
DiscussionScene::~DiscussionScene() = default;

void DiscussionScene::Open(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt,
                           int offset) {
    DiscussionScene& scene = MakeScreen<DiscussionScene>(stack, discussionID, forumOpt);
    // Refresh runs this after it has filled _discussion, so the optional may be dereferenced here
    // and in Init2. On a refusal it isn't run at all, and the screen stays unpushed.
    scene.Refresh(offset, scene.Bind([&scene] {
        const Discussion& thread = scene._discussion->Discussion;
        scene.PrivateMailPlayers->SetActive(thread.Type == DiscussionType::PrivateDiscussion);
        if (thread.Type == DiscussionType::PrivateDiscussion) {
            std::vector<std::string> names;
            for (const auto& [id, player] : scene._discussion->PlayerMetadata) {
                names.push_back(Utility::Censor(player.Name));
            }
            // The names are players' text, so the whole sentence goes through Literal after they
            // are joined.
            scene.PrivateMailPlayersList->SetText(
                RichTextUtility::Literal("Only these players are able to read or reply to this thread: " +
                                         fmt::format("{}", fmt::join(names, ", "))));
        }
        // Mail and clan threads have no public forum to look up, and a forum that the caller gave
        // needs no second read.
        if (scene._forumOpt || thread.Type != DiscussionType::PublicForum) {
            scene.Init2(scene._forumOpt);
            return;
        }
        // Opened without its forum, as from a link: the forum's posting rule still applies.
        Message::GetForumsAsync(WaitDialogVM::During(
            scene.Stack(), "Getting forums...", "GetForums",
            scene.Bind([&scene](const Reply<std::optional<std::vector<PublicForum>>>& reply) {
                // A failure here stops before Init2, so the thread isn't shown without the forum's
                // rule having been looked up.
                reply.ThrowIfError();
                std::optional<PublicForum> forum;
                for (const PublicForum& candidate : reply.Value.value_or(std::vector<PublicForum>{})) {
                    if (candidate.ID == scene._discussion->Discussion.ForumIDOpt) {
                        forum = candidate;
                    }
                }
                // When no forum in the list matches, this passes an empty optional, and the reply
                // check then runs without a forum.
                scene.Init2(forum);
            })));
    }));
}

// Lays out an empty page. Refresh fills in the subject, paging and posts, Init2 decides whether
// the buttons and the watch row show, and the reply form stays hidden until ReplyClicked.
void DiscussionScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(Heading({SubjectLabel, ""}), Notice({PrivateMailPlayersList, ""}, Tone::Neutral).As(PrivateMailPlayers),
               SwitchRow(WatchThreadToggle, "Watch this thread", "Hear of new replies").As(WatchThreadRow),
               Column().Gap(Theme::kGroupGap).As(PostsContainer), Embed(_paging).As(PagingContainer),
               Row(DangerButton(DeleteMailBtn, "Delete").WithIcon("delete").Named("DeleteMailBtn"), Spacer(),
                   PrimaryButton(ReplyBtn, "Reply").WithIcon("reply")),
               Column(TextArea(ReplyInputField, "Write your reply", 6),
                      Row(Spacer(), PrimaryButton(SubmitReplyBtn, "Post reply")))
                   .Gap(Theme::kItemGap)
                   .As(ReplyContainer)
                   .Hidden())
            .Gap(Theme::kGroupGap));
    ReplyBtn->Clicked.Add(*this, [this] { ReplyClicked(); });
    DeleteMailBtn->Clicked.Add(*this, [this] { DeleteMailClicked(); });
    SubmitReplyBtn->Clicked.Add(*this, [this] { SubmitReplyClicked(); });
}

// Asks for the page at offset and shows it when the answer comes. contOpt runs after a page has
// been shown, not after a refusal or for an outdated answer. With quietly the wait dialog is left
// out; the answer is handled the same way.
void DiscussionScene::Refresh(int offset, std::function<void()> contOpt, bool quietly) {
    // Reading mail may leave none unread, which the reply then says.
    if (MessageExtrasVM::Get().UnreadMailFlag) {
        // Has to come before the read below, which is the request meant to carry the check.
        MessageExtrasVM::CheckMailWithNextRequest();
    }
    // Of two pages asked for at once, as a reply's own page and the news of it, the one asked for last is shown.
    _offset = offset;
    auto shown =
        Bind([this, offset, contOpt = std::move(contOpt)](const Reply<std::optional<DiscussionForClient>>& reply) {
            // If offset 20 is asked for and then offset 0, _offset is 0 when the answer for 20
            // arrives, and that answer is dropped together with its contOpt. Two reads of the same
            // offset both pass.
            if (offset != _offset) {
                return;
            }
            // The expected refusals get a popup of their own and return early, which leaves an
            // open page's posts as they were. Other errors go to ThrowIfError below.
            if (reply.Is(ErrorTypes::PermissionDenied) || reply.Is(ErrorTypes::NotInClan)) {
                AlertVM::DoPopup(Stack(), "Sorry, you don't have access to view this discussion.");
                return;
            }
            if (reply.Is(ErrorTypes::CannotAccessPrivateDiscussionYoureNotIn)) {
                AlertVM::DoPopup(Stack(),
                                 "This is a private discussion that you're not part of, therefore you "
                                 "cannot access it.");
                return;
            }
            if (reply.Is(ErrorTypes::DiscussionNotFound)) {
                AlertVM::DoPopup(Stack(), "Sorry, this discussion does not exist.  It may have been deleted.");
                return;
            }
            reply.ThrowIfError();
            // An answer may carry no error and still no discussion; the player is told the same as
            // for one not found.
            if (!reply.Value) {
                AlertVM::DoPopup(Stack(), "Sorry, this discussion does not exist.  It may have been deleted.");
                return;
            }
            // Replaced before the posts are built, because AddPost takes the standing and the
            // names from _discussion.
            _discussion = *reply.Value;
            Discussion& thread = _discussion->Discussion;
            // Set up again at each read, since the number of posts may have changed. Choosing a
            // page comes back to Refresh with its offset.
            _paging->Init(Stack(), "Posts", offset, thread.NumberOfPosts, kPerPage,
                          Bind([this](int newOffset) { Refresh(newOffset, {}); }), true);
            SubjectLabel->SetText(OneLine(thread.Subject));
            // The reply form lies outside PostsContainer, so a half-written reply outlives a
            // refresh that news brought.
            PostsContainer->DestroyChildren();
            for (DiscussionPost& post : thread.Posts) {
                AddPost(post);
            }
            // Runs last, so that a continuation such as ScrollToEnd finds the new posts in place.
            if (contOpt) {
                contOpt();
            }
        });
    if (quietly) {
        Message::GetDiscussionAsync(SignIn::AuthOpt(), _discussionID, offset, kPerPage, false, std::move(shown));
    } else {
        Message::GetDiscussionAsync(
            SignIn::AuthOpt(), _discussionID, offset, kPerPage, false,
            WaitDialogVM::During(Stack(), "Getting discussion...", "GetDiscussion", std::move(shown)));
    }
}

// The list is shared by all scenes of this class. Handles of scenes that are gone are cleared out
// at each call, so callers needn't test the entries, and scenes needn't take themselves off.
std::vector<Handle<DiscussionScene>>& DiscussionScene::OpenThreads() {
    static std::vector<Handle<DiscussionScene>> open;
    std::erase_if(open, [](const auto& scene) { return !scene; });
    return open;
}

// Doesn't stop at the first match, because the same thread may be open in more than one scene.
bool DiscussionScene::RefreshOpen(DiscussionIDType discussionID) {
    bool any = false;
    for (const auto& scene : OpenThreads()) {
        if (scene->_discussionID == discussionID) {
            scene->NewsArrived();
            any = true;
        }
    }
    return any;
}

// Joins a burst of news into one read. The first piece sets _newsReadPending and starts the timer,
// and later ones return at once until the timer has fired.
void DiscussionScene::NewsArrived() {
    if (std::exchange(_newsReadPending, true)) {
        return;
    }
    const double since =
        _newsRead ? (TimeZk::UtcNow() - *_newsRead).TotalMilliseconds() : double{kNewsRereadMilliseconds};
    // With the last news read 1200 ms ago, the wait is 3000 - 1200 = 1800 ms. After 3000 ms or
    // more, or when news hasn't brought a read yet, it is 0.
    const int wait = since >= kNewsRereadMilliseconds ? 0 : kNewsRereadMilliseconds - static_cast<int>(since);
    // The flag is cleared before the read goes out, so news that arrives while the answer is under
    // way starts another read and isn't lost. _offset is taken when the timer fires, so the page
    // re-read is the one the player is on by then.
    TimerVM::Delay("DiscussionScene-News", wait, Bind([this] {
                       _newsReadPending = false;
                       _newsRead = TimeZk::UtcNow();
                       Refresh(_offset, {}, true);
                   }));
}

// Adds one post at the end of the page. A hidden post gets a row with a button instead, and its
// view isn't built until the player asks for it.
void DiscussionScene::AddPost(DiscussionPost& post) {
    const DiscussionPostView::Thread thread = DiscussionPostView::Thread::Of(*_discussion, post);
    if (post.Visibility != DiscussionVisibility::Hidden) {
        CreateView<DiscussionPostView>(PostsContainer.Get(), Stack(), post, thread);
        return;
    }
    // A post that the votes hid stays one click away.
    ButtonRef view;
    Append(*PostsContainer,
           {Row(Caption(RichTextUtility::Literal("-- post by " + Utility::Censor(NameOf(*_discussion, post.CreatedBy)) +
                                                 " hidden due to downvotes --"))
                    .Named("Hidden")
                    .Grow(),
                SecondaryButton(view, "View").Small())
                .Gap(Theme::kItemGap)
                .Padding(Theme::kRowPaddingAcross, Theme::kRowPaddingDown)
                .Named("empty")});
    // Append has just put the row last, so it must be picked up before anything else is added.
    Object& row = *PostsContainer->Children().back();
    // Holds copies of the post and its thread data, because the reference passed in points into
    // _discussion, which the next Refresh replaces. The row is held by a handle, since Refresh
    // destroys it too.
    view->Clicked.Add(*this, [this, row = Handle<Object>(row), post, thread] {
        if (!row) {
            return;
        }
        // The row itself stays and takes the post's view in place of its caption and button, so
        // the post keeps its place among the others.
        row->DestroyChildren();
        CreateView<DiscussionPostView>(row.Get(), Stack(), post, thread);
    });
}

// Finishes the screen once, after the first page has arrived. It needs _discussion filled, and
// pushes at the end, when the buttons already show what the player may do.
void DiscussionScene::Init2(std::optional<PublicForum> forumOpt) {
    const Discussion& thread = _discussion->Discussion;
    const bool signedIn = SignIn::IsSignedIn();
    const bool watchable = thread.Type == DiscussionType::PublicForum || thread.Type == DiscussionType::ClanForum;
    WatchThreadRow->SetActive(signedIn && watchable);
    if (signedIn && watchable) {
        bool watching = false;
        std::string list = _discussion->WatchingOpt.value_or("[]");
        // The watchers come as text: "[12, 7]" becomes "12,7" and is split into "12" and "7".
        // Comparing whole numbers keeps player 1 from matching 12.
        std::erase_if(list, [](char c) { return c == '[' || c == ']' || c == ' '; });
        for (const std::string& id : SharedUtility::SplitOnChar(list, ',')) {
            watching = watching || SharedUtility::TryParseInt(id) == SignIn::PlayerIDOrNull()->GetValue();
        }
        // Set silently, as this shows what the server already holds and isn't a choice of the
        // player's to send.
        WatchThreadToggle->SetIsOnSilently(watching);
        WatchThreadToggle->ValueChanged.Add(*this, [this](bool watch) {
            Message::WatchForumThreadAsync(SignIn::AuthOpt(), _discussionID, watch,
                                           WaitDialogVM::During(Stack(), "Watching...", "WatchForumThread",
                                                                [](const Reply<>& reply) { reply.ThrowIfError(); }));
        });
    }
    ReplyBtn->Owner().SetActive(signedIn);
    DeleteMailBtn->Owner().SetActive(signedIn && thread.Type == DiscussionType::PrivateDiscussion);
    // The posting rule holds however the thread was opened.
    if (const Player* player = SignIn::CurrentPlayerOpt()) {
        _noReply = ForumRights::WhyNoReply(*player, ThreadStanding::Of(thread), forumOpt ? &*forumOpt : nullptr, false);
        // The dereference relies on WhyNoReply answering Forum only when it was given a forum. The
        // reason is kept for ReplyClicked to show.
        if (_noReply == ForumRights::NoReply::Forum) {
            _cannotReplyReason = forumOpt->CanPostToForum(*player);
        }
    }
    if (_noReply) {
        // The button gives the reason in brief and can still be clicked; ReplyClicked then tells
        // it in full.
        ReplyBtn->SetText(*_noReply == ForumRights::NoReply::Locked   ? "Locked"
                          : *_noReply == ForumRights::NoReply::TooOld ? "Too old"
                                                                      : "Cannot Reply");
    }
    // Discussion 42 is followed as "Discussion_42", for as long as the scene holds the
    // subscription.
    _following = std::make_unique<SocketSubscription>(fmt::format("Discussion_{}", _discussionID.GetValue()));
    OpenThreads().emplace_back(*this);
    Push();
}

// Tells why there can be no reply, from what Init2 worked out, or opens the reply form.
void DiscussionScene::ReplyClicked() {
    if (_noReply == ForumRights::NoReply::Locked) {
        AlertVM::DoPopup(Stack(), "Sorry, the discussion has been locked and cannot receive replies.");
    } else if (_noReply == ForumRights::NoReply::TooOld) {
        AlertVM::DoPopup(Stack(), "Sorry, this discussion is too old and cannot be posted to.");
    } else if (_cannotReplyReason) {
        AlertVM::DoPopup(Stack(), _cannotReplyReason->Reason);
    } else {
        ReplyContainer->SetActive(true);
        ReplyInputField->Focus();
        // Comes after the form is shown, so that the end of the page takes in the form.
        ScrollToEnd();
    }
}

void DiscussionScene::ScrollToEnd() {
    if (engine::ScrollView* page = PostsContainer->GetInParents<engine::ScrollView>()) {
        page->ScrollToBottom();
    }
}

void DiscussionScene::DeleteMailClicked() {
    // The button's number is its place in Buttons, so 0 is "Delete" both for Destructive and in
    // the test below. Changing the order means changing all three.
    AlertVM::DoPrompt(Stack(), {.Message = "Delete this mail?  The others who took part keep their copies.",
                                .Buttons = {"Delete", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this](int button) {
                                    if (button != 0) {
                                        return;
                                    }
                                    Message::DeletePrivateDiscussionAsync(
                                        SignIn::AuthOpt(), _discussionID,
                                        WaitDialogVM::During(Stack(), "Deleting...", "DeletePrivateDiscussion",
                                                             Bind([this](const Reply<>& reply) {
                                                                 // Deleted already, as from another device: it is gone
                                                                 // all the same.
                                                                 if (!reply.Is(ErrorTypes::DiscussionNotFound)) {
                                                                     reply.ThrowIfError();
                                                                 }
                                                                 Close();
                                                             })));
                                })});
}

// Sends the trimmed text, so a reply of blanks alone counts as empty. The field is cleared on
// success and keeps its text on any failure.
void DiscussionScene::SubmitReplyClicked() {
    const std::string text = Trim(ReplyInputField->Text());
    if (text.empty()) {
        AlertVM::DoPopup(Stack(), "Please type a reply");
        return;
    }
    // Taken before sending, because news of the new post may refresh _discussion before the answer
    // comes, and the post would then be counted twice. At twenty a page, 19 posts give (19 + 1 +
    // 19) / 20 - 1 = 0, so offset 0, while 20 posts give page 1 and offset 20.
    const int posts = _discussion->Discussion.NumberOfPosts;
    Message::CreatePostAsync(
        SignIn::AuthOpt(), _discussionID, text,
        WaitDialogVM::During(
            Stack(), "Replying...", "CreatePost", Bind([this, posts](const Reply<>& reply) {
                if (reply.Is(ErrorTypes::PermissionDenied) || reply.Is(ErrorTypes::PermissionDeniedPostingToForum)) {
                    AlertVM::DoPopup(Stack(), "Sorry, you don't have permission to reply here.");
                    return;
                }
                // A reply that is too long keeps its text for the player to shorten.
                if (reply.Is(ErrorTypes::StringTooLong)) {
                    AlertVM::DoPopup(Stack(), "Sorry, the text is too long.  Please shorten it and try again");
                    return;
                }
                reply.ThrowIfError();
                ReplyContainer->SetActive(false);
                ReplyInputField->SetText("");
                // The new post is the last of its page.
                Refresh(((posts + 1 + kPerPage - 1) / kPerPage - 1) * kPerPage, Bind([this] { ScrollToEnd(); }));
            })));
}

}  // namespace quorvel
