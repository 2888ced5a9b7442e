/*
 * Asks the player for a choice from a list or for a line of text, or shows a longer text. A list
 * is used in steps: `Create` makes it closed, the static button makers build its options, and
 * `Init` takes the header, the options and a callback, then opens it. The text prompt opens first
 * and then receives its callback, which decides whether the dialog may close. A singleton list
 * closes the one before it, found through a handle in `RunState`.
 */
#include "client/ui/dialogs/prompts.hpp"

#include "client/ui/navigation/scene_stack.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/game/game_player.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct SingletonList {
    Handle<PromptFromList> Open;
};

Node ColorSquare(const Utility::ColorOrGameColor& color) {
    PanelRef square;
    // `Swatch` fills `square`, so the colour can go on only once the node is made.
    const Node node = Swatch(square).Size(PromptFromList::kColorSquare).Named("ColorRect");
    color.Apply(*square);
    return node;
}

Node OptionButton(Node contents, std::optional<Color> buttonColorOpt, bool horizontal,
                  std::optional<Alignment> alignmentOpt = std::nullopt) {
    // A custom fill brings the text colour that `TextOn` picks for it; without one the option
    // looks like any secondary button.
    const ButtonKind kind =
        buttonColorOpt ? ButtonKind{*buttonColorOpt, Theme::TextOn(*buttonColorOpt)} : SecondaryButton;
    ButtonRef button;
    const Node node = kind(button).MinHeight(PromptFromList::kOptionHeight);
    const Node inner =
        horizontal ? Row(contents).Gap(Theme::kItemGap)
                   : Column(contents).Gap(Theme::kTightGap).Padding(Theme::kTightGap).Align(Alignment::MiddleCenter);
    // Comes after the layout is built, so that a given alignment overrides the column's centring.
    if (alignmentOpt) {
        inner.Align(*alignmentOpt);
    }
    // The button keeps its look and click handling, while the option's own contents take the place
    // of its children.
    ReplaceChildren(node.Get(), inner.Grow());
    return node;
}

/// Beyond this a header no longer fits the title's two lines on a phone.
constexpr int kLongestTitle = 56;

struct Header {
    std::string Title;
    std::string Rest;
};

/// A long header keeps its first sentence as the title and moves the rest into the body, so that none of it is cut.
Header SplitHeader(std::string header) {
    if (Utf16Length(header) <= kLongestTitle) {
        return {std::move(header), ""};
    }
    // Take "Where should the armies go? Pick one of the territories that border this one.", 77
    // units long. The mark is at 26 and the next word at 28, so the title is the first 27
    // characters and the body starts at "Pick".
    const std::size_t end = header.find_first_of(".?!:");
    const std::size_t rest = end == std::string::npos ? end : header.find_first_not_of(' ', end + 1);
    // The header stays whole, in the body, when it has no mark, when nothing follows the mark, or
    // when no space does: the point in "2.5" ends no sentence. Only the first mark is tried.
    if (rest == std::string::npos || rest == end + 1) {
        return {"", std::move(header)};
    }
    return {header.substr(0, end + 1), header.substr(rest)};
}

}  // namespace

PromptFromList& PromptFromList::Create(Object& container, StackRef stack, bool singleton) {
    if (singleton) {
        if (PromptFromList* open = RunState<SingletonList>().Open.Get()) {
            // This goes through the old list's `Close`, so its callback runs before the new list
            // is made.
            open->Close();
        }
    }
    auto& list = MakeDialog<PromptFromList>(container, stack);
    if (singleton) {
        RunState<SingletonList>().Open = list;
    }
    return list;
}

void PromptFromList::Build() {
    // The header is the title, set by `Init`.
    DialogWindow(" ", Subheader(Paragraph(Instruction)), Column().Gap(Theme::kItemGap).As(Content),
                 Actions(GhostButton(CancelBtn, "Cancel")));
    CancelBtn->Clicked.Add([this] { Close(); });
}

// Call it once, after `Create`. The options become children of `Content`, and each one that is
// itself a button or a toggle gets a handler that closes the list. A button from `CreateButton`
// already has its own click handler by then.
PromptFromList& PromptFromList::Init(std::string header, std::vector<Node> options, Action onCloseOpt) {
    _onCloseOpt = std::move(onCloseOpt);
    Header parts = SplitHeader(std::move(header));
    SetTitle(std::move(parts.Title));
    Instruction->SetText(parts.Rest);
    // The band of the subheader, with its padding, holds the instruction alone.
    Instruction->Owner().Parent()->Parent()->SetActive(!parts.Rest.empty());
    for (const Node& option : options) {
        option.AddTo(*Content);
        if (Button* button = option.Get().Get<Button>()) {
            button->Clicked.Add([this] { Close(); });
        } else if (Toggle* toggle = option.Get().Get<Toggle>()) {
            toggle->ValueChanged.Add([this](bool on) {
                // Turning a toggle off is no choice, so the list stays open.
                if (on) {
                    Close();
                }
            });
        }
    }
    // Opened last, with the title and options in place. Until this call the list stays as closed
    // as `Create` left it.
    StartDialog();
    return *this;
}

void PromptFromList::Close() {
    CloseDialog();
    // Called directly rather than as the continuation of `CloseDialog`, so it does not wait for
    // the animation. It runs for an option, for Cancel and for a replaced singleton alike, and
    // cannot tell which it was.
    if (_onCloseOpt) {
        _onCloseOpt();
    }
}

Node PromptFromList::CreateButton(std::string text, std::optional<Utility::ColorOrGameColor> colorSquareOpt,
                                  Action onClickOpt, std::optional<Color> buttonColorOpt,
                                  std::optional<Alignment> alignmentOpt) {
    const Node contents = Fragment();
    if (colorSquareOpt) {
        ColorSquare(*colorSquareOpt).AddTo(contents.Get());
    }
    // Without an alignment the label takes the row's spare width. With one it keeps its own width,
    // which leaves the row room to align it.
    const Node label = Line(std::move(text)).Grow(alignmentOpt ? 0 : 1);
    if (buttonColorOpt) {
        label.Tint(Theme::TextOn(*buttonColorOpt));
    }
    label.AddTo(contents.Get());
    const Node node = OptionButton(contents, buttonColorOpt, true, alignmentOpt);
    if (onClickOpt) {
        node.Get().Require<Button>().Clicked.Add(std::move(onClickOpt));
    }
    return node;
}

Node PromptFromList::CreatePlayerButton(const GamePlayer& player, Action onClick) {
    std::optional<Utility::ColorOrGameColor> color;
    // A player without a colour gets a button without the square.
    if (player.Color) {
        color = *player.Color;
    }
    return CreateButton(player.DisplayName(), color, std::move(onClick));
}

Node PromptFromList::CreateButtonWithCustomContents(const std::vector<Node>& contents,
                                                    std::optional<Color> buttonColorOpt, bool horizontal) {
    return OptionButton(Each(contents, [](const Node& node) { return node; }), buttonColorOpt, horizontal);
}

Node PromptFromList::CreateRadioButton(Out<Toggle> member, std::string text,
                                       const Utility::ColorOrGameColor& colorSquare) {
    ToggleRef toggle;
    const Node node =
        Row(ColorSquare(colorSquare), RadioButton(toggle, std::move(text)).Grow()).MinHeight(kOptionHeight);
    // The local reference is filled while the row is built, and only then can the toggle be handed
    // to the caller's member.
    member.Fill(*toggle);
    return node;
}

PromptForStringDialog& PromptForStringDialog::Init(StackRef stack, std::string header, int maxLength,
                                                   std::string initialText,
                                                   std::function<bool(const std::string&)> submit,
                                                   Object* containerOpt) {
    // Showing the dialog builds it, so `Box` exists for the lines below. Without a container it
    // opens over the current screen.
    auto& dialog = ShowDialog<PromptForStringDialog>(containerOpt ? *containerOpt : GenericContainerOf(stack), stack,
                                                     std::move(header));
    dialog._submit = std::move(submit);
    dialog.Box->SetCharacterLimit(maxLength);
    dialog.Box->SetTextSilently(initialText);
    return dialog;
}

void PromptForStringDialog::Build() {
    // There is no title and no X here, so Cancel is marked as the button that Escape presses.
    DialogFrame({}, {}, Paragraph(Header, _header).Tint(Theme::kStrongText), TextField(Box).AutoFocus(),
                Actions(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(OkayBtn, "OK")));
    CancelBtn->Clicked.Add([this] { Close(); });
    OkayBtn->Clicked.Add([this] { Submit(); });
    PmqExtenz::OnEnter(*Box, [this] { Submit(); });
}

void PromptForStringDialog::Submit() {
    // Both OK and Enter lead here. The first test keeps a second press from submitting again while
    // the dialog closes. A callback that returns false leaves it open with the text intact.
    if (IsOpenOrOpening() && _submit && _submit(std::string(Box->Text()))) {
        Close();
    }
}

ScrollableTextDialog& ScrollableTextDialog::Init(StackRef stack, std::string text) {
    return ShowDialog<ScrollableTextDialog>(GenericContainerOf(stack), stack, std::move(text));
}

void ScrollableTextDialog::Build() {
    // The only button both closes the dialog and answers Escape, as the frame has no X.
    DialogFrame({}, {}, Paragraph(Label, _text), Actions(PrimaryButton(OkayBtn, "Close").Cancels()));
    OkayBtn->Clicked.Add([this] { Close(); });
}

}  // namespace quorvel
