#pragma once

#include <functional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

class ViewReportDialog;

/// The reports of a mod's failures that players' devices sent in, for its author to go through and delete.
class ViewReportsDialog final : public Dialog {
public:
    ViewReportsDialog(StackRef stack, ModInfo mod) : Dialog(stack), _mod(std::move(mod)) {}

    engine::ButtonRef RefreshBtn, DeleteAllBtn;
    engine::ObjectRef RowsContainer;

    void Refresh();

private:
    void Build() override;
    void DeleteAllClicked();

    ModInfo _mod;
};

/// One report in the list: the start of its message, and buttons to read or delete it.
class ViewReportsDialogRow final : public engine::View {
public:
    static constexpr int kLabelLength = 150;

    ViewReportsDialogRow(SceneStack& stack, ModReport report) : _stack(stack), _report(std::move(report)) {}

    engine::ButtonRef ViewBtn, DeleteBtn;

    /// The message on one line, cut to the row's length.
    static std::string LabelText(std::string_view message);
    /// Asks first; `deleted` runs once the server has deleted it.
    static void DeleteReportClicked(StackRef stack, int reportID, std::function<void()> deleted);

private:
    void Build() override;
    void ViewClicked();

    SceneStack& _stack;
    ModReport _report;
    engine::Handle<ViewReportDialog> _opened;
};

/// One report in full.
class ViewReportDialog final : public Dialog {
public:
    ViewReportDialog(StackRef stack, ModReport report, std::function<void()> deleted)
        : Dialog(stack), _report(std::move(report)), _deleted(std::move(deleted)) {}

    engine::InputFieldRef MessageField, LogField;
    engine::ButtonRef DeleteBtn;

private:
    void Build() override;

    ModReport _report;
    std::function<void()> _deleted;
};

}  // namespace quorvel
