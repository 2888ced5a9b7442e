/*
 * Shows the mods a game can use, lets each be switched on and configured, and writes the choice
 * back to the template. The view model calls Populate with the settings; the mod infos are then
 * fetched and RefreshListOfMods builds one ModRow for each mod in its group. A row that is
 * switched on gets the full mod, by download or from the local cache, and runs the mod's own
 * script to fill its panel. On submit ModsSetting asks the rows one after another for their
 * result, and a single invalid row stops the whole submit. Much of this ends in callbacks, so a
 * row can be on before its mod has arrived.
 */
#include "client/screens/create/settings/mods_setting.hpp"

#include <algorithm>
#include <memory>

#include "client/platform/logging/logging.hpp"
#include "client/ui/animation/panel_animations.hpp"
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/run_state.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/mods/mod_table.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/mods/context/mod_data.hpp"
#include "shared/protocol/requests/community_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/create/settings_pages/mods_setting_list.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

/// A mod's id is a short number; the field leaves the row the filter beside it.
constexpr float kModIDWidth = 160;

/// Fetched once a run, and shared by every mods page.
struct ModTags {
    // Unset until the tags have been fetched, which keeps "not asked yet" apart from an empty
    // list.
    std::optional<std::vector<std::string>> Tags;
};

// Returns a reference into the run's state, so FilterClicked both tests it and assigns the fetched
// list through it.
std::optional<std::vector<std::string>>& AllTags() {
    return RunState<ModTags>().Tags;
}

// Gathers what the script host and the mod's interface need: name, id, code by file name, and the
// settings stored earlier, if there are any. If two files share a name, the later one wins.
ModUISource SourceOf(const Mod& mod, const std::optional<ModGame>& initialSettingsOpt) {
    ModUISource source{.Name = mod.Name, .ID = mod.ID.GetValue()};
    for (const auto& [name, file] : mod.CodeFiles()) {
        source.CodeFiles.insert_or_assign(name, file.Code);
    }
    // The interface starts from the settings that the template already holds, which it reads as `Mod.Settings`.
    if (initialSettingsOpt) {
        source.Stored.SettingsSerializedOpt = initialSettingsOpt->SettingsSerialized;
    }
    return source;
}

}  // namespace

// One mod.

ModRow::ModRow(StackRef stack, ModInfo modInfo, std::optional<ModGame> initialSettingsOpt, bool singlePlayer,
               Object& genericContainer)
    : _stack(std::move(stack)),
      _modInfo(std::move(modInfo)),
      _initialSettingsOpt(std::move(initialSettingsOpt)),
      _singlePlayer(singlePlayer),
      _genericContainer(genericContainer) {}

// Defined here, where ModUI is a complete type, because destroying the unique_ptr that holds the
// script needs the full definition.
ModRow::~ModRow() = default;

void ModRow::Build() {
    Content(Column(Row(SwitchRow(Toggle, RichTextUtility::Literal(_modInfo.Name)).Grow(), IconButton(InfoBtn, "info"))
                       .Gap(Theme::kItemGap),
                   SlidingPanel(SettingsSlide, Column(Caption(ModDescriptionLabel, ""),
                                                      Column().Gap(Theme::kItemGap).As(SettingsContainer))
                                                   .Gap(Theme::kItemGap)
                                                   .Padding(Insets{.Left = Theme::kSectionGap})))
                .Gap(Theme::kTightGap));
    // SwitchRow makes the label itself, so it is looked up below the toggle once the content
    // exists.
    NameLabel = Toggle->Owner().GetInChildren<Label>();
    InfoBtn->Clicked.Add([this] { InfoClicked(); });
    // Set before the handler is attached, so this change does not start a download;
    // ToggleChanged(true) below handles the opening state once. The handler still has to be
    // attached before that call, which may switch the row off again and needs the panel to follow.
    Toggle->SetIsOn(_initialSettingsOpt.has_value());
    Toggle->ValueChanged.Add([this](bool) { ToggleChanged(false); });
    ToggleChanged(true);
}

// Changes the toggle with notification, so ToggleChanged runs and closes the panel as if the
// player had done it.
void ModRow::SwitchOff() {
    Toggle->SetIsOn(false);
}

// Brings the panel in line with the toggle. On the first switch to on it obtains the mod and
// presents its interface; later switches only open and close the panel, so what the player entered
// survives an off and on.
void ModRow::ToggleChanged(bool startup) {
    if (!Toggle->IsOn()) {
        SettingsSlide->ExpandOrCollapse(false, !startup);
        return;
    }
    if (_presentedUI) {
        SettingsSlide->ExpandOrCollapse(true);
        return;
    }
    // Needs _modOpt to be set. The paths below copy this function into their callbacks, because a
    // reply can come after ToggleChanged has returned.
    const auto present = [this] {
        PresentUI(*_modOpt);
        SettingsSlide->ExpandOrCollapse(true);
    };
    // A mod with a Github link is downloaded and presented directly. One without is treated as a
    // development mod, with the single player rule and the checks below.
    if (_modInfo.GithubLink) {
        return Download(present);
    }
    if (!_singlePlayer) {
        AlertVM::DoPopup(_stack, "Development mods can only be used in single player.");
        return SwitchOff();
    }
    // The local host's copy is preferred over a download, so a mod held there is presented without
    // asking the server.
    if (const auto local = LocalHost::Current().ModCache.find(_modInfo.ID);
        local != LocalHost::Current().ModCache.end()) {
        _modOpt = local->second;
        return present();
    }
    Download([this, present] {
        // Checked after the download, since the ModInfo in hand beforehand is not what holds the
        // code. Switching off here keeps a mod without code out of the submit.
        if (_modOpt->CodeFiles().empty()) {
            AlertVM::DoPopup(_stack, "This development mod has no code and therefore cannot be used.");
            return SwitchOff();
        }
        present();
    });
}

// Runs the continuation once the mod is held: at once if it was obtained before, otherwise when
// the reply arrives. If the mod cannot be had, the continuation is not called and the row goes
// off.
void ModRow::Download(std::function<void()> then) {
    if (_modOpt) {
        return then();
    }
    Message::GetModsByIDAsync(
        SignIn::AuthOpt(), {_modInfo.ID},
        WaitDialogVM::During(_stack, "Downloading mod...", "GetModsByID",
                             Bind([this, then = std::move(then)](Reply<std::optional<std::vector<Mod>>> reply) {
                                 // Without a value there is no list to search, so the iterator is
                                 // a placeholder. The test below checks the value before it
                                 // compares with end(), and that order keeps the placeholder from
                                 // being used.
                                 const auto mod = reply.Value ? std::ranges::find(*reply.Value, _modInfo.ID, &Mod::ID)
                                                              : std::vector<Mod>::iterator();
                                 if (reply.Error || !reply.Value || mod == reply.Value->end()) {
                                     // A mod that could not be had is not used: the submit needs its record.
                                     SwitchOff();
                                     // Comes after SwitchOff, because a throw here would leave the
                                     // row on without a mod. A reply that merely lacks the mod has
                                     // no error and ends at the return.
                                     reply.ThrowIfError();
                                     return;
                                 }
                                 _modOpt = std::make_shared<const Mod>(std::move(*mod));
                                 then();
                             })));
}

void ModRow::PresentUI(const Mod& mod) {
    // A description in the mod's info takes precedence over the one in the mod itself. Both are
    // shown as literal text, so markup in them is not interpreted.
    ModDescriptionLabel->SetText(RichTextUtility::Literal(_modInfo.DescriptionOpt.value_or(mod.Description)));
    // Without this hook there is nothing to configure. The row counts as presented and keeps no
    // script, so the submit records the mod by its id alone.
    if (!mod.HandlesHook(ModHook::Client_PresentConfigureUI)) {
        _presentedUI = true;
        return;
    }
    ReplaceChildren(*SettingsContainer);
    const ModUISource source = SourceOf(mod, _initialSettingsOpt);
    // The mod's code runs in the interpreter of the mods, with its limits, and reaches only its own files.
    _lua = LuaScriptHost::ForMod(source);
    _script = std::make_unique<ModUI>(_stack, _lua, source, *_genericContainer);
    bool failed = false;
    try {
        // The save code is loaded now, into the same interpreter that builds the interface, so
        // that ValidateAndSubmit can later call its function with the state the interface has
        // built up.
        if (mod.HandlesHook(ModHook::Client_SaveConfigureUI)) {
            _script->LoadCode("Client_SaveConfigureUI");
        }
        // An error can reach this code in two ways, through this callback or as an exception from
        // loading or invoking. Both set the same flag, so the cleanup below is written once.
        _script->Invoke("Client_PresentConfigureUI", *SettingsContainer, {}, [&](const std::exception& error) {
            failed = true;
            _script->ErrorHandler(error);
        });
    } catch (const std::exception& error) {
        failed = true;
        _script->ErrorHandler(error);
    }
    // Clears away whatever the script had built before it failed. As _presentedUI stays false,
    // switching the row off and on runs the script afresh. The script is released before the
    // interpreter it was created with.
    if (failed) {
        _script.reset();
        _lua.reset();
        ReplaceChildren(*SettingsContainer);
        return;
    }
    _presentedUI = true;
}

// Closes the dialog this row opened before, so repeated clicks do not stack dialogs on each other.
void ModRow::InfoClicked() {
    if (_infoDialogOpt) {
        _infoDialogOpt->Close();
    }
    _infoDialogOpt = ModInfoDialog::Init(_stack, _modInfo, *_genericContainer);
}

// Has three outcomes: valid without a game when the row is off, valid with a game when the mod is
// to be used, and invalid when the submit has to stop. With showAlerts false the same checks run,
// but the script's alerts open no popup.
ModRow::Submitted ModRow::ValidateAndSubmit(bool showAlerts) {
    if (!Toggle->IsOn()) {
        return {};
    }
    if (!_modOpt) {
        // Switched on while its download was still on its way.
        return {.Valid = false};
    }
    ModGame game{.ModID = _modInfo.ID};
    if (!_script) {
        return {.Game = game};
    }
    // The script may keep the callback and call it long after this submit.
    const auto alerted = std::make_shared<bool>(false);
    try {
        // Handed to the script's save function as its means of rejecting the input. The flag is
        // shared and the stack is copied, so a call made after this function has returned still
        // finds both.
        const auto alert =
            scriptui::MakeNative<1>([alerted, showAlerts, stack = _stack](const scriptui::ScriptValue& text) {
                if (showAlerts) {
                    AlertVM::DoPopup(stack, scriptui::Import::String(text));
                }
                *alerted = true;
            });
        // A mod that presents an interface but defines no save function is used without settings
        // of its own.
        if (!_lua->CallFunctionIfExists("Client_SaveConfigureUI",
                                        [&] { return std::vector<scriptui::ScriptValue>{alert}; })) {
            return {.Game = game};
        }
        // An alert counts as a rejection even if no popup was shown, so a silent check gives the
        // same verdict as a visible one.
        if (*alerted) {
            return {.Valid = false};
        }
        // The save function leaves its result in this global table. If the script never set it,
        // the value is nil, held as monostate, and an empty table is serialized in its place.
        const mods::LuaValue table = _lua->Lua().GetGlobal("__modsettings");
        game.SettingsSerialized = SerializeModTable(
            "ModGame", std::holds_alternative<std::monostate>(table) ? ModTable{} : mods::ModTableFromLua(table));
    } catch (const std::exception& error) {
        // A script that fails while saving makes the row invalid, so no half-written settings
        // reach the template.
        _script->ErrorHandler(error);
        return {.Valid = false};
    }
    return {.Game = game};
}

// The setting.

ModsSetting::ModsSetting(StackRef stack, ModsSettingVM& vm, bool singlePlayer, Object& genericContainer)
    : SettingControl(std::move(stack), std::nullopt),
      VM(vm),
      _singlePlayer(singlePlayer),
      _genericContainer(genericContainer) {}

void ModsSetting::Build() {
    Content(
        Column(
            Paragraph(InstructionsLabel, ""),
            Row(TextField(AdminBox, "Mod ID").Width(kModIDWidth), Spacer(),
                SecondaryButton(FilterBtn, ModsSettingList::FilterButtonText(_filter)).WithIcon("filter_list").Small())
                .Gap(Theme::kItemGap),
            Column().Gap(Theme::kSectionGap).As(GroupsContainer))
            .Gap(Theme::kGroupGap));
    FilterBtn->Clicked.Add([this] { FilterClicked(); });
    const Player* player = SignIn::CurrentPlayerOpt();
    // Nobody may be signed in, in which case the pointer is null and the visitor is no admin.
    const bool admin = player && player->Flags.IsEnabled(PlayerFlags::ModAdmin);
    AdminBox->Owner().SetActive(admin);
    if (admin) {
        AdminBox->Submitted.Add([this](const std::string& text) { AdminFetch(text); });
    }
    // Gives the view model its two ways into this page, one to fill it and one to check it and
    // write back. Registered last, when the controls that both rely on exist.
    VM.InitVMI([this](const GameTemplate& settings) { Populate(settings); },
               [this](GameTemplate& settings, bool showAlerts, std::function<void(bool)> cont) {
                   ValidateAndSubmit(settings, showAlerts, cont);
               });
}

void ModsSetting::Populate(const GameTemplate& settings) {
    // Kept as a copy because rows are built after the reply and again on every change of filter,
    // when the template passed in here is no longer at hand.
    _lastPopulatedMods = settings.Mods;
    std::vector<ModIDType> ids;
    for (const auto& [id, mod] : settings.Mods) {
        // The template's own mods are requested by id along with the list, so that those already
        // in use can be described too.
        ids.push_back(id);
    }
    Message::GetModInfosAsync(SignIn::AuthOpt(), true, true, std::move(ids),
                              WaitDialogVM::During(_stack, "Loading mods...", "GetModInfos",
                                                   Bind([this](Reply<std::optional<std::vector<ModInfo>>> reply) {
                                                       reply.ThrowIfError();
                                                       _mods = reply.Value.value_or(std::vector<ModInfo>());
                                                       InstructionsLabel->SetText(kInstructions);
                                                       RefreshListOfMods();
                                                   })));
}

void ModsSetting::RefreshListOfMods() {
    ReplaceChildren(*GroupsContainer);
    // The containers have just been removed with their parent's children, so the references to
    // them go as well before AddGroup adds new ones.
    _groupRows.clear();
    for (const ModsSettingGroupInfo& group : ModsSettingList::Groups(_mods, _filter)) {
        AddGroup(group.Header, group.Mods);
    }
}

// Adds a heading with a container for rows below it. The container is recorded even when the group
// is empty, since Rows and AdminFetch find their way through _groupRows.
Object& ModsSetting::AddGroup(const std::string& header, const std::vector<ModInfo>& mods) {
    ObjectRef rows;
    Node(Column(Subheading(RichTextUtility::Literal(header)), Column().Gap(Theme::kItemGap).As(rows))
             .Gap(Theme::kItemGap))
        .AddTo(*GroupsContainer);
    _groupRows.push_back(rows);
    if (mods.empty()) {
        // This caption is a child without a ModRow, so Rows passes over it and AdminFetch removes
        // it when a real row arrives.
        Node(Caption("No mods")).AddTo(*rows);
    }
    for (const ModInfo& mod : mods) {
        AddRow(*rows, mod);
    }
    return *rows;
}

ModRow& ModsSetting::AddRow(Object& rows, const ModInfo& mod) {
    std::optional<ModGame> initial;
    if (_lastPopulatedMods) {
        // A mod found in the settings last populated starts switched on with its stored settings;
        // any other starts off.
        if (const auto found = _lastPopulatedMods->find(mod.ID); found != _lastPopulatedMods->end()) {
            initial = found->second;
        }
    }
    return CreateView<ModRow>(&rows, _stack, mod, initial, _singlePlayer, *_genericContainer);
}

// Reads the rows from the object tree in the order shown, so no second list has to be kept in step
// when rows are added or rebuilt.
std::vector<ModRow*> ModsSetting::Rows() const {
    std::vector<ModRow*> rows;
    for (const ObjectRef& group : _groupRows) {
        if (!group) {
            continue;
        }
        for (Object* child : group->Children()) {
            if (auto* row = child->Get<ModRow>()) {
                rows.push_back(row);
            }
        }
    }
    return rows;
}

// Calls cont once, with false at the first invalid row or true at the end. The template is
// assigned only after every row has passed, so a rejected submit leaves it as it was.
void ModsSetting::ValidateAndSubmit(GameTemplate& settings, bool showAlerts, const std::function<void(bool)>& cont) {
    std::vector<ModIDType> rowMods;
    std::vector<ModGame> collected;
    for (ModRow* row : Rows()) {
        const ModRow::Submitted submitted = row->ValidateAndSubmit(showAlerts);
        if (!submitted.Valid) {
            return cont(false);
        }
        // Rows that are off are named here too, while collected holds only the mods in use. With
        // rows 3 and 7 and only 7 on, rowMods is {3, 7} and collected holds 7, which tells a mod
        // switched off from one that has no row on the page.
        rowMods.push_back(row->Info().ID);
        if (submitted.Game) {
            collected.push_back(*submitted.Game);
        }
    }
    settings.Mods = ModsSettingList::Submitted(settings.Mods, rowMods, collected);
    cont(true);
}

void ModsSetting::FilterClicked() {
    if (AllTags()) {
        return ChooseFilter(*AllTags());
    }
    Message::GetTagsAsync(
        "Mod", WaitDialogVM::During(_stack, "Getting tags...", "GetTags",
                                    Bind([this](Reply<std::optional<std::vector<std::string>>> reply) {
                                        // An error is raised before the list is stored, so a
                                        // failed fetch is not remembered and the next click asks
                                        // again.
                                        reply.ThrowIfError();
                                        // "All" has to stay first, as ChooseFilter takes index 0
                                        // to mean no filter.
                                        std::vector<std::string> tags{"All"};
                                        for (std::string& tag : reply.Value.value_or(std::vector<std::string>())) {
                                            tags.push_back(std::move(tag));
                                        }
                                        AllTags() = std::move(tags);
                                        ChooseFilter(*AllTags());
                                    })));
}

void ModsSetting::ChooseFilter(const std::vector<std::string>& tags) {
    std::vector<std::string> buttons;
    for (const std::string& tag : tags) {
        buttons.push_back(RichTextUtility::Literal(tag));
    }
    // Added to the buttons but not to the tags, so its index is tags.size(). With the tags "All"
    // and one other, Cancel is 2, which the range check below turns away along with negative
    // answers.
    buttons.emplace_back("Cancel");
    AlertVM::DoPrompt(_stack, "Filter mods by tag", buttons, Bind([this, tags](int chosen) {
                          if (chosen < 0 || chosen >= static_cast<int>(tags.size())) {
                              return;
                          }
                          // The stored filter is the plain tag; only the button texts are escaped
                          // for display.
                          _filter = chosen == 0 ? std::nullopt : std::optional(tags[static_cast<std::size_t>(chosen)]);
                          FilterBtn->SetText(RichTextUtility::Literal(ModsSettingList::FilterButtonText(_filter)));
                          RefreshListOfMods();
                      }));
}

// Lets an admin bring a single mod onto the page by its id, whether or not the list shows it.
// Spaces around the number are ignored, and text that is not a number is answered with a popup.
void ModsSetting::AdminFetch(const std::string& text) {
    const std::optional<int> id = SharedUtility::TryParseInt(Trim(text));
    if (!id) {
        AlertVM::DoPopup(_stack, "Enter the number of a mod.");
        return;
    }
    Message::GetModInfosAsync(SignIn::AuthOpt(), false, false, {ModIDType(*id)},
                              WaitDialogVM::During(_stack, "Getting " + std::to_string(*id), "GetModInfos",
                                                   Bind([this](Reply<std::optional<std::vector<ModInfo>>> reply) {
                                                       reply.ThrowIfError();
                                                       if (!reply.Value || reply.Value->empty()) {
                                                           return;
                                                       }
                                                       const ModInfo& mod = reply.Value->front();
                                                       // A mod listed already keeps its one row.
                                                       for (ModRow* row : Rows()) {
                                                           if (row->Info().ID == mod.ID) {
                                                               return;
                                                           }
                                                       }
                                                       // There may be no group yet, or its container may be
                                                       // gone, so the list is rebuilt to get one.
                                                       if (_groupRows.empty() || !_groupRows.front()) {
                                                           RefreshListOfMods();
                                                       }
                                                       // Still empty when the rebuilt list has no groups at
                                                       // all, so a group is made here to hold the row.
                                                       if (_groupRows.empty()) {
                                                           AddGroup("Development Mods", {});
                                                       }
                                                       Object& rows = *_groupRows.front();
                                                       for (Object* child : rows.Children()) {
                                                           // Whatever is not a row, such as the "No mods"
                                                           // caption, goes, because the group is about to have
                                                           // one.
                                                           if (!child->Get<ModRow>()) {
                                                               child->Destroy();
                                                           }
                                                       }
                                                       // Placed at the top of the first group, where the
                                                       // admin sees it without scrolling through the
                                                       // others.
                                                       AddRow(rows, mod).Owner().SetSiblingIndex(0);
                                                   })));
}

}  // namespace quorvel
