#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

class EditModDialog;

/// Whether a mod's link is one of the code host's repositories, which the server takes the mod's files from, rather
/// than the mod's page on the server.
bool IsRepositoryLink(const std::optional<std::string>& link);

/// What the author is told when the server could not read the mod's repository.
inline constexpr std::string_view kLinkInvalidText =
    "The GitHub link provided is not valid or not accessible.  Please ensure your repro is public and the link given "
    "to it is correct and your branch is named \"master\".";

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

/// Asks for a new mod's name, and whether it stays in development, with its folder, or is published at once: from a
/// repository of the code host that the game names, or else from its folder, sent to the server.
class CreateModDialog final : public Dialog {
public:
    /// Told of the new mod, and whether its folder's files are to be published rather than tried in development.
    using Created = std::function<void(const Mod&, bool publish)>;

    CreateModDialog(StackRef stack, Created created);

    engine::InputFieldRef NameBox, LocalDirectoryBox, GithubBox;
    engine::LabelRef GithubUrlFeedbackLabel;
    engine::ToggleRef DevelopmentToggle;
    engine::ObjectRef DevelopmentContainer, NonDevelopmentContainer;
    engine::ButtonRef SubmitBtn;

    void SubmitClicked();
    /// What a repository link of the host names: its owner, repository and folder; nothing for a link that is not one.
    static std::optional<std::string> LinkFeedback(const std::string& host, const std::string& link);

private:
    void Build() override;
    void Create(const std::string& name, std::string folder, std::vector<std::string> tags,
                std::optional<std::string> link, bool publish);

    Created _created;
    engine::ObjectRef _folderRow;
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
    /// From the author's folder to the server: for a mod in development, for its author's games; for a published
    /// one, for every game that plays it.
    void ReloadCode(bool justCreatedOrEdited);
    /// Whether the mod takes its files from a repository of the code host.
    bool FromRepository() const;
    /// Sends the files of a mod in development from its folder to be published.
    void Publish();

private:
    void Build() override;
    void ReloadFromFolder(bool justCreatedOrEdited, bool publishing);
    void RefreshFromRepository();
    void Upload(std::shared_ptr<const Mod> reloaded, bool publishing);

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
    static void CloseOpen(StackRef stack);

    void CreateNewModClicked();
    ModDevelopmentDialogRow& AddRow(const ModInfo& mod, bool first);

private:
    void Build() override;

    engine::Handle<CreateModDialog> _createModDialogOpt;
};

}  // namespace quorvel
