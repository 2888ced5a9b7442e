/*
 * Stages the mod development screens in a signed-in app that talks to a fake server, so that each
 * state is reached through clicks and canned answers. A sample builds a Developer, opens the
 * screen, answers the request for the mod list and settles the app before it touches a control.
 * The edit samples then answer a second request, for the details of one mod. The driver keeps the
 * app and the server, so both outlast the Developer that refers to them.
 */
#include "client/platform/openers/developers.hpp"
#include "client/screens/mods/development/edit_mod_dialog.hpp"
#include "client/screens/mods/development/mod_development_dialog.hpp"
#include "client/ui/screen_kit.hpp"
#include "shared/foundation/time/clock.hpp"
#include "shared/protocol/games/game_lists.hpp"
#include "shared/protocol/players/player.hpp"
#include "shared/protocol/requests/game_list_requests.hpp"
#include "shared/protocol/requests/mod_requests.hpp"
#include "shared/viewmodels/session/deployment.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/protocol/fake_server.hpp"
#include "tools/gallery/sample.hpp"

namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestApp;

// Holds only references to objects that the driver keeps, so a Developer may go out of scope while
// the app that it set up lives on. The members are initialised in the order they are declared,
// which puts the app before the fake server.
struct Developer {
    TestApp& Game;
    test::FakeServer& Server;

    explicit Developer(Driver& ui) : Game(ui.Keep<TestApp>(ui)), Server(ui.Keep<test::FakeServer>()) {
        // This standing answer, an empty result, is registered before the sign-in below, so that a
        // request for the games finds it from then on.
        Server.On(Message::GetMyGamesAsync, [](auto&&...) { return MyGamesReturn(); });
        SignIn::DoSignIn(Player::Create(PlayerIDType(7), std::nullopt, "Ada"), EncodedAuth("ada@example.com", "t"));
    }
};

// Returns two mods that contrast: index 0 is public and trusted, with a link and details, while
// index 1 has little more than an ID and a name. Callers pick by index, so the order matters. Each
// call builds new values with the current time.
std::vector<ModInfo> SampleMods() {
    ModInfo published{.ID = ModIDType(41),
                      .Name = "Stacked armies",
                      .Approved = ModApprovedStatus::ApprovedPublic,
                      .IsTrusted = true,
                      .GithubLink = "/Mod?ModID=41",
                      .LastModified = TimeZk::UtcNow()};
    // The two adjacent raw strings join into one JSON object with an entry for each of two
    // functions; neither half is valid JSON alone.
    published.DetailsOpt = ModDetails{.PerfSummary = R"({"Server_AdvanceTurn_Order":{"spent":420,"times":300},)"
                                                     R"("Server_StartGame":{"spent":12,"times":1}})",
                                      .NumRecentErrors = 3,
                                      .NumRecentErrorsUnDeleted = 1};
    ModInfo local{.ID = ModIDType(42), .Name = "Fog of the north", .LastModified = TimeZk::UtcNow()};
    return {published, local};
}

const Sample kModDevelopment("mods/development", [](Driver& ui) {
    Developer developer(ui);
    Open::ModDevelopment(developer.Game.Stack());
    developer.Server.Take(Message::GetModInfosAsync).Answer(SampleMods());
    developer.Game.Settle();
});

const Sample kCreateMod("mods/development-create", [](Driver& ui) {
    Developer developer(ui);
    Open::ModDevelopment(developer.Game.Stack());
    developer.Server.Take(Message::GetModInfosAsync).Answer(SampleMods());
    developer.Game.Settle();
    developer.Game.Click(developer.Game.Shown<ModDevelopmentDialog>().CreateNewModBtn);
});

/// Published from a repository of the code host that the game names, with a link being typed.
const Sample kCreateModFromRepository("mods/development-create-repository", [](Driver& ui) {
    // Replaces the code host in the shared deployment settings for as long as the object lives.
    // The constructor stores the old value and sets the new one in a single exchange, and the
    // destructor puts the old one back.
    struct Host {
        Host() : Previous(std::exchange(Deployment().CodeHost, "code.example.org")) {}
        ~Host() { Deployment().CodeHost = Previous; }
        std::string Previous;
    };
    Developer developer(ui);
    // Kept by the driver and not held as a local, which would restore the old host as soon as this
    // function returned.
    ui.Keep<Host>();
    Open::ModDevelopment(developer.Game.Stack());
    developer.Server.Take(Message::GetModInfosAsync).Answer(SampleMods());
    developer.Game.Settle();
    developer.Game.Click(developer.Game.Shown<ModDevelopmentDialog>().CreateNewModBtn);
    auto& create = developer.Game.Shown<CreateModDialog>();
    developer.Game.Fill(create.NameBox, "Beacons");
    developer.Game.Click(create.DevelopmentToggle);
    // The host in this link is the one that Host has just set, so the two have to be changed
    // together.
    developer.Game.Fill(create.GithubBox, "https://code.example.org/ann/beacons/tree/main/mods/beacons");
});

/// The edit dialog of one of the sample mods.
TestApp& EditSampleMod(Driver& ui, std::size_t which) {
    Developer developer(ui);
    Open::ModDevelopment(developer.Game.Stack());
    developer.Server.Take(Message::GetModInfosAsync).Answer(SampleMods());
    developer.Game.Settle();
    // The same button is clicked whatever the value of which; only the details answered next
    // decide which mod the dialog is given.
    developer.Game.Click(developer.Game.Shown<ModDevelopmentDialogRow>().EditBtn);
    // There is no range check, so which must be 0 or 1. The optional takes its own copy of the
    // element before the temporary list is gone.
    developer.Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(SampleMods()[which]));
    developer.Game.Settle();
    // Returning this reference is sound because it names the app that the driver keeps, not a part
    // of the local Developer.
    return developer.Game;
}

// Index 1 is the mod without link or details, and index 0 in the next sample is the published one.
const Sample kEditMod("mods/development-edit", [](Driver& ui) { EditSampleMod(ui, 1); });
const Sample kEditPublishedMod("mods/development-edit-published", [](Driver& ui) { EditSampleMod(ui, 0); });

/// The new name is asked for over the edit dialog that asks for it.
const Sample kRenameMod("mods/development-rename", [](Driver& ui) {
    TestApp& game = EditSampleMod(ui, 1);
    game.Click(game.Shown<EditModDialog>().RenameBtn);
});

const Sample kRequestPublic("mods/development-request-public", [](Driver& ui) {
    Developer developer(ui);
    // Taken by value, since the list is a temporary, and then given the link and details that this
    // mod otherwise lacks. The list and the details are both answered from this one object, so
    // they agree.
    ModInfo mod = SampleMods()[1];
    mod.GithubLink = "/Mod?ModID=42";
    // The summary is an empty JSON object: it parses, but has no entries.
    mod.DetailsOpt = ModDetails{.PerfSummary = "{}"};
    Open::ModDevelopment(developer.Game.Stack());
    developer.Server.Take(Message::GetModInfosAsync).Answer(std::vector{mod});
    developer.Game.Settle();
    developer.Game.Click(developer.Game.Shown<ModDevelopmentDialogRow>().EditBtn);
    developer.Server.Take(Message::GetMyModDetailsAsync).Answer(std::optional(mod));
    developer.Game.Settle();
    developer.Game.Click(developer.Game.Shown<EditModDialog>().StateBtn);
});

}  // namespace
}  // namespace quorvel::gallery
