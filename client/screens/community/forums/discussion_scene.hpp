#pragma once

#include <optional>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/forum_rights.hpp"

namespace quorvel {

class Paging;

/// One discussion, twenty posts a page: a forum thread or mail. Posts are shown from their BBCode, and the player
/// replies, votes, edits their own posts and watches the thread.
class DiscussionScene final : public Screen {
public:
    static constexpr int kPerPage = Discussion::MaxPostsPerPage;

    DiscussionScene(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt);

    engine::ButtonRef ReplyBtn, SubmitReplyBtn;
    engine::ObjectRef PostsContainer, PagingContainer, ReplyContainer, PrivateMailPlayers, WatchThreadRow;
    engine::LabelRef SubjectLabel, PrivateMailPlayersList;
    engine::InputFieldRef ReplyInputField;
    engine::ToggleRef WatchThreadToggle;

    /// Pushed once the page, and the thread's forum when it was not given, have arrived.
    static void Open(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt, int offset);
    void Refresh(int offset, std::function<void()> contOpt);
    void ReplyClicked();
    void SubmitReplyClicked();

    const DiscussionForClient& Shown() const { return *_discussion; }

private:
    void Build() override;
    void Init2(std::optional<PublicForum> forumOpt);
    void AddPost(DiscussionPost& post);

    DiscussionIDType _discussionID;
    std::optional<PublicForum> _forumOpt;
    std::optional<DiscussionForClient> _discussion;
    std::optional<ForumRights::NoReply> _noReply;
    std::optional<PublicForum::CannotPostToForumReason> _cannotReplyReason;
    engine::Handle<Paging> _paging;
};

}  // namespace quorvel
