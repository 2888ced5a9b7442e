#include "client/screens/community/forums/discussion_scene.hpp"

#include <algorithm>

#include "client/chat/profile/mini_profile.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/foundation/markup/bbcode.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kLinkColor = "#9999FF";

std::string OneLine(std::string text) {
    std::ranges::replace(text, '\n', ' ');
    std::erase(text, '\r');
    return RichTextUtility::Literal(Utility::Censor(text));
}

std::string NameOf(const DiscussionForClient& data, PlayerIDType player) {
    const auto found = data.PlayerMetadata.find(player);
    return found == data.PlayerMetadata.end() ? std::string("(unknown)") : found->second.Name;
}

/// The post's lines and pictures. Each label gets the targets of the links that were made for it, so that a poster
/// who types what a link looks like makes no link.
void DisplayBBCode(StackRef stack, Object& layout, const std::string& bbCode) {
    layout.DestroyChildren();
    for (const BBCode::Chunk& chunk : BBCode::TransformToRichText(bbCode, true, kLinkColor)) {
        if (chunk.IsImage) {
            // Pictures of posts are not fetched: the address is offered as a link instead.
            if (!chunk.Content.empty()) {
                Append(layout, {SecondaryButton("Open picture",
                                                [stack, url = chunk.Content] { Utility::FollowLink(stack, url); })
                                    .Small()
                                    .WithIcon("image")
                                    .Named("BBCodeImage")});
            }
            continue;
        }
        if (chunk.Content.empty()) {
            continue;
        }
        LabelRef line;
        Append(layout, {Paragraph(line, chunk.Content).Named("BBCodeLine")});
        if (!chunk.LinkUrls.empty()) {
            auto& links = line->Owner().Add<ExternalRichTextLink>();
            for (const std::string& url : chunk.LinkUrls) {
                links.Links.push_back(ExternalRichTextLink::Link::Create(stack, url));
            }
        }
    }
}

}  // namespace

DiscussionScene::DiscussionScene(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt)
    : Screen(stack, "Discussion"), _discussionID(discussionID), _forumOpt(std::move(forumOpt)) {}

void DiscussionScene::Open(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt,
                           int offset) {
    DiscussionScene& scene = MakeScreen<DiscussionScene>(stack, discussionID, forumOpt);
    scene.Refresh(offset, scene.Bind([&scene] {
        const Discussion& thread = scene._discussion->Discussion;
        scene.PrivateMailPlayers->SetActive(thread.Type == DiscussionType::PrivateDiscussion);
        if (thread.Type == DiscussionType::PrivateDiscussion) {
            std::vector<std::string> names;
            for (const auto& [id, player] : scene._discussion->PlayerMetadata) {
                names.push_back(Utility::Censor(player.Name));
            }
            scene.PrivateMailPlayersList->SetText(
                RichTextUtility::Literal("Only these players are able to read or reply to this thread: " +
                                         fmt::format("{}", fmt::join(names, ", "))));
        }
        if (scene._forumOpt || thread.Type != DiscussionType::PublicForum) {
            scene.Init2(scene._forumOpt);
            return;
        }
        // Opened without its forum, as from a link: the forum's posting rule still applies.
        Message::GetForumsAsync(WaitDialogVM::During(
            scene.Stack(), "Getting forums...", "GetForums",
            scene.Bind([&scene](const Reply<std::optional<std::vector<PublicForum>>>& reply) {
                reply.ThrowIfError();
                std::optional<PublicForum> forum;
                for (const PublicForum& candidate : reply.Value.value_or(std::vector<PublicForum>{})) {
                    if (candidate.ID == scene._discussion->Discussion.ForumIDOpt) {
                        forum = candidate;
                    }
                }
                scene.Init2(forum);
            })));
    }));
}

void DiscussionScene::Build() {
    ScreenPage(
        HeaderTools(TopRightControlPlaceholder()),
        Column(Heading({SubjectLabel, ""}), Notice({PrivateMailPlayersList, ""}, Tone::Neutral).As(PrivateMailPlayers),
               SwitchRow(WatchThreadToggle, "Watch this thread", "Hear of new replies"),
               Column().Gap(Theme::kGroupGap).As(PostsContainer), Embed(_paging).As(PagingContainer),
               Row(Spacer(), PrimaryButton(ReplyBtn, "Reply").WithIcon("reply")),
               Column(TextArea(ReplyInputField, "Write your reply", 6),
                      Row(Spacer(), PrimaryButton(SubmitReplyBtn, "Post reply")))
                   .Gap(Theme::kItemGap)
                   .As(ReplyContainer)
                   .Hidden())
            .Gap(Theme::kGroupGap));
    ReplyBtn->Clicked.Add(*this, [this] { ReplyClicked(); });
    SubmitReplyBtn->Clicked.Add(*this, [this] { SubmitReplyClicked(); });
}

void DiscussionScene::Refresh(int offset, std::function<void()> contOpt) {
    Message::GetDiscussionAsync(
        SignIn::AuthOpt(), _discussionID, offset, kPerPage, false,
        WaitDialogVM::During(
            Stack(), "Getting discussion...", "GetDiscussion",
            Bind([this, offset, contOpt = std::move(contOpt)](const Reply<std::optional<DiscussionForClient>>& reply) {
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
                if (!reply.Value) {
                    AlertVM::DoPopup(Stack(), "Sorry, this discussion does not exist.  It may have been deleted.");
                    return;
                }
                _discussion = *reply.Value;
                Discussion& thread = _discussion->Discussion;
                _paging->Init(Stack(), "Posts", offset, thread.NumberOfPosts, kPerPage,
                              Bind([this](int newOffset) { Refresh(newOffset, {}); }), true);
                SubjectLabel->SetText(OneLine(thread.Subject));
                PostsContainer->DestroyChildren();
                for (DiscussionPost& post : thread.Posts) {
                    AddPost(post);
                }
                if (contOpt) {
                    contOpt();
                }
            })));
}

bool DiscussionScene::TooOld() const {
    return !Discussion::CanBumpThread(_discussion->Discussion.LastPostDate, false);
}

void DiscussionScene::AddPost(DiscussionPost& post) {
    const Discussion& thread = _discussion->Discussion;
    ObjectRef body, creator;
    ButtonRef up, down;
    Node card =
        Column(Row(Row().Gap(Theme::kTightGap).As(creator).Grow(), Caption(ToString(post.CreatedDate.ToLocalTime())))
                   .Gap(Theme::kItemGap),
               Column().Gap(Theme::kTightGap).As(body),
               Row(post.EditedDateOpt ? Caption("Edited " + ToString(post.EditedDateOpt->ToLocalTime())) : Fragment(),
                   Spacer(), IconButton(up, "thumb_up"), IconButton(down, "thumb_down"))
                   .Gap(Theme::kItemGap))
            .Gap(Theme::kItemGap)
            .Padding(Theme::kPanelPadding)
            .Radius(Theme::kPanelRadius)
            .Background(post.Visibility == DiscussionVisibility::Promoted ? Theme::kAccentVeil : Theme::kRaised)
            .Named(fmt::format("Post_{}", post.ID));
    Append(*PostsContainer, {std::move(card)});
    MiniProfile::AddNameLabel(*creator, "Posted by " + NameOf(*_discussion, post.CreatedBy));
    DisplayBBCode(Stack(), *body, post.Text);
    const bool votes = SignIn::IsSignedIn() && !thread.IsLocked &&
                       (thread.Type == DiscussionType::PublicForum || thread.Type == DiscussionType::ClanForum);
    up->Owner().SetActive(votes);
    down->Owner().SetActive(votes);
    const auto refreshVotes = [up, down, &post] {
        const auto us = SignIn::PlayerIDOrNull();
        const auto mine = us && post.VotesOpt ? post.VotesOpt->find(*us) : decltype(post.VotesOpt->end()){};
        const bool has = us && post.VotesOpt && mine != post.VotesOpt->end();
        up->SetInteractable(!has || mine->second != DiscussionVote::Up);
        down->SetInteractable(!has || mine->second != DiscussionVote::Down);
    };
    if (votes) {
        refreshVotes();
        const int postID = post.ID;
        for (const auto& [button, vote] : {std::pair{up, DiscussionVote::Up}, std::pair{down, DiscussionVote::Down}}) {
            button->Clicked.Add(*this, [this, postID, vote, &post, refreshVotes] {
                Message::ForumVoteAsync(
                    SignIn::AuthOpt(), _discussionID, postID, vote,
                    WaitDialogVM::During(
                        Stack(), "Voting...", "ForumVote", Bind([vote, &post, refreshVotes](const Reply<>& reply) {
                            reply.ThrowIfError();
                            (post.VotesOpt ? *post.VotesOpt : post.VotesOpt.emplace())[*SignIn::PlayerIDOrNull()] =
                                vote;
                            refreshVotes();
                        })));
            });
        }
    }
}

void DiscussionScene::Init2(std::optional<PublicForum> forumOpt) {
    const Discussion& thread = _discussion->Discussion;
    const bool signedIn = SignIn::IsSignedIn();
    const bool watchable = thread.Type == DiscussionType::PublicForum || thread.Type == DiscussionType::ClanForum;
    WatchThreadToggle->Owner().Parent()->SetActive(signedIn && watchable);
    if (signedIn && watchable) {
        bool watching = false;
        std::string list = _discussion->WatchingOpt.value_or("[]");
        std::erase_if(list, [](char c) { return c == '[' || c == ']' || c == ' '; });
        for (const std::string& id : SharedUtility::SplitOnChar(list, ',')) {
            watching = watching || SharedUtility::TryParseInt(id) == SignIn::PlayerIDOrNull()->GetValue();
        }
        WatchThreadToggle->SetIsOnSilently(watching);
        WatchThreadToggle->ValueChanged.Add(*this, [this](bool watch) {
            Message::WatchForumThreadAsync(SignIn::AuthOpt(), _discussionID, watch,
                                           WaitDialogVM::During(Stack(), "Watching...", "WatchForumThread",
                                                                [](const Reply<>& reply) { reply.ThrowIfError(); }));
        });
    }
    ReplyBtn->Owner().SetActive(signedIn);
    // The posting rule holds however the thread was opened.
    if (forumOpt && SignIn::CurrentPlayerOpt()) {
        _cannotReplyReason = forumOpt->CanPostToForum(*SignIn::CurrentPlayerOpt());
        if (!_cannotReplyReason && TooOld()) {
            _cannotReplyReason =
                PublicForum::CannotPostToForumReason{"Sorry, you cannot reply because the thread is too old.", {}};
        }
    }
    if (thread.IsLocked) {
        ReplyBtn->SetText("Locked");
    } else if (thread.Type == DiscussionType::PublicForum && TooOld()) {
        ReplyBtn->SetText("Too old");
    } else if (_cannotReplyReason) {
        ReplyBtn->SetText("Cannot Reply");
    }
    Push();
}

void DiscussionScene::ReplyClicked() {
    const Discussion& thread = _discussion->Discussion;
    if (thread.IsLocked) {
        AlertVM::DoPopup(Stack(), "Sorry, the discussion has been locked and cannot receive replies.");
    } else if (thread.Type == DiscussionType::PublicForum && TooOld()) {
        AlertVM::DoPopup(Stack(), "Sorry, this discussion is too old and cannot be posted to.");
    } else if (_cannotReplyReason) {
        AlertVM::DoPopup(Stack(), _cannotReplyReason->Reason);
    } else {
        ReplyContainer->SetActive(true);
    }
}

void DiscussionScene::SubmitReplyClicked() {
    const std::string text = Trim(ReplyInputField->Text());
    if (text.empty()) {
        AlertVM::DoPopup(Stack(), "Please type a reply");
        return;
    }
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
                Refresh(((posts + 1 + kPerPage - 1) / kPerPage - 1) * kPerPage, {});
            })));
}

}  // namespace quorvel
