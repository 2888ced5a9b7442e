#pragma once

#include <functional>
#include <optional>
#include <string>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/mods/mod.hpp"

namespace quorvel {

/// Asks for a mod to become public, naming a finished multi-player game that was played with it.
class RequestModPublicDialog final : public Dialog {
public:
    RequestModPublicDialog(StackRef stack, ModInfo mod, std::function<void()> madePending);

    engine::ButtonRef SelectGameBtn, SubmitBtn;
    engine::LabelRef SelectedGameLabel;
    engine::InputFieldRef NotesBox;

    std::optional<GameIDType> SelectedGame() const { return _selectedGameID; }
    void SelectGameClicked();
    void GamePicked(GameIDType gameID, const std::string& gameName);
    void SubmitClicked();

private:
    void Build() override;

    ModInfo _mod;
    std::function<void()> _madePending;
    std::optional<GameIDType> _selectedGameID;
};

/// One of the author's mods with its settings and figures: renaming, deleting, the folder that it is sent from, its
/// page once published, its error reports, and the steps towards making it public.
class EditModDialog final : public Dialog {
public:
    struct Callbacks {
        std::function<void()> ReloadCode;
        /// Sends the files of a mod in development to be published.
        std::function<void()> Publish;
        std::function<void()> Deleted;
        std::function<void(const std::string&)> Renamed;
        std::function<void(ModApprovedStatus)> StateChanged;
    };

    EditModDialog(StackRef stack, ModInfo mod, Callbacks callbacks);

    engine::LabelRef NameLabel, TrustedLabel, GithubLink, PerfSummary, ReportsSummary, LocalDirectoryLabel;
    engine::ButtonRef RenameBtn, DeleteBtn, StateBtn, PublishBtn, ViewReportsBtn, LinkToPerfAPI,
        ChangeLocalDirectoryBtn;
    engine::ObjectRef LocalDirectoryContainer;

    /// "Performance data from last 30 days: \n" and a line for each entry point, by name; nothing without one.
    static std::string PerformanceText(const std::string& json);
    /// "1 error in last 30 days\n0 un-triaged errors for you to review".
    static std::string ReportsText(const ModDetails& details);
    static std::string StateText(ModApprovedStatus state);

    const ModInfo& Info() const { return _mod; }
    void RefreshStateButtonText();
    void SetState(ModApprovedStatus newState);
    void StateClicked();
    void PublishClicked();
    void ChangeLocalDirClicked();
    void RenameClicked();
    void DeleteClicked();
    void ViewReportsClicked();

private:
    void Build() override;
    void SetLocalDirectory(const std::string& folder);

    ModInfo _mod;
    Callbacks _callbacks;
};

}  // namespace quorvel
