/*
 * Registers gallery samples, each of which puts a shared widget on show. A sample is a constant
 * made of a name under "widgets/" and a function that takes a Driver; the function has the driver
 * keep a TestClient, pushes a screen onto it, and either opens the widget over that screen or
 * finds it built into the screen already. Scenes get their handles filled while ScreenPage or
 * DialogWindow builds the tree, so whatever goes through a handle comes after that call. Some
 * samples also move the client's time on, so that a delayed widget is up when the function ends.
 */
#include "client/ui/dialogs/pointer_dialogs.hpp"
#include "client/ui/dialogs/prompts.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "client/ui/notifications/banner_notification.hpp"
#include "client/ui/notifications/tooltip.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/tables/color_picker.hpp"
#include "client/ui/tables/paging.hpp"
#include "client/ui/tables/table.hpp"
#include "client/ui/utility/colors.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "client/ui/widgets/effects.hpp"
#include "client/ui/widgets/slider_helpers.hpp"
#include "client/ui/widgets/tabs.hpp"
#include "shared/model/map/grid_map.hpp"
#include "tests/support/client/test_client.hpp"
#include "tools/gallery/sample.hpp"

// The shared widgets, each over a plain screen such as they usually open on.
namespace quorvel::gallery {
namespace {

using namespace engine;
using test::Driver;
using test::TestClient;

// A backdrop for the samples that open a message or a dialog. It keeps no handles, since those
// samples work through the client's stack and never reach into its rows.
class GamesScene final : public Screen {
public:
    explicit GamesScene(StackRef stack) : Screen(stack, "Games") {}

private:
    void Build() override {
        ScreenPage(List(ListRow(IconTile("public"), Titled("Friday skirmish", "Your turn · 3 of 6 players")),
                        ListRow(IconTile("shield", Tone::Success), Titled("Clan war: Eastern front", "Waiting")),
                        ListRow(IconTile("timer", Tone::Warning), Titled("Speed game", "Ends in 2 minutes"))));
    }
};

// The driver keeps the client, so the returned reference still holds after this helper ends, and
// the caller can open its widget on the same stack. The screen is pushed first because the widget
// has to lie above it.
TestClient& OnGamesScreen(Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Push<GamesScene>();
    return client;
}

const Sample kBanner("widgets/banner", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    BannerNotification::StartSimpleMessage(client.Stack(), "Copied to clipboard", 60);
    // The message has only just started here; 400 milliseconds more take the banner past its first
    // moment.
    client.Advance(400);
});

const Sample kPromptFromList("widgets/prompt-from-list", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    std::vector<Node> options;
    // Colours are picked by position, so AllColors must hold at least four entries.
    const std::vector<std::pair<std::string, GameColor>> players = {{"Aldous", GameColor::AllColors()[0]},
                                                                    {"Brennagh", GameColor::AllColors()[1]},
                                                                    {"Cosimo the Unready", GameColor::AllColors()[2]},
                                                                    {"Dunya", GameColor::AllColors()[3]}};
    for (const auto& [name, color] : players) {
        // The empty action means that picking a player has no effect of the sample's own.
        options.push_back(PromptFromList::CreateButton(name, color, [] {}));
    }
    // The options must be complete by now: the vector is moved into Init and is not to be used
    // afterwards.
    PromptFromList::Create(GenericContainerOf(client.Stack()), client.Stack())
        .Init("Which player should receive the card?", std::move(options));
});

const Sample kPromptForString("widgets/prompt-for-string", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    // The callback answers true whatever was typed, so it turns no text down.
    PromptForStringDialog::Init(client.Stack(), "Enter the new version:", 50, "1.2",
                                [](const std::string&) { return true; });
});

const Sample kScrollableText("widgets/scrollable-text", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    std::string text = "<b>To join this game you must:</b>\n";
    for (int i = 1; i <= 30; ++i) {
        // Both numbers grow with the line: the first asks for 5 games and a rating above 1020, the
        // thirtieth for 150 games and a rating above 1600.
        text +=
            fmt::format("• Have completed at least {} ranked games, and a rating above {}.\n", i * 5, 1000 + i * 20);
    }
    ScrollableTextDialog::Init(client.Stack(), text);
});

// Serves both tooltip samples. The handles are public because the fade-out sample needs the Save
// button from outside; they are empty until Build has run.
class SettingsScene final : public Screen {
public:
    explicit SettingsScene(StackRef stack) : Screen(stack, "Game settings") {}

    ToggleRef FogBox;
    ButtonRef SaveBtn;

private:
    void Build() override {
        ScreenPage(CardPanel(SwitchRow(FogBox, "Fog of war", "Players see only what borders their territories"),
                             SwitchRow({}, "Commanders"), Row(Spacer(), PrimaryButton(SaveBtn, "Save"))));
        // SwitchRow fills FogBox during ScreenPage, so the tooltip cannot be set any earlier. It
        // goes on the object that owns the toggle, not on the toggle itself.
        Utility::SetTooltip(FogBox->Owner(),
                            "Territories that you cannot see show neither their owner nor their armies.");
    }
};

const Sample kTooltip("widgets/tooltip", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    client.Push<SettingsScene>();
    // The row is found by its label, so this text has to change together with the one in
    // SettingsScene. The time added next lets the tooltip appear under the resting pointer.
    ui.Hover("Fog of war");
    client.Advance(700);
});

const Sample kFadeOutTooltip("widgets/fade-out-tooltip", [](Driver& ui) {
    auto& client = ui.Keep<TestClient>(ui);
    auto& scene = client.Push<SettingsScene>();
    // SaveBtn is read straight after Push, which relies on the scene having been built by the time
    // Push returns. The tooltip goes among the controller's overlays and is tied to the button's
    // object, so it is not part of the scene's own tree.
    FadeOutTooltip::Create(client.Stack(), client.Controller().Overlays(), &scene.SaveBtn->Owner(), "Saved", 60000);
});

// A table that is filled and sorted while the screen is built, so the sample only has to push it.
class StatisticsScene final : public Screen {
public:
    explicit StatisticsScene(StackRef stack) : Screen(stack, "Statistics") {}

    Handle<Table> Players;
    Handle<TableHeaderCell> ArmiesCol;

private:
    void Build() override {
        // The order of the headers is the order of the cells in each row below. Number columns
        // take another comparison than names do, since as text "112" would come before "87". The
        // widths add up to 460, and ScrollAcross is there for a page narrower than the table.
        ScreenPage(Section("Turn 14", CardPanel(ScrollAcross(TableOf(
                                          Players, {TableHeader({}, "Player", 170, Table::SortTMPStrings),
                                                    TableHeader(ArmiesCol, "Armies", 90, Table::SortTMPInts, false),
                                                    TableHeader({}, "Territories", 110, Table::SortTMPInts, false),
                                                    TableHeader({}, "Income", 90, Table::SortTMPInts, false)})))));
        SetPageWidth(Theme::kWidePageWidth);
        const std::vector<std::array<std::string, 4>> rows = {{"Aldous", "112", "23", "14"},
                                                              {"Brennagh", "87", "19", "11"},
                                                              {"Cosimo the Unready", "240", "41", "22"},
                                                              {"Dunya", "12", "3", "5"},
                                                              {"Eadric", "65", "12", "9"}};
        Dictionary<std::string, std::vector<Node>> data;
        for (const auto& row : rows) {
            // The player's name serves both as the row's key and as its first cell. Two rows of
            // the same name would share a key, and emplace would drop the second.
            data.emplace(row[0],
                         std::vector<Node>{TableCell(row[0]), TableCell(row[1]), TableCell(row[2]), TableCell(row[3])});
        }
        Players->Rebuild(data);
        // Sorting goes through the same entry point as a click on the Armies header. It comes
        // after Rebuild, so that the rows are there to be sorted.
        Players->SortClicked(*ArmiesCol);
    }
};

// Two team rows in one card, each filled with its players after the card has been built.
class TeamsScene final : public Screen {
public:
    explicit TeamsScene(StackRef stack) : Screen(stack, "Players") {}

private:
    void Build() override {
        Handle<TeamRow> first;
        Handle<TeamRow> second;
        ScreenPage(CardPanel(Embed(first), Divider(), Embed(second)));
        const std::vector<std::vector<std::pair<std::string, int>>> teams = {{{"Aldous", 0}, {"Brennagh", 1}},
                                                                             {{"Cosimo the Unready", 2}, {"Dunya", 3}}};
        for (int t = 0; t < 2; ++t) {
            // The two handles stand for teams 0 and 1, so a third team would need a handle of its
            // own as well as a higher loop limit. Init comes first, and the players are then added
            // to the PlayerRows of the row it returns.
            TeamRow& row = (t == 0 ? first : second)->Init(TeamIDType(t));
            for (const auto& [name, color] : teams[static_cast<std::size_t>(t)]) {
                Row(PlayerSwatch({}, GameColor::AllColors()[static_cast<std::size_t>(color)]).Size(20),
                    Line(name).Grow(), Badge("Ready", Tone::Success))
                    .AddTo(*row.PlayerRows);
            }
        }
    }
};

const Sample kTeamWidgets("widgets/team-rows", [](Driver& ui) { ui.Keep<TestClient>(ui).Push<TeamsScene>(); });

const Sample kTable("widgets/table", [](Driver& ui) { ui.Keep<TestClient>(ui).Push<StatisticsScene>(); });

// A list with a paging footer under it; both are placed empty and filled once ScreenPage has set
// their handles.
class PastGamesScene final : public Screen {
public:
    explicit PastGamesScene(StackRef stack) : Screen(stack, "Past games") {}

    ObjectRef Games;
    Handle<Paging> Footer;

private:
    void Build() override {
        ScreenPage(List().As(Games), Embed(Footer));
        Footer->Init(Stack(), "Games", 180, 400, 20, [](int) {});
        // The rows carry on from the 180 given to the footer: 181 to 186, shown as Game 30000181
        // to Game 30000186. The two must change together, or the footer and the list would
        // disagree.
        for (int i = 181; i <= 186; ++i) {
            ListRow(IconTile("history", Tone::Neutral),
                    Titled(fmt::format("Game {}", 30'000'000 + i), "Finished · You came 2nd of 4"))
                .AddTo(*Games);
        }
    }
};

const Sample kPaging("widgets/paging", [](Driver& ui) { ui.Keep<TestClient>(ui).Push<PastGamesScene>(); });

// Three tabs over three pages that all sit in the same screen; the Tab on each button links it to
// its page.
class LobbyScene final : public Screen {
public:
    explicit LobbyScene(StackRef stack) : Screen(stack, "Friday skirmish") {}

private:
    void Build() override {
        ButtonRef players;
        ButtonRef chat;
        ButtonRef settings;
        ObjectRef row;
        ObjectRef playersPage;
        ObjectRef chatPage;
        ObjectRef settingsPage;
        ScreenPage(
            Subheader(TabRow({TabButton(players, "Players"), TabButton(chat, "Chat"), TabButton(settings, "Settings")})
                          .As(row)),
            List(ListRow(IconTile("person"), Titled("Aldous", "Host · Ready")),
                 ListRow(IconTile("person"), Titled("Brennagh", "Invited")))
                .As(playersPage),
            Column(Notice("Chat is open to everyone in the game."),
                   List(ListRow(Titled("Aldous", "Good luck, everyone!")),
                        ListRow(Titled("Brennagh", "I will take the north."))))
                .As(chatPage),
            CardPanel(Detail("Fog", "Normal"), Detail("Luck", "16%")).As(settingsPage));
        auto& tabs = row->Add<Tabs>();
        const std::vector<std::pair<ButtonRef, ObjectRef>> pairs = {
            {players, playersPage}, {chat, chatPage}, {settings, settingsPage}};
        for (const auto& [button, page] : pairs) {
            // A page belongs to the button it is paired with here, not to its place in the layout,
            // so a new tab needs an entry in the pairs too.
            button->Owner().Add<Tab>().Content = page;
        }
        // Require needs the Tab that the loop has just added. The choice of the open tab comes
        // before CheckInit, so that the tabs start on Chat and not on the first button.
        chat->Owner().Require<Tab>().SetIsActiveTab(true);
        tabs.CheckInit(Stack());
    }
};

const Sample kTabs("widgets/tabs", [](Driver& ui) { ui.Keep<TestClient>(ui).Push<LobbyScene>(); });

const Sample kTry3d("widgets/try-3d", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    // The signed-in player, their level and the flat-map hook are all in place before CheckShow,
    // which decides on the state it finds when called.
    client.SignInAs(5).Level = 12;
    Shell().MapsAreFlat = [] { return true; };
    Object& corner = Blank("TopRight").Pinned({1, 1}, {-12, -64}).AddTo(client.Controller().Overlays());
    Try3dDialog::CheckShow(client.Stack(), CreateGridMap(), corner, GenericContainerOf(client.Stack()), [] {});
    // The wait is derived from the dialog's own delay, with 100 milliseconds to spare, so it
    // follows when that delay is changed.
    client.Advance(Try3dDialog::kDelayMilliseconds + 100);
});

const Sample kClassic("widgets/classic-app", [](Driver& ui) {
    TestClient& client = OnGamesScreen(ui);
    // The profile is marked before the dialog is shown, so that the dialog is built for such a
    // profile.
    App().Profile.IsKelv = true;
    QuorvelClassicDialog::Show(client.Stack(), GenericContainerOf(client.Stack()),
                               "Tournaments are part of the main game, which has an app of its own.");
});

// Two line effects drawn over one another and a spinner, each added as a component to a blank
// object that ScreenPage has laid out.
class EffectsScene final : public Screen {
public:
    explicit EffectsScene(StackRef stack) : Screen(stack, "Loading the map") {}

private:
    void Build() override {
        ObjectRef drawing;
        ObjectRef spinner;
        ScreenPage(CardPanel(Overlay(Blank("Route").As(drawing)).Height(160)),
                   CardPanel(Row(Blank("Spinner").As(spinner).Size(48), Paragraph("Downloading the map…").Grow())));
        auto& route = Blank("Curve").Stretched().AddTo(*drawing).Add<CurvedLine>();
        route.SetColor(Theme::kAccent);
        route.StartPosition = {-140, -50};
        route.ControlPosition = {0, 110};
        route.EndPosition = {140, -50};
        // The 24 segments divide evenly into eight runs of two on and one off, so the pattern ends
        // on a whole run.
        route.NumSegments = 24;
        route.NumOn = 2;
        route.NumOff = 1;
        route.Width = 3;
        // Both lines are stretched over the same drawing and so share its coordinates: this one
        // reaches 20 units further than the curve at either end and lies 10 units away from the
        // curve's end points.
        auto& ground = Blank("Ground").Stretched().AddTo(*drawing).Add<StraightLine>();
        ground.SetColor(Theme::kMutedText);
        ground.StartPosition = {-160, -60};
        ground.EndPosition = {160, -60};
        auto& spokes = spinner->Add<LoadingSpinner>();
        spokes.SetColor(Theme::kAccent);
        spokes.BackgroundColor = Theme::kRaised;
    }
};

const Sample kEffects("widgets/effects", [](Driver& ui) { ui.Keep<TestClient>(ui).Push<EffectsScene>(); });

class DeployDialog final : public Dialog {
public:
    explicit DeployDialog(StackRef stack) : Dialog(stack) {}

    SliderRef Armies;

private:
    void Build() override {
        DialogWindow("Attack Northern Reach", Paragraph("How many armies should attack from Eastern Plains?"),
                     SliderBar(Armies, 0, 14, 9), Space(SliderTickMarks::kHeight),
                     Actions(CancelButton(), PrimaryButton("Attack")));
        // The last 9 repeats the starting value given to SliderBar, and the two must stay equal.
        // The ticks need the slider that DialogWindow has just made; the Space under the bar
        // leaves them their height.
        PmqExtenz::SetSliderTicks(*Armies, true, 10, 16, {}, std::nullopt, 9);
    }
};

const Sample kSliderTicks("widgets/slider-ticks", [](Driver& ui) { OnGamesScreen(ui).Show<DeployDialog>(); });

class TerritoryColorScene final : public Screen {
public:
    explicit TerritoryColorScene(StackRef stack) : Screen(stack, "Map designer") {}

private:
    void Build() override {
        ObjectRef picker;
        ScreenPage(CardPanel(
            FormRow("Territory colour", Row(Blank("Picker").As(picker)).Hug(), "In hexadecimal, as #RRGGBB")));
        // The picker is set through its component once the blank object exists. In the form that
        // the hint describes, this colour reads #2E8B57; the 255 has no place in that text.
        picker->Add<ColorPicker>().SetColor({0x2e, 0x8b, 0x57, 255});
    }
};

const Sample kColorPicker("widgets/color-picker",
                          [](Driver& ui) { ui.Keep<TestClient>(ui).Push<TerritoryColorScene>(); });

}  // namespace
}  // namespace quorvel::gallery
