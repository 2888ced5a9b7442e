#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "client/ui/utility/colors.hpp"
#include "engine/layout/alignment.hpp"

namespace quorvel {

struct GamePlayer;

/// A pick-one list. Build its options with the `Create...` functions, then `Init` it: any option closes the list
/// once its own action has run.
class PromptFromList final : public Dialog {
public:
    explicit PromptFromList(StackRef stack) : Dialog(stack) {}

    engine::ObjectRef Content;
    engine::ButtonRef CancelBtn;
    /// What a long header says after its first sentence, above the options.
    engine::LabelRef Instruction;

    /// A closed list under the container. A singleton list first closes the one that was opened before it.
    static PromptFromList& Create(engine::Object& container, StackRef stack, bool singleton = false);

    /// Fills and opens it, with the options in the order given.
    PromptFromList& Init(std::string header, std::vector<engine::Node> options, Action onCloseOpt = {});
    /// Starts the closing animation and at once runs the on-close action, even if the list was already closed.
    void Close() override;

    static engine::Node CreateButton(std::string text,
                                     std::optional<Utility::ColorOrGameColor> colorSquareOpt = std::nullopt,
                                     Action onClickOpt = {}, std::optional<engine::Color> buttonColorOpt = std::nullopt,
                                     std::optional<engine::Alignment> alignmentOpt = std::nullopt);
    static engine::Node CreatePlayerButton(const GamePlayer& player, Action onClick);
    static engine::Node CreateButtonWithCustomContents(const std::vector<engine::Node>& contents,
                                                       std::optional<engine::Color> buttonColorOpt = std::nullopt,
                                                       bool horizontal = false);
    static engine::Node CreateRadioButton(engine::Out<engine::Toggle> member, std::string text,
                                          const Utility::ColorOrGameColor& colorSquare);

    static constexpr float kOptionHeight = 30;
    static constexpr float kColorSquare = 20;

private:
    void Build() override;

    Action _onCloseOpt;
};

/// Asks for a line of text. The submit check decides whether the dialog may close; if not, it says why itself.
class PromptForStringDialog final : public Dialog {
public:
    PromptForStringDialog(StackRef stack, std::string header) : Dialog(stack), _header(std::move(header)) {}

    engine::LabelRef Header;
    engine::InputFieldRef Box;
    engine::ButtonRef OkayBtn;
    engine::ButtonRef CancelBtn;

    /// Over the screen that is showing, or in the given layer, such as that of the dialogs that stay open, when it
    /// is asked for from one of those.
    static PromptForStringDialog& Init(StackRef stack, std::string header, int maxLength, std::string initialText,
                                       std::function<bool(const std::string&)> submit,
                                       engine::Object* containerOpt = nullptr);

private:
    void Build() override;
    void Submit();

    std::string _header;
    std::function<bool(const std::string&)> _submit;
};

/// A long text in a scrolling window.
class ScrollableTextDialog final : public Dialog {
public:
    ScrollableTextDialog(StackRef stack, std::string text) : Dialog(stack), _text(std::move(text)) {}

    engine::LabelRef Label;
    engine::ButtonRef OkayBtn;

    static ScrollableTextDialog& Init(StackRef stack, std::string text);

private:
    void Build() override;

    std::string _text;
};

}  // namespace quorvel
