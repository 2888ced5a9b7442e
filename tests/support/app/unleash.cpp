#include "tests/support/app/unleash.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/slider.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/regex.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "tests/support/driver/inspection.hpp"
#include "tests/support/driver/monkey.hpp"

namespace quorvel::test {
namespace {

using namespace engine;

/// Longer than any wait of the game's own with no server, which gives up after half a minute.
constexpr TimeSpan kLongestWait = TimeSpan::FromSeconds(90);
/// Long enough for any dialog to close and its layer to be put away.
constexpr TimeSpan kLongestEmptyModalLayer = TimeSpan::FromSeconds(3);

/// What must never be left on screen, tab by tab: a wait that never ends, or a modal layer with no dialog on it.
class Overlays {
public:
    explicit Overlays(const test::Driver& ui) : _ui(ui) {}

    void Check() {
        for (const SceneController* tab : SceneControllers::All()) {
            Check(*tab);
        }
    }

private:
    struct Since {
        std::optional<Stopwatch> Wait;
        std::optional<Stopwatch> EmptyModal;
    };

    void Check(const SceneController& tab) {
        Since& since = _since[tab.ID];
        // A tab in the background is not in the way, and its dialogs finish when it comes back.
        if (tab.IsDisposed() || !tab.Owner().IsActiveInHierarchy()) {
            since = {};
            return;
        }
        const WaitDialog& wait = tab.Wait();
        Track(since.Wait, wait.IsActive() && !wait.Invisible());
        if (since.Wait && since.Wait->Elapsed() > kLongestWait) {
            Assert::Fail("The wait dialog \"{}\" has been up for {:.0f} s", wait.Message->PlainText(),
                         since.Wait->Elapsed().TotalSeconds());
        }
        Track(since.EmptyModal, tab.ModalContainer().IsActiveSelf() && !HoldsOpenDialog(tab.ModalContainer()));
        if (since.EmptyModal && since.EmptyModal->Elapsed() > kLongestEmptyModalLayer) {
            std::vector<std::string> held;
            for (const Object* child : tab.ModalContainer().Children()) {
                held.push_back(fmt::format("{}{}", child->Name(), child->IsActiveSelf() ? "" : " (hidden)"));
            }
            Assert::Fail("The modal layer has blocked tab {} for {:.0f} s with no dialog open on it. It holds: {}",
                         tab.ID, since.EmptyModal->Elapsed().TotalSeconds(), fmt::format("{}", fmt::join(held, ", ")));
        }
        for (const ErrorHandlerDialog* dialog : tab.Owner().GetAllInChildren<ErrorHandlerDialog>()) {
            if (dialog->Owner().IsActiveInHierarchy()) {
                Assert::Fail("An error dialog is up: {}", fmt::format("{}", fmt::join(_ui.Texts(), " | ")));
            }
        }
    }

    static void Track(std::optional<Stopwatch>& since, bool showing) {
        if (!showing) {
            since.reset();
        } else if (!since) {
            since.emplace();
        }
    }

    static bool HoldsOpenDialog(const Object& layer) {
        return std::ranges::any_of(layer.GetAllInChildren<Dialog>(), [](const Dialog* dialog) {
            return dialog->Owner().IsActiveInHierarchy() && (dialog->IsOpenOrOpening() || dialog->IsAnimating());
        });
    }

    const test::Driver& _ui;
    std::map<int, Since> _since;
};

/// The debug menu's tools that work against the run on purpose: the one that throws, whose error dialog is the tool
/// doing its job, and the time scale, at a small fraction of which no animation finishes while the run waits for the
/// screen to come to rest. A button's caption is a label below it, so the button is known by the labels it holds, and
/// the slider by the name of its row.
bool IsADeveloperTool(const Object& object) {
    const auto says = [](const Object& holder, std::string_view text) {
        return std::ranges::any_of(holder.GetAllInChildren<Label>(),
                                   [&](const Label* label) { return TextOf(label->Owner()) == text; });
    };
    if (says(object, "Cause error")) {
        return true;
    }
    if (object.Get<Slider>()) {
        for (const Object* above = object.Parent(); above; above = above->Parent()) {
            if (above->Name() == "FormRow") {
                return says(*above, "Time scale");
            }
        }
    }
    return false;
}

/// The sizes that every screen is made for: the desktop's and the phone's, at 1x and 2x. At others, such as a phone
/// turned on its side, a screen may scroll or crowd, and is not judged.
bool IsPromisedSize(const ScreenInfo& screen) {
    const Vector2 points{screen.Size.x / screen.Scale, screen.Size.y / screen.Scale};
    const auto is = [&](const ScreenInfo& promised) {
        return (screen.Scale == 1 || screen.Scale == 2) && points.x == static_cast<float>(promised.Size.x) &&
               points.y == static_cast<float>(promised.Size.y);
    };
    return is(kDesktopScreen) || is(kPhoneScreen);
}

/// A screen under a wait is still loading, and its parts may stand anywhere until it has.
bool IsWaiting() {
    return std::ranges::any_of(SceneControllers::All(), [](const SceneController* tab) {
        return !tab->IsDisposed() && tab->Owner().IsActiveInHierarchy() && tab->Wait().IsActive() &&
               !tab->Wait().Invisible();
    });
}

/// Tabs are numbered as they are opened; one fault seen in two tabs is one fault.
std::string WithoutTabNumbers(const std::string& problem) {
    static const Regex kTabNumber("/SC_[0-9]+/");
    return kTabNumber.Replace(problem, "/SC/");
}

void NoteLayoutFaults(ClientDriver& game, std::uint64_t seed, int action, std::map<std::string, std::string>& faults) {
    const Vector2Int size = game.Ui.Offscreen().Screen().Size;
    for (const std::string& problem : game.Ui.LayoutProblems()) {
        // The frame rate that the debug menu shows floats over everything, as a developer's readout should.
        if (problem.find("/FPSCounter/") != std::string::npos) {
            continue;
        }
        const auto [at, first] =
            faults.try_emplace(WithoutTabNumbers(problem),
                               fmt::format("action {}, {} at {}x{}", action, game.SceneName(), size.x, size.y));
        const char* folder = std::getenv("QUORVEL_SCREENSHOTS");
        if (first && folder) {
            game.Ui.SaveScreenshot(std::filesystem::path(folder) / fmt::format("monkey-{}-{}.png", seed, action));
        }
    }
}

}  // namespace

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? SharedUtility::ParseIntOr(value, fallback) : fallback;
}

MonkeyOutcome Unleash(ClientDriver& game, std::uint64_t seed, int actions, int layoutEvery) {
    Driver& ui = game.Ui;
    Overlays overlays(ui);
    Monkey monkey(ui, seed);
    MonkeyOutcome outcome;
    int checked = 0;
    monkey.Check = [&] {
        overlays.Check();
        outcome.Reached.insert(game.SceneName());
        if (const auto alert = game.AlertText()) {
            outcome.Reached.insert(fmt::format("Alert \"{}\"", Utf16Prefix(*alert, 40)));
        }
        for (const Dialog* dialog : game.Controller().Owner().GetAllInChildren<Dialog>()) {
            if (dialog->Owner().IsActiveInHierarchy()) {
                outcome.Reached.insert(dialog->Owner().Name());
            }
        }
        if (layoutEvery > 0 && ++checked % layoutEvery == 0 && IsPromisedSize(ui.Offscreen().Screen())) {
            // A screen is judged once it has come to rest, as a player sees it, not in the middle of a slide.
            ui.Settle();
            if (!IsWaiting()) {
                NoteLayoutFaults(game, seed, monkey.ActionsDone(), outcome.LayoutFaults);
            }
        }
    };
    monkey.Avoids = IsADeveloperTool;
    monkey.BackButton = [&game]() -> Object* {
        const Screen* screen = game.Showing<Screen>();
        return screen && screen->CloseBtn ? &screen->CloseBtn->Owner() : nullptr;
    };
    monkey.Run(actions);
    outcome.ActionsDone = monkey.ActionsDone();
    outcome.Summary = monkey.Summary();
    outcome.History = fmt::format("{}", fmt::join(monkey.History(), "\n"));
    return outcome;
}

void ExpectTheWholeRun(const MonkeyOutcome& outcome, int actions) {
    testing::Test::RecordProperty("monkey", outcome.Summary);
    std::cout << outcome.Summary
              << "\nScreens and dialogs reached: " << fmt::format("{}", fmt::join(outcome.Reached, ", ")) << "\n";
    EXPECT_EQ(outcome.ActionsDone, actions) << "The game quit after: " << outcome.History;
    for (const auto& [fault, where] : outcome.LayoutFaults) {
        ADD_FAILURE() << fault << " (" << where << ")";
    }
}

}  // namespace quorvel::test
