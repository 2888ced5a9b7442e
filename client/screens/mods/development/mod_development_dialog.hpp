#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

class EditModDialog;

/// The figures of a mod's performance summary: a JSON object with, for each measured entry point, the
/// milliseconds spent and the number of calls.
namespace ModPerformance {

struct Entry {
    std::string Name;
    double Spent = 0;
    int Times = 0;
};

/// In the order of the object's members. Throws for a member without both figures.
std::vector<Entry> Parse(const std::string& json);
/// "2.5ms avg": the mean over the entries of the time a call took; nothing without an entry.
std::optional<std::string> AverageText(const std::string& json);

}  // namespace ModPerformance

/// Asks for a new mod's name, and its folder or its repository.
class CreateModDialog final : public Dialog {
public:
    CreateModDialog(StackRef stack, std::function<void(const Mod&)> created);

    engine::InputFieldRef NameBox, LocalDirectoryBox, GithubBox;
    engine::ToggleRef DevelopmentToggle;
    engine::ObjectRef DevelopmentContainer, NonDevelopmentContainer;
    engine::LabelRef GithubUrlFeedbackLabel;
    engine::ButtonRef SubmitBtn;

    /// What the feedback under the link says of it: its user, repository and path, or nothing when it is no link.
    static std::string GithubFeedback(std::string_view link);
    void SubmitClicked();

private:
    void Build() override;
    void Create(const std::string& name, std::optional<std::string> link, std::string folder,
                std::vector<std::string> tags);

    std::function<void(const Mod&)> _created;
};

/// One of the author's mods: its name and figures, its settings and the reload of its code.
class ModDevelopmentDialogRow final : public engine::View {
public:
    ModDevelopmentDialogRow(SceneStack& stack, ModInfo mod);

    engine::LabelRef MainLabel, PerfData, ErrorData;
    engine::ButtonRef EditBtn, ReloadCodeBtn;

    const ModInfo& Info() const { return _mod; }
    void SetMainLabel();
    void EditClicked();
    void ReloadCode(bool justCreatedOrEdited);

private:
    void Build() override;
    void ReloadFromGithub();
    void ReloadFromFolder(bool justCreatedOrEdited);
    void Upload(std::shared_ptr<const Mod> reloaded);

    SceneStack& _stack;
    ModInfo _mod;
    engine::Handle<EditModDialog> _editDialog;
};

/// The mod author's workbench: the mods the player made, a new one, and the reload of each one's code.
class ModDevelopmentDialog final : public Dialog {
public:
    explicit ModDevelopmentDialog(StackRef stack);

    engine::ButtonRef CreateNewModBtn, DebugLogBtn;
    engine::ObjectRef ModContainer;

    /// Loads the player's mods, then opens; a dialog opened before closes first.
    static void Open(StackRef stack);

    void CreateNewModClicked();
    ModDevelopmentDialogRow& AddRow(const ModInfo& mod, bool first);

private:
    void Build() override;

    engine::Handle<CreateModDialog> _createModDialogOpt;
};

}  // namespace quorvel
