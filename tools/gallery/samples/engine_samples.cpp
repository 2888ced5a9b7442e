/*
 * Shows the engine's building blocks on made-up pages and dialogs. A View's Build describes its
 * layout in nested calls; controls that the code needs later are passed as ref members, which
 * those calls fill in, while {} stands for a control that nothing looks up again. Handlers and
 * starting values therefore come after the Page call. The samples at the end show a page, a dialog
 * or a loose node on the driver, and some go on to click, hover or press a key.
 */
#include <ranges>

#include <fmt/format.h>

#include "engine/ui/ui.hpp"
#include "tools/gallery/sample.hpp"

// The vocabulary itself, which makes these the examples to copy from.
namespace quorvel::gallery {
namespace {

using namespace engine;

class ControlsPage final : public View {
    void Build() override {
        Page("Controls", _back, HeaderTools(IconButton(_more, "more_vert")),
             Split(Column(Buttons(), Fields()), Column(Choices(), Ranges())).Gap(Theme::kGroupGap));
        SetPageWidth(Theme::kWidePageWidth);

        // Subscribed ahead of SetValue so that the opening 12 can reach the number box too. The
        // link runs one way: nothing here copies typed text back to the slider.
        _armies->ValueChanged.Add([this](float value) { _armiesBox->SetText(fmt::format("{}", value)); });
        _armies->SetValue(12);
        _fog->SetIsOn(true);
        _sound->SetIsOn(true);
        _realTime->SetIsOn(true);
        _mixed->SetIndeterminate(true);
        _filter->SetSelected(true);
        _filter->Clicked.Add([this] { _filter->SetSelected(!_filter->IsSelected()); });
        _password->SetText("correct horse");
        _more->Clicked.Add([this] { OpenMenu(); });
    }

    Node Buttons() {
        return Section(
            "Buttons",
            CardPanel(Wrap(PrimaryButton("Create game").WithIcon("add"), SecondaryButton("Invite"),
                           SecondaryButton("Commit"), DangerButton("Surrender"), GhostButton("Cancel")),
                      Wrap(PrimaryButton("Disabled").Disabled(), SecondaryButton("Small").Small(),
                           LinkButton("Learn more"), IconButton({}, "settings"), IconButton({}, "refresh")),
                      Wrap(Chip(_filter, "My turn"), Chip({}, "Real-time"), Badge("Waiting"),
                           Badge("Ranked", Tone::Accent), Badge("Won", Tone::Success),
                           Badge("2h left", Tone::Warning).WithIcon("schedule"), Badge("Booted", Tone::Danger))));
    }

    // The dropdown sample finds Full and Random cities by these captions, so renaming either
    // option means changing kDropdown too.
    Node Fields() {
        return Section("Fields",
                       CardPanel(SearchField({}, "Search maps"), FormRow("Game name", TextField({}, "Friday skirmish")),
                                 FormRow("Password", PasswordField(_password), "Needed to join"),
                                 FormRow("Distribution", DropdownBox({}, {"Full", "Random warlords", "Random cities"})),
                                 TextArea({}, "A message for the other players", 3)));
    }

    Node Choices() {
        return Section("Choices",
                       CardPanel(TabBar({}, {"Settings", "Players", "Cards", "Mods"}),
                                 Split(Column(CheckBox(_fog, "Fog of war"), CheckBox(_mixed, "Some cards"),
                                              CheckBox({}, "Commanders").Disabled())
                                           .Gap(Theme::kTightGap),
                                       RadioGroup(RadioButton(_realTime, "Real-time"), RadioButton({}, "Multi-day"))),
                                 Divider(), SwitchRow(_sound, "Sound effects", "Dice, battles and notifications"),
                                 SwitchRow({}, "Music"), Segmented({}, {"Easy", "Medium", "Hard"})));
    }

    // The detail line and the bar tell the same figure, 6,400 of 10,000 being 0.64, but they are
    // written separately and must be changed together.
    Node Ranges() {
        return Section("Ranges", CardPanel(Row(SliderBar(_armies, 0, 30), NumberField(_armiesBox).Centered()),
                                           Detail("Level 12", "6,400 / 10,000 points"), Progress({}, 0.64f),
                                           Notice("Changing the map resets the bonus overrides.", Tone::Warning)));
    }

    // Resetting goes through the slider's SetValue, so the handler added in Build is what brings
    // the number box along. The menu is attached to the object that owns the _more button.
    void OpenMenu() {
        ShowMenu(_more->Owner(), {MenuItem("Reset armies", [this] { _armies->SetValue(0); }).WithIcon("restore"),
                                  MenuItem("Mute", [this] { _sound->SetIsOn(false); }).WithIcon("volume_off")});
    }

    ButtonRef _back, _more, _filter;
    ToggleRef _fog, _mixed, _realTime, _sound;
    SliderRef _armies;
    InputFieldRef _armiesBox, _password;
};

// The pointers refer to string literals, so a summary owns nothing and can sit in a constexpr
// table. StateTone colours both the icon tile and the badge of a row.
struct GameSummary {
    const char* Name;
    const char* Details;
    const char* State;
    Tone StateTone;
};

constexpr GameSummary kGames[] = {
    {"Friday skirmish", "Turn 14 · 4 players", "Your turn", Tone::Accent},
    {"The very long war for the northern archipelago, second attempt", "Turn 61 · 12 players", "Waiting",
     Tone::Neutral},
    {"Ladder: Mira vs. Tobias", "Ended yesterday", "Won", Tone::Success},
};

class ListsPage final : public View {
    void Build() override {
        Page("My games", _back, HeaderTools(IconButton({}, "refresh")),
             Subheader(TabBar({}, {"Playing", "Open games", "Tournaments", "Past games"})),
             Stats(Stat("128", "Games"), Stat("61%", "Won"), Stat("1,742", "Rating")),
             Section("Active", List(Each(kGames, GameRow))),
             Section("More", List(NavigationRow({}, "emoji_events", "Tournaments", "Two start this week"),
                                  NavigationRow({}, "group", "Clans"))),
             CardPanel(EmptyState("mail", "No invitations", "When a friend invites you to a game it appears here.")),
             Footer(SecondaryButton("Join with code"), PrimaryButton("Create game")));
    }

    // Static, so that Each can take it as a plain function and turn every entry of kGames into a
    // row.
    static Node GameRow(const GameSummary& game) {
        return ListRow(IconTile("public", game.StateTone), Titled(game.Name, game.Details),
                       Badge(game.State, game.StateTone))
            .Clickable();
    }

    ButtonRef _back;
};

class TextPage final : public View {
    void Build() override {
        // The first paragraph nests link, colour and underline tags, closed in reverse order, and
        // gets a LinkHandler for the link. The second mixes accented Latin, Cyrillic, Japanese,
        // Arabic, Hebrew and an emoji, which exercises glyph coverage and right-to-left text.
        Page("Text", {}, Title("Conquer the world"), Heading("One turn at a time"),
             Paragraph("Deploy <b>armies</b>, attack your <i>neighbours</i> and hold <color=#5ccb78>bonuses</color> to "
                       "earn more. Everyone's orders are carried out together, so read the "
                       "<link=\"rules\"><color=#50b2e3><u>rules</u></color></link> before you commit.")
                 .With<LinkHandler>(),
             Subheading("In any script"), Paragraph("Zoë, Þórður, Дмитрий, 山田太郎, مرحبا, שלום 🎲"),
             Caption("Last updated three minutes ago"), Notice("Your orders were saved.", Tone::Success),
             Notice("Could not reach the server. Check your connection and try again.", Tone::Danger),
             CardPanel(Row(Swatch({}, Color::FromRgb(0xe0662f)), Line("Mira").Grow(), Caption("42 territories")),
                       Detail("Income", "17"), Detail("Cards", "Reinforcement, Airlift")),
             LoadingState());
    }
};

class InviteDialog final : public View {
    void Build() override {
        DialogFrame("Invite a player", _close, Paragraph("They will get a notification and can join straight away."),
                    FormRow("Name or e-mail address", TextField({}, "mira@example.org").AutoFocus()),
                    CheckBox({}, "Put them on my team"), Actions(GhostButton("Cancel"), PrimaryButton("Send invite")));
    }

    ButtonRef _close;
};

class LongDialog final : public View {
    void Build() override {
        // The range below is half open, so 1 to 41 gives forty radio buttons, Team 1 to Team 40.
        // The length of that list is what sets this dialog apart.
        const auto option = [](int number) { return RadioButton({}, fmt::format("Team {}", number)); };
        DialogFrame("Choose a team", _close, RadioGroup(Each(std::views::iota(1, 41), option)),
                    Actions(SecondaryButton("Pick one for me"), SecondaryButton("Watch instead"),
                            PrimaryButton("Join this team")));
    }

    ButtonRef _close;
};

Sprite Island() {
    constexpr std::string_view kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="320" height="200">
        <rect width="320" height="200" fill="#1d4460"/>
        <path d="M40 110Q60 30 150 40T280 80Q300 160 190 165T40 110" fill="#6f9a58"/>
        <circle cx="160" cy="100" r="24" fill="#e9c54b"/></svg>)";
    // The two fours go together: the 320 by 200 drawing is rendered at 1280 by 800 pixels, and
    // four pixels per unit bring it back to 320 by 200 units. value() has no fallback, so the
    // literal must stay valid SVG.
    return {.Source = std::make_shared<Texture>(Bitmap::FromSvg(kSvg, 4).value()), .PixelsPerUnit = 4};
}

Node Pennant() {
    auto& mesh = Blank().Size(Theme::kLeadIconSize).Get().Add<MeshGraphic>();
    // The three corners make a triangle 22 wide and 20 tall that points right. They carry
    // positions only, so the colour comes from the Tint below.
    mesh.SetMesh({{.Position = {-10, -10}}, {.Position = {-10, 10}}, {.Position = {12, 0}}}, {0, 1, 2});
    return Node(mesh).Tint(Theme::kDanger);
}

/// Panels pinned over a picture, as over the map.
Node PinnedPanels() {
    ImageRef backdrop;
    const Node picture = Picture(backdrop, Island()).Radius(0);
    // Picture has to bind the ref before the fit can be set. Cover fills the whole area and crops
    // whatever does not match its shape.
    backdrop->SetFit(ImageFit::Cover);

    // Each cell reads 5 + turn * player, so turn 3 and player 4 give 17. Eight cells of 48 after a
    // caption of 56 take 440 units before any gaps, more than the panel's 320, so the table has to
    // scroll sideways.
    const auto tableRow = [](int turn) {
        const auto cell = [turn](int player) {
            return Line(fmt::format("{}", 5 + turn * player)).Width(48).RightAligned();
        };
        return Row(Caption(fmt::format("Turn {}", turn)).Width(56), Each(std::views::iota(1, 9), cell));
    };
    const Node income = FloatingPanel(Subheading("Income"), ScrollBoth(Each(std::views::iota(1, 21), tableRow)));
    const Node maps = FloatingPanel(Row(Pennant(), Titled("Small island", "42 territories"),
                                        Picture({}, Island()).Size(80, 50), Picture({}).Size(50)));
    // The offsets point inwards from each corner: x rises and y falls from {0, 1}, while x falls
    // and y rises from {1, 0}. The picture comes first so that the panels lie over it.
    return Overlay(picture, maps.Pinned({0, 1}, {Theme::kGroupGap, -Theme::kGroupGap}),
                   income.Size(320, 240).Pinned({1, 0}, {-Theme::kGroupGap, Theme::kGroupGap}));
}

const Sample kPinned("engine/pinned-panels", [](test::Driver& ui) { ui.Show(PinnedPanels()); });
const Sample kControls("engine/controls", [](test::Driver& ui) { ui.Show<ControlsPage>(); });
const Sample kLists("engine/lists", [](test::Driver& ui) { ui.Show<ListsPage>(); });
const Sample kText("engine/text", [](test::Driver& ui) { ui.Show<TextPage>(); });
const Sample kLongDialog("engine/long-dialog", [](test::Driver& ui) { ui.ShowDialog<LongDialog>(); });

const Sample kDropdown("engine/dropdown", [](test::Driver& ui) {
    ui.Show<ControlsPage>();
    ui.Click("Full");
    ui.Hover("Random cities");
});

// The click finds the _more button by its icon name, more_vert, and so runs OpenMenu.
const Sample kMenu("engine/menu", [](test::Driver& ui) {
    ui.Show<ControlsPage>();
    ui.Click("more_vert");
    ui.Press(KeyCode::DownArrow);
});

// The list page is shown first so that the dialog has something behind it; kLongDialog goes
// without.
const Sample kDialog("engine/dialog", [](test::Driver& ui) {
    ui.Show<ListsPage>();
    ui.ShowDialog<InviteDialog>();
});

}  // namespace
}  // namespace quorvel::gallery
