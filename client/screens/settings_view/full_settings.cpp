/*
 * Lays out the settings of a game or tournament as captioned rows in sections, and offers to
 * create a new game from them. Settings pass one by one through AddSetting, which drops those that
 * do not apply and has MakeSettingControl look up, by the setting's kind, what fills the value
 * side of the row. A highlighted setting is built twice, in its own section and in a panel near
 * the top. Mods fill their own blocks through a presenter handed in from outside. One dialog wraps
 * these contents and passes width changes on; another sets the game beside its template.
 */
#include "client/screens/settings_view/full_settings.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "client/chat/profile/mini_profile.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/create.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/mods/lua_script_host.hpp"
#include "client/ui/mods/mod_ui.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/links.hpp"
#include "engine/services/browser.hpp"
#include "shared/authority/local/local_host.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/errors/exception_report.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/script_error.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/tournaments/tournament.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/notices/game_or_tournament_settings_vm.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {
namespace {

/// What each bonus is worth in the game, or else as the settings override it, or else as the map has it.
Dictionary<BonusIDType, int> BonusValuesOf(const SettingsPanelData& data) {
    // The map's own bonuses decide which entries exist, so an override for a bonus that the map
    // lacks is ignored. A bonus that the map puts at 5 and the settings at 8 comes out as 8 when
    // there is no game; with a game, its BonusValue is taken whatever the other two say.
    Dictionary<BonusIDType, int> values;
    for (const BonusDetails& bonus : Values(data.Map.Bonuses)) {
        const auto overridden = data.Settings.OverriddenBonuses.find(bonus.ID);
        values[bonus.ID] = data.GameDetailsOpt ? data.GameDetailsOpt->BonusValue(bonus.ID)
                           : overridden != data.Settings.OverriddenBonuses.end() ? overridden->second
                                                                                 : bonus.Amount;
    }
    return values;
}

using namespace engine;

/// Black, which reads on the yellow band of a highlighted setting where the theme's light text does not.
constexpr Color kHighlightText{0, 0, 0, 1};
/// The map of the settings, larger than a list row's thumbnail: it is the first thing a player looks at.
constexpr float kMapWidth = 120;
/// The help button beside a caption, which a blank of the same size stands for where there is no help, so that the
/// values stay in one column.
constexpr float kWikiButtonSize = 25;

Node WikiButton(std::string_view page) {
    const std::string url = page.empty() ? std::string() : ZkUtility::WikiURL(page);
    // Without a wiki the page cannot be shown; the space keeps the rows in line.
    if (!Utility::CanOpen(url)) {
        return Blank().Size(kWikiButtonSize);
    }
    return IconButton("help", [url] { engine::Browser::Open(url); }).Tint(Theme::kAccent).Size(kWikiButtonSize);
}

Node Value(const std::string& text, bool highlighted) {
    Node label = Paragraph(RichTextUtility::Literal(text)).Grow();
    return highlighted ? label.Tint(kHighlightText) : label;
}

Node ActionButton(const std::string& text, std::function<void()> action) {
    return SecondaryButton(text, std::move(action)).Small();
}

std::vector<SettingIcon> IconsOf(const SettingsPanelData& data) {
    return SettingsIcons::IconsOf(data.Settings, &data.Map, std::nullopt, data.SinglePlayer());
}

/// What the value of a setting is shown with: the row that it fills, beside the setting's caption.
struct ValueContext {
    StackRef Stack;
    // Borrowed, like Setting, Row and TemplateClicked, for the length of one MakeSettingControl
    // call. A button's action runs later, so it must capture copies of what it needs and not this
    // context.
    const SettingsPanelData& Data;
    const GameSettingInfo& Setting;
    Object& Row;
    bool Highlighted;
    /// The copy of the setting in the section of highlighted settings.
    bool InHighlightedSection;
    const std::function<void()>& TemplateClicked;

    std::string Text() const { return Setting.SettingsPanelValue(Data); }
    Node Plain(const std::string& text) const { return Value(text, Highlighted); }
};

/// A row of the registry from a kind of setting to what shows its value. It fills the row, and answers what goes
/// below it at the whole width of the list, if anything.
using ValueRow = std::function<std::optional<Node>(const ValueContext&)>;

std::optional<Node> PlainValue(const ValueContext& at) {
    at.Plain(at.Text()).AddTo(at.Row);
    return std::nullopt;
}

/// One row for each kind of setting.
const Dictionary<GameSettingInfoSpecial, ValueRow>& ValueRows() {
    using enum GameSettingInfoSpecial;
    // Built on the first call and shared by every panel afterwards, so a row here may hold no
    // state of one panel and takes everything from its context. MakeSettingControl looks kinds up
    // with at, which throws for a missing key, so a new kind needs an entry before a setting uses
    // it.
    static const Dictionary<GameSettingInfoSpecial, ValueRow> rows = {
        {None, PlainValue},
        {ValueOnly, PlainValue},
        {BigText,
         [](const ValueContext& at) -> std::optional<Node> {
             Blank().Grow().AddTo(at.Row);
             return Paragraph(RichTextUtility::Literal(at.Text()));
         }},
        {Map,
         [](const ValueContext& at) -> std::optional<Node> {
             // Picture fills this reference while the row is being built, so the image can be
             // requested only after that statement. The button copies the map and the bonus values
             // because it can be pressed long after the context has gone; the preview therefore
             // shows the values as they were when the row was built.
             ImageRef thumbnail;
             Row(Picture(thumbnail).Size(kMapWidth, kMapWidth / Theme::kThumbnailAspect).Radius(Theme::kControlRadius),
                 Column(at.Plain(at.Text()),
                        ActionButton("View Map",
                                     [stack = at.Stack, map = std::make_shared<const MapDetails>(at.Data.Map),
                                      values = BonusValuesOf(at.Data)] {
                                         Open::MapPreviewOf(stack, map, [values](const BonusDetails& bonus) {
                                             const auto found = values.find(bonus.ID);
                                             return std::to_string(found == values.end() ? bonus.Amount
                                                                                         : found->second);
                                         });
                                     })))
                 .Gap(Theme::kItemGap)
                 .Grow()
                 .AddTo(at.Row);
             ShowFogMapImage(*thumbnail, at.Data.Settings.MapID, at.Data.Map.VisionRevision);
             return std::nullopt;
         }},
        {Template,
         [](const ValueContext& at) -> std::optional<Node> {
             if (GameOrTournamentSettingsVM::CanViewTemplate(at.Data)) {
                 Row(ActionButton(at.Text(), at.TemplateClicked)).Grow().AddTo(at.Row);
             } else {
                 at.Plain(at.Text()).AddTo(at.Row);
             }
             return std::nullopt;
         }},
        {OpenSeatPrerequisites,
         [](const ValueContext& at) -> std::optional<Node> {
             // The View button hangs on this text being exactly "None", so a change to that
             // wording in SettingsPanelValue has to be made here too. The prerequisites come from
             // another function and are worked out now, not on the click.
             const std::string text = at.Text();
             const Node block = Column(at.Plain(text)).Gap(Theme::kTightGap).Grow();
             if (text != "None") {
                 ActionButton("View", [stack = at.Stack,
                                       prerequisites = GameSettingInfo::OpenSeatPrerequisiteText(at.Data)] {
                     ScrollableTextDialog::Init(stack, prerequisites);
                 }).AddTo(block.Get());
             }
             block.AddTo(at.Row);
             return std::nullopt;
         }},
        {Tournament,
         [](const ValueContext& at) -> std::optional<Node> {
             const Node block = Column(at.Plain(at.Text())).Gap(Theme::kTightGap).Grow();
             // Both tests are needed: a panel shown without a game has no GameOpt, and a game may
             // have no tournament to open.
             if (at.Data.GameOpt && at.Data.GameOpt->TournamentID) {
                 ActionButton("View Tournament", [stack = at.Stack, id = *at.Data.GameOpt->TournamentID] {
                     Open::Tournament(stack, id);
                 }).AddTo(block.Get());
             }
             block.AddTo(at.Row);
             return std::nullopt;
         }},
        {CustomScenario,
         [](const ValueContext& at) -> std::optional<Node> {
             const SettingsPanelData& data = at.Data;
             // The second test also guards the dereference of CustomScenario below. When either
             // fails, the words stand alone, with no button and no warning beneath.
             if (!GameOrTournamentSettingsVM::CanViewCustomScenario(data) || !data.Settings.CustomScenario) {
                 at.Plain("Custom Scenario").AddTo(at.Row);
                 return std::nullopt;
             }
             // The viewer keeps its own copy of the game, which shares the game's settings and map.
             std::shared_ptr<const GameZk> gameOpt =
                 data.GameDetailsOpt ? std::make_shared<const GameZk>(*data.GameDetailsOpt) : nullptr;
             Row(ActionButton("Custom Scenario",
                              [stack = at.Stack, map = std::make_shared<const MapDetails>(data.Map),
                               scenario = *data.Settings.CustomScenario, gameOpt = std::move(gameOpt)] {
                                  Open::CustomScenarioViewer(stack, map, scenario, gameOpt);
                              }))
                 .Grow()
                 .AddTo(at.Row);
             return Notice(std::string(GameSettingInfo::CustomScenarioWarningText), Tone::Warning);
         }},
        {Host,
         [](const ValueContext& at) -> std::optional<Node> {
             // The starter's record is dereferenced next, and a game that is present must know its
             // StartedBy, since the blacklist check further down dereferences that. With no game
             // the second assertion passes, because the blacklist icon is then skipped.
             Assert::Fatal(at.Data.Settings.StartedByInfo != nullptr, "info is null");
             Assert::Fatal(!at.Data.GameOpt || at.Data.GameOpt->StartedBy.has_value(),
                           "StartedBy does not have a value");
             const PlayerInfo2& host = *at.Data.Settings.StartedByInfo;
             const Node block = Row().Gap(Theme::kTightGap).Align(Alignment::MiddleLeft).Grow();
             MiniProfile::AddClanOpt(at.Stack, host.ClanOpt, block.Get());
             Node name = Line(RichTextUtility::Literal(host.Name)).Named("HostName");
             (at.Highlighted ? name.Tint(kHighlightText) : name).AddTo(block.Get());
             // The compact record's `Reserved` is the host's membership.
             if (host.Reserved) {
                 MiniProfile::AddMemberIcon(block.Get());
             }
             if (at.Data.GameOpt && ConfigurationVM::Settings().IsPlayerBlacklisted(*at.Data.GameOpt->StartedBy)) {
                 MiniProfile::AddBlacklistIcon(block.Get());
             }
             block.AddTo(at.Row);
             return std::nullopt;
         }},
        {OverriddenBonuses,
         [](const ValueContext& at) -> std::optional<Node> {
             Blank().Grow().AddTo(at.Row);
             const Node list = Column().Gap(Theme::kTightGap);
             const Player* player = SignIn::CurrentPlayerOpt();
             for (const BonusDetails* bonus : at.Data.OverriddenBonuses()) {
                 const bool flagged = player && GameSettingInfo::IsOverrideHighlighted(*player, at.Data, *bonus);
                 // The highlighted section lists just the flagged overrides, while the ordinary
                 // section lists them all and colours the flagged ones. With three overrides of
                 // which one is flagged, the ordinary copy has three lines and the highlighted
                 // copy one.
                 if (at.InHighlightedSection && !flagged) {
                     continue;
                 }
                 Node line =
                     Caption(RichTextUtility::Literal(GameSettingInfo::MakeOverriddenBonusString(at.Data, *bonus)))
                         .Centered();
                 if (flagged) {
                     line = Column(line.Tint(kHighlightText))
                                .Background(FullSettingsContents::kHighlightColor)
                                .Radius(Theme::kSmallRadius);
                 }
                 line.AddTo(list.Get());
             }
             return list;
         }},
    };
    return rows;
}

}  // namespace

// What mods show of their settings.

std::string ModSettingsFailedText(const std::string& modName, const std::exception& error) {
    // The cast yields null for an exception that carries no script details, and the text then ends
    // with what() and no call stack.
    const auto* details = dynamic_cast<const ScriptErrorDetails*>(&error);
    std::string text = fmt::format("Sorry, the mod \"{}\" failed.  Error: \n{}", modName,
                                   details ? details->DecoratedMessage() : std::string(error.what()));
    if (details) {
        // An empty call stack adds no line break. For the message "bad index" and the frames "a"
        // and "b", the apology is followed by three lines: bad index, a, b.
        if (const std::vector<std::string> stack = details->CallStack(); !stack.empty()) {
            text += fmt::format("\n{}", fmt::join(stack, "\n"));
        }
    }
    return text;
}

void ShowModSettingsFailed(Object& container, const std::string& modName, const std::exception& error) {
    // The mod may have built some controls before it failed, so the block is emptied first and the
    // message stands alone.
    ReplaceChildren(container);
    Paragraph(RichTextUtility::Literal(ModSettingsFailedText(modName, error)))
        .Tint(Theme::kDanger)
        .Named("ModSettingsFailed")
        .AddTo(container);
}

std::shared_ptr<LuaScriptHost> ModScriptOutsideGame(const Mod& mod) {
    // Printed lines go to the local mod log under the mod's ID. Both actions capture by value, the
    // ID in one and the files in the other, so neither refers back to the Mod that was passed in.
    return std::make_shared<LuaScriptHost>(mods::LuaScriptOptions{
        .LinePrinted = [modID = mod.ID](const std::string& line) { LocalHost::ModLogHandler(modID, line); },
        .GetExternalFile =
            [files = mod.CodeFiles()](const std::string& filename) {
                const auto file = files.find(filename);
                if (file == files.end()) {
                    throw ScriptError(fmt::format("The mod has no file {}", filename));
                }
                return file->second.Code;
            },
    });
}

ModSettingsPresenter ScriptedModSettings(StackRef stack, Object& genericContainer,
                                         Dictionary<ModIDType, ModGame> settingsMods, ModScriptFactory createScript) {
    // An interface lives as long as the block it built: the controls that a mod made call back into it. The view may be
    // opened many times from one panel, so the interfaces of blocks that have gone are dropped.
    using Shown = std::vector<std::pair<Handle<Object>, std::unique_ptr<ModUI>>>;
    // The presenter gets copied, as when FullSettingsDialog hands its own to the contents, and a
    // vector of unique_ptr cannot be. The shared pointer makes the lambda copyable and has its
    // copies work on one list, which lasts until the last of them goes.
    auto shown = std::make_shared<Shown>();
    return [stack, generic = ObjectRef(genericContainer), settingsMods = std::move(settingsMods),
            createScript = std::move(createScript), shown](const Mod& mod, Object& container) {
        ModUISource source{.Name = mod.Name, .ID = mod.ID.GetValue()};
        for (const auto& [name, file] : mod.CodeFiles()) {
            source.CodeFiles.insert_or_assign(name, file.Code);
        }
        if (const auto entry = settingsMods.find(mod.ID); entry != settingsMods.end()) {
            source.Stored.SettingsSerializedOpt = entry->second.SettingsSerialized;
        }
        // The sweep runs at the start of each presentation, so the interfaces of a closed panel
        // stay until the next mod is presented or the presenter itself goes.
        std::erase_if(*shown, [](const auto& entry) { return !entry.first; });
        // Created outside the try because the handler asks it what kind of error was thrown. An
        // exception from the factory itself therefore goes straight to the caller.
        const std::shared_ptr<LuaScriptHost> script = createScript(mod);
        try {
            // The generic container may have gone since the presenter was made; the mod's own
            // block then stands in for it.
            auto modUI = std::make_unique<ModUI>(stack, script, source, generic ? *generic : container);
            modUI->Invoke(std::string(ToString(ModHook::Client_PresentSettingsUI)), container);
            // Reached only when the hook has returned. If it throws, modUI is destroyed on the way
            // to the handler and no entry is kept, so a failed mod leaves just its message.
            shown->emplace_back(Handle<Object>(container), std::move(modUI));
        } catch (const std::exception& error) {
            // An error that the script host does not recognise as the interpreter's is passed on,
            // so that a fault in the program is not shown to the player as the mod's.
            if (!script->IsInterpreterError(error)) {
                throw;
            }
            ShowModSettingsFailed(container, mod.Name, error);
        }
    };
}

// The view.

FullSettingsContents::FullSettingsContents(StackRef stack, Object& genericContainer, SettingsPanelData data,
                                           ModSettingsPresenter presentModSettingsOpt)
    : _stack(StackOf(stack)),
      _genericContainer(genericContainer),
      _data(data),
      _presentModSettingsOpt(std::move(presentModSettingsOpt)) {}

void FullSettingsContents::Spacer() {
    Space(Theme::kItemGap).AddTo(*_mainContainer);
}

// The order of calls is the layout: each helper appends to _mainContainer, so moving a call moves
// its section. The container and the highlighted panel have to be set before the first section,
// because AddSetting writes to both.
void FullSettingsContents::Init(Object& mainContainer, float width) {
    _mainContainer = mainContainer;
    _highlightedPanel = Column().Gap(Theme::kTightGap).Get();
    if (_data.TournamentOpt) {
        AddSection(SettingsPanelCategory::Tournament,
                   ZkUtility::ToFriendlyStringSettingsPanelCategory(SettingsPanelCategory::Tournament, true));
        Spacer();
    }
    for (const GameSettingInfo& setting : GameSettingInfo::All()) {
        if (setting.Category == SettingsPanelCategory::Header) {
            AddSetting(setting);
        }
    }
    // AddLink asserts that there is a game or a tournament to link to, and this test meets that
    // precondition. A single-player panel gets no link.
    if (!_data.SinglePlayer() && (_data.GameDetailsOpt || _data.TournamentOpt)) {
        AddLink();
    }
    Spacer();
    AddHeader("Highlighted Settings", std::nullopt, "Setting highlight");
    // The panel takes its place here before it is complete. The sections below keep adding their
    // highlighted rows to it, and those rows appear at this point in the list.
    Node(*_highlightedPanel).AddTo(*_mainContainer);
    Spacer();
    AddSection(SettingsPanelCategory::Basic, "Basic");
    Spacer();
    const auto boot = GameSettingInfo::All();
    // AddSection writes its heading even when none of its settings applies, so this section is
    // tested first, with the same Include that AddSetting uses.
    if (std::ranges::any_of(boot, [&](const GameSettingInfo& s) {
            return s.Category == SettingsPanelCategory::BootSurrender && s.Include(_data);
        })) {
        AddSection(SettingsPanelCategory::BootSurrender, "Boot / Surrender");
        Spacer();
    }
    AddSection(SettingsPanelCategory::InitialDistribution, "Initial Territory Distribution");
    Spacer();
    AddScenarios();
    AddSection(SettingsPanelCategory::Cards, "Cards");
    Spacer();
    AddSection(SettingsPanelCategory::Army, "Armies");
    Spacer();
    AddMods();
    // This has to follow the last call that can highlight a setting: asked any earlier, it could
    // put None above rows that arrive later.
    if (_highlightedPanel->ChildCount() == 0) {
        Caption("None").Centered().Named("None").AddTo(*_highlightedPanel);
    }
    RefreshLayout(width, "Init");
}

void FullSettingsContents::AddHeader(const std::string& caption, std::optional<SettingsPanelCategory> category,
                                     std::optional<std::string> wikiPage) {
    const Node header = Row(Heading(caption)).Align(Alignment::MiddleCenter).Gap(Theme::kTightGap);
    if (wikiPage) {
        WikiButton(*wikiPage).AddTo(header.Get());
    }
    if (category) {
        // IconsOf answers for the settings as a whole, and the heading takes the icons of its own
        // category. A heading given no category, such as Scenarios, gets none.
        for (const SettingIcon& icon : IconsOf(_data)) {
            if (icon.Category == *category) {
                SettingsIcons::CreateIcon(_stack, icon, _data.SinglePlayer()).AddTo(header.Get());
            }
        }
    }
    header.AddTo(*_mainContainer);
}

void FullSettingsContents::AddSection(SettingsPanelCategory category, const std::string& caption) {
    AddHeader(caption, category, std::nullopt);
    for (const GameSettingInfo& setting : GameSettingInfo::All()) {
        if (setting.Category == category) {
            AddSetting(setting);
        }
    }
}

void FullSettingsContents::AddSetting(const GameSettingInfo& setting) {
    if (!setting.Include(_data)) {
        return;
    }
    const Player* player = SignIn::CurrentPlayerOpt();
    const bool highlighted = player && setting.IsHighlighted(*player, _data);
    const auto templateClicked = _lifetime.Bind([this] { TemplateClicked(); });
    MakeSettingControl(_stack, _data, setting, *_mainContainer, highlighted, false, _leftColumnLayouts, templateClicked,
                       *_genericContainer);
    // The second copy registers its caption in the same list as the first, so RefreshLayout keeps
    // both in step. The flag for the highlighted section matters to the overridden bonuses, whose
    // list is shorter there.
    if (highlighted) {
        MakeSettingControl(_stack, _data, setting, *_highlightedPanel, true, true, _leftColumnLayouts, templateClicked,
                           *_genericContainer);
    }
}

Node FullSettingsContents::MakeSettingControl(StackRef stack, const SettingsPanelData& data,
                                              const GameSettingInfo& setting, Object& mainContainer, bool isHighlighted,
                                              bool isHighlightedSection,
                                              std::vector<Handle<LayoutElement>>& leftColumnLayouts,
                                              const std::function<void()>& templateClicked, Object& genericContainer) {
    // Its dialogs are popups, which go over everything.
    (void)genericContainer;
    // A ValueOnly setting keeps an empty caption, so the order of caption, help button and value
    // holds in its row. That caption is not registered for the column width, which leaves its room
    // to the value.
    const bool valueOnly = setting.Special == GameSettingInfoSpecial::ValueOnly;
    Node caption = Caption(valueOnly ? std::string() : std::string(setting.SettingsPanelDescription) + ":")
                       .RightAligned()
                       .Tint(isHighlighted ? kHighlightText : Theme::kMutedText);
    const Node row = Row(caption, WikiButton(setting.WikiPage)).Gap(Theme::kTightGap).Align(Alignment::UpperCenter);
    if (isHighlighted) {
        row.Background(kHighlightColor).Radius(Theme::kSmallRadius);
    }
    if (!valueOnly) {
        leftColumnLayouts.emplace_back(caption.Get().GetOrAdd<LayoutElement>());
    }
    const ValueContext at{.Stack = stack,
                          .Data = data,
                          .Setting = setting,
                          .Row = row.Get(),
                          .Highlighted = isHighlighted,
                          .InHighlightedSection = isHighlightedSection,
                          .TemplateClicked = templateClicked};
    // The value is put into the row before the row joins the list, and what the call returns is
    // added after the row, which places it directly beneath.
    const std::optional<Node> below = ValueRows().at(setting.Special)(at);
    row.AddTo(mainContainer);
    if (below) {
        below->AddTo(mainContainer);
    }
    return row;
}

void FullSettingsContents::AddLink() {
    Assert::Fatal(_data.GameDetailsOpt || _data.TournamentOpt, "No game or tournament");
    const std::string root = ConfigurationVM::Settings().HttpRoot;
    // The game wins when both it and a tournament are present. HttpRoot is joined to the path with
    // nothing between them, so it has to end with a slash.
    const std::string link = _data.GameDetailsOpt
                                 ? fmt::format("{}MultiPlayer?GameID={}", root, _data.GameDetailsOpt->ID)
                                 : fmt::format("{}MultiPlayer/Tournament?ID={}", root, _data.TournamentOpt->ID);
    InputFieldRef field;
    Row(Caption("Link").RightAligned(), Blank().Size(kWikiButtonSize), TextField(field).Grow())
        .Gap(Theme::kTightGap)
        .AddTo(*_mainContainer);
    field->SetText(link);
    field->SetReadOnly(true);
    field->Owner().Add<CopyToClipboardOnSelect>();
}

void FullSettingsContents::AddScenarios() {
    const GameZk* game = _data.GameDetailsOpt;
    // Returning before the heading also skips the closing spacer, so a panel without this section
    // does not get a double gap before Cards.
    if (!game || !_data.Map.IsScenarioDistribution(_data.Settings.DistributionModeID)) {
        return;
    }
    AddHeader("Scenarios", std::nullopt, std::nullopt);
    std::vector<const GamePlayer*> players;
    for (const auto& [id, player] : game->Players) {
        if (!ZkUtility::RemovedAtLobby(player.State)) {
            players.push_back(&player);
        }
    }
    // A stable sort keeps players of one scenario in the order in which they were read. Players A,
    // B and C with scenario IDs 2, 1 and 2 come out as B, A, C.
    std::ranges::stable_sort(players, {}, &GamePlayer::ScenarioID);
    for (const GamePlayer* player : players) {
        Caption(fmt::format("Scenario {}: {}", ScenarioDistribution::Label(player->ScenarioID),
                            RichTextUtility::Literal(player->DisplayName())))
            .Centered()
            .AddTo(*_mainContainer);
    }
    Spacer();
}

void FullSettingsContents::AddMods() {
    AddHeader("Mods", SettingsPanelCategory::Mods, "Mods");
    if (_data.Settings.Mods.empty()) {
        Caption("None").Centered().AddTo(*_mainContainer);
        return;
    }
    for (const auto& [id, entry] : _data.Settings.Mods) {
        // Stays null when the panel has no list of mods or the list lacks this ID. The row then
        // reads "(deleted)" and gets neither the info button nor a settings block.
        const Mod* mod = nullptr;
        if (_data.Mods) {
            const auto found = _data.Mods->find(id);
            mod = found == _data.Mods->end() ? nullptr : &found->second;
        }
        const Node name = Line(mod ? RichTextUtility::Literal(mod->Name) : std::string("(deleted)"));
        const Node row = mod ? Row(name, ActionButton("Mod Info",
                                                      [stack = StackRef(_stack), info = ModInfo::Create(*mod),
                                                       container = _genericContainer] {
                                                          // The container is tested on the click because it
                                                          // may have gone by then. The info was made from the
                                                          // mod beforehand, so the action holds no pointer
                                                          // into the list of mods.
                                                          if (container) {
                                                              ModInfoDialog::Init(stack, info, *container);
                                                          }
                                                      }))
                             : Row(name);
        row.Align(Alignment::MiddleCenter).AddTo(*_mainContainer);
        if (mod && _presentModSettingsOpt && mod->HandlesHook(ModHook::Client_PresentSettingsUI)) {
            Object& own = Column()
                              .Gap(Theme::kItemGap)
                              .Hug(Placement::Center)
                              .Named("ModSettings_" + std::to_string(id.GetValue()))
                              .AddTo(*_mainContainer);
            // The block is already in the list when the presenter runs, so the mod's controls, or
            // the message about its failure, land beneath the mod's name.
            _presentModSettingsOpt(*mod, own);
        }
    }
}

void FullSettingsContents::RefreshLayout(float width, const std::string& debug) {
    Logging::Log("FullSettingsContents", "RefreshLayout width={} debug={}", width, debug);
    // Twenty units are set aside before halving, so a width of 620 gives a caption column of 300.
    // Giving the registered captions one width is what lines up the values beside them.
    const float column = (width - 20) * 0.5f;
    for (const Handle<LayoutElement>& caption : _leftColumnLayouts) {
        // A caption's row can be destroyed while this list still names it, so each handle is
        // tested before use.
        if (caption) {
            caption->SetMin(kHorizontal, column);
            caption->SetPreferred(kHorizontal, column);
        }
    }
}

void FullSettingsContents::TemplateClicked() {
    const auto templateID = _data.Settings.TemplateIDUsed;
    // With no template recorded there is nothing to fetch, and the dialog opens at once; its text
    // then says that the game came from no template.
    if (!templateID) {
        OpenTemplateDialog(nullptr, false);
        return;
    }
    Message::GetTemplateAsync(*templateID, false,
                              WaitDialogVM::During(_stack, "Getting template...", "GetTemplate",
                                                   _lifetime.Bind([this](Reply<std::optional<GameTemplate>> reply) {
                                                       // A missing template is an expected answer, so it is
                                                       // looked for before Require and leads to the
                                                       // dialog's wording for a deleted one. Other failures
                                                       // are left to Require.
                                                       if (reply.Is(ErrorTypes::GameTemplateKeyNotFound)) {
                                                           OpenTemplateDialog(nullptr, true);
                                                           return;
                                                       }
                                                       OpenTemplateDialog(&reply.Require(), false);
                                                   })));
}

void FullSettingsContents::OpenTemplateDialog(const GameTemplate* templateOpt, bool deleted) {
    // A repeated click closes the earlier dialog before a new one takes its place. The template
    // pointer may lead into a reply that ends with its callback, which is enough because the new
    // dialog's constructor copies what it points to.
    if (_templateDialogOpt) {
        _templateDialogOpt->CloseDialog();
    }
    _templateDialogOpt =
        ShowDialog<CreateGameWithTemplateDialog>(*_genericContainer, _stack, _data, templateOpt, deleted);
}

// The dialog around it.

FullSettingsDialog::FullSettingsDialog(StackRef stack, SettingsPanelData data,
                                       ModSettingsPresenter presentModSettingsOpt)
    : Dialog(stack), _data(data), _presentModSettingsOpt(std::move(presentModSettingsOpt)) {}

void FullSettingsDialog::Build() {
    // Building the window fills MainContainer, which Init is given below, so this has to come
    // first. The contents take the dialog's Owner as their generic container, and the template
    // dialog is opened on that.
    DialogWindow("Settings", Column().Gap(Theme::kItemGap).As(MainContainer)).Width(Theme::kWideDialogWidth);
    _content = std::make_unique<FullSettingsContents>(Stack(), Owner(), _data, _presentModSettingsOpt);
    _content->Init(*MainContainer, Theme::kWideDialogWidth);
}

void FullSettingsDialog::OnResized() {
    Dialog::OnResized();
    // The contents are null until Build has made them, hence the test. Init used the fixed dialog
    // width; from here on the container's real width less 10 counts, so a container of 650 gives
    // 640 and a caption column of 310.
    if (_content && MainContainer) {
        _content->RefreshLayout(MainContainer->RectTransform().Width() - 10, "OnRectTransformDiensionsChange");
    }
}

// Creating a game from its template.

CreateGameWithTemplateDialog::CreateGameWithTemplateDialog(StackRef stack, const SettingsPanelData& data,
                                                           const GameTemplate* templateOpt, bool templateWasDeleted)
    : Dialog(stack), _singlePlayer(data.SinglePlayer()), _deleted(templateWasDeleted) {
    // The game's settings become a template now, while the panel data is at hand, and the dialog
    // keeps the result instead of the data. It is made whether or not a template was passed in,
    // because Build offers this choice either way.
    _fromGame = std::make_unique<GameTemplate>(
        GameOrTournamentSettingsVM::CreateTemplateFromGame(data.Settings, data.GameDetailsOpt, data.Map));
    if (templateOpt) {
        _fromServer = std::make_unique<GameTemplate>(*templateOpt);
        if (data.GameDetailsOpt) {
            // A comparison needs the game's details. The game is written out as a template in the
            // same category as the server's, so that both sides have one shape; the result selects
            // the wording and the buttons in Build.
            GameTemplate ofGame = data.Settings.CreateTemplateFromGame(data.GameDetailsOpt, data.Map,
                                                                       templateOpt->TemplateCategory, true);
            // A game keeps its template's rules but not its description, which is no rule: a template that only
            // says something new of itself has not changed.
            ofGame.TemplateDescription = templateOpt->TemplateDescription;
            _changed = !TemplatesAreIdentical(
                *templateOpt, ofGame, {.NameAndPersonalMessage = true, .BootTimeSettings = true, .CoinSettings = true});
        }
    }
}

CreateGameWithTemplateDialog::~CreateGameWithTemplateDialog() = default;

std::string CreateGameWithTemplateDialog::Text(const GameTemplate* templateOpt, bool deleted, bool changed) {
    // The order of the tests matters: a deleted template arrives as a null pointer, just like a
    // game that had none, so the flag is read first to tell the two apart.
    if (deleted) {
        return "The template used to make this game has since been deleted. You can create a new game using the same "
               "settings as this game by clicking the button below.";
    }
    if (!templateOpt) {
        return "This game was not created from a template.  You can create a new game using the same settings as "
               "this game by clicking the button below.";
    }
    const std::string name = RichTextUtility::Literal(templateOpt->TemplateName);
    if (changed) {
        return fmt::format(
            "This game was created with the template \"{}\", however that template has changed since "
            "the game was made.  You can create a new game using this game's settings or the "
            "template's settings.",
            name);
    }
    return fmt::format(
        "This game was created with the template \"{}\".  You can create a game using this template by clicking the "
        "button below.",
        name);
}

void CreateGameWithTemplateDialog::Build() {
    // A template that is as the game has it is what the one button offers, in the words of the text above it.
    const bool asTheTemplateIs = _fromServer && !_deleted && !_changed;
    DialogWindow("Create a game like this", Paragraph({MainLabel, Text(_fromServer.get(), _deleted, _changed)}),
                 Actions(SecondaryButton(CreateGameFromTemplateBtn, "Use the template's settings"),
                         PrimaryButton(CreateGameFromGameBtn,
                                       asTheTemplateIs ? "Use this template" : "Use this game's settings")));
    // The template's button appears only when the template differs from the game. Its action
    // dereferences _fromServer, which the constructor fills just when a template was passed in, so
    // the button must stay hidden without one.
    CreateGameFromTemplateBtn->Owner().SetActive(_changed && !_deleted);
    CreateGameFromGameBtn->Clicked.Add(*this, [this] { Create(*_fromGame); });
    CreateGameFromTemplateBtn->Clicked.Add(*this, [this] { Create(*_fromServer); });
}

void CreateGameWithTemplateDialog::Create(const GameTemplate& from) {
    // The compliance check may revert settings in the template it is given, so it works on a clone
    // and the dialog's own template stays as it was. The callback holds the clone, the stack and
    // the mode by value, and not this, because the dialog is closed below and may be gone before
    // the player has answered.
    auto checked = std::make_shared<GameTemplate>(from.Clone());
    const StackRef stack = Stack();
    const CreateMode mode = _singlePlayer ? CreateMode::CustomSinglePlayerGame : CreateMode::MultiPlayer;
    // The player is asked before any setting they have not unlocked is reverted; the new game is their own, made
    // from no template, whichever settings it starts with.
    CreateVM::CheckFeatureCompliance(stack, checked, _singlePlayer, true, false, [stack, mode, checked](bool) {
        Open::CreateGameFromTemplate(stack, mode, *checked, true, false);
    });
    CloseDialog();
}

}  // namespace quorvel
