#include <cstring>
#include <functional>
#include <ranges>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_passes.hpp"
#include "engine/canvas/label.hpp"
#include "engine/layout/layout_pass.hpp"
#include "engine/ui/ui.hpp"
#include "tests/support/driver/driver.hpp"

namespace quorvel::engine {
namespace {

/// Every triangle of a list, in drawing order, with what it is drawn with: two lists that give the same are drawn
/// the same, however their triangles are batched.
using Corner = std::tuple<float, float, float, float, std::uint32_t, const Texture*, Rect>;

std::vector<Corner> Triangles(const DrawList& list) {
    std::vector<Corner> corners;
    for (const DrawList::Batch& batch : list.Batches()) {
        for (std::uint32_t i = batch.FirstIndex; i < batch.FirstIndex + batch.IndexCount; ++i) {
            const UIVertex& vertex = list.Vertices()[list.Indices()[i]];
            std::uint32_t tint = 0;
            std::memcpy(&tint, &vertex.Tint, sizeof tint);
            corners.emplace_back(vertex.Position.x, vertex.Position.y, vertex.UV.x, vertex.UV.y, tint,
                                 batch.Source.get(), batch.Clip);
        }
    }
    return corners;
}

struct ACanvasRecorder : testing::Test {
    test::Driver Ui;
    CanvasRecorder Recorder;
    DrawList Recorded;
    LabelRef Counter;
    LabelRef Other;
    ObjectRef Box;
    ObjectRef Rows;
    CanvasGroupRef Fade;
    ScrollViewRef Scroller;

    void SetUp() override {
        Ui.Show(Column(
            Heading(Counter, "1,204"), Line(Other, "Armies"),
            CardPanel(Paragraph("A card that stays as it is")).As(Box),
            Column(Line("First"), Line("Second"), Line("Third")).As(Rows),
            Row(Caption("Faded"), PrimaryButton("Go")).With<CanvasGroup>().As(Fade),
            Scroll(Each(std::views::iota(0, 30), [](int row) { return Line(std::to_string(row)); })).As(Scroller)));
        Ui.Settle();
    }

    /// Records as a frame would, and checks the recording against the same screen painted whole.
    void RecordAndCompare(const std::string& after) {
        ForceLayoutPass();
        Recorder.Record(Recorded, Stage::Current().Screen().Size);
        DrawList whole;
        whole.Reset(Stage::Current().Screen().Size);
        PaintCanvases(whole);
        EXPECT_EQ(Triangles(Recorded), Triangles(whole)) << "after " << after;
    }

    std::uint64_t PaintedIn(const Object& object) const { return object.Memo().PaintedIn; }
};

TEST_F(ACanvasRecorder, CopiesWhatDidNotChangeAndComesOutAsTheWholeScreenPainted) {
    RecordAndCompare("the first recording");
    const std::uint64_t first = PaintedIn(*Box);
    RecordAndCompare("nothing");
    EXPECT_EQ(PaintedIn(*Box), first) << "An unchanged card is copied, not painted again";

    Counter->SetText("1,205");
    RecordAndCompare("a counter's new text");
    EXPECT_EQ(PaintedIn(*Box), first) << "A change beside it leaves the card as it was";
    EXPECT_GT(PaintedIn(Counter->Owner()), first);

    // Each of these changes something in the screen or in how an object's subtree is drawn.
    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"a longer text, which moves what follows", [&] { Counter->SetText("1,205,000,000"); }},
        {"a colour", [&] { Other->SetColor(Theme::kDangerFill); }},
        {"a group's opacity", [&] { Fade->SetAlpha(0.5f); }},
        {"a group that stops responding", [&] { Fade->SetInteractable(false); }},
        {"a child hidden", [&] { Rows->Child(1).SetActive(false); }},
        {"the child shown again", [&] { Rows->Child(1).SetActive(true); }},
        {"children reordered", [&] { Rows->Child(0).SetAsLastSibling(); }},
        {"a child destroyed", [&] { Rows->Child(0).Destroy(); }},
        {"a child added", [&] { Line("Fourth").AddTo(*Rows); }},
        {"a card moved",
         [&] {
             Box->RectTransform().SetLocalPosition({12, 30, 0});
         }},
        // The scroll bar draws where its list stands, which is another object.
        {"a list scrolled",
         [&] {
             Scroller->SetOffset({0, 60});
         }},
        {"a list grown", [&] { Line("More").AddTo(Scroller->Content()); }},
        {"everything asked for", [&] { Stage::Current().RequestRedraw(); }},
        {"a subtree moved to another parent", [&] { Rows->SetParent(&*Box); }},
    };
    for (const auto& [what, change] : changes) {
        change();
        RecordAndCompare(what);
        RecordAndCompare(what + ", then nothing");
    }
}

TEST_F(ACanvasRecorder, CopiesRunsThatWereCopiedBeforeFromWhereTheyStandNow) {
    RecordAndCompare("the first recording");
    const std::uint64_t first = PaintedIn(*Rows);
    // More glyphs in the counter move the rows along the list but not on the screen, so they are copied to a new
    // place; then, once one row changes, the others are copied from where that copy left them.
    for (const std::string text : {"12,204", "112,204", "1,112,204"}) {
        const std::uint32_t before = Rows->Memo().FirstVertex;
        Counter->SetText(text);
        RecordAndCompare("the counter at " + text);
        EXPECT_EQ(PaintedIn(*Rows), first);
        EXPECT_NE(Rows->Memo().FirstVertex, before) << "The rows were copied to where they were";
    }
    Rows->Child(2).SetActive(false);
    RecordAndCompare("a row hidden after its column was copied three times");
    Rows->Child(0).GetOrAdd<CanvasGroup>().SetAlpha(0.25f);
    RecordAndCompare("a row faded");
    Counter->SetText("2");
    RecordAndCompare("the counter shorter");
    Rows->Child(1).GetOrAdd<CanvasGroup>().SetAlpha(0.5f);
    RecordAndCompare("another row faded");
}

}  // namespace
}  // namespace quorvel::engine
