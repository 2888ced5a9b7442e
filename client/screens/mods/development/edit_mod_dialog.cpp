#include "client/screens/mods/development/edit_mod_dialog.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/screens/mods/mod_reports_dialogs.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/game_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

std::string Plural(int count, std::string_view word) {
    return fmt::format("{} {}{}", count, word, count == 1 ? "" : "s");
}

std::shared_ptr<const Mod> TableEntry(ModIDType id) {
    const auto& table = LocalHost::Current().ModCache;
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second;
}

}  // namespace

// The public request.

RequestModPublicDialog::RequestModPublicDialog(StackRef stack, ModInfo mod, std::function<void()> madePending)
    : Dialog(stack), _mod(std::move(mod)), _madePending(std::move(madePending)) {}

void RequestModPublicDialog::Build() {
    DialogWindow("Request public",
                 Paragraph("Name the finished multi-player game in which you tested this mod, and tell the "
                           "administrators what it does."),
                 Row(Line({SelectedGameLabel, "No game selected"}).Grow(),
                     SecondaryButton(SelectGameBtn, "Select game").Small().WithIcon("sports_esports")),
                 FormRow("Notes", TextArea(NotesBox, "What the mod does, and anything the reviewers should know")),
                 Actions(CancelButton(), PrimaryButton(SubmitBtn, "Submit")))
        .Width(Theme::kMediumDialogWidth);
    SelectGameBtn->Clicked.Add(*this, [this] { SelectGameClicked(); });
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

void RequestModPublicDialog::SelectGameClicked() {
    MyGamesFilters filters;
    filters.Filter = MyGamesFilterType::Finished;
    filters.Sort = MyGamesSort::EndedDate;
    filters.NumberPerPage = 100;
    Message::GetMyGamesAsync(
        SignIn::AuthOpt(), filters, false, 0, false, false,
        WaitDialogVM::During(Stack(), "Getting games...", "", Bind([this](Reply<std::optional<MyGamesReturn>> reply) {
                                 std::vector<Node> options;
                                 for (const GameInfo& game : reply.Require().Games) {
                                     if (game.SettingsOpt && !game.SettingsOpt->ProcessCachedString().HasMods) {
                                         continue;
                                     }
                                     options.push_back(SecondaryButton(
                                         RichTextUtility::Literal(game.Name),
                                         Bind([this, id = game.GameID, name = game.Name] { GamePicked(id, name); })));
                                 }
                                 PromptFromList::Create(Owner().Parent() ? *Owner().Parent() : Owner(), Stack(), true)
                                     .Init(
                                         "Select the test multi-player game you played on this mod.  If you don't "
                                         "see your test game in this list, make sure it's finished and is one of "
                                         "the last 100 games you played.",
                                         std::move(options));
                             })));
}

void RequestModPublicDialog::GamePicked(GameIDType gameID, const std::string& gameName) {
    Message::GetGameSettingsAsync(
        gameID,
        WaitDialogVM::During(
            Stack(), "Getting game...", "", Bind([this, gameID, gameName](Reply<std::optional<GameSettings>> reply) {
                if (!reply.Require().Mods.contains(_mod.ID)) {
                    AlertVM::DoPopup(Stack(), fmt::format("The selected game does not contain this mod.  "
                                                          "Please select a game that contains the \"{}\" "
                                                          "mod (id={})",
                                                          RichTextUtility::Literal(_mod.Name), _mod.ID.GetValue()));
                    return;
                }
                _selectedGameID = gameID;
                SelectedGameLabel->SetText(
                    fmt::format("Selected game: {} ({})", RichTextUtility::Literal(gameName), gameID.GetValue()));
            })));
}

void RequestModPublicDialog::SubmitClicked() {
    if (!_selectedGameID) {
        AlertVM::DoPopup(Stack(), "You must select your test game first");
        return;
    }
    const std::string notes = fmt::format("{}\n\n{}MultiPlayer?GameID={}", NotesBox->Text(),
                                          ConfigurationVM::Settings().HttpRoot, _selectedGameID->GetValue());
    Message::ChangeModStateAsync(
        SignIn::AuthOpt(), _mod.ID, ModApprovedStatus::PendingApproval, notes,
        WaitDialogVM::During(Stack(), "Requesting...", "", Bind([this](const Reply<void>& reply) {
                                 reply.ThrowIfError();
                                 const auto madePending = _madePending;
                                 const StackRef stack = Stack();
                                 CloseDialog();
                                 madePending();
                                 AlertVM::DoPopup(stack,
                                                  "Your mod is now pending approval by an administrator.  You "
                                                  "should expect to receive a reply via private mail within "
                                                  "1-3 days.");
                             })));
}

// The edit dialog.

EditModDialog::EditModDialog(StackRef stack, ModInfo mod, Callbacks callbacks)
    : Dialog(stack), _mod(std::move(mod)), _callbacks(std::move(callbacks)) {}

std::string EditModDialog::PerformanceText(const std::string& json) {
    std::vector<ModPerformance::Entry> entries = ModPerformance::Parse(json);
    if (entries.empty()) {
        return {};
    }
    std::ranges::stable_sort(entries, {}, &ModPerformance::Entry::Name);
    std::vector<std::string> lines;
    for (const ModPerformance::Entry& entry : entries) {
        lines.push_back(fmt::format("{}: {}ms avg ({})", entry.Name,
                                    ZkUtility::FormatFloat(entry.Times == 0 ? 0 : entry.Spent / entry.Times, 2),
                                    Plural(entry.Times, "call")));
    }
    return "Performance data from last 30 days: \n" + fmt::format("{}", fmt::join(lines, "\n"));
}

std::string EditModDialog::ReportsText(const ModDetails& details) {
    return fmt::format("{} in last 30 days\n{} for you to review", Plural(details.NumRecentErrors, "error"),
                       Plural(details.NumRecentErrorsUnDeleted, "un-triaged error"));
}

std::string EditModDialog::StateText(ModApprovedStatus state) {
    switch (state) {
        case ModApprovedStatus::NotYetRequested: return "Request Public";
        case ModApprovedStatus::PendingApproval: return "Pending Approval";
        case ModApprovedStatus::ApprovedPublic: return "State: Public";
        case ModApprovedStatus::ApprovedPrivate: return "State: Private";
        default: throw std::invalid_argument("state");
    }
}

void EditModDialog::Build() {
    DialogWindow("Edit mod", Heading({NameLabel, ""}), Caption({TrustedLabel, ""}).Tint(Theme::kSuccess),
                 Paragraph({GithubLink, ""}),
                 Row(Paragraph({LocalDirectoryLabel, ""}).Grow(),
                     SecondaryButton(ChangeLocalDirectoryBtn, "Change").Small().WithIcon("folder_open"))
                     .As(LocalDirectoryContainer),
                 Paragraph({PerfSummary, ""}), LinkButton(LinkToPerfAPI, "Performance details"),
                 Row(Paragraph({ReportsSummary, ""}).Grow(),
                     SecondaryButton(ViewReportsBtn, "View reports").Small().WithIcon("bug_report")),
                 Wrap(SecondaryButton(RenameBtn, "Rename").Small().WithIcon("edit"),
                      DangerButton(DeleteBtn, "Delete").Small().WithIcon("delete"),
                      PrimaryButton(StateBtn, "Request Public").Small().WithIcon("public"),
                      PrimaryButton(PublishBtn, "Publish").Small().WithIcon("cloud_upload")))
        .Width(Theme::kMediumDialogWidth);
    TrustedLabel->SetText(_mod.IsTrusted ? "Can be used in tournaments/quickmatch" : "");
    TrustedLabel->Owner().SetActive(_mod.IsTrusted);
    LinkToPerfAPI->Owner().SetActive(false);
    const bool published = _mod.GithubLink.has_value();
    if (_mod.DetailsOpt && published) {
        PerfSummary->SetText(RichTextUtility::Literal(PerformanceText(_mod.DetailsOpt->PerfSummary)));
        if (!PerfSummary->Text().empty()) {
            Utility::MakeLink(*LinkToPerfAPI, Stack(),
                              fmt::format("{}API/GetModPerformance?ModID={}", ConfigurationVM::Settings().HttpRoot,
                                          _mod.ID.GetValue()));
            LinkToPerfAPI->Owner().SetActive(!ConfigurationVM::Settings().HttpRoot.empty());
        }
        ReportsSummary->SetText(ReportsText(*_mod.DetailsOpt));
    }
    PerfSummary->Owner().SetActive(!PerfSummary->Text().empty());
    // A published mod's link is its page on the server, which shows its code.
    GithubLink->Owner().SetActive(published);
    const std::string page = FullAddress(_mod.GithubLink.value_or(""));
    // A mod from a repository takes its files from there, never from a folder.
    const bool fromRepository = IsRepositoryLink(_mod.GithubLink);
    GithubLink->SetText(fromRepository ? "Github Url: " + RichTextUtility::Literal(*_mod.GithubLink)
                        : page.find("://") == std::string::npos ? "Published on this server"
                                                                : "Published at " + RichTextUtility::Literal(page));
    LocalDirectoryContainer->SetActive(!fromRepository);
    const auto entry = TableEntry(_mod.ID);
    LocalDirectoryLabel->SetText(entry ? "Local directory: " +
                                             RichTextUtility::Literal(entry->LocalDirectory.value_or(""))
                                       : "Local Directory Missing: Please click Change to provide source code.");
    ChangeLocalDirectoryBtn->Clicked.Add(*this, [this] { ChangeLocalDirClicked(); });
    StateBtn->Owner().SetActive(published);
    if (published) {
        RefreshStateButtonText();
    }
    StateBtn->Clicked.Add(*this, [this] { StateClicked(); });
    PublishBtn->Owner().SetActive(!published);
    PublishBtn->Clicked.Add(*this, [this] { PublishClicked(); });
    NameLabel->SetText(fmt::format("{} (Mod ID = {})", RichTextUtility::Literal(_mod.Name), _mod.ID.GetValue()));
    RenameBtn->Clicked.Add(*this, [this] { RenameClicked(); });
    DeleteBtn->Clicked.Add(*this, [this] { DeleteClicked(); });
    ViewReportsBtn->Owner().Parent()->SetActive(published);
    ViewReportsBtn->Clicked.Add(*this, [this] { ViewReportsClicked(); });
}

void EditModDialog::RefreshStateButtonText() {
    StateBtn->SetText(StateText(_mod.Approved));
}

void EditModDialog::StateClicked() {
    const auto ask = [this](std::string question, ModApprovedStatus to) {
        AlertVM::DoPrompt(Stack(), std::move(question), {"Yes", "Cancel"}, Bind([this, to](int chosen) {
                              if (chosen == 0) {
                                  SetState(to);
                              }
                          }));
    };
    switch (_mod.Approved) {
        case ModApprovedStatus::NotYetRequested:
            ShowDialog<RequestModPublicDialog>(Owner().Parent() ? *Owner().Parent() : Owner(), Stack(), _mod,
                                               Bind([this] {
                                                   _mod.Approved = ModApprovedStatus::PendingApproval;
                                                   RefreshStateButtonText();
                                                   if (_callbacks.StateChanged) {
                                                       _callbacks.StateChanged(_mod.Approved);
                                                   }
                                               }));
            return;
        case ModApprovedStatus::PendingApproval:
            return ask("Are you sure you want to revoke your approval request?", ModApprovedStatus::NotYetRequested);
        case ModApprovedStatus::ApprovedPublic:
            return ask(
                "You can change this mod to be private, which means only you'll be able to use it.  You can "
                "still set it back to public in the future without going through approval.  Set it to private?",
                ModApprovedStatus::ApprovedPrivate);
        case ModApprovedStatus::ApprovedPrivate:
            return ask("Set the mod to be public again?", ModApprovedStatus::ApprovedPublic);
        default: throw std::invalid_argument("state");
    }
}

void EditModDialog::PublishClicked() {
    AlertVM::DoPrompt(Stack(),
                      "Publish this mod?  Its files go from its folder to the server, which gives them to every "
                      "player of the games that use it and shows its code on its page.  You can then ask for it to "
                      "be made public.",
                      {"Yes, publish", "Cancel"}, Bind([this](int chosen) {
                          if (chosen != 0) {
                              return;
                          }
                          const auto publish = _callbacks.Publish;
                          CloseDialog();
                          if (publish) {
                              publish();
                          }
                      }));
}

void EditModDialog::SetState(ModApprovedStatus newState) {
    Message::ChangeModStateAsync(
        SignIn::AuthOpt(), _mod.ID, newState, std::nullopt,
        WaitDialogVM::During(Stack(), "Setting public...", "SetPublic",
                             Bind([this, newState](const Reply<void>& reply) {
                                 if (reply.Is(ErrorTypes::InvalidModState)) {
                                     AlertVM::DoPopup(Stack(), "Could not change mod state.  Please refresh");
                                     return;
                                 }
                                 reply.ThrowIfError();
                                 _mod.Approved = newState;
                                 RefreshStateButtonText();
                                 if (_callbacks.StateChanged) {
                                     _callbacks.StateChanged(newState);
                                 }
                             })));
}

// The prompts of this dialog open in the layer of the dialogs that stay open, which this one is in: over the
// screen, they would lie beneath it.
void EditModDialog::ChangeLocalDirClicked() {
    const auto entry = TableEntry(_mod.ID);
    PromptForStringDialog::Init(
        Stack(), "Enter the local path for this mod:", 2048, entry ? entry->LocalDirectory.value_or("") : "",
        [this, alive = Token()](const std::string& folder) {
            if (!alive.Alive()) {
                return true;
            }
            std::error_code error;
            if (!std::filesystem::is_directory(folder, error)) {
                AlertVM::DoPopup(Stack(), "That directory does not exist");
                return false;
            }
            SetLocalDirectory(folder);
            return true;
        },
        &ControllerOf(Stack()).PersistantDialogs());
}

void EditModDialog::SetLocalDirectory(const std::string& folder) {
    auto& table = LocalHost::Current().ModCache;
    const auto entry = TableEntry(_mod.ID);
    auto changed = std::make_shared<Mod>(
        entry ? *entry : Mod::Create(_mod.ID, SignIn::CurrentPlayer().ID, _mod.Name, std::nullopt));
    changed->LocalDirectory = folder;
    table[_mod.ID] = changed;
    ModCache::Persist();
    LocalDirectoryLabel->SetText("Local directory: " + RichTextUtility::Literal(folder));
    if (_callbacks.ReloadCode) {
        _callbacks.ReloadCode();
    }
}

void EditModDialog::RenameClicked() {
    PromptForStringDialog::Init(
        Stack(), "Enter a new name for this mod", 50, _mod.Name,
        [this, alive = Token()](const std::string& name) {
            if (!alive.Alive()) {
                return true;
            }
            Message::RenameModAsync(SignIn::AuthOpt(), _mod.ID, name,
                                    WaitDialogVM::During(Stack(), "Renaming...", "RenamingMod",
                                                         Bind([this, name](const Reply<void>& reply) {
                                                             reply.ThrowIfError();
                                                             _mod.Name = name;
                                                             NameLabel->SetText(RichTextUtility::Literal(name));
                                                             if (_callbacks.Renamed) {
                                                                 _callbacks.Renamed(name);
                                                             }
                                                         })));
            return true;
        },
        &ControllerOf(Stack()).PersistantDialogs());
}

void EditModDialog::DeleteClicked() {
    AlertVM::DoPrompt(Stack(), {.Message = "Are you sure you want to delete this the mod \"" +
                                           RichTextUtility::Literal(_mod.Name) + "\"?  This cannot be undone!",
                                .Buttons = {"Delete", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this](int chosen) {
                                    if (chosen != 0) {
                                        return;
                                    }
                                    Message::DeleteModAsync(SignIn::AuthOpt(), _mod.ID,
                                                            WaitDialogVM::During(Stack(), "Deleting...", "DeleteMod",
                                                                                 Bind([this](const Reply<void>& reply) {
                                                                                     reply.ThrowIfError();
                                                                                     ModCache::ModDeleted(_mod.ID);
                                                                                     const auto deleted =
                                                                                         _callbacks.Deleted;
                                                                                     CloseDialog();
                                                                                     if (deleted) {
                                                                                         deleted();
                                                                                     }
                                                                                 })));
                                })});
}

void EditModDialog::ViewReportsClicked() {
    ShowSoleDialog<ViewReportsDialog>(ControllerOf(Stack()).PersistantDialogs(), Stack(), _mod);
}

}  // namespace quorvel
