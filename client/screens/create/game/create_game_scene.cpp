/*
 * Builds the screen where a game, level or template is set up, and keeps one shared GameTemplate
 * in step with its controls. Open fetches the map before the screen exists; Build then lays out
 * the sections, connects their controls and fills them from the settings. Edits are written to the
 * shared settings, after which the Refresh methods redraw the rows and SetDirty records that the
 * settings differ from the template. Settings pages work on the same object, so their changes are
 * found by comparison with a snapshot when they close. Starting a game commits the coins and the
 * mega-game size first, then hands over to the main view-model, which answers through the
 * callbacks set in BindMainScreen.
 */
#include "client/screens/create/game/create_game_scene.hpp"

#include <utility>

#include <fmt/format.h>

#include "client/live/game_root.hpp"
#include "client/platform/logging/logging.hpp"
#include "client/platform/openers/maps.hpp"
#include "client/platform/openers/tournaments.hpp"
#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/create/game/create_game_rows.hpp"
#include "client/screens/create/maps/map_browser_scene.hpp"
#include "client/screens/create/players/manage_players_scene.hpp"
#include "client/screens/create/settings/customize_settings_scene.hpp"
#include "client/screens/create/teams/change_ai_type_scene.hpp"
#include "client/screens/create/teams/configure_teams_dialog.hpp"
#include "client/screens/create/templates/load_template_scene.hpp"
#include "client/screens/create/templates/save_template_scene.hpp"
#include "client/screens/scenarios/custom_scenario_editor.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/table.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/utility/text.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/web/links.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_player.hpp"
#include "shared/model/game/game_texts.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/settings/coins.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/settings/player_invite.hpp"
#include "shared/model/settings/settings_equality.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/viewmodels/caches/map_details_cache.hpp"
#include "shared/viewmodels/create/create_coins.hpp"
#include "shared/viewmodels/create/create_vm.hpp"
#include "shared/viewmodels/create/main_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/customize_settings_screen_vm.hpp"
#include "shared/viewmodels/create/settings_pages/special_settings.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;
using RichTextUtility::Literal;

namespace {

constexpr float kThumbnailWidth = 120;
constexpr float kThumbnailAspect = 1.6f;

/// A level opens here only once it is saved, from the list of one's levels, so it is always edited.
std::string SceneName(CreateMode mode) {
    switch (mode) {
        case CreateMode::MultiPlayer: return "Create Multi-Player Game";
        case CreateMode::CustomSinglePlayerGame: return "Custom Game";
        case CreateMode::SinglePlayerLevel: return "Edit Level";
        // Modes without a title of their own, such as Tournament, get the plain word.
        default: return "Create";
    }
}

/// The text of an invite in the list of players: who it is, after the slot of a scenario.
std::string InviteeName(const PlayerInvite& invite) {
    // The fixed markers for seats are tested before ids, cached names and e-mail addresses, so a
    // marker is never looked up as a player. The result is rich text: the italics here are markup,
    // while names and addresses pass through Literal so that characters in them are not read as
    // tags.
    const Player* me = SignIn::CurrentPlayerOpt();
    const auto& cache = CreateVM::InviteeNames();
    std::string text;
    if (invite.InviteString == PlayerInvite::LocalNonSignedInPlayer) {
        text = "You";
    } else if (invite.InviteString == PlayerInvite::OpenSeat) {
        text = "<i>(Open Seat)</i>";
    } else if (invite.InviteString == PlayerInvite::AIPlayer) {
        // The signed-in player is recognised by the decimal text of their id, which is what an
        // invite string holds for them. The test of me comes first because it is null when nobody
        // is signed in.
        text = "<i>AI</i>";
    } else if (me && invite.InviteString == std::to_string(me->ID.GetValue())) {
        text = Literal(me->DisplayName(me->ID));
    } else if (const auto found = cache.find(invite.InviteString); found != cache.end()) {
        text = Literal(found->second);
    } else if (PlayerInvite::IsEmailAddress(invite.InviteString)) {
        // Someone invited by e-mail has no name yet: the address is what their bubble shows too.
        text = Literal(invite.InviteString);
    } else {
        text = "(unknown player)";
    }
    // The slot goes before the finished text, so an AI with a slot reads as the slot's text, a
    // colon and the italic AI. Without a slot the text stands alone.
    return invite.Slot ? ZkUtility::SlotText(*invite.Slot) + ": " + text : text;
}

/// Against the computer a lone player gets opponents. A game made from nothing gets its player first.
void AddAIsIfNeeded(CreateVM& create) {
    std::vector<PlayerInvite>& invites = create.BuildingSettings->InvitedPlayers;
    // Only an empty list gets the local seat, so players that a template brought along are left as
    // they are.
    if (create.Mode == CreateMode::CustomSinglePlayerGame && invites.empty()) {
        invites.push_back({.InviteString = PlayerInvite::LocalNonSignedInPlayer});
    }
    // Runs in every mode; it is only the seat above that this function limits to custom games. It
    // has to follow the seat, so that the AIs are added to a list that already has its player.
    create.AddSPEAIsIfNeeded();
}

// The label, button and icon strip are taken by reference because the screen keeps them as members
// and uses them after the page is built: to set the summary, to attach the click and to swap the
// icons.
Node SummaryRow(std::string icon, std::string title, LabelRef& label, ButtonRef& change, ObjectRef& icons) {
    return ListRow(IconTile(std::move(icon)),
                   Column(Titled(std::move(title), {label, ""}), Wrap().Gap(Theme::kTightGap).As(icons))
                       .Gap(Theme::kTightGap)
                       .Grow(),
                   SecondaryButton(change, "Change").Small());
}

/// "Team Game", with the size of random teams; nothing when nobody plays on a team.
std::optional<std::string> TeamsText(const GameTemplate& settings) {
    const bool anyTeam = std::ranges::any_of(
        settings.InvitedPlayers, [](const PlayerInvite& invite) { return invite.Team != PlayerInvite::NoTeam; });
    // Teams come either from a random split or from a team set on an invite. With a split of 0 and
    // every invite on NoTeam the result is empty; a split of 2 gives "Team Game (random teams of
    // 2)"; a split of 0 with one invite on a team gives "Team Game".
    if (settings.AtStartDivideIntoTeamsOf == 0 && !anyTeam) {
        return std::nullopt;
    }
    return settings.AtStartDivideIntoTeamsOf >= 1
               ? fmt::format("Team Game (random teams of {})", settings.AtStartDivideIntoTeamsOf)
               : std::string("Team Game");
}

}  // namespace

// Works on a copy of the given template, or of the default one if none is given, and shows the
// screen only once the map has arrived. The constructor can therefore count on a map, and until
// then nothing is pushed.
void CreateGame::Open(StackRef stack, CreateMode mode, const GameTemplate* initialTemplateOpt,
                      bool initialTemplateHasBeenCustomized, bool editTemplateMode) {
    // The settings are held by a shared pointer because the callback below, the screen and its
    // view-model all refer to the same object, and the callback may run after Open has returned.
    // Cloning keeps the caller's template free of the edits made here.
    auto settings = std::make_shared<GameTemplate>(
        initialTemplateOpt ? initialTemplateOpt->Clone()
                           : BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone());
    // The description belongs to the built-in template, not to a game the player starts from its
    // defaults.
    if (!initialTemplateOpt) {
        settings->TemplateDescription.clear();
    }
    MapDetailsCacheManager::TryGetMapWaiting(
        stack, "Getting map...", settings->MapID,
        [=](std::shared_ptr<const MapDetails> map) {
            // A mode of another map gives way to this one's own.
            if (std::ranges::find(DistributionMode::BuiltInDistributionModes, settings->DistributionModeID) ==
                    DistributionMode::BuiltInDistributionModes.end() &&
                !map->DistributionModes.contains(settings->DistributionModeID)) {
                settings->DistributionModeID = map->DefaultDistributionMode;
            }
            // The captured template pointer is only compared with null here and must not be
            // dereferenced: the caller's template may be gone by the time the map arrives. The
            // cloned settings carry its content instead.
            MakeScreen<CreateGame>(stack, mode, settings, std::move(map), initialTemplateHasBeenCustomized,
                                   editTemplateMode, initialTemplateOpt != nullptr)
                .Push();
        },
        MapDetailsCacheManager::Raise);
}

// Prepares the state but touches no control, since those come into being in Build. The view-model
// gets the same settings pointer as the screen, so a write through either is seen by both.
CreateGame::CreateGame(StackRef stack, CreateMode mode, std::shared_ptr<GameTemplate> settings,
                       std::shared_ptr<const MapDetails> map, bool customized, bool editTemplateMode, bool fromTemplate)
    : Screen(std::move(stack), SceneName(mode)),
      BuildingSettings(std::move(settings)),
      Mode(mode),
      _createVM(std::make_unique<CreateVM>()),
      _mainVM(std::make_unique<MainScreenVM>()),
      _map(std::move(map)),
      _editTemplateMode(editTemplateMode),
      _fromTemplate(fromTemplate) {
    _createVM->Mode = mode;
    _createVM->Stack = Stack();
    _createVM->BuildingSettings = BuildingSettings;
    _createVM->TemplateCustomized = customized;
    // Hands out the main view-model on request instead of storing a pointer to it. The screen
    // keeps ownership.
    _createVM->Main = [this] { return _mainVM.get(); };
    // A template's seat for whoever plays at the device is, in a game between people, the signed-in player's: the
    // players' page shows them by name, rather than as an invitation to the stand-in's address. The default settings
    // have such a seat too.
    if (!_createVM->IsSinglePlayer()) {
        CreateVM::ReplaceLocalPlayer(*BuildingSettings);
    }
}

// Defined here, where the view-model headers are included, because deleting through a unique_ptr
// needs the complete type.
CreateGame::~CreateGame() = default;

// The order matters. The page comes first because it creates the controls that the later steps
// use. Listeners and coin ranges follow, then the template's values, and the refreshes come last,
// when the settings, the seats and the boxes are final.
void CreateGame::Build() {
    const bool level = Mode == CreateMode::SinglePlayerLevel;
    // A template opened to be edited starts nothing, so its page has no bar of actions at the foot.
    ScreenPage(
        // It scrolls with the page, so that nothing is cut off under a fixed line.
        Caption(HeaderLabel, ""), NameAndMessageSection(), CoinSection(), PlayersSection(), TemplateSection(),
        SettingsSection(),
        _editTemplateMode ? Fragment()
                          : Footer(PrimaryButton(CreateGameBtn, level ? "Save and Play" : "Start Game").Default()));

    HeaderLabel->SetText(_editTemplateMode ? "Edit Template" : level ? "Edit Level" : "Choose the rules, then start");
    // The level's header says what its title says already.
    HeaderLabel->Owner().SetActive(HeaderLabel->Text() != SceneName(Mode));
    // In template mode an empty fragment took the footer's place, so there is no button to attach
    // to.
    if (CreateGameBtn) {
        CreateGameBtn->Clicked.Add([this] { CreateGameClicked(); });
    }
    BindMainScreen();
    ListenToNameAndMessage();
    ListenToPlayers();
    ListenToTemplates();
    ListenToSettingsRows();

    // Ranges and the links between sliders and boxes have to be in place before NewTemplateLoaded
    // writes the template's fee and extra coins into those boxes.
    InitCoins();
    // Comes before anything is shown from the settings, because it may exchange the settings
    // object itself and change its seats.
    if (_fromTemplate) {
        StartFromTemplate();
    }
    NewTemplateLoaded();
    AddAIsIfNeeded(*_createVM);
    RefreshMap();
    RefreshAll();
    // Passes the flag's present value back in: the point is to draw the template line and the
    // buttons that depend on it, not to change the state.
    SetDirty(TemplateCustomized());
}

// Runs the view-model's own start on the template. Its callback reports whether settings were
// taken back; if so, they no longer match the template and the rows have to be drawn again.
void CreateGame::StartFromTemplate() {
    // The template's seats are fitted to the mode: against the computer only the AIs and one seat for the player
    // stay, and a player named twice is named once. What the player has not unlocked is reverted after saying which,
    // at once rather than only once the game is started.
    _createVM->Start(BuildingSettings.get(), TemplateCustomized(), Bind([this](bool anythingReverted) {
                         if (anythingReverted) {
                             SetDirty(true);
                             RefreshAll();
                         }
                     }));
    // Takes over whichever object the view-model holds after Start, so that the screen and the
    // view-model go on editing one and the same template.
    BuildingSettings = _createVM->BuildingSettings;
}

// One pair of boxes serves both purposes: name and message of a game, or name and description of a
// level. In a custom single-player game the section is hidden but still built, so the listeners
// can be attached to its boxes in every mode.
Node CreateGame::NameAndMessageSection() {
    const bool level = Mode == CreateMode::SinglePlayerLevel;
    return Section({}, CardPanel(FormRow(level ? "Level Name" : "Game name", TextField(GameNameBox)),
                                 FormRow(level ? "Level Description" : "Personal message",
                                         TextArea(PersonalMessageBox, "Optional", 2)),
                                 Caption({PersonalMessageHeaderLabel, ""}).Hidden(true)))
        .As(TopSectionContainer)
        .Hidden(Mode == CreateMode::CustomSinglePlayerGame);
}

// The slider ends given here are provisional, the entry fee even having the same minimum and
// maximum. InitCoins sets the real ranges, which depend on the player's coins, and decides whether
// the section is shown at all.
Node CreateGame::CoinSection() {
    return Section(
               "Coins",
               CardPanel(SwitchRow(FreeToggle, "Free game", "No entry fee to join the game").As(FreeToggleContainer),
                         Column(FormRow("Entry fee", Row(SliderBar(EntryFeeSlider, GameCoinStructure::MinEntryFee,
                                                                   GameCoinStructure::MinEntryFee)
                                                             .Grow(),
                                                         NumberField(EntryFeeBox))
                                                         .Gap(Theme::kItemGap)))
                             .As(EntryFeeContainer),
                         FormRow("Extra coins for the prize",
                                 Row(SliderBar(ExtraCoinsSlider, 0, 100).Grow(), NumberField(ExtraCoinsBox))
                                     .Gap(Theme::kItemGap)),
                         Paragraph(CoinStatusLabel, "")))
        .As(CoinsSection);
}

// Holds one container for each way of inviting, of which only the direct one is visible at first;
// RefreshPlayers shows the one matching the chosen radio button. Outside multi-player games the
// choice is hidden, so the direct container stays.
Node CreateGame::PlayersSection() {
    const bool level = Mode == CreateMode::SinglePlayerLevel;
    const bool multiPlayer = Mode == CreateMode::MultiPlayer;
    return Section(
        "Players",
        CardPanel(
            Row(Subheading(PlayersHeaderText, "").Grow(), Wrap().Gap(Theme::kTightGap).As(PlayerIcons)),
            RadioGroup(
                RadioButton(PlayersModeInvite, "Invite directly", "Name each player or AI"),
                RadioButton(PlayersModeCode, "Invite by code", "Anyone with the code can join, until the game is full"),
                RadioButton(PlayersModeMegaGame, "Mega game", "A game of many players, who join from the open games"))
                .As(InviteModeSwitchContainer)
                .Hidden(!multiPlayer),
            Column(Wrap(SecondaryButton(ChangePlayersBtn, "Change Players").WithIcon("group"),
                        SecondaryButton(TeamsBtn, "Teams"),
                        SecondaryButton(ChangeAITypeBtn, "Change AI Type").Hidden(!level))
                       .Gap(Theme::kItemGap),
                   Column().Gap(Theme::kItemGap).As(MainScreenPlayers))
                .Gap(Theme::kItemGap)
                .As(PlayersModeInviteContainer),
            Column(Row(Caption("Code:"), Line({PlayersCodeBox, ""}).Bold()).Gap(Theme::kItemGap),
                   Caption({PlayersCodeMaxPlayersLabel, ""}),
                   Row(SecondaryButton(PlayersCodeTeamBtn, "No teams (ffa)").Small(), Spacer()))
                .Gap(Theme::kItemGap)
                .As(PlayersModeCodeContainer)
                .Hidden(),
            Column(FormRow("Players",
                           Row(SliderBar(MegaGamePlayersSlider, 0, 400, 40).Grow(), NumberField(MegaGamePlayersBox))
                               .Gap(Theme::kItemGap)),
                   Wrap(SecondaryButton(MegaGameTeamBtn, "No teams (ffa)").Small(),
                        GhostButton(MegaGamesWikiBtn, "Mega Games").WithIcon("menu_book").Small())
                       .Gap(Theme::kItemGap))
                .Gap(Theme::kItemGap)
                .As(PlayersModeMegaContainer)
                .Hidden()));
}

// The rename and delete buttons and the link are built for everyone; SetDirty shows them only to
// the template's owner. The section as a whole is hidden from signed-out players and for levels.
Node CreateGame::TemplateSection() {
    const bool level = Mode == CreateMode::SinglePlayerLevel;
    return Section("Template", CardPanel(Line(TemplatesHeader, "Template: None"),
                                         Wrap(SecondaryButton(LoadTemplateBtn, "Load").WithIcon("folder_open").Small(),
                                              SecondaryButton(SaveTemplateBtn, "Save").WithIcon("save").Small(),
                                              SecondaryButton(RenameTemplateBtn, "Rename").WithIcon("edit").Small(),
                                              SecondaryButton(DeleteTemplateBtn, "Delete").WithIcon("delete").Small()),
                                         Row(Caption("Share it:"), TextField(TemplateUrl).Grow())
                                             .Gap(Theme::kItemGap)
                                             .As(TemplateUrlContainer))
                                   .Gap(Theme::kItemGap))
        .As(TemplatesContainer)
        .Hidden(!SignIn::IsSignedIn() || level);
}

// Rows that do not apply to the mode are hidden rather than left out, because RefreshAll and the
// listeners use their labels and buttons without asking for the mode. The last row opens no page:
// its button changes the settings directly.
Node CreateGame::SettingsSection() {
    const bool level = Mode == CreateMode::SinglePlayerLevel;
    const bool multiPlayer = Mode == CreateMode::MultiPlayer;
    return Section(
        "Settings",
        List(ListRow(Picture(MapThumbnail).Width(kThumbnailWidth).Aspect(kThumbnailAspect),
                     Titled("Map", {MapNameLabel, ""}),
                     Wrap(IconButton(ViewMapBtn, "zoom_in"), SecondaryButton(ChangeMapBtn, "Change").Small())
                         .Gap(Theme::kItemGap)),
             SummaryRow("call_split", "Initial distribution", InitialDistributionLabel, ChangeInitialDistributionBtn,
                        InitialDistributionIcons),
             SummaryRow("security", "Army settings", ArmyLabel, ChangeArmyBtn, ArmyIcons),
             SummaryRow("timer", "Boot & surrender", BootSurrenderLabel, ChangeBootSurrenderBtn, BootSurrenderIcons)
                 .As(BootSurrenderContainer)
                 .Hidden(!multiPlayer),
             SummaryRow("lock", "Open seat prerequisites", PrereqsLabel, ChangePrereqsBtn, PrereqIcons)
                 .As(PrereqsContainer)
                 .Hidden(!multiPlayer),
             SummaryRow("style", "Cards", CardsLabel, ChangeCardsBtn, CardIcons),
             SummaryRow("extension", "Mods", ModsLabel, ChangeModsBtn, ModIcons).As(ModsContainer).Hidden(level),
             ListRow(IconTile("psychology"), Titled("Pure skill", {PureSkillLabel, ""}).Grow(),
                     SecondaryButton(MakePureSkillBtn, "Make pure skill").Small())));
}

void CreateGame::ListenToNameAndMessage() {
    if (Mode != CreateMode::CustomSinglePlayerGame) {
        // Set silently and before the listeners are attached: filling in the stored message is no
        // edit and must not mark the template as customized.
        PersonalMessageBox->SetTextSilently(BuildingSettings->PersonalMessage);
    }
    GameNameBox->ValueChanged.Add([this](const std::string& text) { GameNameChanged(text); });
    PersonalMessageBox->ValueChanged.Add([this](const std::string& text) { PersonalMessageChanged(text); });
}

void CreateGame::ListenToPlayers() {
    // Whether the player made the map, which raises the limit of invites, is read from the cache.
    ChangePlayersBtn->Clicked.Add([this] {
        _createVM->GetMap(Bind([this](const std::shared_ptr<const MapDetails>&) { ManagePlayers::Open(*this); }));
    });
    TeamsBtn->Clicked.Add([this] { TeamsClicked(); });
    // Only a level shows this button, so only a level gives it something to do.
    if (Mode == CreateMode::SinglePlayerLevel) {
        ChangeAITypeBtn->Clicked.Add([this] { PushScreen<ChangeAITypeScene>(StackRef(Stack()), *BuildingSettings); });
    }
    for (const auto& [toggle, mode] : {std::pair{PlayersModeInvite, PlayersMode::Invite},
                                       {PlayersModeCode, PlayersMode::Code},
                                       {PlayersModeMegaGame, PlayersMode::Mega}}) {
        // A switch of mode reports a change from the button going off as well as from the one
        // going on. Answering only the latter runs SetPlayersMode once, with the new mode.
        toggle->ValueChanged.Add([this, mode](bool on) {
            if (on) {
                SetPlayersMode(mode);
            }
        });
    }
    // Silent because the handlers above are already attached. An ordinary change would run
    // SetPlayersMode, whose RefreshCoins(true) writes the coin boxes into the settings and marks
    // the template dirty while the page is still being built.
    PlayersModeInvite->SetIsOnSilently(true);
    const Player* player = SignIn::CurrentPlayerOpt();
    // A signed-out player has no coins to judge by and is not offered mega games; the null test
    // has to come first.
    PlayersModeMegaGame->Owner().SetActive(player && CreateCoins::MegaGamesOffered(player->CachedAvailableCoins));
    // The starting size is set before the listener below is attached, so it does not count as a
    // change by the player.
    MegaGamePlayersBox->SetText("40");
    Utility::LinkSliderAndTextBox(*MegaGamePlayersSlider, *MegaGamePlayersBox);
    MegaGamePlayersBox->ValueChanged.Add([this](const std::string&) { RefreshCoins(true); });
    Utility::MakeLink(*MegaGamesWikiBtn, Stack(), ZkUtility::WikiURL("Mega Games", ""));
    // Both buttons open the same dialog as the Teams button, but with a reason, which limits it to
    // random teams: without named invites there is nobody to put on a fixed team.
    for (const ButtonRef& teams : {PlayersCodeTeamBtn, MegaGameTeamBtn}) {
        teams->Clicked.Add(
            [this] { TeamsClicked("Fixed teams can only be used with the \"invite directly\" option"); });
    }
}

void CreateGame::ListenToTemplates() {
    TemplateUrl->SetReadOnly(true);
    TemplateUrl->Owner().Add<CopyToClipboardOnSelect>();
    LoadTemplateBtn->Clicked.Add([this] { LoadTemplateClicked(); });
    SaveTemplateBtn->Clicked.Add([this] { SaveTemplateClicked(); });
    RenameTemplateBtn->Clicked.Add([this] { RenameTemplateClicked(); });
    DeleteTemplateBtn->Clicked.Add([this] { DeleteTemplateClicked(); });
}

void CreateGame::ListenToSettingsRows() {
    ChangeMapBtn->Clicked.Add([this] { ChangeMapClicked(); });
    // Each button captures its own category by value, so one handler serves all the pages. A new
    // settings row needs an entry here and, for its icons, in RefreshHeaderRowIcons.
    for (const auto& [button, category] :
         {std::pair{ChangeInitialDistributionBtn, CreateSettingInfoCategory::InitialDistribution},
          {ChangeArmyBtn, CreateSettingInfoCategory::Army},
          {ChangeBootSurrenderBtn, CreateSettingInfoCategory::BootSurrender},
          {ChangePrereqsBtn, CreateSettingInfoCategory::OpenSeats},
          {ChangeCardsBtn, CreateSettingInfoCategory::Card},
          {ChangeModsBtn, CreateSettingInfoCategory::Mods}}) {
        button->Clicked.Add([this, category] { OpenSettingsPage(category); });
    }
    ViewMapBtn->Clicked.Add([this] { Open::MapPreview(Stack(), BuildingSettings->MapID); });

    // Kept as a member because _pureSkill is a plain pointer to a setting obtained from this page
    // and is used for as long as the screen lives.
    _pureSkillPage = std::make_unique<CustomizeSettingsScreenVM>(*_createVM);
    for (SettingVM* setting : _pureSkillPage->CreatePage(CreateSettingInfoCategory::PureSkill)) {
        // Each pass overwrites the pointer, and the cast gives null for a setting of another type.
        // The pure-skill setting therefore has to be the last of its category, or the assertion
        // below fails.
        _pureSkill = dynamic_cast<PureSkillSettingVM*>(setting);
    }
    Assert::Fatal(_pureSkill, "The create-settings table has no pure-skill row");
    // The row is drawn through this callback alone: RefreshAll only calls Populate, and the
    // view-model then reports that there is something new to show.
    _pureSkill->InitVMI(Bind([this] { RefreshPureSkill(); }));
    MakePureSkillBtn->Clicked.Add([this] { MakePureSkillClicked(); });
}

// Redraws the rows from the settings without marking anything as changed, so callers decide on
// SetDirty themselves. The map's name and picture are not included; they need RefreshMap. Mods,
// pure skill and the player list are filled in by callbacks and may appear later than the rest.
void CreateGame::RefreshAll() {
    const GameTemplate& settings = *BuildingSettings;
    InitialDistributionLabel->SetText(Literal(CreateGameRows::InitialDistribution(settings, *_map)));
    // False, because redrawing is no edit: the boxes must not be written back into the settings
    // from here.
    RefreshCoins(false);
    RefreshPlayers();
    ArmyLabel->SetText(Literal(CreateGameRows::Army(settings)));
    BootSurrenderLabel->SetText(Literal(CreateGameRows::BootAndSurrender(settings)));
    PrereqsLabel->SetText(Literal(CreateGameRows::Prerequisites(settings)));
    CardsLabel->SetText(Literal(CreateGameRows::Cards(settings)));
    RefreshMods();
    // The pure-skill row reads the map from the cache, which may have let it go since the screen opened.
    _createVM->GetMap(
        Bind([this](const std::shared_ptr<const MapDetails>&) { _pureSkill->Populate(*BuildingSettings); }));
    RefreshHeaderRowIcons();
}

// The three texts are tried in order: already pure skill, not reachable because nothing can be
// changed, or reachable. In the second case the obstacles explain why. The button shows only when
// there is a list of changes to make.
void CreateGame::RefreshPureSkill() {
    const bool canChange = !_pureSkill->ChangesDescription.empty();
    if (_pureSkill->IsPureSkill()) {
        PureSkillLabel->SetText("Yes: nothing is left to chance, and the players' moves alone decide the game");
    } else if (!canChange) {
        PureSkillLabel->SetText(SharedUtility::JoinStrings(_pureSkill->Obstacles, " "));
    } else {
        PureSkillLabel->SetText("No: luck or the way the game is dealt has a say");
    }
    MakePureSkillBtn->Owner().SetActive(canChange);
}

// Names the changes and asks before making them, since they overwrite choices made on other pages.
void CreateGame::MakePureSkillClicked() {
    const std::string message =
        "To make the game pure skill, these settings change:\n\n" + Literal(_pureSkill->ChangesDescription);
    AlertVM::DoPrompt(Stack(), message, {"Make it pure skill", "Cancel"}, Bind([this](int button) {
                          // The number is the position in the list of buttons, so 0 is "Make it
                          // pure skill"; any other answer leaves the settings alone.
                          if (button != 0) {
                              return;
                          }
                          _pureSkill->MakePureSkill();
                          SetDirty(true);
                          RefreshAll();
                          // Some obstacles may remain after the changes. The player is told about
                          // them, so the game is not taken for pure skill when it is not.
                          if (!_pureSkill->Obstacles.empty()) {
                              AlertVM::DoPopup(Stack(), SharedUtility::JoinStrings(_pureSkill->Obstacles, "\n"));
                          }
                      }));
}

// Collects the icons for all settings once, then deals them out to the rows by category.
void CreateGame::RefreshHeaderRowIcons() {
    const bool isSinglePlayer = Mode == CreateMode::CustomSinglePlayerGame || Mode == CreateMode::SinglePlayerLevel;
    const std::vector<SettingIcon> icons =
        SettingsIcons::IconsOf(*BuildingSettings, _map.get(), TeamsText(*BuildingSettings), isSinglePlayer);
    for (const auto& [row, category] :
         {std::pair{InitialDistributionIcons, CreateSettingInfoCategory::InitialDistribution},
          {ArmyIcons, CreateSettingInfoCategory::Army},
          {CardIcons, CreateSettingInfoCategory::Card},
          {PrereqIcons, CreateSettingInfoCategory::OpenSeats},
          {BootSurrenderIcons, CreateSettingInfoCategory::BootSurrender},
          {PlayerIcons, CreateSettingInfoCategory::Players},
          {ModIcons, CreateSettingInfoCategory::Mods}}) {
        std::vector<SettingIcon> mine;
        for (const SettingIcon& icon : icons) {
            if (icon.CreateCategory == category) {
                mine.push_back(icon);
            }
        }
        // The old icons go first, since this runs on every refresh and would otherwise add to
        // them. A strip left without icons is switched off below, so it takes no room in its row.
        ReplaceChildren(*row);
        SettingsIcons::AddIcons(Stack(), *row, mine, isSinglePlayer);
        row->SetActive(!mine.empty());
    }
}

// The label is set only when the names are loaded, and from the settings as they are at that
// moment, not as they were when the refresh began.
void CreateGame::RefreshMods() {
    _createVM->LoadModNames(
        Bind([this] { ModsLabel->SetText(Literal(CreateGameRows::Mods(*BuildingSettings, _createVM->ModNames()))); }));
}

// Runs after the radio button has changed: RefreshPlayers reads the buttons, not this argument. In
// code mode it waits for the invite code, so the code container appears once there is a code to
// show. The coins are worked out again because a mega game has no entry fee.
void CreateGame::SetPlayersMode(PlayersMode mode) {
    if (mode == PlayersMode::Code) {
        _createVM->RequestInviteCode(Bind([this] { RefreshPlayers(); }));
    } else {
        RefreshPlayers();
    }
    RefreshCoins(true);
}

// Shows the container of the chosen mode and brings the team texts, the invite code and the player
// list up to date. Which mode is on is read from the radio buttons, as the settings do not hold
// it.
void CreateGame::RefreshPlayers() {
    const GameTemplate& settings = *BuildingSettings;
    const bool codeMode = PlayersModeCode->IsOn();
    const bool megaMode = PlayersModeMegaGame->IsOn();
    PlayersModeInviteContainer->SetActive(!codeMode && !megaMode);
    PlayersModeCodeContainer->SetActive(codeMode);
    PlayersModeMegaContainer->SetActive(megaMode);
    const std::optional<GameInviteCode>& code = _createVM->InviteCode();
    // A code requested earlier stays with the view-model when the player goes back to direct
    // invites. It is handed on for the game only while code mode is on; otherwise this is empty.
    _createVM->GameInviteCodeOpt = code && codeMode ? std::optional(code->Code) : std::optional<std::string>();
    const auto count = static_cast<int>(settings.InvitedPlayers.size());
    // Gives "0 Players", "1 Player" and "3 Players".
    PlayersHeaderText->SetText(codeMode ? std::string("Invite by Code")
                                        : fmt::format("{} Player{}", count, count == 1 ? "" : "s"));
    // Invites by code and mega games know only random teams, so these two buttons ignore the
    // number of fixed teams, unlike the Teams button below.
    const std::string randomTeams = settings.AtStartDivideIntoTeamsOf != 0
                                        ? fmt::format("Random teams of {}", settings.AtStartDivideIntoTeamsOf)
                                        : std::string("No teams (ffa)");
    PlayersCodeTeamBtn->SetText(randomTeams);
    MegaGameTeamBtn->SetText(randomTeams);
    if (code) {
        PlayersCodeBox->SetText(RichTextUtility::Literal(code->Code));
        // The old limit is cleared at once, since the new text depends on the map and may come
        // later. The number itself is copied into the callback, which then does not depend on the
        // code still being the same.
        PlayersCodeMaxPlayersLabel->SetText("");
        _createVM->GetMap(Bind([this, maxPlayers = code->MaxPlayers](std::shared_ptr<const MapDetails> map) {
            PlayersCodeMaxPlayersLabel->SetText(MainScreenVM::CodeMaxPlayersText(*BuildingSettings, *map, maxPlayers));
        }));
    }
    // A random split wins over fixed teams: with a split of 2 and 3 fixed teams the button says
    // "Random teams of 2". Only when both are 0 does it say that there are no teams.
    TeamsBtn->SetText(settings.AtStartDivideIntoTeamsOf > 0
                          ? fmt::format("Random teams of {}", settings.AtStartDivideIntoTeamsOf)
                      : settings.NumberOfFixedTeams > 0 ? fmt::format("{} fixed teams", settings.NumberOfFixedTeams)
                                                        : std::string("No teams (ffa)"));
    // Cleared before the names are asked for, so that players who were removed do not stay on the
    // page while the names load.
    ReplaceChildren(*MainScreenPlayers);
    _createVM->LoadInviteeNames(Bind([this] { PopulatePlayers(); }));
    ShowPersonalMessageHeader(_mainVM->PersonalMessageHeaderOpt());
}

// The line is switched off when there is no header, so no gap remains under the message box.
void CreateGame::ShowPersonalMessageHeader(const std::optional<std::string>& header) {
    PersonalMessageHeaderLabel->SetText(header.value_or(""));
    PersonalMessageHeaderLabel->Owner().SetActive(header.has_value());
}

void CreateGame::PopulatePlayers() {
    // Cleared again although RefreshPlayers has just done so: two refreshes before the names
    // arrive lead to two calls of this method, and without this line each player would appear
    // twice.
    ReplaceChildren(*MainScreenPlayers);
    // Each team under its name and bracket, as the lobby shows the teams of a game; the invites side by side.
    for (const auto& [team, invites] : MainScreenVM::GroupByTeam(BuildingSettings->InvitedPlayers)) {
        TeamRow& row = CreateView<TeamRow>(MainScreenPlayers.Get()).Init(team);
        Wrap(Each(invites,
                  [](const PlayerInvite& invite) {
                      // Seats that stand for no particular person are drawn in the neutral tone,
                      // so the people invited stand out.
                      const bool seat = invite.InviteString == PlayerInvite::AIPlayer ||
                                        invite.InviteString == PlayerInvite::OpenSeat;
                      return Badge(InviteeName(invite), seat ? Tone::Neutral : Tone::Accent).Named("PlayerName");
                  }))
            .Gap(Theme::kItemGap)
            .AddTo(*row.PlayerRows);
    }
}

namespace {

// A signed-out player counts as having 0 coins; CurrentPlayer is asked for only when somebody is
// signed in.
int AvailableCoins() {
    return SignIn::IsSignedIn() ? SignIn::CurrentPlayer().CachedAvailableCoins : 0;
}

}  // namespace

// Sets ranges and starting texts first, then links sliders to boxes, and attaches the listeners
// last, so that none of the set-up is taken for an edit. Whether the section is shown is decided
// here too, and CommitCoins relies on it later.
void CreateGame::InitCoins() {
    const int coins = AvailableCoins();
    CoinsSection->SetActive(SignIn::IsSignedIn() && CreateCoins::Offered(coins) && Mode == CreateMode::MultiPlayer);
    EntryFeeSlider->SetRange(static_cast<float>(GameCoinStructure::MinEntryFee),
                             static_cast<float>(CreateCoins::EntryFeeSliderMax(coins)));
    ExtraCoinsSlider->SetRange(0, static_cast<float>(CreateCoins::ExtraCoinsSliderMax(coins)));
    ExtraCoinsBox->SetText("0");
    Utility::LinkSliderAndTextBox(*EntryFeeSlider, *EntryFeeBox);
    Utility::LinkSliderAndTextBox(*ExtraCoinsSlider, *ExtraCoinsBox);
    EntryFeeBox->ValueChanged.Add([this](const std::string&) { RefreshCoins(true); });
    ExtraCoinsBox->ValueChanged.Add([this](const std::string&) { RefreshCoins(true); });
    FreeToggle->SetIsOnSilently(true);
    // Hidden by hand, because the silent change above does not run FreeToggleChanged, which would
    // otherwise do it.
    EntryFeeContainer->SetActive(false);
    FreeToggle->ValueChanged.Add([this](bool) { FreeToggleChanged(); });
}

// Shows the fee controls when the game is not free. The first change that does not come from
// loading a template also fills in a suggested fee; after that the box keeps what the player
// typed, however often the switch is used.
void CreateGame::FreeToggleChanged() {
    EntryFeeContainer->SetActive(!FreeToggle->IsOn());
    if (!_updatingCoins && !_entryFeeBeenUncheckedBefore) {
        _entryFeeBeenUncheckedBefore = true;
        // A signed-out player is passed as no amount at all rather than as 0 coins, so the two
        // cases can be told apart.
        EntryFeeBox->SetText(std::to_string(
            CreateCoins::FirstEntryFee(SignIn::IsSignedIn() ? std::optional(AvailableCoins()) : std::nullopt)));
    }
    RefreshCoins(true);
}

void CreateGame::NewTemplateLoaded() {
    // Changing the controls fires their listeners, which write both boxes into the settings. Take
    // a template with a fee of 50 and 10 extra coins while the boxes are still old: without this
    // flag, switching off "Free game" would store the old extra coins, say 0, before the 10 is
    // read further down, and the 10 would be lost.
    _updatingCoins = true;
    const GameTemplate& settings = *BuildingSettings;
    try {
        // A template names its players, which a mega game does not. A mega game also takes no entry fee, so it goes
        // before the template's fee is shown.
        if (PlayersModeMegaGame->IsOn()) {
            PlayersModeInvite->SetIsOn(true);
        }
        FreeToggle->SetIsOn(settings.CoinEntryFee == 0);
        // Without a fee the box keeps its text: the fee controls are hidden then, and RefreshCoins
        // takes the fee as 0 while the switch is on.
        if (settings.CoinEntryFee > 0) {
            EntryFeeBox->SetText(std::to_string(settings.CoinEntryFee));
        }
        ExtraCoinsBox->SetText(std::to_string(settings.ExtraCoins));
    } catch (...) {
        // The flag has to be cleared on failure too, or later edits of the coins would no longer
        // reach the settings.
        _updatingCoins = false;
        throw;
    }
    _updatingCoins = false;
}

// Reads the coins from the controls, not from the settings, so a new template has to go through
// NewTemplateLoaded before a refresh can show its terms. The settings are written only when the
// caller reports an edit and no template is being loaded.
void CreateGame::RefreshCoins(bool markDirtyIfNotUpdating) {
    // A mega game takes no entry fee, and its own creation cost shows even when no coins are typed.
    const std::optional<int> megaPlayers =
        PlayersModeMegaGame->IsOn() ? SharedUtility::TryParseInt(MegaGamePlayersBox->Text()) : std::nullopt;
    FreeToggleContainer->SetActive(!megaPlayers);
    if (megaPlayers) {
        // Forces the fee to 0 for the status below as well as in the settings, whatever the fee
        // box still holds from before.
        FreeToggle->SetIsOn(true);
    }
    // Text that is not a number counts as 0, so a box that is empty while the player types gives
    // no error here. CommitCoins gets the raw texts and can refuse them when the game is started.
    const int entryFee = FreeToggle->IsOn() ? 0 : SharedUtility::ParseOrZero(EntryFeeBox->Text());
    const int extraCoins = SharedUtility::ParseOrZero(ExtraCoinsBox->Text());
    if (markDirtyIfNotUpdating && !_updatingCoins) {
        BuildingSettings->CoinEntryFee = entryFee;
        BuildingSettings->ExtraCoins = extraCoins;
        SetDirty(true);
    }
    CoinStatusLabel->SetText(CreateCoins::StatusText(entryFee, extraCoins, megaPlayers));
    // Free and without extra coins, there are no terms to show, and no empty line is left where they would be.
    CoinStatusLabel->Owner().SetActive(!CoinStatusLabel->Text().empty());
}

// The last check before a game is created. CreateGameClicked goes on only if this returns true.
bool CreateGame::CommitCoins() {
    GameTemplate& settings = *BuildingSettings;
    // Without the section the player can neither see nor change coins, so amounts brought in by a
    // template are dropped instead of being charged unseen.
    if (!CoinsSection->IsActiveSelf()) {
        settings.CoinEntryFee = 0;
        settings.ExtraCoins = 0;
        return true;
    }
    const std::optional<std::string> refusal =
        CreateCoins::Commit(settings, FreeToggle->IsOn(), EntryFeeBox->Text(), ExtraCoinsBox->Text());
    // Without a refusal the popup is never reached and the result is true. With one, the result is
    // whatever DoPopup returns.
    return !refusal || AlertVM::DoPopup(Stack(), *refusal);
}

void CreateGame::RefreshMap() {
    // Both branches give a temporary string here, and binding it to the const reference keeps it
    // alive to the end of the method.
    const std::string& family = _map->FamilyForClient ? _map->FamilyForClient->Name : std::string();
    // A map without a family name is shown by its number, such as "Map 12".
    MapNameLabel->SetText(Literal(family.empty() ? fmt::format("Map {}", _map->ID.GetValue()) : family));
    ShowFogMapImage(*MapThumbnail, _map->ID, _map->VisionRevision);
}

bool CreateGame::TemplateCustomized() const {
    return _createVM->TemplateCustomized;
}

// Stores whether the settings differ from their template and redraws all that depends on this or
// on the template's name, id and owner. It is therefore also called with an unchanged flag, after
// one of those has changed.
void CreateGame::SetDirty(bool dirty) {
    _createVM->TemplateCustomized = dirty;
    // Once edited, the default settings are no template the player chose, so the name goes and the
    // line reads "Template: None". Other templates keep their name and get a star, as in
    // "Template: Duel*".
    if (dirty && BuildingSettings->ID == BuiltInTemplate::Default) {
        BuildingSettings->TemplateName.clear();
    }
    const std::string& name = BuildingSettings->TemplateName;
    TemplatesHeader->SetText(name.empty() ? std::string("Template: None")
                                          : "Template: " + Literal(name) + (dirty ? "*" : ""));
    // There is nothing to save while the settings equal their template.
    SaveTemplateBtn->SetInteractable(dirty);
    const bool owned = WeOwnTemplate();
    RenameTemplateBtn->Owner().SetActive(owned);
    DeleteTemplateBtn->Owner().SetActive(owned);
    TemplateUrlContainer->SetActive(owned);
    if (owned) {
        const bool multiPlayer = Mode == CreateMode::MultiPlayer || Mode == CreateMode::Tournament;
        // For a template with id 12 the link ends in "MultiPlayer?TemplateID=12" or
        // "SinglePlayer?TemplateID=12". Tournaments count as multi-player here.
        TemplateUrl->SetText(fmt::format("{}{}?TemplateID={}", ConfigurationVM::Settings().HttpRoot,
                                         multiPlayer ? "MultiPlayer" : "SinglePlayer", BuildingSettings->ID));
    }
}

// False for a template without an owner and for a signed-out player, so two missing ids never
// count as a match.
bool CreateGame::WeOwnTemplate() const {
    const std::optional<PlayerIDType> me = SignIn::PlayerIDOrNull();
    return BuildingSettings->TemplateOwner && me && *BuildingSettings->TemplateOwner == *me;
}

void CreateGame::SaveTemplateClicked() {
    // Shared by all three ways of saving below. The list of templates is reset because it no
    // longer matches what is stored, and the dirty flag is cleared last, after the rows show the
    // saved state.
    const auto saved = Bind([this] {
        _createVM->ResetMyTemplates();
        // Saving reverts what the player may not use, and the rows show what was saved.
        RefreshAll();
        SetDirty(false);
    });
    // Somebody else's template cannot be overwritten, so it is saved as a new one without asking.
    if (!WeOwnTemplate()) {
        SaveTemplateScene::Open(Stack(), *_createVM, nullptr, saved);
        return;
    }
    AlertVM::DoPrompt(Stack(), {.Message = SaveTemplateScene::OverwriteText(*BuildingSettings),
                                .Buttons = {"Overwrite", "Save New", "Cancel"},
                                .Destructive = 0,
                                .Chosen = Bind([this, saved](int button) {
                                    if (button == 0) {
                                        SaveTemplateScene::Overwrite(*_createVM, saved);
                                    } else if (button == 1) {
                                        SaveTemplateScene::Open(Stack(), *_createVM, nullptr, saved);
                                    }
                                })});
}

void CreateGame::RenameTemplateClicked() {
    // Passing the settings, where saving passes null, is what makes this a renaming. The dirty
    // flag goes through unchanged, since a new name changes no setting; the call redraws the line
    // with the name.
    SaveTemplateScene::Open(Stack(), *_createVM, BuildingSettings, Bind([this] {
                                _createVM->ResetMyTemplates();
                                SetDirty(TemplateCustomized());
                            }));
}

void CreateGame::DeleteTemplateClicked() {
    SaveTemplateScene::DeleteTemplate(Stack(), BuildingSettings->ID, Bind([this] {
                                          // The settings stay on the screen and only lose their
                                          // tie to the deleted template. Id, name and owner are
                                          // reset before SetDirty, which reads all three for the
                                          // template line and the owner's buttons, and the
                                          // settings now count as unsaved.
                                          BuildingSettings->ID = GameTemplate::NonAssignedTemplateID;
                                          BuildingSettings->TemplateName.clear();
                                          BuildingSettings->TemplateOwner = PlayerIDType(-1);
                                          _createVM->ResetMyTemplates();
                                          SetDirty(true);
                                      }));
}

void CreateGame::SettingsPageClosed() {
    // This can be called twice for one page, by its submit callback and again by SceneActivated.
    // The exchange below empties _openPage, so the second call ends here.
    if (!_openPage) {
        return;
    }
    const OpenPage page = *std::exchange(_openPage, std::nullopt);
    // A changed distribution can change which slots exist. The slots are fitted before the refresh
    // and the comparison, so the rows show them and a change to them counts as a difference.
    if (page.Category == CreateSettingInfoCategory::InitialDistribution) {
        BuildingSettings->FixSlots();
    }
    RefreshAll();
    // A page submitted as it opened leaves the template as it was.
    if (GameTemplateSettingsEquality::FirstDifference(*page.SettingsBefore, *BuildingSettings)) {
        SetDirty(true);
    }
}

// Coming back from the left is the case in which a screen above this one has closed. Calling
// SettingsPageClosed here covers a page left without being submitted.
void CreateGame::SceneActivated(SceneAnimation animation) {
    if (animation != SceneAnimation::FromLeft) {
        return;
    }
    Logging::Log("CreateGame", "Activated");
    // A page that refused a value has written those before it, which stay when it is cancelled.
    SettingsPageClosed();
    // A map shown by the screen that closed may have let this one's go: it is fetched again before a click needs it.
    _createVM->GetMap([](const std::shared_ptr<const MapDetails>&) {});
}

void CreateGame::OpenSettingsPage(CreateSettingInfoCategory category) {
    // A page reads the map from the cache as it is built.
    _createVM->GetMap(Bind([this, category](const std::shared_ptr<const MapDetails>&) { PushSettingsPage(category); }));
}

void CreateGame::PushSettingsPage(CreateSettingInfoCategory category) {
    // The snapshot is taken before the page opens, because the page writes straight into the
    // shared settings. A mere pointer to them would always compare as equal when the page closes.
    _openPage = OpenPage{category, std::make_shared<const GameTemplate>(BuildingSettings->Clone())};
    // The page gets two callbacks: one for when it is submitted, and one that lets it open the
    // scenario editor through this screen, which has the map and the bonuses at hand.
    PushScreen<CustomizeSettingsScene>(
        StackRef(Stack()), *_createVM, category, Bind([this] { SettingsPageClosed(); }),
        Bind([this](bool isAutomaticDistribution, bool isLevel, std::shared_ptr<const CustomScenario> initial,
                    std::function<void(const CustomScenario&)> saved) {
            LaunchCustomScenarioEditor(isAutomaticDistribution, isLevel, std::move(initial), std::move(saved));
        }));
}

void CreateGame::LaunchCustomScenarioEditor(bool isAutomaticDistribution, bool isLevel,
                                            std::shared_ptr<const CustomScenario> initialScenario,
                                            std::function<void(const CustomScenario&)> setCustomScenario) {
    _createVM->GetMap(Bind([this, isAutomaticDistribution, isLevel, initialScenario = std::move(initialScenario),
                            setCustomScenario = std::move(setCustomScenario)](std::shared_ptr<const MapDetails> map) {
        // The editor is given a plain pointer to the first scenario; the shared pointer in the
        // capture keeps it alive during the call.
        CustomScenarioEditor::Init(
            std::move(map), initialScenario.get(), setCustomScenario,
            [settings = BuildingSettings](const BonusDetails& bonus) {
                const auto overridden = settings->OverriddenBonuses.find(bonus.ID);
                return std::to_string(overridden != settings->OverriddenBonuses.end() ? overridden->second
                                                                                      : bonus.Amount);
            },
            isAutomaticDistribution, isLevel, StackRef(Stack()));
    }));
}

void CreateGame::ChangeMapClicked() {
    MapBrowserScene::Open(Stack(), Bind([this](MapIDType mapID) { MapChosen(mapID); }));
}

void CreateGame::MapChosen(MapIDType mapID) {
    // Choosing the present map again must not reset what was made on it, nor mark the template as
    // changed.
    if (mapID == BuildingSettings->MapID) {
        return;
    }
    const auto fetched = Bind([this](std::shared_ptr<const MapDetails> map) {
        // Bonuses, distributions and scenarios belong to the map they were made on.
        MapBrowserSettingVM::SetTemplateToMap(*BuildingSettings, *map);
        _map = std::move(map);
        SetDirty(true);
        RefreshMap();
        RefreshAll();
    });
    MapDetailsCacheManager::TryGetMapWaiting(Stack(), "Downloading map...", mapID, fetched,
                                             MapDetailsCacheManager::Raise);
}

void CreateGame::LoadTemplateClicked() {
    LoadTemplateScene::Open(
        Stack(), Mode, Bind([this](auto cont) { GetMyTemplates(std::move(cont)); }),
        Bind([this](const GameTemplate& chosen, std::function<void()> closeScreen) {
            // Settings without changes can be had again from their template, so they are replaced
            // without asking.
            if (!TemplateCustomized()) {
                return ApplyTemplate(chosen, std::move(closeScreen));
            }
            AlertVM::DoPrompt(
                Stack(),
                "Loading a template will overwrite your current settings.  Are you sure you want to "
                "load this template?",
                {"Yes", "No"},
                Bind([this, copy = std::make_shared<GameTemplate>(chosen.Clone()), closeScreen](int button) {
                    if (button == 0) {
                        ApplyTemplate(*copy, closeScreen);
                    }
                }));
        }));
}

// Replaces all settings in steps that each wait for the one before: the view-model applies the
// template, the map it names is fetched, and only then is the page redrawn and the list of
// templates closed.
void CreateGame::ApplyTemplate(const GameTemplate& chosen, std::function<void()> closeScreen) {
    // A copy, because reverting obsolete settings changes the template and the caller's must stay
    // as it is.
    GameTemplate loaded = chosen.Clone();
    CreateVM::RevertObsoleteSettings(loaded);
    // Nothing of the settings before stays: the players, the name and the message are the template's too.
    _createVM->ApplyTemplate(
        loaded, false, false, false, false, false, Bind([this, closeScreen](bool anythingReverted) {
            // The view-model took the template into settings of its own, but the pages edit this screen's.
            *BuildingSettings = _createVM->BuildingSettings->Clone();
            _createVM->BuildingSettings = BuildingSettings;
            _createVM->GetMap(Bind([this, closeScreen, anythingReverted](std::shared_ptr<const MapDetails> map) {
                _map = std::move(map);
                // Has to precede RefreshAll, which takes the coins from the boxes and would
                // otherwise show those of the template before.
                NewTemplateLoaded();
                AddAIsIfNeeded(*_createVM);
                RefreshMap();
                RefreshAll();
                // What the player may not use was taken out, so the settings are no longer the template's own.
                SetDirty(anythingReverted);
                if (closeScreen) {
                    closeScreen();
                }
            }));
        }));
}

void CreateGame::GetMyTemplates(std::function<void(const std::vector<GameTemplateInfo>&)> cont) {
    _createVM->LoadMyTemplates(true, Bind([this, cont] {
                                   // A copy, so the list given on does not change if the
                                   // view-model's own is reset meanwhile. If no templates were
                                   // loaded, the list is empty.
                                   const std::vector<GameTemplateInfo> mine =
                                       _createVM->MyTemplates.value_or(std::vector<GameTemplateInfo>());
                                   cont(mine);
                               }));
}

// Opens the dialog that edits the team numbers in the shared settings. A reason, if given, says
// why only random teams are on offer.
void CreateGame::TeamsClicked(std::optional<std::string> randomOnlyReason) {
    ShowSoleDialog<ConfigureTeamsDialog>(
        GenericContainer(), StackRef(Stack()), *BuildingSettings, Mode != CreateMode::SinglePlayerLevel,
        std::move(randomOnlyReason),
        Bind([this,
              before = std::pair(BuildingSettings->NumberOfFixedTeams, BuildingSettings->AtStartDivideIntoTeamsOf)] {
            const GameTemplate& settings = *BuildingSettings;
            if (before == std::pair(settings.NumberOfFixedTeams, settings.AtStartDivideIntoTeamsOf)) {
                return;
            }
            AssignFixedTeams();
            RefreshPlayers();
            SetDirty(true);
        }));
}

void CreateGame::AssignFixedTeams() {
    GameTemplate& settings = *BuildingSettings;
    const int teams = settings.NumberOfFixedTeams;
    // Players join the teams in turn, so that a new split is as even as it can be.
    for (std::size_t i = 0; i < settings.InvitedPlayers.size(); ++i) {
        // With 5 invites and 2 teams the players get teams 0, 1, 0, 1, 0. With no fixed teams each
        // gets NoTeam, and the test also keeps the remainder from dividing by zero.
        settings.InvitedPlayers[i].Team =
            teams > 0 ? TeamIDType(static_cast<int>(i % static_cast<std::size_t>(teams))) : PlayerInvite::NoTeam;
    }
    // Runs after the teams are dealt out, since it is to see the final ones.
    settings.FixSlots();
}

void CreateGame::GameNameChanged(const std::string& text) {
    BuildingSettings->Name = Trim(text);
    // A level goes by a single name, so the template it is saved as takes the name typed here.
    if (Mode == CreateMode::SinglePlayerLevel) {
        BuildingSettings->TemplateName = BuildingSettings->Name;
    }
    SetDirty(true);
}

void CreateGame::PersonalMessageChanged(const std::string& text) {
    BuildingSettings->PersonalMessage = Trim(text);
    SetDirty(true);
}

// The coins come first: if they are refused, nothing has been handed to the view-model and the
// player stays on the form. The size of a mega game has to be set before the last call, which
// starts the creation.
void CreateGame::CreateGameClicked() {
    if (!CommitCoins()) {
        return;
    }
    // No value means an ordinary game. In mega mode a box without a number gives 0, which is still
    // a mega game to the view-model.
    _createVM->MegaGamePlayers = PlayersModeMegaGame->IsOn()
                                     ? std::optional(SharedUtility::ParseOrZero(MegaGamePlayersBox->Text()))
                                     : std::nullopt;
    _mainVM->CreateGameClicked();
}

// Ties the main view-model to this page. It needs the controls, so it runs after the page is
// built.
void CreateGame::BindMainScreen() {
    // Lets the view-model have both boxes written to the settings on demand, trimmed in the same
    // way as the listeners do it.
    _mainVM->PersistOpt = [this] {
        BuildingSettings->Name = Trim(GameNameBox->Text());
        BuildingSettings->PersonalMessage = Trim(PersonalMessageBox->Text());
    };
    _mainVM->Init(*_createVM,
                  {.SetGameNameVisible = [this](bool visible) { TopSectionContainer->SetActive(visible); },
                   .SetPersonalMessageOpt =
                       [this](const std::optional<std::string>& header, const std::string& message) {
                           ShowPersonalMessageHeader(header);
                           PersonalMessageBox->SetTextSilently(message);
                       },
                   // The view-model's own writes are no change of the player's.
                   .SetGameName = [this](const std::string& name) { GameNameBox->SetTextSilently(name); },
                   .SetPlayersOpt = {},
                   .RefreshMap = [](const MapDetails&) {},
                   // The game takes the form's place, so that going back from it does not lead to a second one.
                   .ShowMultiPlayerGameOpt =
                       [this](GameIDType gameID) {
                           StackOf(Stack()).Swap(
                               GetScene(),
                               GameRoot::Create(Stack(), gameID, "CreateGame.ShowMultiPlayerGame", false, false));
                       },
                   .ShowCreatedTournamentOpt = [](int tournamentID) { Open::Tournament({}, tournamentID); },
                   .SettingsChangedOpt =
                       [this] {
                           RefreshAll();
                           SetDirty(true);
                       }});
}

}  // namespace quorvel
