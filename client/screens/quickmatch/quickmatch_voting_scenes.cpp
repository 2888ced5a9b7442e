/*
 * Lets a player vote on quick-match templates and propose new ones, over three screens. The list
 * turns one server reply into lookups by template ID, sorted rows and a count of unspent votes,
 * and a row's button pushes the template screen with copies of what the row showed. The template
 * and propose screens hold a handle to the list and have it load again after a vote or a proposal
 * went through, so the counts shown there come from the server.
 */
#include "client/screens/quickmatch/quickmatch_voting_scenes.hpp"

#include <numeric>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/screens/settings_view/template_row.hpp"
#include "client/shell/links/scene_openers.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/protocol/games/list_filters.hpp"
#include "shared/protocol/requests/quickmatch_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/viewmodels/quickmatch/quickmatch_texts.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

using TemplatesReply = Reply<std::optional<GetQuickmatchTemplatesReturn>>;

/// A proposed template is turned into a real-time one with this boot time and as much banked.
constexpr double kProposedBootMinutes = 3;

/// What a row shows of a template for which the server sent no summary.
GameTemplateInfo Unnamed(TemplateIDType id) {
    return {.ID = id, .Name = fmt::format("Template {}", id)};
}

}  // namespace

// The list.

QuickmatchVotingScene::QuickmatchVotingScene(StackRef stack, GetQuickmatchTemplatesReturn loaded)
    : Screen(stack, "Quickmatch Voting", "Vote on templates"), _loaded(std::move(loaded)) {}

void QuickmatchVotingScene::Open(StackRef stack) {
    Message::GetQuickmatchTemplatesAsync(
        SignIn::AuthOpt(), false,
        WaitDialogVM::During(stack, "Getting templates...", "GetQuickmatchTemplates", [stack](TemplatesReply reply) {
            PushScreen<QuickmatchVotingScene>(stack, std::move(reply.Require()));
        }));
}

void QuickmatchVotingScene::Build() {
    ScreenPage(HeaderTools(TopRightControlPlaceholder()),
               Column(Paragraph({HeaderLabel, ""}), List().As(TemplatesYouVotedOnContainer),
                      engine::Row(Subheading("All templates").Grow(), SecondaryButton(SortBtn, "Sort: Votes").Small(),
                                  PrimaryButton(ProposeTemplateBtn, "Propose").WithIcon("add").Small())
                          .Gap(Theme::kItemGap),
                      List().As(AllTemplatesContainer), Embed(PagingContainer))
                   .Gap(Theme::kGroupGap));
    SortBtn->Clicked.Add(*this, [this] { SortClicked(); });
    ProposeTemplateBtn->Clicked.Add(*this, [this] { ProposeClicked(); });
    // The first reply is used up here: Show moves its parts out, so _loaded must not be read
    // afterwards. The call comes last because Show fills containers and labels that ScreenPage has
    // just bound.
    Show(std::move(_loaded));
}

void QuickmatchVotingScene::Refresh() {
    Message::GetQuickmatchTemplatesAsync(
        SignIn::AuthOpt(), false,
        WaitDialogVM::During(Stack(), "Getting templates...", "GetQuickmatchTemplates",
                             Bind([this](TemplatesReply reply) { Show(std::move(reply.Require())); })));
}

// Rebuilds the lists from one reply, on opening and after a Refresh. Votes and summaries are
// cleared before they are filled, so nothing of an earlier reply stays behind.
void QuickmatchVotingScene::Show(GetQuickmatchTemplatesReturn loaded) {
    // Without settings for the player the unlocked votes count as 0. With 5 unlocked and votes of
    // 3 and 1 on two templates, used is 4 and _availableVotes becomes 1.
    const int unlocked = loaded.YourSettings ? loaded.YourSettings->VotesUnlocked : 0;
    const int used = std::accumulate(loaded.YourVotes.begin(), loaded.YourVotes.end(), 0,
                                     [](int sum, const QuickmatchTemplateVote& v) { return sum + v.NumVotes; });
    _availableVotes = unlocked - used;
    _votes.clear();
    for (const QuickmatchTemplateVote& vote : loaded.YourVotes) {
        // A record can stand with zero votes. Leaving those out makes presence in _votes mean at
        // least one vote, which the section of voted templates below relies on.
        if (vote.NumVotes > 0) {
            _votes[vote.TemplateID] = vote;
        }
    }
    // From here the order matters: _sorted must be in its final order before it is paged, and Row
    // looks up _votes and _infos, so both are complete before the pager gets its callback.
    _sorted = std::move(loaded.Templates);
    QuickmatchTexts::SortVotingTemplates(_sorted, _sortByNew);
    _infos.clear();
    for (GameTemplateInfo& info : loaded.TemplateInfos) {
        _infos[info.ID] = std::move(info);
    }
    PagingContainer->Init<QuickmatchTemplate>(
        Stack(), "Templates", _sorted, kPerPage,
        [this](std::span<const QuickmatchTemplate> page) {
            AllTemplatesContainer->DestroyChildren();
            for (const QuickmatchTemplate& shown : page) {
                Row(shown).AddTo(*AllTemplatesContainer);
            }
        },
        false, false);
    TemplatesYouVotedOnContainer->DestroyChildren();
    // Walking _sorted rather than _votes gives this section the same order as the full list. It
    // looks past the page on show, so a voted template from page three still appears here.
    for (const QuickmatchTemplate& shown : _sorted) {
        if (_votes.contains(shown.TemplateID)) {
            Row(shown).AddTo(*TemplatesYouVotedOnContainer);
        }
    }
    TemplatesYouVotedOnContainer->SetActive(used > 0);
    HeaderLabel->SetText(QuickmatchTexts::VotingHeader(unlocked, used));
}

Node QuickmatchVotingScene::Row(const QuickmatchTemplate& shown) {
    const auto info = _infos.find(shown.TemplateID);
    const GameTemplateInfo summary = info == _infos.end() ? Unnamed(shown.TemplateID) : info->second;
    const auto vote = _votes.find(shown.TemplateID);
    const std::optional<QuickmatchTemplateVote> voteOpt =
        vote == _votes.end() ? std::nullopt : std::optional(vote->second);
    ButtonRef view;
    Node row = TemplateRow(Stack(), summary,
                           Fragment({Caption(QuickmatchTexts::VotingInfo(shown, voteOpt)).Named("InfoLabel")}),
                           SecondaryButton(view, "View").Small().Named("ViewBtn"))
                   .Named("QuickmatchVotingSceneTemplate");
    // The handler keeps copies, not references: a later Refresh replaces _sorted, _votes and
    // _infos, and the template screen must not point into them.
    view->Clicked.Add(*this, [this, shown, summary, voteOpt] {
        PushScreen<QuickmatchVotingTemplateScene>(Stack(), shown, summary, voteOpt, *this);
    });
    return row;
}

// The flag flips before Refresh because Show sorts by it when the reply arrives. The order is
// applied to freshly loaded templates, not to the rows already on screen.
void QuickmatchVotingScene::SortClicked() {
    _sortByNew = !_sortByNew;
    RefreshSortButtonText();
    Refresh();
}

void QuickmatchVotingScene::RefreshSortButtonText() {
    SortBtn->SetText(_sortByNew ? "Sort: Newest" : "Sort: Votes");
}

void QuickmatchVotingScene::ProposeClicked() {
    // Proposing needs a free vote. The test takes in negative values, which come out when more
    // votes are used than unlocked, for example 0 unlocked and 2 used.
    if (_availableVotes <= 0) {
        AlertVM::DoPopup(Stack(), "You must have at least one available vote to propose a new template.");
        return;
    }
    QuickmatchProposeScene::Open(Stack(), *this);
}

// One template.

QuickmatchVotingTemplateScene::QuickmatchVotingTemplateScene(StackRef stack, QuickmatchTemplate qmTemplate,
                                                             GameTemplateInfo shown,
                                                             std::optional<QuickmatchTemplateVote> vote,
                                                             QuickmatchVotingScene& parent)
    : Screen(stack, "Quickmatch Voting Template", "Vote on a template"),
      _qmTemplate(std::move(qmTemplate)),
      _template(std::move(shown)),
      _voteOpt(std::move(vote)),
      _parent(parent) {}

void QuickmatchVotingTemplateScene::Build() {
    ScreenPage(
        Column(Subheading({TopLabel, ""}),
               TemplateRow(Stack(), _template, Fragment({Caption(QuickmatchTexts::VotingInfo(_qmTemplate, _voteOpt))}),
                           SecondaryButton(ViewFullTemplateBtn, "View template").WithIcon("visibility").Small()),
               Section("Your votes",
                       CardPanel(Caption("Put up to three of your votes on this template. The more votes a template "
                                         "has, the higher it ranks among the quickmatch templates."),
                                 Wrap(SecondaryButton(Vote0Btn, "No votes"), SecondaryButton(Vote1Btn, "1 vote"),
                                      SecondaryButton(Vote2Btn, "2 votes"), SecondaryButton(Vote3Btn, "3 votes"))
                                     .Gap(Theme::kItemGap)))
                   .As(VotingRow),
               SecondaryButton(ViewPlayersVotedBtn, "Who voted for it?").WithIcon("group"),
               List().As(PlayersVotedContainer))
            .Gap(Theme::kGroupGap));
    TopLabel->SetText("Template: " + RichTextUtility::Literal(_template.Name));
    // The votes this template could hold are those already on it plus those unspent: 2 here and 1
    // free make 3. Voting moves votes between the two parts and leaves the sum alone, so it is
    // worked out once, before Refresh reads it. If the list is gone, its free votes count as 0.
    _totalVotes = (_voteOpt ? _voteOpt->NumVotes : 0) + (_parent ? _parent->AvailableVotes() : 0);
    Refresh();
    VotingRow->SetActive(!_qmTemplate.RankFixed);
    ViewPlayersVotedBtn->Owner().SetActive(!_qmTemplate.RankFixed);
    const ButtonRef buttons[] = {Vote0Btn, Vote1Btn, Vote2Btn, Vote3Btn};
    // The index in buttons is the number of votes a button stands for, so the order of the array
    // matters. The number is captured by value, as the loop variable is gone by the time of a
    // click.
    for (int votes = 0; votes < 4; ++votes) {
        buttons[votes]->Clicked.Add(*this, [this, votes] { Vote(votes); });
    }
    ViewPlayersVotedBtn->Clicked.Add(*this, [this] { ViewPlayersClicked(); });
    ViewFullTemplateBtn->Clicked.Add(*this, [this] { ViewFullTemplateClicked(); });
    // The back key reloads the list after a vote as the close button does, or it would offer votes already spent.
    GetScene()->OverrideBackButtonOpt = [this] {
        // With no vote cast there is nothing to reload, and true leaves the key to its usual
        // handling. After a vote Close has done the closing, so false keeps it from being done
        // again.
        if (!_dirty) {
            return true;
        }
        Close();
        return false;
    };
}

void QuickmatchVotingTemplateScene::ViewFullTemplateClicked() {
    SendrakSceneController::StartTemplate(Stack(), false, _qmTemplate.TemplateID);
}

void QuickmatchVotingTemplateScene::Refresh() {
    // A button shows if the player has enough votes for it: with a total of 2, the buttons for 1
    // and 2 show and the one for 3 is hidden. The button for no votes is not touched here, so
    // votes can be taken back.
    Vote3Btn->Owner().SetActive(_totalVotes > 2);
    Vote2Btn->Owner().SetActive(_totalVotes > 1);
    Vote1Btn->Owner().SetActive(_totalVotes > 0);
    const int current = _voteOpt ? _voteOpt->NumVotes : 0;
    const ButtonRef buttons[] = {Vote0Btn, Vote1Btn, Vote2Btn, Vote3Btn};
    for (int votes = 0; votes < 4; ++votes) {
        buttons[votes]->SetInteractable(current != votes);
    }
}

// Sends the new count itself, not a difference, so going from 3 votes to 1 sends 1. The state held
// here changes after the server has accepted the vote; an error leaves the count and the buttons
// as they were.
void QuickmatchVotingTemplateScene::Vote(int numVotes) {
    Message::SetQuickmatchTemplateVotesAsync(
        SignIn::AuthOpt(), _qmTemplate.TemplateID, numVotes,
        WaitDialogVM::During(Stack(), "Voting...", "SetQuickmatchTemplateVotes", Bind([this, numVotes](Reply<> reply) {
                                 reply.ThrowIfError();
                                 _dirty = true;
                                 // A first vote has no record to change, so one is made for this
                                 // player and template, and its count is set just below. Taking
                                 // all votes back keeps the record with 0, which Refresh treats
                                 // like no record.
                                 if (!_voteOpt) {
                                     _voteOpt = QuickmatchTemplateVote{.PlayerID = SignIn::CurrentPlayer().ID,
                                                                       .TemplateID = _qmTemplate.TemplateID};
                                 }
                                 _voteOpt->NumVotes = numVotes;
                                 Refresh();
                             })));
}

void QuickmatchVotingTemplateScene::ViewPlayersClicked() {
    Message::GetQuickmatchTemplateVotesAsync(
        SignIn::AuthOpt(), _qmTemplate.TemplateID,
        WaitDialogVM::During(Stack(), "Loading...", "GetQuickmatchTemplateVotes",
                             Bind([this](Reply<std::optional<GetQuickmatchTemplateVotesReturn>> reply) {
                                 const GetQuickmatchTemplateVotesReturn& votes = reply.Require();
                                 ViewPlayersVotedBtn->Owner().SetActive(false);
                                 PlayersVotedContainer->DestroyChildren();
                                 for (const QuickmatchTemplateVote& vote : votes.Votes) {
                                     if (vote.NumVotes == 0) {
                                         continue;
                                     }
                                     ObjectRef row;
                                     ListRow(engine::Row().Gap(Theme::kTightGap).As(row))
                                         .Named("PlayerRow")
                                         .AddTo(*PlayersVotedContainer);
                                     // A voter without an entry in PlayerInfo is passed on as null
                                     // rather than skipped, so the row is still made.
                                     const auto info = votes.PlayerInfo.find(vote.PlayerID);
                                     MiniProfile::AddAll(Stack(), vote.PlayerID,
                                                         info == votes.PlayerInfo.end() ? nullptr : &info->second, *row,
                                                         {.IncludeTag = true,
                                                          .GenericContainerOpt = &GenericContainer(),
                                                          .Suffix = ": " + QuickmatchTexts::Votes(vote.NumVotes),
                                                          .AllowWrapping = true});
                                 }
                             })));
}

void QuickmatchVotingTemplateScene::Close() {
    if (_dirty && _parent) {
        _parent->Refresh();
    }
    Screen::Close();
}

// Proposing.

QuickmatchProposeScene::QuickmatchProposeScene(StackRef stack, std::vector<GameTemplateInfo> templates,
                                               QuickmatchVotingScene& parent)
    : Screen(stack, "Quickmatch Propose", "Propose a template"), _templates(std::move(templates)), _parent(parent) {}

// The callback uses the parent reference, so it is bound to the list screen; the propose screen
// does not exist yet and has nothing to bind to.
void QuickmatchProposeScene::Open(StackRef stack, QuickmatchVotingScene& parent) {
    Message::GetTemplatesAsync(
        SignIn::AuthOpt(), GetTemplatesType::Templates,
        WaitDialogVM::During(stack, "Getting your templates...", "GetTemplates",
                             parent.Bind([stack, &parent](Reply<std::optional<std::vector<GameTemplateInfo>>> reply) {
                                 PushScreen<QuickmatchProposeScene>(stack, std::move(reply.Require()), parent);
                             })));
}

void QuickmatchProposeScene::Build() {
    ScreenPage(Column(Paragraph("Propose one of your templates for quickmatch. Players vote on the proposed templates, "
                                "and the most voted join the templates that quickmatch plays."),
                      List().As(TemplatesContainer))
                   .Gap(Theme::kGroupGap));
    if (_templates.empty()) {
        EmptyState("view_list", "You have no templates yet",
                   "Save the settings of a game as a template on the create game screen, then propose it here.")
            .AddTo(*TemplatesContainer);
    }
    for (const GameTemplateInfo& mine : _templates) {
        ButtonRef edit, propose;
        TemplateRow(Stack(), mine, Fragment(),
                    engine::Row(SecondaryButton(edit, "Edit").Small().Named("EditBtn"),
                                PrimaryButton(propose, "Propose").Small().Named("ProposeBtn"))
                        .Gap(Theme::kItemGap))
            .Named("QuickmatchProposeSceneTemplate")
            .AddTo(*TemplatesContainer);
        edit->Clicked.Add(*this,
                          [this, id = mine.ID] { SendrakSceneController::StartTemplate(Stack(), false, id, true); });
        // The list holds summaries, while ProposeTemplate needs the full template: it reads the
        // time settings and may send the whole of it back changed. Fetching on the click also
        // takes in edits saved since this screen opened.
        propose->Clicked.Add(*this, [this, id = mine.ID] {
            Message::GetTemplateAsync(id, false,
                                      WaitDialogVM::During(Stack(), "Getting template...", "GetTemplate",
                                                           Bind([this](Reply<std::optional<GameTemplate>> reply) {
                                                               ProposeTemplate(std::move(reply.Require()));
                                                           })));
        });
    }
}

void QuickmatchProposeScene::ProposeTemplate(GameTemplate full) {
    if (full.RealTimeGame) {
        ProposeTemplate2(full);
        return;
    }
    AlertVM::DoPrompt(
        Stack(),
        "Proposed templates must be set to real-time.  Click OK to change this template to a 3-minute boot time with "
        "3 minutes banked.  If you want another boot time, please edit the template to real-time and set your desired "
        "boot time.",
        {"OK", "Cancel"}, Bind([this, full = std::move(full)](int button) mutable {
            // The number is the place in the list of buttons, 0 for OK. With any other the
            // template is neither changed nor proposed.
            if (button != 0) {
                return;
            }
            full.RealTimeGame = true;
            // Both boot times and the starting bank become 3 minutes, as the prompt says. The
            // prompt's wording is fixed text, so a change of the constant needs a change there
            // too.
            full.DirectBootTime = full.AutoBootTime = TimeSpan::FromMinutes(kProposedBootMinutes);
            full.InitialBank = TimeSpan::FromMinutes(kProposedBootMinutes);
            full.BankingBootTimes = 0;
            // The template is saved before it is proposed because the proposal sends its ID alone,
            // and the server would otherwise find the old settings. The saved change stays even if
            // the proposal is then refused.
            Message::UpdateTemplateAsync(SignIn::AuthOpt(), full,
                                         WaitDialogVM::During(Stack(), "Updating template...", "UpdateTemplate",
                                                              Bind([this, full](Reply<> reply) {
                                                                  reply.ThrowIfError();
                                                                  ProposeTemplate2(full);
                                                              })));
        }));
}

void QuickmatchProposeScene::ProposeTemplate2(const GameTemplate& full) {
    Message::ProposeQuickmatchTemplateAsync(
        SignIn::AuthOpt(), full.ID,
        WaitDialogVM::During(
            Stack(), "Proposing template...", "ProposeQuickmatchTemplate", Bind([this](Reply<TemplateIDType> reply) {
                // Two expected refusals get a popup and return before ThrowIfError would treat
                // them as failures. The screen stays open, so another template can be tried.
                if (reply.Is(ErrorTypes::CannotUseNonTrustedMod)) {
                    AlertVM::DoPopup(Stack(), reply.Error->ExtraInfo.value_or(""));
                    return;
                }
                if (reply.Is(ErrorTypes::QuickmatchTemplateMustHaveAtLeastTwoPlayers)) {
                    AlertVM::DoPopup(Stack(),
                                     "The template must have at least two non-AI players defined.  Please edit "
                                     "the template and assign open seats to determine how many players will play "
                                     "in the game.");
                    return;
                }
                reply.ThrowIfError();
                Proposed();
            })));
}

void QuickmatchProposeScene::Proposed() {
    // The pointer is taken first because closing may destroy this screen and its _parent with it.
    // After Screen::Close no member is touched here.
    QuickmatchVotingScene* parent = _parent.Get();
    Screen::Close();
    if (parent) {
        parent->Refresh();
    }
}

}  // namespace quorvel
