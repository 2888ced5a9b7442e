#include "engine/graphics/interface_changes.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/objects.hpp"
#include "engine/graphics/gl/renderer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/opaque_cover.hpp"
#include "engine/text/text_layout.hpp"
#include "tests/engine/graphics/kept_framebuffer.hpp"

namespace quorvel::engine {
namespace {

constexpr Vector2Int kSize{100, 100};
constexpr Color kInterfaceChangesRed{1, 0, 0};
constexpr Color kInterfaceChangesBlue{0, 0, 1};
constexpr Color kGreen{0, 1, 0};

DrawList Drawn(const std::function<void(DrawList&)>& draw) {
    DrawList list;
    list.Reset(kSize);
    draw(list);
    return list;
}

bool Covers(const Rect& area, const Rect& shape) {
    return area.XMin() <= shape.XMin() && area.YMin() <= shape.YMin() && area.XMax() >= shape.XMax() &&
           area.YMax() >= shape.YMax();
}

/// Presents `before` whole in the framebuffer and marks a corner of it white, then presents `after`, promising that
/// the picture was kept or not, and reads back what shows.
Bitmap ShownAfter(const Frame& before, const Frame& after, bool keepsPicture = true) {
    KeptFramebuffer kept(gl::Renderer::Active(), kSize);
    kept.Present(before);
    kept.Mark({90, 90}, {10, 10});
    kept.Present(after, keepsPicture);
    return kept.Shown();
}

TEST(InterfaceChanges, AreFoundWhereAShapeChangedCameOrWent) {
    const Rect left{10, 10, 20, 20};
    const Rect right{70, 70, 20, 20};
    const Rect middle{40, 40, 10, 10};
    InterfaceRecord record;
    record.Keep(Drawn([&](DrawList& list) {
        list.DrawRect(left, kInterfaceChangesRed);
        list.DrawRect(right, kInterfaceChangesBlue);
    }));

    EXPECT_FALSE(record.ChangedArea(Drawn([&](DrawList& list) {
        list.DrawRect(left, kInterfaceChangesRed);
        list.DrawRect(right, kInterfaceChangesBlue);
    }))) << "the same picture";

    const auto recoloured = record.ChangedArea(Drawn([&](DrawList& list) {
        list.DrawRect(left, kInterfaceChangesRed);
        list.DrawRect(right, kGreen);
    }));
    ASSERT_TRUE(recoloured);
    EXPECT_TRUE(Covers(*recoloured, right));
    EXPECT_FALSE(recoloured->Overlaps(left)) << "the shape that stayed is not drawn again";

    const auto moved = record.ChangedArea(Drawn([&](DrawList& list) {
        list.DrawRect(left.Moved({5, 0}), kInterfaceChangesRed);
        list.DrawRect(right, kInterfaceChangesBlue);
    }));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(Covers(*moved, left.Union(left.Moved({5, 0})))) << "both where it was and where it is";
    EXPECT_FALSE(moved->Overlaps(right));

    const auto added = record.ChangedArea(Drawn([&](DrawList& list) {
        list.DrawRect(left, kInterfaceChangesRed);
        list.DrawRect(middle, kGreen);
        list.DrawRect(right, kInterfaceChangesBlue);
    }));
    ASSERT_TRUE(added);
    EXPECT_TRUE(Covers(*added, middle));
    EXPECT_FALSE(added->Overlaps(left) || added->Overlaps(right));

    const auto removed = record.ChangedArea(Drawn([&](DrawList& list) { list.DrawRect(left, kInterfaceChangesRed); }));
    ASSERT_TRUE(removed);
    EXPECT_TRUE(Covers(*removed, right));
}

TEST(InterfaceChanges, FollowTheClipAndThePicturesOfTextures) {
    const auto texture = std::make_shared<Texture>(Bitmap(Vector2Int{4, 4}));
    const Rect quad{10, 10, 80, 80};
    const auto draw = [&](DrawList& list) {
        list.PushClip({0, 0, 50, 100});
        list.DrawQuad(quad, texture, kWholeTexture, {255, 255, 255, 255});
        list.PopClip();
    };
    InterfaceRecord record;
    record.Keep(Drawn(draw));
    EXPECT_FALSE(record.ChangedArea(Drawn(draw)));

    // A picture added where nothing drawn reads, as an atlas adds a glyph, changes nothing that was drawn.
    texture->Write(Bitmap(Vector2Int{1, 1}), {3, 3}, true);
    EXPECT_FALSE(record.ChangedArea(Drawn(draw)));

    texture->Write(Bitmap(Vector2Int{1, 1}), {0, 0});
    const auto repainted = record.ChangedArea(Drawn(draw));
    ASSERT_TRUE(repainted) << "the texture's picture changed, though its triangles did not";
    EXPECT_LE(repainted->XMax(), 50) << "nothing outside the clip shows";
    EXPECT_TRUE(Covers(*repainted, Rect{10, 10, 40, 80}));
}

TEST(InterfaceChanges, AFramebufferThatKeepsItsPictureIsDrawnAgainOnlyWhereTheFrameChanged) {
    Frame before;
    before.Background = kInterfaceChangesBlue;
    before.Interface.Reset(kSize);
    before.Interface.DrawRect({10, 10, 20, 20}, kInterfaceChangesRed);
    before.Interface.DrawRect({60, 60, 20, 20}, kGreen);
    Frame after;
    after.Background = kInterfaceChangesBlue;
    after.Interface.Reset(kSize);
    after.Interface.DrawRect({10, 10, 20, 20}, kGreen);
    after.Interface.DrawRect({60, 60, 20, 20}, kGreen);

    const Bitmap shown = ShownAfter(before, after);
    const Bitmap whole = Graphics::Capture(after, kSize);
    const auto at = [](const Bitmap& picture, int x, int y) { return picture.Pixels()[y * kSize.x + x]; };
    EXPECT_EQ(at(shown, 20, 20), at(whole, 20, 20)) << "the changed square is drawn again";
    EXPECT_EQ(at(shown, 20, 20), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(at(shown, 95, 95), (Color32{255, 255, 255, 255})) << "what did not change is left as it was";
    EXPECT_EQ(at(shown, 70, 70), at(whole, 70, 70));

    // Without the promise that the picture was kept, all of it is drawn.
    EXPECT_EQ(at(ShownAfter(before, after, false), 95, 95), at(whole, 95, 95));
}

TEST(InterfaceChanges, ACounterThatTicksOverAScreenOfTextIsDrawnAgainAloneAndShowsEachValueAsAWholeFrameDoes) {
    // Text all over the window, some of it under the counter's line and beside it, in the batch of the counter's own
    // glyphs, and translucent panels across the counter that it is blended with.
    // The window's pixels count up from the lower left corner, and a text hangs below its origin.
    const Rect counter{30, 30, 50, 14};
    const auto screen = [&](const std::string& value) {
        Frame frame;
        frame.Background = kInterfaceChangesBlue;
        frame.Interface.Reset(kSize);
        for (int row = 0; row < 8; ++row) {
            TextLayout("Mine 12 · Camp 3", {.Size = 9}).Draw(frame.Interface, {2, 2 + 12.f * row}, kWhite);
        }
        frame.Interface.DrawRect({0, 40, 100, 22}, Color{0, 0, 0, 0.5f});
        TextLayout(value, {.Size = 12}).Draw(frame.Interface, {counter.X, counter.YMax()}, Color{1, 0.8f, 0.2f});
        frame.Interface.DrawRect({60, 30, 6, 40}, Color{1, 1, 1, 0.3f});
        return frame;
    };
    gl::Renderer& renderer = gl::Renderer::Active();
    KeptFramebuffer kept(renderer, kSize);
    kept.Present(screen("1,204"));
    // Each value once so that its glyphs are in the atlas, whose new rows would count as a change of all its text.
    const std::vector<std::string> values = {"1,210", "1,3K", "980", "1,216", "12.5K", "1,204"};
    for (const std::string& value : values) {
        Graphics::Capture(screen(value), kSize);
    }
    kept.Present(screen("1,204"));

    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        if (i % 2 == 1) {
            renderer.Rest();
        }
        const Frame frame = screen(values[i]);
        const gl::Presented presented = kept.Present(frame);
        ASSERT_TRUE(presented.Area) << "drawn again in part";
        EXPECT_TRUE(Covers(counter.Expanded(2), *presented.Area)) << "only about the counter";
        const Bitmap shown = kept.Shown();
        const Bitmap whole = Graphics::Capture(frame, kSize);
        int differ = 0;
        for (std::size_t p = 0; p < shown.Pixels().size(); ++p) {
            differ += shown.Pixels()[p] != whole.Pixels()[p];
        }
        EXPECT_EQ(differ, 0) << "pixel for pixel as a whole frame";
    }
}

TEST(InterfaceChanges, OverAWorldTheChangedAreaShowsTheWorldBeneathAsAWholeFrameDoes) {
    // The world's left half is red and its right half blue, so that a copy from the wrong place shows.
    const std::vector<WorldPass> world = {WorldPass{.Background = kInterfaceChangesBlue},
                                          WorldPass{.Viewport = {0, 0, 0.5f, 1}, .Background = kInterfaceChangesRed}};
    const auto frame = [&](const Color& tint) {
        Frame made;
        made.World = world;
        made.Interface.Reset(kSize);
        made.Interface.DrawRect({30, 20, 40, 50}, tint);
        return made;
    };
    const Frame before = frame(kGreen.WithAlpha(0.5f));
    const Frame after = frame(kGreen.WithAlpha(0.25f));

    // The corner's mark stands outside the changed area, which the copy of the world beneath it must not reach.
    const Bitmap shown = ShownAfter(before, after);
    const Bitmap whole = Graphics::Capture(after, kSize);
    for (const Vector2Int at : {Vector2Int{35, 40}, Vector2Int{65, 40}, Vector2Int{50, 25}, Vector2Int{10, 10}}) {
        EXPECT_EQ(shown.Pixels()[at.y * kSize.x + at.x], whole.Pixels()[at.y * kSize.x + at.x]) << at.x << " " << at.y;
    }
    EXPECT_NE(shown.Pixels()[40 * kSize.x + 35], shown.Pixels()[40 * kSize.x + 65]) << "both halves of the world show";
    EXPECT_EQ(shown.Pixels()[95 * kSize.x + 95], (Color32{255, 255, 255, 255})) << "only the changed area is copied";
}

TEST(InterfaceChanges, ACounterOnAnOpaquePanelIsDrawnFromThePanelOnAndShowsAsAWholeFrameDoes) {
    // A bar of the interface over a world whose halves differ, with a counter on it and a shadow, a border and a
    // translucent strip beside it, as a screen's top bar over its map. The window's pixels count up from the lower
    // left corner.
    const std::vector<WorldPass> world = {WorldPass{.Background = kInterfaceChangesBlue},
                                          WorldPass{.Viewport = {0, 0, 0.5f, 1}, .Background = kInterfaceChangesRed}};
    const Rect bar{6, 50, 88, 30};
    const auto screen = [&](const std::string& value, float barAlpha) {
        Frame frame;
        frame.World = world;
        frame.Interface.Reset(kSize);
        TextLayout("under the bar", {.Size = 9}).Draw(frame.Interface, {10, 70}, kWhite);
        frame.Interface.DrawPanel(bar, {.Fill = Color{0.1f, 0.12f, 0.16f, barAlpha},
                                        .Radius = 8,
                                        .BorderWidth = 1,
                                        .BorderColor = Color{1, 1, 1, 0.2f},
                                        .ShadowBlur = 4,
                                        .ShadowColor = Color{0, 0, 0, 0.5f}});
        TextLayout(value, {.Size = 12}).Draw(frame.Interface, {20, 74}, Color{1, 0.8f, 0.2f});
        frame.Interface.DrawRect({70, 10, 20, 80}, Color{1, 1, 1, 0.3f});
        return frame;
    };
    const std::vector<std::string> values = {"₳1,210", "₳980", "₳12.5K", "₳1,204"};
    for (const std::string& value : values) {
        Graphics::Capture(screen(value, 1), kSize);
    }
    for (const float barAlpha : {1.f, 0.9f}) {
        SCOPED_TRACE(barAlpha);
        KeptFramebuffer kept(gl::Renderer::Active(), kSize);
        kept.Present(screen("₳1,204", barAlpha));
        for (const std::string& value : values) {
            SCOPED_TRACE(value);
            // What the frame does not draw again shows white, so a part left out of the redraw shows.
            kept.Mark({0, 0}, kSize);
            const Frame frame = screen(value, barAlpha);
            const gl::Presented presented = kept.Present(frame);
            ASSERT_TRUE(presented.Area);
            EXPECT_EQ(OpaqueCoverOf(frame.Interface, *presented.Area).has_value(), barAlpha == 1)
                << "an opaque bar hides the world and the text beneath the counter; a translucent one does not";
            const Bitmap shown = kept.Shown();
            const Bitmap whole = Graphics::Capture(frame, kSize);
            int differ = 0;
            for (int y = 0; y < kSize.y; ++y) {
                for (int x = 0; x < kSize.x; ++x) {
                    const std::size_t p = y * kSize.x + x;
                    differ += presented.Area->Contains({x + 0.5f, y + 0.5f}) && shown.Pixels()[p] != whole.Pixels()[p];
                }
            }
            EXPECT_EQ(differ, 0) << "pixel for pixel as a whole frame";
        }
    }
}

TEST(InterfaceChanges, AnOpaqueCoverMustHoldAllOfTheArea) {
    DrawList list;
    list.Reset(kSize);
    list.DrawPanel({10, 10, 80, 40}, {.Fill = kGreen, .Radius = 10});
    list.PushClip({0, 0, 50, 100});
    list.DrawRect({10, 60, 80, 30}, kGreen);
    list.PopClip();
    list.DrawRect({60, 60, 30, 30}, kGreen.WithAlpha(0.99f));

    EXPECT_TRUE(OpaqueCoverOf(list, {20, 20, 60, 20})) << "inside the panel";
    EXPECT_FALSE(OpaqueCoverOf(list, {11, 11, 20, 20})) << "into its rounded corner";
    EXPECT_FALSE(OpaqueCoverOf(list, {5, 20, 20, 20})) << "past its edge";
    EXPECT_TRUE(OpaqueCoverOf(list, {15, 65, 20, 20})) << "within the clip";
    EXPECT_FALSE(OpaqueCoverOf(list, {40, 65, 20, 20})) << "past the clip of the rectangle";
    EXPECT_FALSE(OpaqueCoverOf(list, {65, 65, 20, 20})) << "under a translucent rectangle";

    // The last cover counts, since nothing before it shows.
    DrawList twice;
    twice.Reset(kSize);
    twice.DrawRect({10, 10, 80, 80}, kGreen);
    twice.DrawRect({10, 10, 80, 80}, kInterfaceChangesRed);
    const std::optional<OpaqueCover> cover = OpaqueCoverOf(twice, {20, 20, 10, 10});
    ASSERT_TRUE(cover);
    EXPECT_GT(cover->FirstIndex, 0U);
}

TEST(InterfaceChanges, AtRestTheRoomOfALargerFrameGoesAndTheKeptPictureStillCompares) {
    const auto rects = [](int count) {
        return Drawn([count](DrawList& list) {
            for (int i = 0; i < count; ++i) {
                list.DrawRect({static_cast<float>(i % 90), static_cast<float>(i / 90 % 90), 4, 4},
                              kInterfaceChangesRed);
            }
        });
    };
    const DrawList small = rects(50);
    InterfaceRecord presenting;
    presenting.Keep(rects(3000));
    presenting.Compare(small);
    presenting.GiveBackSpareRoom();
    presenting.Keep();
    EXPECT_FALSE(presenting.ChangedArea(small)) << "the list compared before the rest is the one kept after it";

    InterfaceRecord record;
    record.Keep(rects(3000));
    record.Compare(small);
    record.Keep();
    EXPECT_TRUE(record.GiveBackSpareRoom()) << "the large frame's room";
    EXPECT_FALSE(record.GiveBackSpareRoom()) << "and only once";
    EXPECT_FALSE(record.ChangedArea(small)) << "the kept picture is the small frame's";
    record.Keep();
    const auto moved = record.ChangedArea(Drawn([](DrawList& list) {
        list.DrawRect({60, 60, 10, 10}, kInterfaceChangesBlue);
    }));
    ASSERT_TRUE(moved);
    EXPECT_TRUE(Covers(*moved, {60, 60, 10, 10}));

    // Frames of about the same size, as a counter's once a second, keep the room from one rest to the next.
    InterfaceRecord ticking;
    ticking.Keep(rects(3000));
    ticking.Compare(rects(3001));
    ticking.Keep();
    EXPECT_FALSE(ticking.GiveBackSpareRoom());
    EXPECT_FALSE(ticking.ChangedArea(rects(3001))) << "the kept picture is the last frame's";
    ticking.Keep();
    EXPECT_FALSE(ticking.GiveBackSpareRoom());
}

}  // namespace
}  // namespace quorvel::engine
