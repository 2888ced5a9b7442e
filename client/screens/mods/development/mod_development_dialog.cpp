/*
 * Lists the author's mods, creates new ones, and sends a mod's files to the server. The dialog
 * holds one row for each mod, and the row decides on a reload whether the server reads a
 * repository again or the files of the author's folder are uploaded. A folder upload finds the mod
 * in the local host's table, reads and verifies the files, and only then sends them; the reply's
 * mod goes to the mod cache. Creating a mod fills that table before the new row is told to reload
 * or publish, since the row looks the folder up there. Requests answer later, so most work is done
 * in reply handlers, with a wait dialog up in the meantime.
 */
#include "client/screens/mods/development/mod_development_dialog.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "client/platform/openers/developers.hpp"
#include "client/screens/mods/development/edit_mod_dialog.hpp"
#include "client/screens/mods/development/mod_folder.hpp"
#include "client/screens/mods/mod_cache.hpp"
#include "client/ui/dialogs/tags_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/graphics/bitmap.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/breadcrumb.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/json/json_value.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/mods/mod_files.hpp"
#include "shared/mods/checks/mod_verification.hpp"
#include "shared/mods/host/lua_script.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/facades/scheduling.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

// Decodes the whole image to learn its size, and throws for bytes that are no readable image.
// ReloadFromFolder hands this to ModFolder::Reloaded, whose check of the files other than code
// takes such a function.
ImageSize DimensionsOf(ByteSpan bytes) {
    const auto bitmap = Bitmap::Decode(bytes);
    if (!bitmap) {
        throw std::runtime_error("The image could not be read");
    }
    return {.Width = bitmap->Width(), .Height = bitmap->Height()};
}

// Gives null for a mod that this device has no entry for, which ReloadFromFolder answers by
// opening the settings. The shared pointer keeps the found mod alive even if the table's entry is
// replaced meanwhile.
std::shared_ptr<const Mod> DevelopmentTableEntry(ModIDType id) {
    const auto& table = LocalHost::Current().ModCache;
    const auto found = table.find(id);
    return found == table.end() ? nullptr : found->second;
}

/// Counts the upload as this device's own from its request until its reply has been handled, or dropped with the row,
/// so that the server's news of the version it makes fetches nothing back.
template <class Handler>
auto AsOwnUpload(ModIDType id, Handler handler) {
    // The mark is made while the arguments of the request are evaluated, so it stands before the
    // request goes out. It is shared so that the closure can be copied with one mark behind all
    // copies.
    return [upload = std::make_shared<ModCache::OwnUpload>(id), handler = std::move(handler)](auto reply) mutable {
        try {
            handler(std::move(reply));
        } catch (...) {
            // A handler that throws must lift the mark too, or it would stand for as long as the
            // closure is kept. The exception then goes on to the caller.
            upload->End();
            throw;
        }
        upload->End();
    };
}

}  // namespace

// An empty object gives an empty list. A member such as "onTurn": {"spent": 8, "times": 4} becomes
// an entry with Name "onTurn", Spent 8 and Times 4.
std::vector<ModPerformance::Entry> ModPerformance::Parse(const std::string& json) {
    std::vector<Entry> entries;
    const JsonValue summary = JsonValueUtility::Parse(json);
    for (const auto& [name, value] : summary.items()) {
        entries.push_back({.Name = name,
                           .Spent = JsonValueUtility::GetDoubleOrThrow(value, "spent"),
                           .Times = JsonValueUtility::GetIntOrThrow(value, "times")});
    }
    return entries;
}

// Each entry point weighs the same, however often it was called. With 8 ms over 4 calls and 3 ms
// over 1 call the averages are 2 and 3, so the text is "2.5ms avg", whereas dividing all the time
// by all the calls would give 2.2.
std::optional<std::string> ModPerformance::AverageText(const std::string& json) {
    const std::vector<Entry> entries = Parse(json);
    // Returning here also keeps the division by the number of entries below from dividing by zero.
    if (entries.empty()) {
        return std::nullopt;
    }
    double sum = 0;
    for (const Entry& entry : entries) {
        // An entry without calls adds 0 rather than being divided by zero, but it still counts in
        // the divisor: one entry of 4 ms a call beside an uncalled one averages 2.
        sum += entry.Times == 0 ? 0 : entry.Spent / entry.Times;
    }
    return ZkUtility::FormatFloat(sum / static_cast<double>(entries.size()), 2) + "ms avg";
}

// Creating.

std::optional<std::string> CreateModDialog::LinkFeedback(const std::string& host, const std::string& link) {
    // The match points into the text it searched.
    const std::string trimmed = Trim(link);
    const auto match = Mod::GithubRegex(host).Match(trimmed);
    if (!match) {
        return std::nullopt;
    }
    std::string text =
        fmt::format("GitHub user name: {}   Repo name: {}", match->Group("UserName"), match->Group("RepoName"));
    // The path is named only when the link leads to a folder inside the repository.
    if (!match->Group("Path").empty()) {
        text += fmt::format("  Path: {}", match->Group("Path"));
    }
    return text;
}

CreateModDialog::CreateModDialog(StackRef stack, Created created) : Dialog(stack), _created(std::move(created)) {}

// Laying out the window fills the references to its controls, so the starting state and the
// listeners can only be set after DialogWindow. What is built under "Published" depends on whether
// the game names a code host.
void CreateModDialog::Build() {
    const std::string& host = Deployment().CodeHost;
    // Published mods take their files from a repository where the game names a code host, and from the author's
    // folder otherwise.
    const bool fromRepository = !host.empty();
    ObjectRef folderRow;
    DialogWindow(
        "Create a mod", FormRow("Name", TextField(NameBox, "The mod's name").AutoFocus()),
        SwitchRow(DevelopmentToggle, "Development", "Try the mod first, in your own single-player games"),
        Column(FormRow("Local directory", TextField(LocalDirectoryBox, "/home/me/mods/my-mod"),
                       "The folder that holds the mod's files. Reload code reads them again."))
            .As(folderRow),
        Caption("In development, only you play the mod, and you can give its folder later.").As(DevelopmentContainer),
        Column(fromRepository
                   ? Column(FormRow("Repository link", TextField(GithubBox, "https://" + host + "/user/repository"),
                                    "A public repository, where the server reads the mod's files."),
                            Caption(RichTextUtility::Literal(fmt::format(
                                        "For example https://{0}/user/repository, or, for a mod in a folder of the "
                                        "branch main, https://{0}/user/repository/tree/main/path/to/mod",
                                        host)))
                                .Tint(Theme::kMutedText),
                            Caption({GithubUrlFeedbackLabel, ""}).Tint(Theme::kAccent))
                         .Gap(Theme::kTightGap)
                   : Caption("Published, the server gives the mod's files to every player of the games that use it, "
                             "and shows its code on its page. You can then ask for it to be made public."))
            .As(NonDevelopmentContainer),
        Actions(CancelButton(), PrimaryButton(SubmitBtn, "Create")))
        .Width(Theme::kMediumDialogWidth);
    // The toggle's listener runs long after this method has returned, so it needs the row in a
    // member rather than in the local reference.
    _folderRow = folderRow;
    // The dialog opens on a mod in development.
    DevelopmentToggle->SetIsOnSilently(true);
    Assert::Fatal(DevelopmentToggle->IsOn(), "Assert failed");
    // The silent set above raises no ValueChanged, so the container for published mods is hidden
    // by hand. The folder row and the button's "Create" already suit a mod in development.
    NonDevelopmentContainer->SetActive(false);
    // In development the folder row shows and the button says "Create". Published with a code
    // host, the folder row gives way to the link and the button still says "Create". Published
    // without one, the folder row stays, as the files come from it, and the button says "Create
    // and publish".
    DevelopmentToggle->ValueChanged.Add(*this, [this, fromRepository](bool on) {
        DevelopmentContainer->SetActive(on);
        NonDevelopmentContainer->SetActive(!on);
        _folderRow->SetActive(on || !fromRepository);
        SubmitBtn->SetText(on || fromRepository ? "Create" : "Create and publish");
    });
    // The link box and its feedback label are built only where there is a code host; elsewhere the
    // reference is empty and there is nothing to listen to.
    if (GithubBox) {
        GithubBox->ValueChanged.Add(*this, [this, host](const std::string& text) {
            // The feedback repeats parts of what the user typed, so it is made literal to keep the
            // label from taking it as markup. A link that does not match clears the label.
            GithubUrlFeedbackLabel->SetText(RichTextUtility::Literal(LinkFeedback(host, text).value_or("")));
        });
    }
    SubmitBtn->Clicked.Add(*this, [this] { SubmitClicked(); });
}

// Checks the name, then the link or folder that the chosen kind of mod needs, then that the folder
// exists. The first failure shows its message and returns, leaving the dialog open with what was
// typed. A mod in development is then created at once, while a published one goes through the
// choice of tags first.
void CreateModDialog::SubmitClicked() {
    const std::string name = Trim(NameBox->Text());
    if (name.empty()) {
        AlertVM::DoPopup(Stack(), "You must provide a name");
        return;
    }
    const bool development = DevelopmentToggle->IsOn();
    const std::string& host = Deployment().CodeHost;
    // Stays empty for a mod in development and for one published from a folder. The later steps
    // tell a repository mod from the others by this alone.
    std::optional<std::string> link;
    std::string folder = Trim(LocalDirectoryBox->Text());
    if (!development && !host.empty()) {
        link = Trim(GithubBox->Text());
        if (link->empty()) {
            AlertVM::DoPopup(Stack(),
                             "Please provide a GitHub url.  If you aren't ready to upload to GitHub, you can always "
                             "check the Development box to test locally.");
            return;
        }
        if (!Mod::GithubRegex(host).IsMatch(*link)) {
            AlertVM::DoPopup(Stack(),
                             "Please verify the GitHub link is correct and is in the format of the provided examples.");
            return;
        }
        // Its files come from the repository, never from a folder.
        folder.clear();
    } else if (!development && folder.empty()) {
        AlertVM::DoPopup(Stack(),
                         "Please give the folder that holds the mod's files: publishing sends them to the server.  If "
                         "you aren't ready to publish, you can always check the Development box to test locally.");
        return;
    }
    std::error_code error;
    // An empty folder passes here for a mod in development, which may get its folder later, and
    // for a repository mod, which has none. With the error code the test does not throw, and a
    // path that cannot be examined counts as missing.
    if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
        AlertVM::DoPopup(
            Stack(), RichTextUtility::Literal("The following directory does not exist on your hard drive: " + folder));
        return;
    }
    if (development) {
        return Create(name, folder, {}, std::nullopt, false);
    }
    Message::GetTagsAsync(
        "Mod",
        WaitDialogVM::During(Stack(), "Getting tags...", "",
                             Bind([this, name, folder, link](Reply<std::optional<std::vector<std::string>>> reply) {
                                 const std::vector<std::string>& tags = reply.Require();
                                 // The tags dialog is placed beside this one, under the same
                                 // parent, or under this dialog's own object if it has no parent.
                                 ShowDialog<TagsDialog>(Owner().Parent() ? *Owner().Parent() : Owner(), Stack())
                                     .Init(tags, {}, {}, "Please select up to three tags that best identify your mod",
                                           Bind([this, name, folder, link](std::vector<std::string> chosen) {
                                               // Without a link the files must still be sent from
                                               // the folder, so publish is true. With a link the
                                               // server reads the repository, and there is no
                                               // folder to publish.
                                               Create(name, folder, std::move(chosen), link, !link);
                                           }));
                             })));
}

// The server gives out the mod's ID, so the local entry can only be made in the reply. Until a
// reply has been accepted the dialog stays open and the table is untouched.
void CreateModDialog::Create(const std::string& name, std::string folder, std::vector<std::string> tags,
                             std::optional<std::string> link, bool publish) {
    Message::CreateModAsync(SignIn::AuthOpt(), name, link, std::move(tags),
                            WaitDialogVM::During(Stack(), "Creating mod...", "CreateMod",
                                                 Bind([this, name, folder, link, publish](Reply<ModIDType> reply) {
                                                     const ModIDType id = reply.Require();
                                                     Mod mod = Mod::Create(id, SignIn::CurrentPlayer().ID, name, link);
                                                     if (!link) {
                                                         mod.LocalDirectory = folder;
                                                     }
                                                     auto made = std::make_shared<const Mod>(std::move(mod));
                                                     // The entry must be in the table before the callback
                                                     // below runs: the new row's Publish or ReloadCode
                                                     // looks the mod and its folder up there, and would
                                                     // open the settings instead if it found nothing.
                                                     LocalHost::Current().ModCache[id] = made;
                                                     ModCache::Persist();
                                                     // Taken out of the member first, so that the call
                                                     // after CloseDialog does not rely on the closed
                                                     // dialog still holding it.
                                                     const auto created = _created;
                                                     CloseDialog();
                                                     created(*made, publish);
                                                 })));
}

// A row.

ModDevelopmentDialogRow::ModDevelopmentDialogRow(SceneStack& stack, ModInfo mod)
    : _stack(stack), _mod(std::move(mod)) {}

void ModDevelopmentDialogRow::Build() {
    Content(
        ListRow(Column(Line({MainLabel, ""}),
                       Row(Caption({PerfData, ""}), Caption({ErrorData, ""}).Tint(Theme::kDanger)).Gap(Theme::kItemGap))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                SecondaryButton(EditBtn, "Edit").Small().WithIcon("edit"),
                PrimaryButton(ReloadCodeBtn, "Reload code").Small().WithIcon("refresh")));
    SetMainLabel();
    const std::optional<ModDetails>& details = _mod.DetailsOpt;
    // Both figures stay blank for a mod that came without details, such as one whose server
    // figures were not loaded. The error count is blank at zero as well, and reads "1 error" or "3
    // errors" otherwise.
    PerfData->SetText(details ? ModPerformance::AverageText(details->PerfSummary).value_or("") : "");
    ErrorData->SetText(details && details->NumRecentErrorsUnDeleted != 0
                           ? fmt::format("{} error{}", details->NumRecentErrorsUnDeleted,
                                         details->NumRecentErrorsUnDeleted == 1 ? "" : "s")
                           : "");
    EditBtn->Clicked.Add(*this, [this] { EditClicked(); });
    // False marks a reload that the author asked for, so a missing folder is reported instead of
    // passed over.
    ReloadCodeBtn->Clicked.Add(*this, [this] { ReloadCode(false); });
}

// Builds the label anew from the row's copy of the mod, so it has to be called after each change
// to the name, link or approval. A mod named Dice without a link reads "Dice (development)".
void ModDevelopmentDialogRow::SetMainLabel() {
    std::string text = RichTextUtility::Literal(_mod.Name);
    if (!_mod.GithubLink) {
        text += " (development)";
    }
    if (_mod.Approved == ModApprovedStatus::ApprovedPublic) {
        text += " (public)";
    }
    MainLabel->SetText(text);
}

// Asks the server for the mod again rather than showing the row's copy, which may date from when
// the list was loaded. The reply replaces that copy before the dialog is built from it.
void ModDevelopmentDialogRow::EditClicked() {
    Message::GetMyModDetailsAsync(
        SignIn::AuthOpt(), _mod.ID,
        WaitDialogVM::During(_stack, "Getting mod...", "", Bind([this](Reply<std::optional<ModInfo>> reply) {
                                 _mod = std::move(reply.Require());
                                 // An edit dialog that this row opened earlier is closed first, so
                                 // that two of them never show different states of the same mod.
                                 if (_editDialog) {
                                     _editDialog->CloseDialog();
                                 }
                                 // The dialog works on its own copy of the mod, so the callbacks
                                 // carry its changes back to the row. Its reload passes true,
                                 // which keeps quiet about a folder that has not been given.
                                 _editDialog = ShowDialog<EditModDialog>(
                                     ControllerOf(_stack).PersistantDialogs(), _stack, _mod,
                                     EditModDialog::Callbacks{.ReloadCode = Bind([this] { ReloadCode(true); }),
                                                              .Publish = Bind([this] { Publish(); }),
                                                              .Deleted = Bind([this] { Owner().Destroy(); }),
                                                              .Renamed = Bind([this](const std::string& name) {
                                                                  _mod.Name = name;
                                                                  SetMainLabel();
                                                              }),
                                                              .StateChanged = Bind([this](ModApprovedStatus state) {
                                                                  _mod.Approved = state;
                                                                  SetMainLabel();
                                                              })});
                             })));
}

// Chooses among three ways. A repository link makes the server read the repository again, and the
// argument plays no part. Any other link means a mod published from its folder, whose files are
// published again. No link means development, so the folder goes up for the author's own games.
void ModDevelopmentDialogRow::ReloadCode(bool justCreatedOrEdited) {
    Breadcrumb::Set("ReloadCode.start");
    if (FromRepository()) {
        return RefreshFromRepository();
    }
    ReloadFromFolder(justCreatedOrEdited, _mod.GithubLink.has_value());
}

bool IsRepositoryLink(const std::optional<std::string>& link) {
    const std::string& host = Deployment().CodeHost;
    // The host is tested before the pattern is built from it, so a game without a code host has no
    // repository links, whatever the link says.
    return link && !host.empty() && Mod::GithubRegex(host).IsMatch(*link);
}

bool ModDevelopmentDialogRow::FromRepository() const {
    return IsRepositoryLink(_mod.GithubLink);
}

// The server reads the repository again, and the games play what it took from their next hook. The button rests a
// moment after each, for the files reach every game that plays the mod.
void ModDevelopmentDialogRow::RefreshFromRepository() {
    Message::RefreshModFromGithubAsync(
        SignIn::AuthOpt(), _mod.ID,
        WaitDialogVM::During(
            _stack, "Refreshing mod...", "RefreshModFromGithub",
            AsOwnUpload(_mod.ID, Bind([this](Reply<std::optional<Mod>> reply) {
                            // The two errors that the author can put right get their own message
                            // and return before Require, which handles the other failures. The
                            // cache and the button are then left as they were.
                            if (reply.Is(ErrorTypes::ModFilesInvalid)) {
                                AlertVM::DoPopup(_stack, RichTextUtility::Literal(reply.Error->ExtraInfo.value_or("")));
                                return;
                            }
                            if (reply.Is(ErrorTypes::GithubLinkInvalid)) {
                                AlertVM::DoPopup(_stack, std::string(kLinkInvalidText));
                                return;
                            }
                            Mod refreshed = std::move(reply.Require());
                            ReloadCodeBtn->SetInteractable(false);
                            TimerVM::Delay("GithubRefresh", 2000,
                                           Bind([this] { ReloadCodeBtn->SetInteractable(true); }));
                            ModCache::UpdatedMod(std::make_shared<const Mod>(std::move(refreshed)));
                        }))));
    // Reached once the request has been handed over, without waiting for the reply; Upload sets
    // the same breadcrumb in its reply handler instead.
    Breadcrumb::Set("ReloadCode.done");
}

// Goes to the folder directly, because ReloadCode would take a mod that has no link yet for one in
// development and upload it as such. A missing folder is reported.
void ModDevelopmentDialogRow::Publish() {
    Breadcrumb::Set("ReloadCode.start");
    ReloadFromFolder(false, true);
}

// Finds the folder, reads it, verifies the Lua code, checks the other files and uploads, in that
// order. Each step that fails ends the reload before anything is sent, so the version in use stays
// as it was.
void ModDevelopmentDialogRow::ReloadFromFolder(bool justCreatedOrEdited, bool publishing) {
    Breadcrumb::Set("ReloadCode.4");
    const std::shared_ptr<const Mod> current = DevelopmentTableEntry(_mod.ID);
    // Without a local entry there is no folder to read, so the settings open, where one can be
    // chosen.
    if (!current) {
        return EditClicked();
    }
    Breadcrumb::Set("ReloadCode.5");
    const std::string folder = current->LocalDirectory.value_or("");
    if (folder.empty()) {
        // A mod in development may be created without a folder, so the automatic reload after
        // creating or editing ends silently.
        if (!justCreatedOrEdited) {
            AlertVM::DoPopup(_stack,
                             "This mod has no local directory assigned.  Please edit the mod to provide a "
                             "local directory if you want to reload its code locally.");
        }
        return;
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        AlertVM::DoPopup(_stack, "The local directory does not exist: " + RichTextUtility::Literal(folder) +
                                     "\nPlease check the path. You can change it with the edit button.");
        return;
    }
    ModFolderFiles files = ModFolder::Read(folder);
    try {
        // Must come before the files are moved into the reloaded mod below. Only script errors are
        // caught and shown here; other exceptions go on to the caller.
        mods::VerifyHookFiles(files.Code);
    } catch (const mods::LuaScriptError& failed) {
        std::string message =
            "Lua code failed verification check.  Please fix the issues below and try again by pressing Reload "
            "Code.\n" +
            failed.DecoratedMessage();
        // The call stack is added one frame to a line, and left out when the error has none.
        if (const std::vector<std::string> stack = failed.CallStack(); !stack.empty()) {
            message += "\n" + fmt::format("{}", fmt::join(stack, "\n"));
        }
        AlertVM::DoPopup(_stack, RichTextUtility::Literal(message));
        return;
    }
    Breadcrumb::Set("ReloadCode.6");
    // Works on a copy, so the table's entry does not change. If a file other than code is refused,
    // this throws ModFilesInvalid and the upload is not reached.
    std::shared_ptr<const Mod> reloaded = ModFolder::Reloaded(*current, std::move(files), DimensionsOf);
    Upload(std::move(reloaded), publishing);
}

// The server is the only source of mod files for online games, so the files go there, and the device's copy is
// replaced only once the server has taken them: a refused upload leaves the working version everywhere. A published
// mod's new files reach every game that plays it, so its button rests a moment after each.
void ModDevelopmentDialogRow::Upload(std::shared_ptr<const Mod> reloaded, bool publishing) {
    // Both requests take the same arguments and give the same reply, so one call serves either;
    // only the wait text and the name passed with it differ.
    const auto& request = publishing ? Message::PublishModAsync : Message::UploadDevelopmentModAsync;
    request(SignIn::AuthOpt(), _mod.ID, PackCodeFiles(reloaded->CodeFiles()), PackOtherFiles(reloaded->OtherFiles()),
            WaitDialogVM::During(
                _stack, publishing ? "Publishing mod..." : "Uploading mod...",
                publishing ? "PublishMod" : "UploadDevelopmentMod",
                AsOwnUpload(
                    _mod.ID, Bind([this, reloaded, publishing](Reply<std::optional<Mod>> reply) {
                        if (reply.Is(ErrorTypes::ModFilesInvalid)) {
                            AlertVM::DoPopup(_stack, RichTextUtility::Literal(reply.Error->ExtraInfo.value_or("")));
                            return;
                        }
                        Mod stored = std::move(reply.Require());
                        // The mod now comes from the server's reply, so the folder is taken over
                        // from the copy that was sent. Later reloads look for the folder in the
                        // device's copy and would find none otherwise.
                        stored.LocalDirectory = reloaded->LocalDirectory;
                        if (publishing) {
                            // The row's own copy needs the link too: it removes "(development)"
                            // from the label and makes the next ReloadCode publish rather than
                            // upload for development.
                            _mod.GithubLink = stored.GithubLink;
                            SetMainLabel();
                            ReloadCodeBtn->SetInteractable(false);
                            TimerVM::Delay("PublishMod", 2000, Bind([this] { ReloadCodeBtn->SetInteractable(true); }));
                        }
                        ModCache::UpdatedMod(std::make_shared<const Mod>(std::move(stored)));
                        Breadcrumb::Set("ReloadCode.done");
                    }))));
}

// The dialog.

ModDevelopmentDialog::ModDevelopmentDialog(StackRef stack) : Dialog(stack) {}

// The dialog is only made once the reply has been accepted, so a failed request opens nothing. The
// handler holds the stack alone, as there is no dialog yet to bind it to.
void ModDevelopmentDialog::Open(StackRef stack) {
    Message::GetModInfosAsync(
        SignIn::AuthOpt(), false, true, {},
        WaitDialogVM::During(
            stack, "Getting mods...", "GetModInfos", [stack](Reply<std::optional<std::vector<ModInfo>>> reply) {
                std::vector<ModInfo> mods = std::move(reply.Require());
                // Newest first: mods last modified at 5, 9 and 7 are listed as 9, 7, 5. Mods with
                // equal times keep the order of the reply.
                std::ranges::stable_sort(mods, std::greater<>(), &ModInfo::LastModified);
                auto& dialog = ShowSoleDialog<ModDevelopmentDialog>(ControllerOf(stack).PersistantDialogs(), stack);
                for (const ModInfo& mod : mods) {
                    dialog.AddRow(mod, false);
                }
            }));
}

void ModDevelopmentDialog::CloseOpen(StackRef stack) {
    CloseDialogsOf<ModDevelopmentDialog>(ControllerOf(stack).PersistantDialogs());
}

void ModDevelopmentDialog::Build() {
    DialogWindow(
        "Mod development",
        Row(Paragraph("Your mods. Reload a mod's code to send its folder to the server: a mod in development for your "
                      "own games, a published one for every game that plays it.")
                .Grow(),
            SecondaryButton(DebugLogBtn, "Mod log").Small().WithIcon("terminal"),
            PrimaryButton(CreateNewModBtn, "Create new mod").Small().WithIcon("add")),
        List().As(ModContainer))
        .Width(Theme::kWideDialogWidth);
    CreateNewModBtn->Clicked.Add(*this, [this] { CreateNewModClicked(); });
    DebugLogBtn->Clicked.Add(*this, [this] { Open::ModDevelopmentLog(Stack()); });
}

// Rows go to the end, which keeps the sorted order while the list is filled. With first set the
// row moves to the top, where a mod just created belongs.
ModDevelopmentDialogRow& ModDevelopmentDialog::AddRow(const ModInfo& mod, bool first) {
    auto& row = CreateView<ModDevelopmentDialogRow>(ModContainer.Get(), Stack(), mod);
    if (first) {
        row.Owner().SetAsFirstSibling();
    }
    return row;
}

void ModDevelopmentDialog::CreateNewModClicked() {
    // A dialog for a new mod that is still open is closed, so pressing the button again starts
    // with an empty form.
    if (_createModDialogOpt) {
        _createModDialogOpt->CloseDialog();
    }
    _createModDialogOpt = ShowDialog<CreateModDialog>(
        ControllerOf(Stack()).PersistantDialogs(), Stack(), Bind([this](const Mod& mod, bool publish) {
            ModDevelopmentDialogRow& row = AddRow(ModInfo::Create(mod), true);
            // A mod to be published from its folder has no link yet, so it needs Publish.
            // ReloadCode serves the rest: it has the server read a linked repository, uploads a
            // development folder, or ends quietly if no folder was given.
            if (publish) {
                return row.Publish();
            }
            row.ReloadCode(true);
        }));
}

}  // namespace quorvel
