#pragma once

#include <optional>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/discussion_info.hpp"

namespace quorvel {

class Paging;

/// The one form that starts a discussion: mail to a player, a thread in a public forum, or one in the clan's.
class CreateDiscussionScene final : public Screen {
public:
    CreateDiscussionScene(StackRef stack, std::string header, std::optional<PlayerIDType> sendingMailTo,
                          std::optional<PublicForum> forumOpt, bool isClanForum);

    engine::InputFieldRef SubjectField, InputField;
    engine::ButtonRef SubmitBtn, SearchPrivateDiscussionsBtn;

    static void InitSendMail(StackRef stack, PlayerIDType sendMailTo, const std::string& playerName);
    static void InitCreateForumThread(StackRef stack, std::optional<PublicForum> forumOpt, bool isClanForum);
    void SubmitClicked();

private:
    void Build() override;

    std::optional<PlayerIDType> _sendingMailTo;
    std::optional<PublicForum> _forumOpt;
    bool _isClanForum;
};

/// The player's mail, thirty a page, newest first.
class PrivateMailScene final : public Screen {
public:
    static constexpr int NumPerPage = 30;

    explicit PrivateMailScene(StackRef stack);

    engine::ObjectRef ThreadsContainer, PagingContainer;
    engine::ButtonRef RefreshBtn;

    static void Open(StackRef stack);
    void Refresh(int offset, std::function<void()> contOpt);

private:
    void Build() override;
    /// Back from reading or deleting mail, the list shows what changed.
    void SceneActivated(SceneAnimation anim) override;

    engine::Handle<Paging> _paging;
    int _offset = 0;
};

/// The mail exchanged with one player.
class SearchPrivateDiscussionsScene final : public Screen {
public:
    SearchPrivateDiscussionsScene(StackRef stack, std::vector<DiscussionInfo> found);

    engine::LabelRef ResultsLabel;
    engine::ObjectRef ResultsContainer;

    static void Open(StackRef stack, PlayerIDType player);

private:
    void Build() override;

    std::vector<DiscussionInfo> _found;
};

}  // namespace quorvel
