#include "tests/support/driver/monkey.hpp"

#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "client/shell/dialogs/error_dialogs.hpp"
#include "client/ui/dialogs/wait_dialog.hpp"
#include "client/ui/navigation/scene_controller.hpp"
#include "client/ui/navigation/screen.hpp"
#include "engine/canvas/label.hpp"
#include "engine/ui/ui.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/time/clock.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/inspection.hpp"

// A long run: QUORVEL_MONKEY_ACTIONS=100000 tests_app --gtest_filter='Monkey.*'. QUORVEL_MONKEY_SEED picks another
// seed for `WorksTheWholeGameWithoutBreakingIt`.
namespace quorvel {
namespace {

using namespace engine;

constexpr int kActionsInCi = 2000;
constexpr std::uint64_t kSeedInCi = 14;

/// Longer than any wait of the game's own with no server, which gives up after half a minute.
constexpr TimeSpan kLongestWait = TimeSpan::FromSeconds(90);
/// Long enough for any dialog to close and its layer to be put away.
constexpr TimeSpan kLongestEmptyModalLayer = TimeSpan::FromSeconds(3);

int FromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value ? SharedUtility::ParseIntOr(value, fallback) : fallback;
}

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

struct Monkey : testing::Test, test::TestApp {
    void Unleash(std::uint64_t seed, int actions) {
        Overlays overlays(Ui);
        test::Monkey monkey(Ui, seed);
        std::set<std::string> reached;
        monkey.Check = [&] {
            overlays.Check();
            reached.insert(SceneName());
            if (const auto alert = AlertText()) {
                reached.insert(fmt::format("Alert \"{}\"", Utf16Prefix(*alert, 40)));
            }
            for (const Dialog* dialog : Controller().Owner().GetAllInChildren<Dialog>()) {
                if (dialog->Owner().IsActiveInHierarchy()) {
                    reached.insert(dialog->Owner().Name());
                }
            }
        };
        // The debug menu's tool that throws on purpose: the error dialog it brings is the tool doing its job.
        // A button's caption is a label below it, so the button is known by the labels it holds.
        monkey.Avoids = [](const Object& object) {
            for (const Label* label : object.GetAllInChildren<Label>()) {
                if (test::TextOf(label->Owner()) == "Cause error") {
                    return true;
                }
            }
            return false;
        };
        monkey.BackButton = [this]() -> Object* {
            const Screen* screen = Showing<Screen>();
            return screen && screen->CloseBtn ? &screen->CloseBtn->Owner() : nullptr;
        };
        monkey.Run(actions);
        RecordProperty("monkey", monkey.Summary());
        std::cout << monkey.Summary()
                  << "\nScreens and dialogs reached: " << fmt::format("{}", fmt::join(reached, ", ")) << "\n";
        EXPECT_EQ(monkey.ActionsDone(), actions)
            << "The game quit after: " << fmt::format("{}", fmt::join(monkey.History(), "\n"));
    }
};

TEST_F(Monkey, WorksTheWholeGameWithoutBreakingIt) {
    Unleash(FromEnvironment("QUORVEL_MONKEY_SEED", kSeedInCi), FromEnvironment("QUORVEL_MONKEY_ACTIONS", kActionsInCi));
}

// Paths on which the monkey once found a fault, walked again as far as the fault and a little beyond.

// The game closed under its open menu, which stayed on the canvas for a frame and took a click on "Surrender" for
// the game that was gone.
TEST_F(Monkey, Seed21ClosesAGameUnderItsOpenMenu) {
    Unleash(21, 24673);
}

}  // namespace
}  // namespace quorvel
