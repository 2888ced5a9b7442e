#pragma once

#include "client/platform/logging/error_handler.hpp"
#include "client/ui/dialogs/dialog.hpp"

namespace quorvel {

/// Says that something broke, and lets the player report it.
class ErrorHandlerDialog final : public Dialog {
public:
    ErrorHandlerDialog(StackRef stack, ErrorHandler::Crash crash) : Dialog(stack), _crash(std::move(crash)) {}

    engine::ButtonRef SubmitReportBtn, ShowDetailsBtn;
    engine::InputFieldRef CommentBox, DetailsInput;

private:
    void Build() override;

    ErrorHandler::Crash _crash;
};

/// Says that the server cannot be reached, or is too busy.
class NoticeDialog final : public Dialog {
public:
    NoticeDialog(StackRef stack, std::string title, std::string message)
        : Dialog(stack), _title(std::move(title)), _message(std::move(message)) {}

private:
    void Build() override;

    std::string _title;
    std::string _message;
};

namespace ErrorDialogs {

/// Hands both to the error handler.
void Init();

}  // namespace ErrorDialogs

}  // namespace quorvel
