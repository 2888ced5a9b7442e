#include <chrono>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "engine/platform/main_thread.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Faulty final : public UiComponent {
    void Update() override { throw std::runtime_error("update"); }
    void Arrange(Axis) override { throw std::runtime_error("arrange"); }
    void Paint(DrawList&) const override { throw std::runtime_error("paint"); }
};

TEST(FrameLoop, EveryFailureIsReportedAndTheFrameGoesOn) {
    std::vector<std::string> errors;
    test::Driver ui;
    ButtonRef button;
    ui.Show(Column(PrimaryButton(button, "go")));
    ui.Loop().Stage().OnError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error& failure) {
            errors.emplace_back(failure.what());
        }
    };
    button->Clicked.Add([] { throw std::runtime_error("click"); });
    ui.Click(button);
    EXPECT_FALSE(button->IsPressed());

    MainThread::Post([] { throw std::runtime_error("posted"); });
    Blank().With<Faulty>().AddTo(ui.Root());
    EXPECT_EQ(ui.Step(), 1);
    errors.erase(std::unique(errors.begin(), errors.end()), errors.end());
    EXPECT_THAT(errors, ElementsAre("click", "posted", "update", "arrange", "paint"));
}

TEST(FrameLoop, WorkThatOverlapsTheDrawingIsDoneByTheTimeTheFrameIsShownOrTheStepEnds) {
    std::vector<std::string> done;
    std::vector<std::string> errors;
    test::Driver ui;
    ui.Loop().Stage().OnError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::runtime_error& failure) {
            errors.emplace_back(failure.what());
        }
    };
    ButtonRef button;
    ui.Show(Column(PrimaryButton(button, "go")));
    button->Clicked.Add([&] {
        MainThread::WhileDrawing([&] {
            done.emplace_back("first");
            MainThread::WhileDrawing([&] { done.emplace_back("queued by the first"); });
        });
        MainThread::WhileDrawing([&] { done.emplace_back("second"); });
    });
    ui.Click(button);
    EXPECT_THAT(done, ElementsAre("first", "second", "queued by the first"));
    EXPECT_FALSE(MainThread::HasWorkWhileDrawing());

    // What fails is reported like any other failure of the frame, and the rest is still done by its end.
    done.clear();
    button->Clicked.Clear();
    button->Clicked.Add([&] {
        MainThread::WhileDrawing([] { throw std::runtime_error("disk"); });
        MainThread::WhileDrawing([&] { done.emplace_back("after the failure"); });
    });
    ui.Click(button);
    EXPECT_THAT(errors, ElementsAre("disk"));
    EXPECT_THAT(done, ElementsAre("after the failure"));

    // Outside a frame there is no drawing to wait for.
    MainThread::WhileDrawing([&] { done.emplace_back("outside a frame"); });
    EXPECT_THAT(done, ElementsAre("after the failure", "outside a frame"));
}

TEST(FrameLoop, AnUntouchedWindowDrawsNothing) {
    test::Driver ui;
    InputFieldRef field;
    LabelRef hidden;
    ui.Show(Scroll(TextField(field), PrimaryButton("go"), Paragraph(hidden).Hidden(), BusyIndicator().Hidden()));
    ui.Hover("go");
    EXPECT_EQ(ui.Offscreen().Cursor(), CursorShape::Hand);

    const int before = ui.Offscreen().PresentedFrames();
    hidden->SetText("unseen");
    ui.Pointer(PointerPhase::Move, ui.CenterOf("go") + Vector2(1, 1));
    ui.Step(120);
    EXPECT_EQ(ui.Offscreen().PresentedFrames(), before);

    field->Focus();
    EXPECT_GT(ui.Advance(TimeSpan::FromSeconds(10)), 10) << "The caret blinks for a while";
    EXPECT_EQ(ui.Advance(TimeSpan::FromSeconds(10)), 0);

    ui.Loop().Inject(WindowEvent::Exposed);
    EXPECT_EQ(ui.Step(), 1);
}

/// Counts when it is asked to give back what the device holds for dead meshes and textures, and what only drawing
/// needs.
class ReleasingWindow final : public Window {
public:
    int Releases = 0;
    int Presented = 0;
    int Rests = 0;
    std::optional<Stopwatch> SincePresented;
    double FirstRestAfter = 0;

    ScreenInfo Screen() const override { return {}; }
    std::vector<PlatformEvent> WaitForEvents(std::chrono::milliseconds) override { return {}; }
    void Present(const Frame&) override {
        ++Presented;
        SincePresented.emplace();
    }
    Bitmap Capture(const Frame&) override { return Bitmap(); }
    void ReleaseAbandoned() override { ++Releases; }
    void Rest() override {
        if (Rests++ == 0 && SincePresented) {
            FirstRestAfter = SincePresented->Elapsed().TotalSeconds();
        }
    }
    void SetCursor(CursorShape) override {}
    void SetCursor(const Bitmap&, Vector2Int) override {}
    void SetTextInput(const std::optional<TextInputState>&) override {}
    void SetFullScreen(bool) override {}
    bool IsFullScreen() const override { return false; }
    void SetWindowedSize(Vector2Int) override {}
};

// A screen that closes frees its objects after its last frame; what they held on the device must not wait for a
// frame that draws, which on a screen at rest may never come.
TEST(FrameLoop, GivesBackTheDevicesCopiesAfterEveryFrameEvenOneThatDrawsNothing) {
    ReleasingWindow window;
    FrameLoop loop(window);
    Object& doomed = Object::Create("Doomed", nullptr);
    doomed.Destroy();
    loop.Step();
    EXPECT_EQ(window.Releases, 1) << "once the destroyed object is freed";
    const int presented = window.Presented;
    loop.Step();
    EXPECT_EQ(window.Presented, presented) << "nothing changed, so nothing was drawn";
    EXPECT_EQ(window.Releases, 2);
}

// Real time passes here too: about half a second.
TEST(FrameLoop, LetsTheWindowGiveBackWhatOnlyDrawingNeedsOnceNothingHasMovedForAWhileAndNotDuringAnAnimation) {
    ReleasingWindow window;
    FrameLoop loop(window);
    loop.TargetFrameRate = 200;
    int frames = 0;
    std::optional<int> restsWhileAnimating;
    loop.FrameStarted.Add([&] {
        if (++frames <= 40) {
            loop.Stage().RequestRedraw();
        } else if (!restsWhileAnimating) {
            restsWhileAnimating = window.Rests;
        }
    });
    int quietRests = 0;
    loop.Resting.Add([&](TimeSpan& soonest) {
        // Woken often, as by a timer that draws nothing; some two seconds of that at most.
        soonest = std::min(soonest, TimeSpan::FromMilliseconds(20));
        if (window.Rests > 0 || ++quietRests > 100) {
            loop.Quit();
        }
    });
    loop.Run();
    EXPECT_EQ(restsWhileAnimating, 0);
    EXPECT_GE(window.Rests, 1);
    EXPECT_GE(window.FirstRestAfter, 0.49) << "only once nothing has been drawn for half a second";
}

TEST(FrameLoop, RunsUntilTheWindowIsClosed) {
    OffscreenWindow window;
    FrameLoop loop(window);
    std::vector<WindowEvent> seen;
    loop.WindowChanged.Add([&](WindowEvent event) { seen.push_back(event); });
    loop.FrameStarted.Add([&] {
        // Something changes in every frame, as in an animation, so that the loop keeps stepping.
        loop.Stage().RequestRedraw();
        if (loop.Stage().FrameCount() == 3) {
            window.Send(WindowEvent::CloseRequested);
        }
    });
    loop.Run();
    EXPECT_EQ(loop.Stage().FrameCount(), 4);
    EXPECT_THAT(seen, ElementsAre(WindowEvent::CloseRequested));
}

// Real time passes here, since resting is about sleeping on the system's clock: about half a second.
TEST(FrameLoop, RestsFromTheFirstQuietFrameUntilTheSoonestWorkAWakeOrSomethingPosted) {
    OffscreenWindow window;
    FrameLoop loop(window);
    loop.TargetFrameRate = 200;
    std::vector<std::int64_t> rests;
    std::int64_t restedAt = 0;
    std::optional<Stopwatch> sinceRest;
    std::vector<double> gaps;
    std::thread poster;
    loop.Resting.Add([&](TimeSpan& soonest) {
        restedAt = loop.Stage().FrameCount();
        rests.push_back(restedAt);
        sinceRest.emplace();
        if (rests.size() <= 2) {
            soonest = std::min(soonest, TimeSpan::FromMilliseconds(300));
            return;
        }
        // Nothing is due: only the work posted from another thread ends the rest.
        poster = std::thread([&loop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            MainThread::Post([&loop] { loop.Quit(); });
        });
    });
    loop.FrameStarted.Add([&] {
        if (sinceRest && loop.Stage().FrameCount() == restedAt + 1) {
            gaps.push_back(sinceRest->Elapsed().TotalSeconds());
        }
        if (rests.size() == 1) {
            // An update that watches the clock asks to be back sooner than the soonest timer.
            loop.Stage().WakeWithin(0.1);
        }
    });
    loop.Run();
    poster.join();

    ASSERT_EQ(rests.size(), 3u);
    EXPECT_LE(rests[0], 2) << "The first frame draws; the next changes nothing and rests";
    EXPECT_EQ(rests[1], rests[0] + 1) << "A frame that wakes to nothing rests again";
    EXPECT_EQ(rests[2], rests[1] + 1);
    ASSERT_EQ(gaps.size(), 2u) << "The frame after the last rest is never run: the loop quits";
    EXPECT_GE(gaps[0], 0.29) << "The rest lasts until the soonest work";
    EXPECT_GE(gaps[1], 0.09) << "A wake asked for is kept";
    EXPECT_LT(gaps[1], 0.25) << "and it ends the rest before the soonest work";
}

// Real time passes here: some two thirds of a second.
TEST(FrameLoop, AFrameThatDrewOnlyWhatWorkDueChangedRestsUntilTheWorkIsDueAgain) {
    // With an update that also moves something in that frame, as an animation the work sets off, the next frame runs.
    for (const bool updateMoves : {false, true}) {
        SCOPED_TRACE(updateMoves ? "an update moves too" : "only the work changes");
        OffscreenWindow window;
        FrameLoop loop(window);
        loop.TargetFrameRate = 200;
        const Stopwatch clock;
        TimeSpan due = TimeSpan::Zero;
        int frames = 0;
        int ran = 0;
        int foundNothingDue = 0;
        loop.Resting.Add(
            [&](TimeSpan& soonest) { soonest = std::min(soonest, std::max(TimeSpan::Zero, due - clock.Elapsed())); });
        loop.FrameStarted.Add([&] {
            ++frames;
            bool ranNow = false;
            loop.RunDue([&] {
                if (clock.Elapsed() < due) {
                    return;
                }
                ranNow = true;
                due = clock.Elapsed() + TimeSpan::FromMilliseconds(50);
                loop.Stage().RequestRedraw();
                if (++ran == 6) {
                    loop.Quit();
                }
            });
            foundNothingDue += ranNow ? 0 : 1;
            if (updateMoves && ranNow) {
                loop.Stage().RequestRedraw();
            }
        });
        loop.Run();
        EXPECT_EQ(ran, 6);
        if (updateMoves) {
            EXPECT_GE(frames, 2 * ran - 1) << "each frame that the update moved in is followed by one more";
        } else {
            EXPECT_LE(foundNothingDue, 1) << "the loop wakes when the work is due, not before it";
            EXPECT_EQ(window.PresentedFrames(), ran);
        }
    }
}

TEST(FrameLoop, DrawsOnlyTheFramesInWhichSomethingChanged) {
    OffscreenWindow window;
    FrameLoop loop(window);
    loop.TargetFrameRate = 1000;
    int frames = 0;
    loop.FrameStarted.Add([&] {
        ++frames;
        if (frames % 3 == 0) {
            loop.Stage().RequestRedraw();
        }
        if (frames == 30) {
            loop.Quit();
        }
    });
    loop.Resting.Add([&](TimeSpan& soonest) { soonest = TimeSpan::Zero; });
    loop.Run();
    EXPECT_EQ(frames, 30);
    EXPECT_EQ(window.PresentedFrames(), 1 + 10) << "The first frame, then every third";
}

TEST(FrameLoop, ThePictureHonoursOrderMasksAndOpacity) {
    test::Driver ui({.Size = {40, 10}});
    ui.Loop().Background = kBlack;
    const auto strip = [](const Color& color, Insets insets) {
        return Blank().Background(color).Radius(0).Stretched(insets);
    };
    const Node faded = strip({0, 0, 1}, {.Left = 30}).With<CanvasGroup>();
    faded.Get().Require<CanvasGroup>().SetAlpha(0.5f);
    ui.Show(Overlay(Append(strip({1, 0, 0}, {.Right = 20}).Clipped(), {strip({0, 1, 0}, {.Left = 10, .Right = -20})}),
                    faded));

    const Bitmap picture = ui.Screenshot();
    EXPECT_EQ(picture.At(5, 5), (Color32{255, 0, 0}));
    EXPECT_EQ(picture.At(15, 5), (Color32{0, 255, 0}));
    EXPECT_EQ(picture.At(25, 5), (Color32{0, 0, 0}));
    EXPECT_NEAR(picture.At(35, 5).B, 128, 2);
}

}  // namespace
}  // namespace quorvel::engine
