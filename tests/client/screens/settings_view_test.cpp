/*
 * Checks how a game's settings are told to its players: as a row of icons, as a compact panel and
 * as the full dialog with its sections. The icon tests need no client; they build settings or list
 * summaries and compare the ids and texts that come back. The dialog tests wrap settings and a map
 * in SettingsPanelData, show a dialog and click through it. Where a click leads elsewhere, a hook
 * of Open records what it was given, and the test itself answers or fails the requests to the
 * server. Dialogs are closed between screen sizes, so each pass starts with a new one.
 */
#include <cstdlib>
#include <filesystem>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/platform/openers/community.hpp"
#include "client/platform/openers/create.hpp"
#include "client/screens/settings_view/full_settings.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/screens/settings_view/settings_panel.hpp"
#include "client/ui/dialogs/mod_info_dialog.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/toggle.hpp"
#include "shared/authority/setup/settings_table/create_setting_info.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/errors/error_types.hpp"
#include "shared/foundation/markup/rich_text.hpp"
#include "shared/model/cards/card_game.hpp"
#include "shared/model/game/game_zk.hpp"
#include "shared/model/game/player_info2.hpp"
#include "shared/model/map/distribution_mode.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/mods/mod.hpp"
#include "shared/model/mods/mod_game.hpp"
#include "shared/model/settings/create_mode.hpp"
#include "shared/model/settings/custom_scenario.hpp"
#include "shared/model/settings/game_settings.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/model/settings/game_template_info.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/protocol/games/game_info.hpp"
#include "shared/protocol/requests/game_chat_requests.hpp"
#include "shared/protocol/requests/template_requests.hpp"
#include "shared/protocol/tournaments/tournament_coin_structure.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tests/support/model/builders.hpp"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Keeps the order of the icons, so one ElementsAre checks which icons there are, how they are
// sorted and that none comes twice.
std::vector<std::string> IdsOf(const std::vector<SettingIcon>& icons) {
    std::vector<std::string> ids;
    for (const SettingIcon& icon : icons) {
        ids.push_back(icon.ID);
    }
    return ids;
}

TEST(SettingsIcons, ListsOnlyWhatIsUnusualInTheirOrder) {
    GameSettings plain;
    // Settings left at their defaults still give one icon, since the automatic distribution is
    // told as well as the manual one.
    EXPECT_THAT(IdsOf(SettingsIcons::IconsOf(plain, nullptr, std::nullopt, false)), ElementsAre("AutoDist"));

    GameSettings odd;
    odd.AutomaticTerritoryDistribution = false;
    odd.Commanders = true;
    odd.RankedGame = false;
    odd.MinimumArmyBonus = 3;
    odd.FogLevel = GameFogLevel::NoFog;
    odd.OffenseKillRate = 70 / 100.0;
    odd.LuckModifier = 0.16;
    // The last argument is a tournament's id. It brings the Tournament icon to the front of the
    // row and becomes the link that this icon carries.
    const auto icons = SettingsIcons::IconsOf(odd, nullptr, "", false, 12);
    EXPECT_THAT(IdsOf(icons), ElementsAre("Tournament", "ManualDistribution", "Commander", "Teams", "LuckModifier",
                                          "PracticeGame", "MinArmies", "Fog", "KillRate"));
    EXPECT_EQ(icons.front().LinkToTournamentID, 12);
    EXPECT_EQ(icons[3].TooltipOpt, std::nullopt);  // a template with teams has no teams text
    // A single-player game is never a practice game.
    EXPECT_THAT(IdsOf(SettingsIcons::IconsOf(odd, nullptr, std::nullopt, true)),
                testing::Not(testing::Contains("PracticeGame")));
}

TEST(SettingsIcons, SayWhatIsUnusualInTheGamesOwnWords) {
    // Luck is cut toward zero, with room for the error of the multiplication: 0.29 is not 28%.
    for (const auto& [luck, percent] :
         std::vector<std::pair<double, int>>{{0.29, 29}, {0.57, 57}, {0.58, 58}, {0.155, 15}, {0.16, 16}, {1.0, 100}}) {
        // In floating point 0.29 * 100 comes out just under 29, and a bare cut would say 28; 0.57
        // and 0.58 fall short in the same way. The room for error must stay small, as 0.155 has to
        // remain 15 and not be rounded up to 16.
        EXPECT_EQ(SettingsIcons::LuckPercent(luck), percent) << luck;
    }
    GameSettings settings;
    settings.LuckModifier = 0.29;
    settings.RoundingMode = RoundingModeEnum::WeightedRandom;
    // One is the edge case of the wording: the text has to say "1 territory" in the singular.
    settings.BonusArmyPer = 1;
    // Zero is a value of its own here: the game still counts as a commerce game, and the text says
    // that the multiplier is missing.
    settings.CommerceArmyCostMultiplier = 0;
    settings.AllowAttackOnly = true;
    // Works out the icons anew on each call and holds the settings by reference, so a setting
    // changed between two calls shows in the next. An icon that is absent reads "(none)", which
    // keeps it apart from one without a tooltip, which reads as empty.
    const auto tooltipOf = [&](const std::string& id) {
        for (const SettingIcon& icon : SettingsIcons::IconsOf(settings, nullptr, std::nullopt, true)) {
            if (icon.ID == id) {
                return icon.TooltipOpt.value_or("");
            }
        }
        return std::string("(none)");
    };
    EXPECT_THAT(tooltipOf("LuckModifier"), testing::StartsWith("Luck modifier: 29%, Rounding mode: "));
    EXPECT_EQ(tooltipOf("BonusArmiesPer"), "Extra army for every 1 territory");
    EXPECT_EQ(tooltipOf("Commerce"), "Commerce game (No army multiplier)");
    EXPECT_EQ(tooltipOf("AttackTransferOnly"), "Can attack-only");
    // Without luck the icon remains, as it tells the rounding mode too; only the luck part drops
    // out of its text.
    settings.LuckModifier = 0;
    EXPECT_THAT(tooltipOf("LuckModifier"), testing::StartsWith("Rounding mode: "));

    GameInfo game;
    EXPECT_EQ(SettingsIcons::TeamsText(game), std::nullopt);
    // A single open seat that belongs to a team makes it a team game. The seat stays when the size
    // of 2 is added below, so the last text comes from both together.
    game.OpenSeats = {TeamIDType(1)};
    EXPECT_EQ(SettingsIcons::TeamsText(game), "Team Game");
    game.AtStartDivideIntoTeamsOfIfOpenGame = 2;
    EXPECT_EQ(SettingsIcons::TeamsText(game), "Team Game (random teams of 2)");
}

TEST(SettingsIcons, NameThePageOfTheCreateScreenThatChangesThem) {
    GameSettings settings;
    settings.RankedGame = false;
    settings.InitialBank = TimeSpan::FromMinutes(30);
    settings.CommerceArmyCostMultiplier = 2;
    // The entry holds a null card: that there is an entry is enough for the Cards icon, so the
    // icons have to be worked out without looking into the card.
    settings.Cards.emplace(CardIDType(1), nullptr);
    std::vector<std::pair<std::string, std::optional<CreateSettingInfoCategory>>> pages;
    for (const SettingIcon& icon : SettingsIcons::IconsOf(settings, nullptr, "Team Game", false, 4)) {
        // The page is paired with the id because pages repeat: BankingBoot and PracticeGame both
        // lead to BootSurrender. The tournament has no page to lead to.
        pages.emplace_back(icon.ID, icon.CreateCategory);
    }
    using enum CreateSettingInfoCategory;
    // Teams and practice games are told on the panel's first section but changed on pages of their own.
    EXPECT_THAT(pages, ElementsAre(std::pair("Tournament", std::nullopt), std::pair("AutoDist", InitialDistribution),
                                   std::pair("Cards", Card), std::pair("Teams", Players), std::pair("Commerce", Army),
                                   std::pair("BankingBoot", BootSurrender), std::pair("PracticeGame", BootSurrender)));
}

TEST(SettingsIcons, RefuseAMapThatIsNotTheSettingsOwn) {
    const MapIDType first = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().MapID;
    const auto map = test::PackagedMap(first);
    GameSettings settings;
    settings.MapID = first;
    // The matching pair is tried first, so the exception below can be put down to the changed id
    // and not to the map itself.
    EXPECT_NO_THROW(SettingsIcons::IconsOf(settings, map.get(), std::nullopt, true));
    // One above the map's own id is certain to differ from it, while the map passed in stays the
    // same.
    settings.MapID = MapIDType(first.GetValue() + 1);
    EXPECT_THROW(SettingsIcons::IconsOf(settings, map.get(), std::nullopt, true), std::exception);
}

TEST(SettingsIcons, ReadTheSameFromTheSummaryThatAListCarries) {
    GameSettings settings;
    settings.Commanders = true;
    settings.NoSplit = true;
    settings.MinimumArmyBonus = 8;
    GameInfo game;
    // Without its settings a summary gives no icons, not even the one for the distribution that
    // default settings give.
    EXPECT_TRUE(SettingsIcons::IconsOf(game, false).empty());
    game.SettingsOpt = GameInfoSettings::Create(settings, nullptr);
    // The fog lies on the game's info itself, beside the summary of the settings, so it has to be
    // carried over separately for the two lists to agree.
    game.FogLevel = settings.FogLevel;
    EXPECT_EQ(IdsOf(SettingsIcons::IconsOf(game, false)),
              IdsOf(SettingsIcons::IconsOf(settings, nullptr, std::nullopt, false)));

    // A template of a list says that it has teams, with no text; and its own fog.
    GameTemplateInfo shown{.FogLevel = GameFogLevel::NoFog, .HasTeams = true};
    // Fog and teams are already set here, yet nothing is listed until the summary of the settings
    // is there too.
    EXPECT_TRUE(SettingsIcons::IconsOf(shown, false).empty());
    shown.SettingsOpt = game.SettingsOpt;
    const std::vector<SettingIcon> icons = SettingsIcons::IconsOf(shown, false);
    EXPECT_THAT(IdsOf(icons), testing::IsSupersetOf({"Teams", "Fog", "Commander"}));
    const auto teams = std::ranges::find(icons, "Teams", &SettingIcon::ID);
    EXPECT_EQ(teams->TooltipOpt, std::nullopt);
}

TEST(SettingsIcons, ASummaryCallsAGamePureSkillExactlyWhenItsSettingsAre) {
    const MapIDType first = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().MapID;
    const auto map = test::PackagedMap(first);
    // The base of the cases below: manual distribution, no luck, straight rounding and a move
    // order without luck. With these four together the AllSkill icon appears.
    GameSettings pure;
    pure.MapID = first;
    pure.AutomaticTerritoryDistribution = false;
    pure.LuckModifier = 0;
    pure.RoundingMode = RoundingModeEnum::StraightRound;
    pure.MoveOrder = MoveOrderEnum::NoLuckCycle;
    // Each case after the first changes a single setting of the pure game, so a lost AllSkill icon
    // points at that setting. The first changes nothing and proves that the base itself earns the
    // icon.
    const std::vector<std::pair<std::string, std::function<void(GameSettings&)>>> cases = {
        {"pure skill", [](GameSettings&) {}},
        {"automatic distribution", [](GameSettings& s) { s.AutomaticTerritoryDistribution = true; }},
        {"luck", [](GameSettings& s) { s.LuckModifier = 0.16; }},
        {"weighted rounding", [](GameSettings& s) { s.RoundingMode = RoundingModeEnum::WeightedRandom; }},
        {"random move order", [](GameSettings& s) { s.MoveOrder = MoveOrderEnum::Random; }},
    };
    for (const auto& [name, change] : cases) {
        GameSettings settings = pure;
        change(settings);
        GameInfo game;
        // The map goes into the summary when it is made, because IconsOf is later given the
        // summary without any map, while the full settings are read together with it.
        game.SettingsOpt = GameInfoSettings::Create(settings, map.get());
        game.FogLevel = settings.FogLevel;
        const std::vector<std::string> full = IdsOf(SettingsIcons::IconsOf(settings, map.get(), std::nullopt, false));
        EXPECT_EQ(IdsOf(SettingsIcons::IconsOf(game, false)), full) << name;
        // Two lists that agree could both be wrong, so the icon is counted as well: once for the
        // unchanged game and not at all for the others.
        EXPECT_EQ(std::ranges::count(full, "AllSkill"), name == "pure skill" ? 1 : 0) << name;
    }
}

/// A row of setting icons as a list of games shows it, led by the coins of a coin game.
class IconRowScene final : public Screen {
public:
    IconRowScene(StackRef stack, GameSettings settings) : Screen(stack, "Icons"), _settings(std::move(settings)) {}

    // Filled in by As while Build lays out the page, so it refers to nothing before the screen is
    // built.
    engine::ObjectRef RowContainer;

private:
    void Build() override {
        ScreenPage(engine::Wrap().Gap(engine::Theme::kTightGap).As(RowContainer));
        SettingsIcons::AddCoinPrize(_settings, *RowContainer);
        SettingsIcons::AddIcons(Stack(), *RowContainer, SettingsIcons::IconsOf(_settings, nullptr, "Teams of 2", false),
                                false);
    }

    GameSettings _settings;
};

struct SettingsIconHints : testing::Test, test::TestClient {
    // There is one tooltip for the whole client, and its text counts only while it is both active
    // and visible. Otherwise the hint is empty, so a hover that brings nothing up fails the
    // comparison instead of passing on an earlier text.
    std::string Hint() {
        Tooltip& tooltip = Tooltip::Shared();
        return tooltip.Owner().IsActiveInHierarchy() && tooltip.IsVisible() ? tooltip.Text->Text() : "";
    }
};

TEST_F(SettingsIconHints, EachIconAndTheCoinsSayWhatTheyMeanOnHover) {
    GameSettings settings;
    // A fee without a prize: the coins lead the row because of the fee, while the label for the
    // prize stays away.
    settings.CoinEntryFee = 10;
    settings.FogLevel = GameFogLevel::NoFog;
    Push<IconRowScene>(settings);
    EXPECT_FALSE(Ui.Has("PrizeLabel")) << "no prize, no number";

    Ui.Hover("CoinIcon");
    // Time has to pass between the hover and the reading, or the hint would be read before it is
    // up.
    Advance(600);
    EXPECT_EQ(Hint(), "Entry fee: 10 coins.  Prize: 0 coins");
    // The text has 36 characters, which puts it on the wide side of the limit. "Teams of 2" has 10
    // and gets a tooltip narrower than the default width.
    EXPECT_EQ(Tooltip::Shared().RectTransform().Width(), TooltipTrigger::kDefaultWidth) << "30 characters or more";

    Ui.Hover("Icon_Teams");
    Advance(600);
    EXPECT_EQ(Hint(), "Teams of 2");
    EXPECT_LT(Tooltip::Shared().RectTransform().Width(), TooltipTrigger::kDefaultWidth) << "as wide as its words";

    Ui.Hover("Icon_Fog");
    Advance(600);
    EXPECT_THAT(Hint(), HasSubstr("Fog level: "));
}

TEST(SettingsIcons, TheCoinsOfATournamentGameNameItsPrizes) {
    GameSettings settings;
    // The prizes are kept as JSON text, with 1 leading to 300 and 2 to 100. The same pairs are
    // given to ToText below, so the comparison covers the parsing as well as the wording.
    settings.TournamentPrizesOpt = R"({"1":300,"2":100})";
    EXPECT_EQ(
        SettingsIcons::CoinPrizeText(settings),
        TournamentCoinStructure::ToText(TournamentState::Playing, 0, 0, {{1, 300}, {2, 100}}, true, false, false));
    // Guards against both texts agreeing while neither names an amount.
    EXPECT_THAT(SettingsIcons::CoinPrizeText(settings), HasSubstr("300"));
}

TEST(SettingsPanel, ExplainsEachIconInALine) {
    GameSettings settings;
    settings.MinimumArmyBonus = 3;
    settings.BonusArmyPer = 1;
    const auto map = test::PackagedMap(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template().MapID);
    const SettingsPanelData data = SettingsPanelData::CreateGame(settings, *map);
    // The icon is made from its id alone, so the line has to be built from the settings in data
    // and cannot be a copy of the icon's tooltip. The 3 is the MinimumArmyBonus set above.
    EXPECT_EQ(SettingsPanel::IconText({"MinArmies"}, data), "Base income is 3 (normally 5)");
    EXPECT_EQ(SettingsPanel::IconText({"BonusArmiesPer"}, data), "Extra army for every 1 territory");
    // An icon without a line of its own gives no value at all, so the panel can tell it from an
    // empty line.
    EXPECT_EQ(SettingsPanel::IconText({"Tournament"}, data), std::nullopt);
}

TEST(CreateGameWithTemplateDialog, SaysWhatBecameOfTheTemplate) {
    GameTemplate level = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::First).Template();
    // The first flag says that the template was deleted and outweighs the pointer: the text is the
    // same with a template and without one. Only when that flag is off does a null pointer mean
    // that the game never had a template.
    EXPECT_THAT(CreateGameWithTemplateDialog::Text(&level, true, false), HasSubstr("has since been deleted"));
    EXPECT_THAT(CreateGameWithTemplateDialog::Text(nullptr, true, false), HasSubstr("has since been deleted"));
    EXPECT_THAT(CreateGameWithTemplateDialog::Text(nullptr, false, false),
                HasSubstr("was not created from a template"));
    EXPECT_THAT(CreateGameWithTemplateDialog::Text(&level, false, true), HasSubstr("that template has changed"));
    // The name carries markup on purpose. It may not stand between the quotes just as it was
    // typed, or the label would draw it in bold instead of showing its characters.
    level.TemplateName = "<b>Mine</b>";
    EXPECT_THAT(CreateGameWithTemplateDialog::Text(&level, false, false), testing::Not(HasSubstr("\"<b>Mine</b>\"")));
}

struct FullSettings : testing::Test, test::TestClient {
    // A new game from the settings first looks at their map.
    FullSettings() { test::InstallPackagedMaps(); }
};

TEST_F(FullSettings, ShowsEverySectionAndOffersANewGameFromTheSettings) {
    GameSettings settings;
    // The cast makes the assignment fill only the GameStartSettings part, and the rest of the
    // settings keep their defaults. SinglePlayer is set afterwards, so the copy cannot undo it.
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
    settings.SinglePlayer = false;
    const auto map = test::PackagedMap(settings.MapID);
    Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map));
    for (const char* header :
         {"Highlighted Settings", "Basic", "Initial Territory Distribution", "Cards", "Armies", "Mods"}) {
        EXPECT_TRUE(Ui.Has(header)) << header;
    }

    // The hook notes the mode instead of opening the create screen. It stays empty until the hook
    // is called, which is what the wait at the end looks for.
    std::optional<CreateMode> opened;
    Open::CreateGameFromTemplate.Fill(
        [&](StackRef, CreateMode mode, const GameTemplate&, bool, bool) { opened = mode; });
    Click(BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template().TemplateName);
    // Clicking the template's name asks the server for it. The missing key is an answer and not a
    // breakdown: the dialog turns it into the words about a deleted template and still offers the
    // game's own settings.
    Server.Take(Message::GetTemplateAsync).Fail(ErrorTypes::GameTemplateKeyNotFound);
    Settle();
    EXPECT_TRUE(Ui.HasTextContaining("has since been deleted"));
    Click("Use this game's settings");
    // The settings' map is looked at before the create screen opens, so the mode does not have to
    // be there straight after the click.
    Ui.WaitUntil([&] { return opened.has_value(); });
    EXPECT_EQ(opened, CreateMode::MultiPlayer);
}

TEST_F(FullSettings, ShowsTheOpenSeatsPrerequisitesInAWindowThatScrolls) {
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
    settings.SinglePlayer = false;
    using Kind = OpenSeatPrerequisiteEnum;
    // One prerequisite with both ends and one with only an upper end. The "at least 10" looked for
    // below is the lower end of the level's range from 10 to 30.
    settings.OpenSeatPrerequisites = {OpenSeatPrerequisite::MinMax(Kind::Level, 10, 30),
                                      OpenSeatPrerequisite::Max(Kind::BootPercentage, 20)};
    const auto map = test::PackagedMap(settings.MapID);
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map));
        Click("View");
        Settle();
        const ScrollableTextDialog* shown = Showing<ScrollableTextDialog>();
        ASSERT_NE(shown, nullptr) << screen.Size.x;
        EXPECT_THAT(shown->Label->Text(), HasSubstr("prerequisites that players must meet"));
        EXPECT_THAT(shown->Label->Text(), HasSubstr("at least 10"));
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("prerequisites-{}.png", screen.Size.x));
        }
        // The text window lies over the settings, so it is closed first. Both have to be gone
        // before the next size, or a search could find the old ones.
        Click(shown->OkayBtn);
        Settle();
        EXPECT_EQ(Showing<ScrollableTextDialog>(), nullptr);
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }
}

TEST_F(FullSettings, BandTheSettingsThePlayerIsWarnedOfAndRepeatThemUnderHighlightedSettings) {
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
    settings.SinglePlayer = false;
    settings.OffenseKillRate = 0.5;
    const auto map = test::PackagedMap(settings.MapID);
    const auto bonuses = Values(map->Bonuses);
    const BonusDetails& raised = *bonuses.begin();
    const BonusDetails& nudged = *std::next(bonuses.begin());
    // The two changes lie on either side of the 5 that the player overlooks further down: 6 is
    // more than that and gets a warning, 1 does not.
    settings.OverriddenBonuses = {{raised.ID, raised.Amount + 6}, {nudged.ID, nudged.Amount + 1}};
    const SettingsPanelData data = SettingsPanelData::CreateGame(settings, *map);
    // The expected lines come from the function that words an overridden bonus, so this test keeps
    // to where a line stands and leaves its wording alone. Literal matches the form in which the
    // label holds text that may contain markup.
    const std::string raisedLine = RichTextUtility::Literal(GameSettingInfo::MakeOverriddenBonusString(data, raised));
    const std::string nudgedLine = RichTextUtility::Literal(GameSettingInfo::MakeOverriddenBonusString(data, nudged));

    // Each shown copy of a text, from the top, and whether it lies on a band.
    const auto copies = [this](const std::string& text) {
        // One entry for each visible label with exactly this text, so the length counts the copies
        // and each value tells whether that copy is banded. ElementsAre(true, true) thus means
        // shown twice and banded both times.
        std::vector<bool> banded;
        for (const engine::Label* label : Ui.Root().GetAllInChildren<engine::Label>()) {
            if (label->Text() != text || !label->Owner().IsActiveInHierarchy()) {
                continue;
            }
            bool onBand = false;
            // Climbs from the label through its parents and stops at the first panel in the
            // highlight colour, since the band belongs to a container around the row and need not
            // be the label's direct parent.
            for (const engine::Object* at = &label->Owner(); at && !onBand; at = at->Parent()) {
                const auto* panel = at->Get<engine::Panel>();
                onBand = panel && panel->GetColor() == FullSettingsContents::kHighlightColor;
            }
            banded.push_back(onBand);
        }
        return banded;
    };
    const auto position = [this](const std::string& text) {
        // Gives the index of the first label with the text. A text that is not there gets the
        // number of texts, which places it after all the others.
        const std::vector<std::string> texts = Ui.Texts();
        return std::ranges::find(texts, text) - texts.begin();
    };

    Show<FullSettingsDialog>(data);
    // The warnings belong to a player, so without one each line stands once, in its own section
    // and without a band.
    EXPECT_THAT(copies("Offensive kill rate:"), ElementsAre(false)) << "nobody is signed in";
    EXPECT_THAT(copies(raisedLine), ElementsAre(false));
    Showing<FullSettingsDialog>()->CloseDialog();
    Settle();

    Player& me = SignInAs(1, "Ada");
    // Switches the other warnings off, each in its own manner: optional ones are emptied, flags
    // become false and the two boot limits become -1. What is left is the offensive kill rate and
    // the bonuses, so a band elsewhere would be a mistake.
    me.HighlightMultiAttack.reset();
    me.HighlightFog.reset();
    me.HighlightArmyCap.reset();
    me.HighlightVacations.reset();
    me.HighlightNegativeSanctions = me.HighlightDefensiveKillRates = me.HighlightCustomScenarioMP = false;
    me.HighlightLowDirectMDBootInHours = me.HighlightLowRTBootInMinutes = -1;
    me.HighlightOffensiveKillRates = true;
    // A bonus is warned of when it moved by more than this: the raised one moved by 6, the nudged
    // one by 1.
    me.HighlightOverride = 5;
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Show<FullSettingsDialog>(data);
        // The copy under "Highlighted Settings" comes first, then the row in its own section.
        EXPECT_THAT(copies("Offensive kill rate:"), ElementsAre(true, true)) << screen.Size.x;
        // The counterpart of the row above it: the defensive rate is shown as well, but its
        // warning is off, so it has one copy and no band.
        EXPECT_THAT(copies("Defensive kill rate:"), ElementsAre(false)) << screen.Size.x;
        EXPECT_LT(position("Highlighted Settings"), position("Offensive kill rate:")) << screen.Size.x;
        EXPECT_LT(position("Offensive kill rate:"), position("Basic")) << screen.Size.x;
        // Only the bonus that moved by more than the player overlooks is repeated, and only it is banded.
        EXPECT_THAT(copies("Overridden Bonuses:"), ElementsAre(true, true)) << screen.Size.x;
        EXPECT_THAT(copies(raisedLine), ElementsAre(true, true)) << screen.Size.x;
        EXPECT_THAT(copies(nudgedLine), ElementsAre(false)) << screen.Size.x;
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << screen.Size.x;
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            const std::filesystem::path path(folder);
            Ui.SaveScreenshot(path / fmt::format("full-highlighted-{}.png", screen.Size.x));
            // Scrolls the sections on, so the second picture shows rows that the first one cuts
            // off.
            Ui.Wheel("Basic", -60);
            Settle();
            Ui.SaveScreenshot(path / fmt::format("full-highlighted-armies-{}.png", screen.Size.x));
        }
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }
}

TEST_F(FullSettings, ANewGameLikeThisOneIsThePlayersOwnOnceTheyAgreeToWhatTheyHaveNotUnlocked) {
    SignInAs(1, "Ada");
    // A clone, so that the new id, name and category stay out of the shared built-in template.
    GameTemplate mine = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    mine.ID = TemplateIDType(90'001);
    mine.TemplateName = "Mine";
    mine.TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(mine, false);
    settings.SinglePlayer = false;
    settings.NumberOfWastelands = 2;  // Not unlocked by a new player.
    const auto map = test::PackagedMap(settings.MapID);
    GameZk game = test::GameBuilder(*map).Player(1).Player(2);
    struct Opened {
        CreateMode Mode;
        // The hook gets the template by reference, so a clone is kept here for the checks made
        // after the hook has returned.
        GameTemplate From;
        bool Customized;
    };
    std::vector<Opened> opened;
    Open::CreateGameFromTemplate.Fill([&](StackRef, CreateMode mode, const GameTemplate& from, bool customized, bool) {
        opened.push_back({mode, from.Clone(), customized});
    });

    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        opened.clear();
        // Leads from the full settings to the choice between the game's settings and the
        // template's. The server's answer is the template without the wastelands added to the
        // game, and that difference makes the dialog say that the template has changed.
        const auto offer = [&] {
            Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map, &game));
            Click("Custom");
            Server.Take(Message::GetTemplateAsync).Answer(std::optional(mine.Clone()));
            Settle();
            ASSERT_TRUE(Ui.HasTextContaining("that template has changed")) << screen.Size.x;
        };

        // Cancelling the revert leaves nothing open, the offer included.
        offer();
        Click("Use this game's settings");
        Ui.WaitUntil([&] { return Ui.HasTextContaining("you haven't unlocked yet"); });
        Click("Cancel");
        EXPECT_TRUE(opened.empty()) << screen.Size.x;
        EXPECT_EQ(Showing<CreateGameWithTemplateDialog>(), nullptr);

        offer();
        Click("Use this game's settings");
        Ui.WaitUntil([&] { return Ui.HasTextContaining("you haven't unlocked yet"); });
        Click("Okay");
        // Agreeing is what opens the create screen: the game's settings are handed over with the
        // locked part taken back, so the two wastelands have become none.
        ASSERT_EQ(opened.size(), 1u) << screen.Size.x;
        EXPECT_EQ(opened[0].Mode, CreateMode::MultiPlayer);
        EXPECT_TRUE(opened[0].Customized) << "It names no template it was made from";
        EXPECT_EQ(opened[0].From.NumberOfWastelands, 0);

        offer();
        Click("Use the template's settings");
        // The list already holds the entry from the agreed settings, so the second one belongs to
        // this click. It has to carry the template's own wastelands, whatever the game was changed
        // to.
        Ui.WaitUntil([&] { return opened.size() == 2; });
        EXPECT_EQ(opened[1].From.NumberOfWastelands, mine.NumberOfWastelands);
        EXPECT_TRUE(opened[1].Customized);
    }
}

TEST_F(FullSettings, ATemplateThatDiffersOnlyInItsNamesBootAndCoinsHasNotChanged) {
    SignInAs(1, "Ada");
    GameTemplate mine = BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template().Clone();
    mine.ID = TemplateIDType(90'002);
    mine.TemplateName = "Mine";
    mine.TemplateDescription = "Grow from a few territories";  // which the game does not keep
    mine.TemplateCategory = TemplateCategoryType::PlayerOwnedMP;
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(mine, false);
    settings.SinglePlayer = false;
    // Set after the copy from the template, so the game really differs from it in name, message,
    // boot time and entry fee. None of these may count as a change to the template.
    settings.Name = "Friday";
    settings.PersonalMessage = "Bring snacks";
    settings.DirectBootTime = TimeSpan::FromDays(5);
    settings.CoinEntryFee = 10;
    const auto map = test::PackagedMap(settings.MapID);
    GameZk game = test::GameBuilder(*map).Player(1).Player(2);
    std::vector<CreateMode> opened;
    Open::CreateGameFromTemplate.Fill(
        [&](StackRef, CreateMode mode, const GameTemplate&, bool, bool) { opened.push_back(mode); });
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map, &game));
        Click("Custom");
        Server.Take(Message::GetTemplateAsync).Answer(std::optional(mine.Clone()));
        Settle();
        const CreateGameWithTemplateDialog& offer = Shown<CreateGameWithTemplateDialog>();
        EXPECT_THAT(offer.MainLabel->Text(), HasSubstr("You can create a game using this template")) << screen.Size.x;
        // With nothing to choose between, the two buttons shrink to one: the template's is hidden,
        // and the game's takes the words "Use this template".
        EXPECT_FALSE(offer.CreateGameFromTemplateBtn->Owner().IsActiveInHierarchy()) << screen.Size.x;
        EXPECT_EQ(offer.CreateGameFromGameBtn->Text(), "Use this template");
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("template-offer-{}.png", screen.Size.x));
        }
        Click("Use this template");
        Ui.WaitUntil([&] { return opened.size() == 1; });
        EXPECT_EQ(opened[0], CreateMode::MultiPlayer);
        // Emptied for the next size. The wait above is for a size of 1, and an entry left over
        // would end it before the new click had any effect.
        opened.clear();
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }
}

// The viewer names the player of each slot, so the game goes with the scenario wherever there is one.
TEST_F(FullSettings, OpenTheCustomScenarioWithTheGameWhoseSlotsItNames) {
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Default).Template(), false);
    settings.SinglePlayer = false;
    const auto map = test::PackagedMap(settings.MapID);
    CustomScenario scenario(*map);
    scenario.Territories.at(*Keys(map->Territories).begin()).Slot = SlotType(0);
    // The distribution mode and the scenario are set together: the mode says that a custom
    // scenario is used, and the scenario is what the click has to hand over.
    settings.DistributionModeID = DistributionMode::CustomScenario;
    settings.CustomScenario = scenario;
    GameZk game = test::GameBuilder(*map).Player(1).Player(2);
    // The second player gets the slot used by the scenario, so the check on the opened game finds
    // a value that was set on this very game.
    game.Players.at(PlayerIDType(2)).Slot = SlotType(0);
    std::vector<std::shared_ptr<const GameZk>> opened;
    Open::CustomScenarioViewer.Fill(
        [&](StackRef, std::shared_ptr<const MapDetails>, const CustomScenario&, std::shared_ptr<const GameZk> gameOpt) {
            // Holding the pointer keeps the opened game alive for the checks below, whatever
            // becomes of the dialog.
            opened.push_back(std::move(gameOpt));
        });

    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        opened.clear();
        Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map, &game));
        Click("Custom Scenario");
        ASSERT_EQ(opened.size(), 1u) << screen.Size.x;
        ASSERT_NE(opened[0], nullptr) << "a game's settings open its scenario with the game";
        EXPECT_EQ(opened[0]->Players.at(PlayerIDType(2)).Slot, SlotType(0));
        const BonusDetails& bonus = *Values(map->Bonuses).begin();
        // The dialog was given a plain pointer to the game while the hook receives a shared one.
        // The value of a bonus depends on the settings and the map, so reading it shows that the
        // game handed over still has both.
        EXPECT_EQ(opened[0]->BonusValue(bonus.ID), bonus.Amount) << "still linked to the game's settings and map";
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();

        // Settings without a game, as of a game about to be made, open it alone.
        Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map));
        Click("Custom Scenario");
        // The second opening within this pass, as the list was emptied only at its start. Its null
        // game tells the viewer to show the slots without names.
        ASSERT_EQ(opened.size(), 2u) << screen.Size.x;
        EXPECT_EQ(opened[1], nullptr);
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }
}

TEST_F(FullSettings, NamesEachModAndOpensTheDetailsOfThoseThatStillExist) {
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
    settings.SinglePlayer = false;
    // The settings name two mods but the dictionary below holds only 31, so 32 has to appear as
    // deleted instead of vanishing or stopping the dialog.
    for (const int id : {31, 32}) {
        settings.Mods[ModIDType(id)] = ModGame{.ModID = ModIDType(id)};
    }
    Dictionary<ModIDType, Mod> mods;
    // Markup in a name that a player chose has to be shown as typed, in the list and in the
    // details opened from it.
    mods.emplace(ModIDType(31), Mod::Create(ModIDType(31), PlayerIDType(5), "<b>Fog of kings</b>", std::nullopt));
    const auto map = test::PackagedMap(settings.MapID);
    Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map, nullptr, &mods));
    EXPECT_TRUE(Ui.Has("(deleted)"));
    EXPECT_TRUE(Ui.Has("<b>Fog of kings</b>"));

    Click("Mod Info");
    ASSERT_NE(Showing<ModInfoDialog>(), nullptr);
    // The name and the id are joined first and then made literal as one text, so the comparison
    // does the same.
    EXPECT_EQ(Showing<ModInfoDialog>()->ModName->Text(), RichTextUtility::Literal("<b>Fog of kings</b> (31)"));
}

TEST_F(FullSettings, NameTheHostWithTheirClanMembershipAndWhetherThePlayerBlocksThem) {
    GameSettings settings;
    static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
        BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
    settings.SinglePlayer = false;
    settings.StartedBy = PlayerIDType(34);
    settings.StartedByInfo = std::make_shared<const PlayerInfo2>(
        PlayerInfo2{.Name = "Bea",
                    .Reserved = true,
                    .Level = 41,
                    .ClanOpt = ClanPlayerInfo{.ClanID = ClanIDType(7), .Name = "Owls", .IconIncre = 2}});
    // The same id as StartedBy, which is what brings the blocked mark to the host's line.
    ConfigurationVM::Settings().BlacklistedPlayers.insert(PlayerIDType(34));
    std::optional<ClanIDType> clan;
    Open::Clan.Fill([&](StackRef, ClanIDType id) { clan = id; });
    const auto map = test::PackagedMap(settings.MapID);
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        Show<FullSettingsDialog>(SettingsPanelData::CreateGame(settings, *map));
        for (const char* shown : {"HostName", "ClanIcon", "MemberIcon", "BlacklistIcon"}) {
            EXPECT_TRUE(Ui.Has(shown)) << shown << " at " << screen.Size.x;
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("full-settings-host-{}.png", screen.Size.x));
        }
        Click("ClanIcon");
        EXPECT_EQ(clan, ClanIDType(7));
        // Emptied after each size, or the clan noted in the first pass would satisfy the check in
        // the second even if the click did nothing.
        clan.reset();
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }

    // The compact panel names the host's membership as well.
    Show<SettingsDialog>(SettingsPanelData::CreateGame(settings, *map), GenericContainerOf(Stack()),
                         ModSettingsPresenter(), nullptr);
    EXPECT_TRUE(Ui.Has("MemberIcon"));
}

/// A game of two that the signed-in player is in, hosted by the other, as the live game shows it.
struct CompactSettings : testing::Test, test::TestClient {
    CompactSettings() {
        // The player is signed in before the settings are made, and the address is kept so that a
        // test can change the warnings before it opens the panel.
        me = &SignInAs(1, "Ada");
        static_cast<GameStartSettings&>(settings) = GameStartSettings::CreateFromTemplate(
            BuiltInTemplate::GetBuiltInTemplate(BuiltInTemplate::Cmdr).Template(), false);
        settings.SinglePlayer = false;
        settings.StartedBy = PlayerIDType(2);
        settings.StartedByInfo = std::make_shared<const PlayerInfo2>(PlayerInfo2{.Name = "Bea", .Level = 41});
        // One coin and 2,500 coins try both rules of the wording at once: the singular for the fee
        // and the separator between thousands for the prize.
        settings.CoinEntryFee = 1;
        settings.CoinPrize = 2500;
        // The spaces at both ends have to be gone when the panel shows the message.
        settings.PersonalMessage = "  Be kind  ";
        map = test::PackagedMap(settings.MapID);
        *game = test::GameBuilder(*map).Player(1).Player(2);
        // A number that can be recognised again in the request sent to the server.
        game->ID = GameIDType(5'000'000);
    }

    // Builds the panel's data anew on each call, so changes to the settings or to Me() have to
    // come before it. The dialog also gets the shared game itself, and what it records there can
    // be read through the fixture's own pointer.
    SettingsDialog& Open() {
        return Show<SettingsDialog>(SettingsPanelData::CreateGame(settings, *map, game.get()),
                                    GenericContainerOf(Stack()), ModSettingsPresenter(), game);
    }

    Player& Me() const { return *me; }

    Player* me = nullptr;
    GameSettings settings;
    std::shared_ptr<const MapDetails> map;
    // Made empty here because the constructor's body assigns through the pointer and needs
    // something to assign to.
    std::shared_ptr<GameZk> game = std::make_shared<GameZk>();
};

TEST_F(CompactSettings, SumUpTheGameWithItsHostAndOpenTheFullViewInItsPlace) {
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        SettingsPanel& panel = *Open().Panel;
        EXPECT_EQ(panel.CoinsLabel->Text(), "Entry fee: 1 coin.  Prize: 2,500 coins");
        EXPECT_TRUE(Ui.HasTextContaining("Message from host:\nBe kind"));
        // The host's line is the player's own: level, name, and the card a click away.
        EXPECT_TRUE(panel.CreatorContainer->IsActiveInHierarchy());
        EXPECT_TRUE(Ui.HasTextContaining("Created by: Bea"));
        EXPECT_TRUE(Ui.Has("L41"));
        EXPECT_TRUE(Ui.Has("InspectImage"));
        EXPECT_FALSE(panel.MuteTeamChat->Owner().IsActiveInHierarchy()) << "a game without teams";
        // The cards are shown, each named by its tooltip.
        for (const auto& [id, card] : settings.Cards) {
            EXPECT_TRUE(Ui.Has("CardImage_" + std::to_string(id.GetValue()))) << id.GetValue();
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());

        Click(panel.ViewFullSettingsBtn);
        Settle();
        // The full view takes the place of the compact one and does not open over it, so a single
        // dialog is left to close before the next size.
        EXPECT_EQ(Showing<SettingsDialog>(), nullptr);
        ASSERT_NE(Showing<FullSettingsDialog>(), nullptr);
        Showing<FullSettingsDialog>()->CloseDialog();
        Settle();
    }
}

// The settings the player asked to be warned of are repeated in the compact panel as plain rows: without the full
// view's band, which would stand out over nothing else here.
TEST_F(CompactSettings, RepeatTheSettingsThePlayerIsWarnedOfWithoutABand) {
    // Halves the rate before the panel is opened. The value is told as "50% (overridden)" whether
    // or not the player is warned of it, so it is the warning alone that the test switches off and
    // on.
    settings.OffenseKillRate = 0.5;
    // Turned off so that the kill rate is the one warning that can fill the container.
    Me().HighlightCustomScenarioMP = false;
    const auto captions = [](const SettingsPanel& panel) {
        std::vector<std::string> texts;
        for (const engine::Label* label : panel.HighlightedSettingsContainer->GetAllInChildren<engine::Label>()) {
            texts.push_back(label->Text());
        }
        return texts;
    };
    Me().HighlightOffensiveKillRates = false;
    EXPECT_FALSE(Open().Panel->HighlightedSettingsContainer->IsActiveInHierarchy()) << "nothing was asked for";
    Shown<SettingsDialog>().CloseDialog();
    Settle();

    Me().HighlightOffensiveKillRates = true;
    for (const engine::ScreenInfo& screen : {test::kDesktopScreen, test::kPhoneScreen}) {
        Ui.Resize(screen);
        SettingsPanel& panel = *Open().Panel;
        ASSERT_TRUE(panel.HighlightedSettingsContainer->IsActiveInHierarchy());
        // Exactly two labels, the caption and its value, so no other setting has slipped in among
        // the repeated ones.
        EXPECT_THAT(captions(panel), testing::ElementsAre("Offensive kill rate:", HasSubstr("50% (overridden)")));
        for (const engine::Panel* band : panel.HighlightedSettingsContainer->GetAllInChildren<engine::Panel>()) {
            // The colour that the full view uses for its bands may not appear on a panel in here,
            // which is the difference between the two views.
            EXPECT_NE(band->GetColor(), FullSettingsContents::kHighlightColor);
        }
        for (const engine::Label* label : panel.HighlightedSettingsContainer->GetAllInChildren<engine::Label>()) {
            EXPECT_NE(label->GetColor(), engine::Color(0, 0, 0, 1)) << "the normal colour, not the band's black";
        }
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty());
        if (const char* folder = std::getenv("QUORVEL_SCREENSHOTS")) {
            Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("compact-highlighted-{}.png", screen.Size.x));
        }
        Shown<SettingsDialog>().CloseDialog();
        Settle();
    }
}

TEST_F(CompactSettings, KeepAMuteInTheGamesRecordOnceTheServerHasTakenIt) {
    SettingsPanel& panel = *Open().Panel;
    Click(panel.MutePublicChat);
    // The request is held back from its answer, which gives the test a moment to see that the
    // switch has moved while the game's record has not.
    const auto sent = Server.Take(Message::MuteChatAsync);
    // The second argument names the game and the third says whether to mute, so a request with the
    // switch turned the wrong way would be caught here.
    EXPECT_EQ(std::get<1>(sent.Arguments), GameIDType(5'000'000));
    EXPECT_TRUE(std::get<2>(sent.Arguments));
    EXPECT_FALSE(game->Players.at(PlayerIDType(1)).MutePublicChat) << "kept before the server took it";
    sent.Answer();
    Settle();
    EXPECT_TRUE(game->Players.at(PlayerIDType(1)).MutePublicChat);
    // The two mutes are recorded apart, so taking the public one must leave the team's as it was.
    EXPECT_FALSE(game->Players.at(PlayerIDType(1)).MuteTeamChat);

    // An archived game keeps its record as it was, and the switch where the player put it.
    Click(panel.MutePublicChat);
    // This click turns the mute off again, and the refusal leaves record and switch apart: the
    // record still says muted, while the switch shows what the player last chose.
    Server.Take(Message::MuteChatAsync).Fail(ErrorTypes::CannotChatInArchivedGame);
    Settle();
    EXPECT_EQ(AlertText(), "Cannot mute an archived game");
    EXPECT_TRUE(game->Players.at(PlayerIDType(1)).MutePublicChat);
    EXPECT_FALSE(panel.MutePublicChat->IsOn());
}

}  // namespace
}  // namespace quorvel
