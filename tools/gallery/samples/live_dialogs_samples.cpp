#include "client/live_dialogs/balloons/map_balloon_targets.hpp"
#include "client/live_dialogs/balloons/sp_balloon.hpp"
#include "shared/model/map/map_constants.hpp"
#include "shared/model/templates/built_in_template.hpp"
#include "shared/viewmodels/tutorial/balloon_manager.hpp"
#include "shared/viewmodels/tutorial/balloon_step_creator.hpp"
#include "tests/support/client/test_client.hpp"
#include "tests/support/map_view/map_stage.hpp"
#include "tests/support/maps/packaged_maps.hpp"
#include "tools/gallery/sample.hpp"

// The dialogs and balloons over a game in progress.
namespace quorvel::gallery {
namespace {

using test::Driver;
using test::TestClient;

/// The tutorial's map behind a balloon of its script.
struct TutorialBalloon {
    TutorialBalloon(Driver& ui, std::size_t stepIndex, TemplateIDType level = BuiltInTemplate::Tutorial)
        : Client(ui),
          Stage(ui, test::PackagedMap(MapConstants::TutorialMapID), test::PackagedVision(MapConstants::TutorialMapID)),
          Manager(nullptr, level, nullptr, [](BalloonManager& manager) {
              return BalloonStepCreator::TutorialSteps(manager,
                                                       {.ColorName = "Orange",
                                                        .AttackExistsTo = [](std::string_view) { return false; },
                                                        .IsNeutral = [](std::string_view) { return false; },
                                                        .NumberOfTurns = [] { return 0; },
                                                        .IsBuildingTurn = [] { return true; }});
          }) {
        Stage.PaintSample(false);
        // The balloon stands over the map alone, as the game's screen leaves it room.
        Client.Stack().Controller().Owner().SetActive(false);
        Host = MapBalloonHost(
            {.Map = &Stage.Map, .Container = &ui.Root(), .TemplateID = level, .Displaying = [] { return nullptr; }});
        ShowDialog<SPBalloon>(ui.Root(), Client.Stack(), Manager, Manager.Steps.at(stepIndex), &Host);
        ui.Settle();
    }

    TestClient Client;
    test::MapStage Stage;
    BalloonManager Manager;
    BalloonHost Host;
};

const Sample kWelcome("live/balloon-welcome", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 0); });
const Sample kDeploy("live/balloon-deploy", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 4); });
const Sample kBonus("live/balloon-bonus", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 11); });
const Sample kFinish("live/balloon-finish", [](Driver& ui) { ui.Keep<TutorialBalloon>(ui, 23); });

}  // namespace
}  // namespace quorvel::gallery
