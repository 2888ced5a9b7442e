#include "client/screens/community/forums/discussion_post_view.hpp"

#include <algorithm>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/openers/account.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "client/ui/utility/web_picture.hpp"
#include "engine/canvas/graphic.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/bbcode.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/time/time_text.hpp"
#include "shared/protocol/requests/forum_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A picture is never drawn wider than a post's text runs on a desktop, nor larger than it is.
constexpr float kWidestPicture = 560;

/// Where a picture of a post stands: a line that says it is coming, then the picture, or why it is not shown.
void AddPicture(Object& layout, const std::string& url) {
    LabelRef status;
    Append(layout, {Row(Glyph("image").Tint(Theme::kMutedText), Caption({status, "Loading picture…"}))
                        .Gap(Theme::kTightGap)
                        .Named("BBCodeImage")});
    Object& slot = *layout.Children().back();
    const Handle<Object> target = slot;
    WebPicture::Fetch(
        url,
        [target](Bitmap pixels) {
            if (!target) {
                return;
            }
            const Vector2Int size = pixels.Size();
            const Sprite sprite{.Source = std::make_shared<const Texture>(std::move(pixels))};
            target->DestroyChildren();
            ImageRef picture;
            Append(*target, {Picture(picture, sprite)
                                 .Aspect(static_cast<float>(size.x) / static_cast<float>(size.y))
                                 .MaxWidth(std::min(kWidestPicture, static_cast<float>(size.x)))
                                 .Grow()});
        },
        [target, status](const std::string& reason) {
            if (!target || !status) {
                return;
            }
            target->DestroyChildren();
            Append(*target, {Glyph("broken_image").Tint(Theme::kMutedText), Caption(reason)});
        });
}

constexpr std::string_view kBlanks = " \t\r\n";
constexpr std::string_view kLiteralStart = "<noparse>";
constexpr std::string_view kLiteralEnd = "</noparse>";

/// The rich text less the blanks that begin it, which are the start of its first literal span when it has one.
std::string WithoutLeadingBlanks(std::string text) {
    const std::size_t from = text.starts_with(kLiteralStart) ? kLiteralStart.size() : 0;
    const std::size_t to = std::min(text.find_first_not_of(kBlanks, from), text.size());
    text.erase(from, to - from);
    return text;
}

}  // namespace

DiscussionPostView::Thread DiscussionPostView::Thread::Of(const DiscussionForClient& data, const DiscussionPost& post) {
    const auto author = data.PlayerMetadata.find(post.CreatedBy);
    return {.ID = data.Discussion.ID,
            .Standing = ThreadStanding::Of(data.Discussion),
            .Author = author == data.PlayerMetadata.end() ? std::nullopt : std::optional(author->second),
            .Subject = data.Discussion.Subject};
}

DiscussionPostView::DiscussionPostView(StackRef stack, DiscussionPost post, Thread thread)
    : _stack(stack), _post(std::move(post)), _thread(std::move(thread)) {}

void DiscussionPostView::Build() {
    Content(
        Column(Row(Row().Gap(Theme::kTightGap).As(CreatorRow).Grow(), Caption(PostDate)).Gap(Theme::kItemGap),
               Column(Column().Gap(Theme::kTightGap).As(PostBody),
                      // On a narrow screen the votes and their buttons take a line of their own under the edit's
                      // date, which keeps to one line.
                      Wrap(Caption(EditedLabel),
                           Row(Spacer(), Caption({VotesLabel, ""}).Named("VotesLabel"),
                               IconButton(VoteUpBtn, "thumb_up"), IconButton(VoteDownBtn, "thumb_down"),
                               IconButton(EditBtn, "edit"), IconButton(ReportBtn, "flag").Named("ReportPostBtn"))
                               .Gap(Theme::kItemGap)
                               .Grow())
                          .Gap(Theme::kItemGap))
                   .Gap(Theme::kItemGap)
                   .As(NonEditContainer),
               Column(TextArea(EditInputField, "Your post", 6), Row(Spacer(), SecondaryButton(CancelEditBtn, "Cancel"),
                                                                    PrimaryButton(SubmitEditBtn, "Save changes"))
                                                                    .Gap(Theme::kItemGap))
                   .Gap(Theme::kItemGap)
                   .As(EditContainer)
                   .Hidden())
            .Gap(Theme::kItemGap)
            .Padding(Theme::kPanelPadding)
            .Radius(Theme::kPanelRadius)
            .Background(_post.Visibility == DiscussionVisibility::Promoted ? Theme::kAccentVeil : Theme::kRaised)
            .As(HighlightImage));

    const std::optional<PlayerIDType> us = SignIn::IsSignedIn() ? SignIn::PlayerIDOrNull() : std::nullopt;
    const bool votes = us && ForumRights::MayVote(*us, _post.CreatedBy, _thread.Standing);
    VoteUpBtn->Owner().SetActive(votes);
    VoteDownBtn->Owner().SetActive(votes);
    RefreshVoteBtns();
    if (votes) {
        VoteUpBtn->Clicked.Add(*this, [this] { Vote(true); });
        VoteDownBtn->Clicked.Add(*this, [this] { Vote(false); });
    }
    if (_thread.Author) {
        MiniProfile::AddAll(_stack, _post.CreatedBy, &*_thread.Author, *CreatorRow,
                            {.Prefix = "Posted by ", .AllowWrapping = true});
    } else {
        Line("Posted by (unknown)").AddTo(*CreatorRow);
    }
    EditBtn->Owner().SetActive(MayEdit());
    // Another player's post may be reported to the server's operator, unless the operator has removed it already.
    ReportBtn->Owner().SetActive(us && *us != _post.CreatedBy && _post.Text != ForumRights::kRemovedPostText);
    Utility::SetTooltip(ReportBtn->Owner(), "Report this post");
    ReportBtn->Clicked.Add(*this, [this] {
        Open::ReportPlayer(_stack, _post.CreatedBy, _thread.Author ? _thread.Author->Name : std::string(),
                           {.Thread = _thread.ID, .Post = _post.ID, .Description = _thread.Subject});
    });
    EditInputField->SetText(_post.Text);
    EditBtn->Clicked.Add(*this, [this] { EditClicked(); });
    CancelEditBtn->Clicked.Add(*this, [this] { CancelEditClicked(); });
    SubmitEditBtn->Clicked.Add(*this, [this] { SubmitEditClicked(); });
    EditedLabel->SetText(_post.EditedDateOpt ? "Edited " + ToString(_post.EditedDateOpt->ToLocalTime()) : "");
    EditedLabel->Owner().SetActive(_post.EditedDateOpt.has_value());
    PostDate->SetText(ToString(_post.CreatedDate.ToLocalTime()));
    DisplayBBCode(_stack, *PostBody, _post.Text);
}

bool DiscussionPostView::MayEdit() const {
    const Player* player = SignIn::CurrentPlayerOpt();
    return player && ForumRights::MayEditPost(*player, _post.CreatedBy, _post.Text, _thread.Standing, false);
}

void DiscussionPostView::RefreshVoteBtns() {
    const std::optional<PlayerIDType> us = SignIn::PlayerIDOrNull();
    std::optional<DiscussionVote> mine;
    if (us && _post.VotesOpt) {
        if (const auto found = _post.VotesOpt->find(*us); found != _post.VotesOpt->end()) {
            mine = found->second;
        }
    }
    VoteUpBtn->SetInteractable(mine != DiscussionVote::Up);
    VoteDownBtn->SetInteractable(mine != DiscussionVote::Down);
    VotesLabel->SetText(VotesText(_post.VotesOpt ? *_post.VotesOpt : Dictionary<PlayerIDType, DiscussionVote>()));
}

std::string DiscussionPostView::VotesText(const Dictionary<PlayerIDType, DiscussionVote>& votes) {
    const auto count = [&](DiscussionVote which) {
        return std::ranges::count_if(votes, [which](const auto& vote) { return vote.second == which; });
    };
    const auto up = count(DiscussionVote::Up);
    const auto down = count(DiscussionVote::Down);
    return up + down == 0 ? std::string() : fmt::format("{} up, {} down", up, down);
}

void DiscussionPostView::Vote(bool up) {
    const DiscussionVote vote = up ? DiscussionVote::Up : DiscussionVote::Down;
    Message::ForumVoteAsync(
        SignIn::AuthOpt(), _thread.ID, _post.ID, vote,
        WaitDialogVM::During(_stack, "Voting...", "ForumVote", Bind([this, vote](const Reply<>& reply) {
                                 reply.ThrowIfError();
                                 (_post.VotesOpt ? *_post.VotesOpt
                                                 : _post.VotesOpt.emplace())[*SignIn::PlayerIDOrNull()] = vote;
                                 RefreshVoteBtns();
                             })));
}

void DiscussionPostView::EditClicked() {
    EditContainer->SetActive(true);
    NonEditContainer->SetActive(false);
}

void DiscussionPostView::CancelEditClicked() {
    EditContainer->SetActive(false);
    NonEditContainer->SetActive(true);
}

void DiscussionPostView::SubmitEditClicked() {
    const std::string text = EditInputField->Text();
    Message::EditPostAsync(
        SignIn::AuthOpt(), _thread.ID, _post.ID, text,
        WaitDialogVM::During(_stack, "Editing...", "EditPost", Bind([this, text](const Reply<>& reply) {
                                 if (reply.Is(ErrorTypes::StringTooLong)) {
                                     AlertVM::DoPopup(_stack,
                                                      "Sorry, the text is too long.  Please shorten it and try again");
                                     return;
                                 }
                                 if (reply.Is(ErrorTypes::PermissionDenied) &&
                                     reply.Error->ExtraInfo.value_or("").ends_with(ForumRights::kPostRemovedRefusal)) {
                                     // The operator removed it while it was being edited: it shows as it stands now.
                                     AlertVM::DoPopup(_stack,
                                                      "The server's operator removed this post while you were "
                                                      "editing it, so it can no longer be changed.");
                                     _post.Text = std::string(ForumRights::kRemovedPostText);
                                     CancelEditClicked();
                                     DisplayBBCode(_stack, *PostBody, _post.Text);
                                     EditBtn->Owner().SetActive(MayEdit());
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 _post.Text = text;
                                 CancelEditClicked();
                                 DisplayBBCode(_stack, *PostBody, text);
                             })));
}

void DiscussionPostView::DisplayBBCode(StackRef stack, Object& layout, const std::string& bbCode) {
    layout.DestroyChildren();
    for (const BBCode::Chunk& chunk :
         BBCode::TransformToRichText(bbCode, true, Utility::ColorToHexString(Theme::kPostLink.ToBytes()))) {
        if (chunk.IsImage) {
            if (!chunk.Content.empty()) {
                AddPicture(layout, ReplaceAll(chunk.Content, "&amp;", "&"));
            }
            continue;
        }
        // What stands between two pictures, or beside one, is often only the space or line break that set them
        // apart: it takes no line of its own, and a line does not begin with it.
        const std::string text = WithoutLeadingBlanks(chunk.Content);
        if (ReplaceAll(ReplaceAll(text, kLiteralStart, ""), kLiteralEnd, "").find_first_not_of(kBlanks) ==
            std::string::npos) {
            continue;
        }
        // The markup that the post's codes make holds none of the words, so only what the player wrote is starred; the
        // links keep the addresses as written.
        LabelRef line;
        Append(layout, {Paragraph(line, Utility::Censor(text)).Named("BBCodeLine")});
        if (!chunk.LinkUrls.empty()) {
            auto& links = line->Owner().Add<ExternalRichTextLink>();
            for (const std::string& url : chunk.LinkUrls) {
                links.Links.push_back(ExternalRichTextLink::Link::Create(stack, url));
            }
        }
    }
}

}  // namespace quorvel
