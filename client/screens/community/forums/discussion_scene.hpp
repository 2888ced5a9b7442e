#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/forum_rights.hpp"

namespace quorvel {

class Paging;
class SocketSubscription;

/// One discussion, twenty posts a page: a forum thread or mail. Posts are shown from their BBCode, and the player
/// replies, votes, edits their own posts and watches the thread.
class DiscussionScene final : public Screen {
public:
    static constexpr int kPerPage = Discussion::MaxPostsPerPage;

    DiscussionScene(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt);
    ~DiscussionScene() override;

    engine::ButtonRef ReplyBtn, SubmitReplyBtn, DeleteMailBtn;
    engine::ObjectRef PostsContainer, PagingContainer, ReplyContainer, PrivateMailPlayers, WatchThreadRow;
    engine::LabelRef SubjectLabel, PrivateMailPlayersList;
    engine::InputFieldRef ReplyInputField;
    engine::ToggleRef WatchThreadToggle;

    /// Pushed once the page, and the thread's forum when it was not given, have arrived.
    static void Open(StackRef stack, DiscussionIDType discussionID, std::optional<PublicForum> forumOpt, int offset);
    /// Quietly, as when another player's reply comes in, it shows no wait.
    void Refresh(int offset, std::function<void()> contOpt, bool quietly = false);
    /// Refreshes the open pages of the thread, and tells whether there were any. A burst of news, as of votes, is one
    /// read, made at once or this long after the last one that news brought.
    static bool RefreshOpen(DiscussionIDType discussionID);
    static constexpr int kNewsRereadMilliseconds = 3000;
    void ReplyClicked();
    void SubmitReplyClicked();
    /// Mail only: takes it out of the player's list after asking, and goes back to the list.
    void DeleteMailClicked();

    const DiscussionForClient& Shown() const { return *_discussion; }

private:
    void Build() override;
    void Init2(std::optional<PublicForum> forumOpt);
    void AddPost(DiscussionPost& post);
    void NewsArrived();
    /// To the end of the page, where the reply form and the newest post are.
    void ScrollToEnd();
    static std::vector<engine::Handle<DiscussionScene>>& OpenThreads();

    DiscussionIDType _discussionID;
    std::optional<PublicForum> _forumOpt;
    std::optional<DiscussionForClient> _discussion;
    std::optional<ForumRights::NoReply> _noReply;
    std::optional<PublicForum::CannotPostToForumReason> _cannotReplyReason;
    engine::Handle<Paging> _paging;
    std::unique_ptr<SocketSubscription> _following;
    int _offset = 0;
    std::optional<DateTime> _newsRead;
    bool _newsReadPending = false;
};

}  // namespace quorvel
