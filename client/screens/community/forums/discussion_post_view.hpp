#pragma once

#include <optional>
#include <string>

#include "engine/ui/view.hpp"
#include "shared/protocol/community/discussion.hpp"
#include "shared/protocol/community/forum_rights.hpp"
#include "shared/viewmodels/facades/scene_stack_vm.hpp"

namespace quorvel {

/// One post of a discussion: its author, dates and body from BBCode, votes, and for its author an editor in place.
class DiscussionPostView final : public engine::View {
public:
    /// What the post needs of the page that it is on.
    struct Thread {
        DiscussionIDType ID;
        ThreadStanding Standing;
        std::optional<PlayerInfo2> Author;
        std::string Subject;

        static Thread Of(const DiscussionForClient& data, const DiscussionPost& post);
    };

    DiscussionPostView(StackRef stack, DiscussionPost post, Thread thread);

    engine::ObjectRef CreatorRow, PostBody, NonEditContainer, EditContainer;
    engine::LabelRef PostDate, EditedLabel, VotesLabel;
    engine::PanelRef HighlightImage;
    engine::ButtonRef VoteUpBtn, VoteDownBtn, EditBtn, ReportBtn, SubmitEditBtn, CancelEditBtn;
    engine::InputFieldRef EditInputField;

    const DiscussionPost& Shown() const { return _post; }

    /// The lines and pictures of a post, in place of what the layout held. Only the links that the conversion made
    /// are links, so a poster who types what a link looks like makes none.
    static void DisplayBBCode(StackRef stack, engine::Object& layout, const std::string& bbCode);
    /// "3 up, 1 down", or nothing before anyone voted.
    static std::string VotesText(const Dictionary<PlayerIDType, DiscussionVote>& votes);

    void Vote(bool up);
    void EditClicked();
    void CancelEditClicked();
    void SubmitEditClicked();

private:
    void Build() override;
    void RefreshVoteBtns();
    bool MayEdit() const;

    StackRef _stack;
    DiscussionPost _post;
    Thread _thread;
};

}  // namespace quorvel
