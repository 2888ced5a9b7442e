/*
 * Shows single balloons of a tutorial and checks which buttons and texts each type of step offers,
 * and what a click does to the BalloonManager behind it. Make builds a manager from a list of
 * steps, and Show puts up the balloon for one of them. The manager's own callback only records the
 * names of the steps it reaches, so a test shows each balloon itself, and the two paths can be
 * checked apart.
 */
#include <gmock/gmock.h>

#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "engine/ui/ui.hpp"
#include "shared/protocol/requests/account_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"
#include "tests/support/client/test_client.hpp"

namespace quorvel::test {
namespace {

constexpr TemplateIDType kLevel{700};

struct BalloonView : testing::Test {
    TestClient Client;
    std::vector<BalloonStepEnum> Shown;

    // BalloonManager keeps its callbacks in statics, so each test starts by clearing what an
    // earlier one left and then sets its own.
    BalloonView() {
        BalloonManager::ResetStatics();
        BalloonManager::Init([] { return true; },
                             [this](BalloonManager&, const BalloonStep& step) { Shown.push_back(step.Name); }, {}, {});
    }
    // The recording callback holds this. Replacing it with empty ones keeps the static manager
    // from calling into a fixture that no longer exists.
    ~BalloonView() override { BalloonManager::Init({}, {}, {}, {}); }

    std::unique_ptr<BalloonManager> Make(std::vector<BalloonStep> steps) {
        // The builder refers to the parameter steps and moves from it, so it has to run before
        // Make returns, and only once.
        auto manager = std::make_unique<BalloonManager>(nullptr, kLevel, nullptr,
                                                        [&steps](BalloonManager&) { return std::move(steps); });
        Client.Advance(100);
        return manager;
    }
    SPBalloon& Show(BalloonManager& manager, int index) {
        return Client.Show<SPBalloon>(manager, manager.Steps.at(index), std::make_shared<BalloonHost>());
    }
    static bool Shows(const engine::ObjectRef& object) { return object->IsActiveInHierarchy(); }
    // A component is judged by the object that owns it, which lets buttons, labels and plain
    // objects be asked in the same way.
    template <class T>
    static bool Shows(const engine::Handle<T>& component) {
        return component->Owner().IsActiveInHierarchy();
    }
};

TEST_F(BalloonView, NextMovesTheManagerOn) {
    auto manager = Make({{BalloonStepEnum::Tut1Welcome, BalloonType::Next, BalloonPointAt::InformationOnly, "Hello",
                          std::vector<BalloonPermission>{}},
                         {BalloonStepEnum::Tut1Begin, BalloonType::Play, BalloonPointAt::InformationOnly, "Go", {}}});
    SPBalloon& first = Show(*manager, 0);
    EXPECT_TRUE(Shows(first.ProceedBtn));
    EXPECT_TRUE(Shows(first.SkipTutorialButton));
    EXPECT_FALSE(Shows(first.KeepPlayingAndProceedContainer));
    Client.Click("Next");
    Client.Advance(100);
    // The first name was recorded while Make started the manager and the second after the click,
    // so a step announced twice or skipped would fail here.
    EXPECT_THAT(Shown, testing::ElementsAre(BalloonStepEnum::Tut1Welcome, BalloonStepEnum::Tut1Begin));

    SPBalloon& play = Show(*manager, 1);
    EXPECT_FALSE(Shows(play.SkipTutorialButton));
    Client.Click("Play");
    // Play stands on the last step, and with nothing after it the manager is done.
    EXPECT_FALSE(manager->IsActive());
}

TEST_F(BalloonView, SkippingAStepThatWaitsAsksFirst) {
    auto manager =
        Make({{BalloonStepEnum::Tut1Deploy, BalloonType::TriggerOnly, BalloonPointAt::InformationOnly, "Deploy",
               std::vector<BalloonPermission>{}, BalloonTrigger::DeployToScandinaviaComplete, "Click Scandinavia"}});
    SPBalloon& balloon = Show(*manager, 0);
    // A TriggerOnly step moves on when its trigger fires and not by a button, so its own text
    // takes the button's place.
    EXPECT_FALSE(Shows(balloon.ProceedBtn));
    EXPECT_EQ(balloon.ProceedLabel->PlainText(), "Click Scandinavia");
    Client.Click("Skip tutorial");
    EXPECT_TRUE(Client.Ui.HasTextContaining("Are you sure you want to skip the tutorial?"));
    Client.Click("No");
    EXPECT_TRUE(manager->IsActive());
}

TEST_F(BalloonView, ASleepingBalloonCountsDown) {
    auto manager = Make({{BalloonStepEnum::STSleep, BalloonType::Next, BalloonPointAt::InformationOnly, "Think",
                          std::vector<BalloonPermission>{}, BalloonTrigger::None, std::nullopt, 3.2f}});
    SPBalloon& balloon = Show(*manager, 0);
    EXPECT_FALSE(Shows(balloon.ProceedBtn));
    EXPECT_FALSE(Shows(balloon.SkipTutorialButton));
    // The 3.2 seconds are rounded up to whole ones, which gives 4. After 3000 ms there are 0.2
    // seconds left and the button stays hidden; 300 ms more makes 3.3 and brings it out.
    EXPECT_EQ(balloon.ProceedLabel->PlainText(), "Wait 4 seconds");
    Client.Advance(3000);
    EXPECT_FALSE(Shows(balloon.ProceedBtn));
    Client.Advance(300);
    EXPECT_TRUE(Shows(balloon.ProceedBtn));
    EXPECT_FALSE(Shows(balloon.ProceedLabel));
}

TEST_F(BalloonView, FinishingTheSurrenderPracticeTellsTheServerBeforeTheGameCloses) {
    // The player needs a practice pending from the start, or the last check, that finishing clears
    // it, would prove nothing.
    Client.SignInAs(7).PendingSurrenderTutorial = R"({"logturns":0,"rt":false})";
    auto manager = Make({{BalloonStepEnum::STConclusion, BalloonType::FinishSurrenderTutorial,
                          BalloonPointAt::InformationOnly, "Thanks", std::vector<BalloonPermission>{}}});
    auto host = std::make_shared<BalloonHost>();
    int closed = 0;
    // Counts the calls and does not just note one, so closing the game twice would fail too.
    host->CloseGame = [&closed] { ++closed; };
    Client.Show<SPBalloon>(*manager, manager->Steps.at(0), host);
    Client.Click("Finish");
    EXPECT_FALSE(manager->IsActive());
    // Takes the request without answering it, which holds the flow at the point where the manager
    // has finished but the server has not replied. The game may close only after Answer.
    const auto call = Client.Server.Take(Message::CompletedSurrenderTutorialAsync);
    EXPECT_EQ(closed, 0) << "the game stays until the server has heard";
    call.Answer();
    Client.Settle();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(SignIn::CurrentPlayer().PendingSurrenderTutorial, std::nullopt) << "so it is not offered again";
}

}  // namespace
}  // namespace quorvel::test
