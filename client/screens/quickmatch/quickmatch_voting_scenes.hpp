#pragma once

#include <optional>
#include <vector>

#include "client/ui/navigation/screen.hpp"
#include "client/ui/tables/paging.hpp"
#include "shared/foundation/core/containers.hpp"
#include "shared/protocol/quickmatch/quickmatch_records.hpp"

namespace quorvel {

/// Every quick-match template with the player's votes on it, the votes still to spend, and the way to propose a
/// template of the player's own.
class QuickmatchVotingScene final : public Screen {
public:
    static constexpr int kPerPage = 20;

    QuickmatchVotingScene(StackRef stack, GetQuickmatchTemplatesReturn loaded);

    engine::ButtonRef ProposeTemplateBtn, SortBtn;
    engine::LabelRef HeaderLabel;
    engine::ObjectRef TemplatesYouVotedOnContainer, AllTemplatesContainer;
    engine::Handle<Paging> PagingContainer;

    /// Loads the templates and pushes the screen once they are in.
    static void Open(StackRef stack);

    int AvailableVotes() const { return _availableVotes; }
    /// Loads the lists again.
    void Refresh();
    void ProposeClicked();
    void SortClicked();
    void RefreshSortButtonText();
    const std::vector<QuickmatchTemplate>& Sorted() const { return _sorted; }

private:
    void Build() override;
    void Show(GetQuickmatchTemplatesReturn loaded);
    engine::Node Row(const QuickmatchTemplate& shown);

    GetQuickmatchTemplatesReturn _loaded;
    std::vector<QuickmatchTemplate> _sorted;
    Dictionary<TemplateIDType, QuickmatchTemplateVote> _votes;
    Dictionary<TemplateIDType, GameTemplateInfo> _infos;
    int _availableVotes = 0;
    bool _sortByNew = false;
};

/// One template with up to three of the player's votes to put on it, and who else voted for it.
class QuickmatchVotingTemplateScene final : public Screen {
public:
    QuickmatchVotingTemplateScene(StackRef stack, QuickmatchTemplate qmTemplate, GameTemplateInfo shown,
                                  std::optional<QuickmatchTemplateVote> vote, QuickmatchVotingScene& parent);

    engine::LabelRef TopLabel;
    engine::ButtonRef ViewFullTemplateBtn, ViewPlayersVotedBtn, Vote0Btn, Vote1Btn, Vote2Btn, Vote3Btn;
    engine::ObjectRef VotingRow, PlayersVotedContainer;

    void Vote(int numVotes);
    void ViewPlayersClicked();
    void ViewFullTemplateClicked();
    int TotalVotes() const { return _totalVotes; }
    void Close() override;

private:
    void Build() override;
    void Refresh();

    QuickmatchTemplate _qmTemplate;
    GameTemplateInfo _template;
    std::optional<QuickmatchTemplateVote> _voteOpt;
    engine::Handle<QuickmatchVotingScene> _parent;
    bool _dirty = false;
    int _totalVotes = 0;
};

/// The player's own templates, each to edit or to propose for quick-match.
class QuickmatchProposeScene final : public Screen {
public:
    QuickmatchProposeScene(StackRef stack, std::vector<GameTemplateInfo> templates, QuickmatchVotingScene& parent);

    engine::ObjectRef TemplatesContainer;

    static void Open(StackRef stack, QuickmatchVotingScene& parent);

    /// Proposes it, first offering to make a template that is not real-time so.
    void ProposeTemplate(GameTemplate full);

private:
    void Build() override;
    /// Sends the proposal of a template that is real-time, as quick-match templates must be.
    void ProposeTemplate2(const GameTemplate& full);
    void Proposed();

    std::vector<GameTemplateInfo> _templates;
    engine::Handle<QuickmatchVotingScene> _parent;
};

}  // namespace quorvel
