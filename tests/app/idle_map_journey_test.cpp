#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/idle/dialogs/super_ascend/kelv_cannibalize_dialog.hpp"
#include "client/idle/menu/kelv_main_menu.hpp"
#include "client/idle/session/balloons/kelv_balloon.hpp"
#include "client/idle/session/kelv_session_scene.hpp"
#include "client/idle/session/tutorial/kelv_tutorial.hpp"
#include "client/idle/store/kelv_player_vm.hpp"
#include "client/idle/tabs/advancements/kelv_tab_body_ap.hpp"
#include "client/idle/tabs/army_camps/kelv_tab_body_army_camps.hpp"
#include "client/idle/tabs/kelv_tabs.hpp"
#include "client/idle/tabs/resources/kelv_tab_body_resources.hpp"
#include "client/map/view/army_numbers.hpp"
#include "client/map/view/map_camera.hpp"
#include "client/map/view/map_render_root.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "shared/idle/player/kelv_player.hpp"
#include "shared/idle/session/kelv_session.hpp"
#include "shared/idle/session/kelv_session_player.hpp"
#include "shared/model/map/map_details.hpp"
#include "tests/support/app/idle_opening.hpp"
#include "tests/support/app/screenshots.hpp"
#include "tests/support/app/test_app.hpp"
#include "tests/support/driver/at_both_sizes.hpp"

// A newcomer's first level of the Idle mode, played by taps without a server, on a desktop and on a phone: what the
// map writes, what the lessons' balloons point at and leave in sight, the ore sold, the camp upgraded, the
// advancements read whole, the level left and taken up again with its lesson, and, once an ascend starts the path
// over, the first level taught again.

namespace quorvel {
namespace {

using namespace engine;

struct AnIdleNewcomerOnTheMap : testing::Test, test::TestApp, testing::WithParamInterface<ScreenInfo> {
    AnIdleNewcomerOnTheMap() {
        Ui.Resize(GetParam());
        Settle();
    }

    void See(const std::string& name) {
        Settle();
        ASSERT_EQ(Stage::Current().Screen().Size, GetParam().Size) << "the journey stays at its size";
        EXPECT_THAT(Ui.LayoutProblems(), testing::IsEmpty()) << name;
        test::SaveAsShown(*this, "idle-map-journey-" + name);
    }

    template <class T>
    T* FirstShowing(const Object& within) const {
        for (T* each : within.GetAllInChildren<T>()) {
            if (each->Owner().IsActiveInHierarchy()) {
                return each;
            }
        }
        return nullptr;
    }

    template <class T>
    std::vector<T*> AllShowing(const Object& within) const {
        std::vector<T*> showing;
        for (T* each : within.GetAllInChildren<T>()) {
            if (each->Owner().IsActiveInHierarchy()) {
                showing.push_back(each);
            }
        }
        return showing;
    }

    static Rect ScreenRect(const Object& object) { return object.RectTransform().ScreenRect(); }

    /// The lesson that asks something of the player: a balloon without a close button.
    static KelvBalloon* Lesson(const KelvSessionScene& scene) {
        for (KelvBalloon* balloon : scene.Balloons()) {
            if (!balloon->AllowClosing()) {
                return balloon;
            }
        }
        return nullptr;
    }

    /// The balloons up leave the tab buttons in sight, and lie on neither the tabs nor each other.
    void ExpectBalloonsClearOfTheTabsAndEachOther(const KelvSessionScene& scene, const std::string& where) {
        const std::vector<KelvBalloon*> up = scene.Balloons();
        for (const Button* tab : AllShowing<Button>(scene.Tabs->Owner())) {
            const Object* hit = HitTest(ScreenRect(tab->Owner()).Center());
            const Object* within = hit;
            while (within && within != &tab->Owner()) {
                within = within->Parent();
            }
            EXPECT_NE(within, nullptr) << where << ": the tab " << tab->Owner().Name() << " is covered by "
                                       << (hit ? hit->Path() : "nothing");
        }
        for (std::size_t a = 0; a < up.size(); ++a) {
            if (up[a]->AllowClosing()) {
                EXPECT_FALSE(ScreenRect(up[a]->Owner()).Overlaps(ScreenRect(scene.Tabs->Owner())))
                    << where << ": " << up[a]->Header->Text() << " over the tabs";
            }
            for (std::size_t b = a + 1; b < up.size(); ++b) {
                EXPECT_FALSE(ScreenRect(up[a]->Owner()).Overlaps(ScreenRect(up[b]->Owner())))
                    << where << ": " << up[a]->Header->Text() << " on " << up[b]->Header->Text();
            }
        }
    }

    /// The lesson up points at the button with its arrow's tip, and, on a phone, where the page leaves room for it,
    /// from beside or below rather than over the tab buttons.
    void ExpectTheLessonToReach(const KelvSessionScene& scene, const Button& button, const std::string& where) {
        const KelvBalloon* lesson = Lesson(scene);
        ASSERT_NE(lesson, nullptr) << where;
        const Object* arrow = nullptr;
        for (const ObjectRef& each : {lesson->LeftDownArrow, lesson->MidDownArrow, lesson->RightDownArrow,
                                      lesson->TopRightUpArrow, lesson->TopLeftUpArrow}) {
            arrow = each->IsActiveSelf() ? each.Get() : arrow;
        }
        ASSERT_NE(arrow, nullptr) << where << ": the lesson shows no arrow";
        const float tip = ScreenRect(*arrow).Center().x;
        const Rect target = ScreenRect(button.Owner());
        EXPECT_TRUE(tip >= target.X && tip <= target.XMax())
            << where << ": the arrow at " << tip << " beside the button at " << target.X << " to " << target.XMax();
        if (GetParam().Size.x < GetParam().Size.y) {
            EXPECT_FALSE(ScreenRect(lesson->Owner()).Overlaps(ScreenRect(*scene.Tabs->TabButtonsRow)))
                << where << ": the lesson over the tab buttons";
        }
    }

    /// Opens the first level from the Idle menu's levels, as the player does.
    KelvSessionScene& PlayTheFirstLevel() {
        Click(Shown<KelvMainMenuLevels2>().LevelButtons().at(1));
        Settle();
        Click(Shown<KelvLevelOnPathDialog>().PlayResumeBtn);
        Ui.WaitUntil([&] { return Showing<KelvSessionScene>() != nullptr; });
        return Shown<KelvSessionScene>();
    }

    /// Reads the balloons of what a conquest found and closes them, as a player does.
    void CloseRewardBalloons(KelvSessionScene& scene, const std::string& where) {
        for (int round = 0; round < 8; ++round) {
            Settle();
            ExpectBalloonsClearOfTheTabsAndEachOther(scene, where);
            KelvBalloon* open = nullptr;
            for (KelvBalloon* balloon : scene.Balloons()) {
                if (balloon->AllowClosing() && balloon->Header->Text() != "Continue on your own" && !open) {
                    open = balloon;
                }
            }
            if (!open) {
                return;
            }
            Click(open->CloseBtn);
            Advance(500);
        }
    }

    /// Lets the level run until a lesson with the header is up, closing what the rewards pop meanwhile.
    KelvBalloon& WaitForLesson(KelvSessionScene& scene, const std::string& header, int seconds = 30) {
        const auto up = [&] {
            for (KelvBalloon* balloon : scene.Balloons()) {
                if (balloon->Header->Text() == header && balloon->IsOpenOrOpening()) {
                    return balloon;
                }
            }
            return static_cast<KelvBalloon*>(nullptr);
        };
        for (int step = 0; step < seconds * 4 && !up(); ++step) {
            CloseRewardBalloons(scene, header);
            Advance(250);
        }
        KelvBalloon* lesson = up();
        if (!lesson) {
            throw std::runtime_error("the lesson \"" + header + "\" never came");
        }
        Advance(1000);
        return *lesson;
    }

    Vector2 OnScreen(const KelvSessionScene& scene, TerritoryIDType t) const {
        const PointVM middle = scene.Session->Map().Territories.at(t).MiddlePoint();
        return scene.MapRender->MapCamera().MapToScreen({middle.X / 100, -middle.Y / 100, 0});
    }

    /// Taps the territory where the lesson's balloon has brought it into sight, which the balloon leaves uncovered,
    /// with the armies it costs.
    void TapWhereTheLessonPoints(KelvSessionScene& scene, TerritoryIDType t, const std::string& lesson) {
        Settle();
        const Vector2 point = OnScreen(scene, t);
        const Object* hit = HitTest(point);
        ASSERT_TRUE(hit && hit->Name() == "MapArea") << lesson << ": " << scene.Session->Map().Territories.at(t).Name
                                                     << " is covered by " << (hit ? hit->Path() : "nothing");
        ASSERT_EQ(scene.MapRender->TerritoryAtScreenPoint(point), &scene.MapRender->VM().Territory(t));
        scene.SessionPlayer->Armies += scene.Session->ActualTerritoryCost(t) + 1;
        Ui.ClickAt(point);
        Settle();
        ASSERT_TRUE(scene.SessionPlayer->Owns(t)) << lesson << ": the tap took nothing";
    }

    /// The territory that the lesson up points at.
    static TerritoryIDType Pointed(const KelvSessionScene& scene) {
        const KelvTutorial& tutorial = *scene.Tutorial();
        const std::optional<TerritoryIDType> target = tutorial.Steps().at(tutorial.StepIndex()).Target();
        if (!target) {
            throw std::runtime_error("the lesson points at no territory");
        }
        return *target;
    }

    /// Every number that the map draws, a territory's cost or a bonus's money, reads as one word: a narrow "1" or
    /// "." steps less than a digit, so that "21" does not read "2 1", nor "1.1K" "1. 1K". Counts the narrow ones.
    int ExpectTheNumbersSpacedByTheirCharacters(const KelvSessionScene& scene) {
        const ArmyNumberManager& numbers = *scene.MapRender->ArmyNumbers();
        int narrow = 0;
        for (const ArmyNumbers* kind : {&numbers.TerritoryNumbers(), &numbers.BonusLinkNumbers()}) {
            for (const auto& mesh : kind->Meshes()) {
                const auto& vertices = mesh->Mesh()->Vertices();
                for (const ArmyNumberMeshObject& number : mesh->Objects()) {
                    const std::string& text = number.CurrentlyDisplaying.String;
                    if (number.CurrentlyDisplaying.Alpha == 0 ||
                        number.CurrentlyDisplaying.TotalItems() < static_cast<int>(text.size())) {
                        continue;
                    }
                    // The middle of a character's cell; each cell is one width, whatever its character.
                    const auto cell = [&](std::size_t item) {
                        float low = 1e9f, high = -1e9f;
                        for (std::size_t v = 0; v < 4; ++v) {
                            const float x = vertices[static_cast<std::size_t>(number.VertexStart) + 4 * item + v].x;
                            low = std::min(low, x);
                            high = std::max(high, x);
                        }
                        return std::pair((low + high) / 2, high - low);
                    };
                    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
                        if (text[i] != '1' && text[i] != '.') {
                            continue;
                        }
                        ++narrow;
                        const auto [middle, width] = cell(i);
                        EXPECT_LT(cell(i + 1).first - middle, width * 0.9f)
                            << "\"" << text << "\" stands a whole cell apart after its " << text[i];
                    }
                }
            }
        }
        return narrow;
    }
};

TEST_P(AnIdleNewcomerOnTheMap, LearnsTheFirstLevelByTapsReadsItWholeAndIsTaughtAgainAfterAnAscend) {
    KelvSessionScene* scene = &test::OpenIdleLevelOne(*this);
    WaitForLesson(*scene, "Welcome to Quorvel Idle!");
    See("welcome");
    int narrow = ExpectTheNumbersSpacedByTheirCharacters(*scene);

    // Argentina, then Peru and Venezuela, each tapped where its lesson points.
    TapWhereTheLessonPoints(*scene, Pointed(*scene), "Welcome");
    WaitForLesson(*scene, "Capture South America");
    See("south-america");
    for (int tap = 0; tap < 2 && Lesson(*scene); ++tap) {
        TapWhereTheLessonPoints(*scene, Pointed(*scene), "Capture South America");
        Advance(1500);
        CloseRewardBalloons(*scene, "South America");
    }

    // Asked for a mine, she leaves the level by its back button: the lesson goes with it, and nothing of the level
    // stays over the menu, whose buttons take her clicks.
    WaitForLesson(*scene, "Capture a Mine");
    narrow += ExpectTheNumbersSpacedByTheirCharacters(*scene);
    Click(scene->CloseBtn);
    Advance(2000);
    Settle();
    ASSERT_EQ(Showing<KelvSessionScene>(), nullptr) << "the back button left the level";
    EXPECT_THAT(test::IdleBalloonsShowing(), testing::IsEmpty()) << "balloons left over the menu";
    See("menu-after-leaving");
    Click(Shown<KelvMainMenu>().LevelsBtn);
    Settle();
    scene = &PlayTheFirstLevel();

    // Back in the level, the lesson she left is given again where the session stands.
    WaitForLesson(*scene, "Capture a Mine");
    See("mine-again");
    TapWhereTheLessonPoints(*scene, Pointed(*scene), "Capture a Mine");
    Advance(1500);
    CloseRewardBalloons(*scene, "the mine");

    // The ore: the lesson points at the ore tab; on its page a chosen ore keeps its row one line high.
    WaitForLesson(*scene, "Sell Resources");
    Click(scene->Tabs->ResourcesOreBtn);
    Advance(1000);
    KelvTabBodyResources* ore = FirstShowing<KelvTabBodyResources>(scene->Owner());
    ASSERT_NE(ore, nullptr);
    ASSERT_FALSE(ore->Rows().empty()) << "the mine's ore is listed";
    const float rowHeight = ScreenRect(ore->Rows().back()->Owner()).Height;
    ExpectTheLessonToReach(*scene, *ore->Rows().front()->SelectBtn, "the ore's row");
    Click(ore->Rows().front()->SelectBtn);
    Advance(500);
    ExpectTheLessonToReach(*scene, *ore->SellBtn, "the sale");
    for (const KelvTabBodyResourceRow* row : ore->Rows()) {
        EXPECT_FLOAT_EQ(ScreenRect(row->Owner()).Height, rowHeight) << "the chosen ore's row broke onto two lines";
    }
    See("ore-selected");
    Click(ore->SellBtn);
    Advance(1000);
    EXPECT_TRUE(ore->HasSoldResources());
    Click(scene->Tabs->CloseTabsBtn);
    Advance(1000);

    // The camp: its page counts the upgrades there are money for, and the rows stay where they are as the count goes.
    WaitForLesson(*scene, "Upgrade Army Camp", 120);
    Click(scene->Tabs->ArmyCampsBtn);
    Advance(1000);
    KelvTabBodyArmyCamps* camps = FirstShowing<KelvTabBodyArmyCamps>(scene->Owner());
    ASSERT_NE(camps, nullptr);
    ASSERT_FALSE(camps->Rows().empty());
    EXPECT_THAT(camps->NumAvailableLine->Text(), testing::EndsWith("available"));
    const float rowTop = ScreenRect(camps->Rows().front()->Owner()).Y;
    ExpectTheLessonToReach(*scene, *camps->Rows().front()->UpgradeBtn, "the camp's upgrade");
    See("camps-with-upgrades");
    bool countWent = false;
    for (int click = 0; click < 10 && !countWent; ++click) {
        KelvTabBodyArmyCampRow* row = camps->Rows().front();
        if (!row->UpgradeBtn->IsInteractable()) {
            break;
        }
        Click(row->UpgradeBtn);
        Advance(1000);
        Settle();
        countWent = !camps->NumAvailableLine->Owner().IsActiveInHierarchy() || camps->NumAvailableLine->Text().empty();
    }
    ASSERT_TRUE(countWent) << "the money for upgrades never ran out";
    EXPECT_FLOAT_EQ(ScreenRect(camps->Rows().front()->Owner()).Y, rowTop) << "the rows moved as the count went";
    See("camps-without-upgrades");
    narrow += ExpectTheNumbersSpacedByTheirCharacters(*scene);
    EXPECT_GT(narrow, 0) << "no number on the map held a 1 or a point";

    // The advancements, each named whole.
    Click(scene->Tabs->APBtn);
    Advance(1000);
    KelvTabBodyAP* ap = FirstShowing<KelvTabBodyAP>(scene->Owner());
    ASSERT_NE(ap, nullptr);
    std::vector<std::string> names;
    for (const KelvTabBodyAPRow* row : AllShowing<KelvTabBodyAPRow>(ap->Owner())) {
        names.push_back(row->NameLabel->Shown().PlainText());
        EXPECT_EQ(names.back(), row->Template().Name) << "cut short";
    }
    EXPECT_THAT(names, testing::Contains("Increased Army Camp Production"));
    See("advancements");
    Click(scene->Tabs->CloseTabsBtn);
    Advance(1000);
    Click(WaitForLesson(*scene, "Continue on your own").CloseBtn);
    Advance(1000);

    // Hours of play later every level of the path is won, with the AP that an ascend takes.
    Click(scene->CloseBtn);
    Advance(2000);
    test::WinThePathWithTheAPToAscend();
    Shown<KelvMainMenu>().Refresh();
    Settle();

    // She ascends, giving up the first level in progress, and plays it again: it is taught again from its start.
    Click(Shown<KelvMainMenuLevels2>().AscendBtn);
    Click("Ascend!");
    Settle();
    Click(Shown<KelvCannibalizeDialog>().ConfirmBtn);
    Advance(5000);
    ASSERT_LT(KelvPlayerVM::Current().AvailableAP, KelvPlayer::APToAscend) << "ascended";
    scene = &PlayTheFirstLevel();
    WaitForLesson(*scene, "Welcome to Quorvel Idle!");
    EXPECT_EQ(scene->Tutorial()->StepIndex(), 0);
    See("taught-again");
}

QUORVEL_AT_BOTH_SIZES(AnIdleNewcomerOnTheMap);

}  // namespace
}  // namespace quorvel
