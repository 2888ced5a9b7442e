#pragma once

#include <memory>
#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/discussion_info.hpp"

namespace quorvel {

class NewsReread;
class Paging;
class SocketSubscription;

/// The list of forums: all of them together, each public forum, and the clan's own for a player in a clan.
class ForumsScene final : public Screen {
public:
    ForumsScene(StackRef stack, std::vector<PublicForum> forums);

    engine::ObjectRef ForumsContainer;

    /// Pushed once the list has arrived.
    static void Open(StackRef stack);

private:
    void Build() override;
    void AddRow(const std::string& name, const std::string& desc, std::function<void()> clicked);

    std::vector<PublicForum> _forums;
};

/// One forum's threads, fifty a page, newest first, with the way to start a thread.
class ForumScene final : public Screen {
public:
    static constexpr int NumPerPage = 50;

    ForumScene(StackRef stack, std::optional<PublicForum> forumOpt, bool isClanForum);
    ~ForumScene() override;

    /// The list is read again at most this often, however many posts the server tells of meanwhile.
    static constexpr int kRereadMilliseconds = 3000;

    engine::ButtonRef CreateNewBtn, RefreshBtn;
    engine::ObjectRef ThreadsContainer, PagingContainer;

    static void Open(StackRef stack, std::optional<PublicForum> forumOpt, bool isClanForum);
    /// Reads the page at `offset`; `quietly`, with no wait over the list and a failure that leaves it as it was.
    void Refresh(int offset, std::function<void()> contOpt, bool quietly = false);
    void CreateNewClicked();

private:
    void Build() override;
    void OnDestroy() override;
    /// New threads and posts in the forum, or in all the public ones, or in the clan's, are told while it is open.
    void FollowPosts();
    void ShowThreads(const DiscussionInfos& infos, int offset);
    /// Back from a thread, or from starting one, the list shows what changed.
    void SceneActivated(SceneAnimation anim) override;

    std::optional<PublicForum> _forumOpt;
    bool _isClanForum;
    int _offset = 0;
    std::optional<PublicForum::CannotPostToForumReason> _cannotPostReason;
    engine::Handle<Paging> _paging;
    std::unique_ptr<SocketSubscription> _postsChannel;
    std::unique_ptr<NewsReread> _postNews;
};

/// Where a thread of that many posts opens: on its last page.
int LastPageOffset(int numPosts, int perPage);

/// One row of a list of threads or mail.
engine::Node DiscussionRow(StackRef stack, const DiscussionInfo& discussion, std::optional<PublicForum> forumOpt,
                           bool allowHighlight);

}  // namespace quorvel
