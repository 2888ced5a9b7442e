/*
 * Draws rows of tag labels and runs the dialog in which tags are ticked. To vote, a click on the
 * row's button fetches the full tag list and the player's votes, opens the dialog from the reply,
 * sends the ticked tags and then runs the caller's refresh action. The row's current tags live in
 * a component on its container, written by AddTags and RefreshTags and read by the button. Both
 * Init overloads go through Init2 and differ in the action they leave for Save to run. Server
 * replies may outlast the objects involved, so their callbacks hold handles and check them.
 */
#include "client/ui/dialogs/tags_dialog.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/ui/navigation/scene_stack.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/toggle.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/viewmodels/facades/dialogs.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr float kTagFontSize = 11;
constexpr float kToggleFontSize = 12;
constexpr float kToggleHeight = 28;

/// The dialog that an edit button opened last.
struct OpenTagsDialog {
    Handle<TagsDialog> Instance;
};

/// On a row of tags: the tags it shows now, which the editor ticks for a player who has not voted.
class TagRowShownTags final : public Component {
public:
    std::vector<std::string> Tags;
};

bool Contains(const std::vector<std::string>& tags, const std::string& tag) {
    return std::ranges::find(tags, tag) != tags.end();
}

void OpenEditor(StackRef stack, Object& genericContainer, const std::vector<std::string>& tags,
                const std::string& tagEntityID, const std::string& editInstructions, const Action& refresh) {
    WaitDialogVM::Start(stack, "Getting votes...");
    Message::GetTagVotesAsync(
        SignIn::AuthOpt(), tagEntityID,
        [=, container = Handle<Object>(genericContainer)](const Reply<std::optional<GetTagVotesReturn>>& reply) {
            // Stopped before the reply is looked at, so that no way out of this callback, an error
            // included, leaves the overlay up.
            WaitDialogVM::Stop(stack, "GetTagVotes");
            const GetTagVotesReturn votes = Reply(reply).Require();
            // The screen may have gone while the votes were on their way; then there is nowhere to
            // put a dialog.
            Object* parent = container.Get();
            if (!parent) {
                return;
            }
            // An editor still open from an earlier reply is closed, and its unsaved ticks lost,
            // before its handle is overwritten.
            Handle<TagsDialog>& open = RunState<OpenTagsDialog>().Instance;
            if (TagsDialog* before = open.Get()) {
                before->Close();
            }
            open = MakeDialog<TagsDialog>(*parent, stack)
                       .Init(tagEntityID, votes.AllTags, votes.MyVotes, tags, refresh, editInstructions);
        });
}

}  // namespace

void TagsDialog::AddTagLabel(Object& container, const std::string& tag, std::optional<int> siblingIndex) {
    Object& box = Column(Line("#" + tag).Plain().FontSize(kTagFontSize).Tint(Theme::TextOn(Color)))
                      .Padding({Theme::kItemGap, Theme::kItemGap, Theme::kTightGap, Theme::kTightGap})
                      .Hug()
                      .Background(Color)
                      .Radius(Theme::kSmallRadius)
                      .Named("box")
                      .AddTo(container);
    // Without an index the label stays where AddTo put it, which is how AddTags keeps the given
    // order.
    if (siblingIndex) {
        box.SetSiblingIndex(*siblingIndex);
    }
}

void TagsDialog::AddTags(StackRef stack, Object& container, Object& genericContainer,
                         const std::vector<std::string>& tags, std::string tagEntityID, std::string editInstructions,
                         Action refresh) {
    for (const std::string& tag : tags) {
        AddTagLabel(container, tag);
    }
    // Stored before the sign-in check, so the row carries its tags for every player, and before
    // the button exists, whose handler does nothing if the component is missing.
    container.GetOrAdd<TagRowShownTags>().Tags = tags;
    if (!SignIn::IsSignedIn()) {
        return;
    }
    ButtonRef edit;
    // What the player changes is their own vote, not the item: a pencil beside "Tags", in a tag's colour, read to a
    // newcomer as an edit of the map or mod itself.
    SecondaryButton(edit, "Vote on tags").Small().WithIcon("how_to_vote").Named("EditBtn").AddTo(container);
    // The row's tags are read at the click: a refresh after a vote puts new ones in place.
    edit->Clicked.Add([stack, row = Handle<Object>(container), generic = Handle<Object>(genericContainer), tagEntityID,
                       editInstructions, refresh] {
        Object* parent = generic.Get();
        const TagRowShownTags* shown = row ? row->Get<TagRowShownTags>() : nullptr;
        if (parent && shown) {
            OpenEditor(stack, *parent, shown->Tags, tagEntityID, editInstructions, refresh);
        }
    });
}

void TagsDialog::RefreshTags(Object& container, const std::vector<std::string>& tags) {
    for (Object* child : container.Children()) {
        // The button is told from the labels by its Button component and stays, along with its
        // click handler. Another child without a Button would be removed with the labels.
        if (!child->Get<Button>()) {
            child->Destroy();
        }
    }
    // Each label goes in at index 0 and pushes the others back, so the list is walked from its
    // end. For tags a, b, c the row becomes c, then b c, then a b c, with the button still last.
    for (auto tag = tags.rbegin(); tag != tags.rend(); ++tag) {
        AddTagLabel(container, *tag, 0);
    }
    container.GetOrAdd<TagRowShownTags>().Tags = tags;
}

void TagsDialog::Build() {
    DialogWindow("Tags", Paragraph(InstructionLabel), Grid(160).As(TogglesContainer),
                 Actions(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(SaveBtn, "Save")));
    CancelBtn->Clicked.Add([this] {
        Close();
        // Read at the click, so the action may be set after the dialog has been built. It runs
        // only for this button, not after a save.
        if (PostCancelOpt) {
            PostCancelOpt();
        }
    });
    SaveBtn->Clicked.Add([this] { Save(); });
}

TagsDialog& TagsDialog::Init(std::string tagEntityID, const std::vector<std::string>& allTags,
                             const std::vector<std::string>& myVotes, const std::vector<std::string>& publicTags,
                             Action postSave, std::string editInstructions) {
    // The server's answer can come after the dialog is gone, so the reply callback gets a handle
    // that it can test instead of a bare this.
    const Handle<TagsDialog> self = *this;
    return Init2(std::move(editInstructions), allTags, myVotes, publicTags,
                 [self, tagEntityID = std::move(tagEntityID), postSave](std::vector<std::string> chosen) {
                     // Copied out now, because the wait must be stopped on this stack even if the
                     // dialog no longer exists by then.
                     const StackRef stack = self->Stack();
                     WaitDialogVM::Start(stack, "Saving...");
                     Message::TagVoteAsync(
                         SignIn::AuthOpt(), tagEntityID, std::move(chosen),
                         [self, stack, postSave](const Reply<>& reply) {
                             WaitDialogVM::Stop(stack, "TagVote");
                             // A refused tag leaves the dialog open with its ticks, so the player
                             // can change them and save again. The return also skips postSave, as
                             // nothing was stored.
                             if (reply.Is(ErrorTypes::InvalidTag)) {
                                 AlertVM::DoPopup(stack, "Invalid tag. " + reply.Error->ExtraInfo.value_or(""), 20);
                                 return;
                             }
                             reply.ThrowIfError();
                             if (TagsDialog* dialog = self.Get()) {
                                 dialog->Close();
                             }
                             // Outside the check above: the vote has been stored, so the caller
                             // refreshes even if the dialog was closed in the meantime.
                             if (postSave) {
                                 postSave();
                             }
                         });
                 });
}

TagsDialog& TagsDialog::Init(const std::vector<std::string>& allTags, const std::vector<std::string>& myVotes,
                             const std::vector<std::string>& publicTags, std::string editInstructions,
                             std::function<void(std::vector<std::string>)> gotVotesCallback) {
    return Init2(std::move(editInstructions), allTags, myVotes, publicTags,
                 [this, gotVotesCallback = std::move(gotVotesCallback)](std::vector<std::string> chosen) {
                     // The callback gets the tags while the dialog is still open; closing follows
                     // without waiting for any result.
                     gotVotesCallback(std::move(chosen));
                     Close();
                 });
}

TagsDialog& TagsDialog::Init2(std::string editInstructions, const std::vector<std::string>& allTags,
                              const std::vector<std::string>& myVotes, const std::vector<std::string>& publicTags,
                              std::function<void(std::vector<std::string>)> chosen) {
    InstructionLabel->SetText(std::move(editInstructions));
    _allTags = allTags;
    _chosen = std::move(chosen);
    // A player's own votes replace the public tags and are not merged with them. With no votes and
    // public tags a and b, both start ticked; with a vote for c alone, only c does. A ticked name
    // that is missing from allTags gets no box and so cannot be saved.
    const std::vector<std::string>& ticked = myVotes.empty() ? publicTags : myVotes;
    for (const std::string& tag : allTags) {
        ToggleRef toggle;
        LabelRef label;
        Node(CheckBox(toggle, {label, "#" + tag})).Plain().MinHeight(kToggleHeight).AddTo(*TogglesContainer);
        label->SetFontSize(kToggleFontSize + 2);
        toggle->SetIsOnSilently(Contains(ticked, tag));
        _toggles.insert_or_assign(tag, toggle);
    }
    StartDialog();
    return *this;
}

void TagsDialog::Save() {
    std::vector<std::string> ticked;
    // Walking _allTags gives the result the order of the boxes, whatever the order of ticking. The
    // lookup cannot miss, since Init2 stores a toggle for each of these tags; one whose control is
    // gone counts as unticked.
    for (const std::string& tag : _allTags) {
        if (const Toggle* toggle = _toggles.at(tag).Get(); toggle && toggle->IsOn()) {
            ticked.push_back(tag);
        }
    }
    // Three ticks pass and four bring up the message, with the dialog left open. No ticks at all
    // also pass, and an empty list is handed on.
    if (ticked.size() > kMostTags) {
        AlertVM::DoPopup(Stack(),
                         fmt::format("You may only check 3 tags.  You have {} tags checked. Please pick the best ones "
                                     "only.",
                                     ticked.size()),
                         20);
        return;
    }
    _chosen(std::move(ticked));
}

}  // namespace quorvel
