/*
 * Checks what a DrawList records and how it looks once drawn. Tests on the fixture record shapes
 * into a frame's interface list, let Graphics::Capture render that frame to a bitmap, and then
 * read single pixels or add up the red in it; others look at the recorded vertices, indices and
 * batches directly. A recording stays in the list after a capture, so a test that wants a fresh
 * picture has to call Reset first, and one that does not reset draws on top of what is there. The
 * plain tests near the end need no frame, since they exercise the helpers that decide when a
 * vector gives its memory back.
 */
#include "engine/graphics/draw_list.hpp"

#include <algorithm>
#include <limits>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/renderer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/spare_capacity.hpp"
#include "engine/text/icons.hpp"
#include "engine/text/text_layout.hpp"

namespace quorvel::engine {
namespace {

// Pure channels keep the sums simple: a fully covered red pixel adds exactly 1 to RedArea, and a
// blue one adds nothing.
constexpr Color kDrawListRed{1, 0, 0};
constexpr Color kDrawListBlue{0, 0, 1};

class DrawListTest : public testing::Test {
protected:
    // Serves both as the size the list is reset to and as the size captured, so one unit of the
    // list is one pixel until a transform is set.
    static constexpr Vector2Int kSize{100, 100};

    DrawListTest() { list.Reset(kSize); }

    Bitmap Capture() const { return Graphics::Capture(frame, kSize); }

    /// How many pixels' worth of red the picture holds.
    double RedArea() const {
        // Partly covered edge pixels count by their share of red, so the sum measures smooth
        // shapes without depending on which pixels an edge crosses. White would count as red too,
        // so tests that use the sum draw nothing white.
        const Bitmap picture = Capture();
        double area = 0;
        for (const Color32& pixel : picture.Pixels()) {
            area += pixel.R / 255.0;
        }
        return area;
    }

    Frame frame;
    // An alias into the frame, so whatever is recorded here is what Capture renders.
    DrawList& list = frame.Interface;
};

TEST_F(DrawListTest, StraightEdgesAndBordersFallOnWholePixels) {
    // The panel's lower edges land on 2 * 5 + 0.3 = 10.3 and must snap to 10. The border of 1 unit
    // becomes 2 pixels, rows 10 and 11, and the fill starts at row 12; without snapping these rows
    // would hold blends and the exact comparisons would fail.
    list.SetTransform(Affine2::Translation({0.3f, 0.3f}) * Affine2::Scaling({2, 2}));
    list.DrawPanel({5, 5, 40, 20}, {.Fill = kDrawListBlue, .Radius = 6, .BorderWidth = 1, .BorderColor = kDrawListRed});

    const Bitmap picture = Capture();
    EXPECT_EQ(picture.At(50, 9), kBlack.ToBytes());
    EXPECT_EQ(picture.At(50, 10), kDrawListRed.ToBytes());
    EXPECT_EQ(picture.At(50, 11), kDrawListRed.ToBytes());
    EXPECT_EQ(picture.At(50, 12), kDrawListBlue.ToBytes());
    // The radius of 6 becomes 12 pixels, which puts the arc's centre at (22, 22). The centre of
    // pixel (11, 11) is about 14.8 away from it, hence outside the arc.
    EXPECT_EQ(picture.At(11, 11), kBlack.ToBytes()) << "the corner is cut";
}

TEST_F(DrawListTest, SmoothShapesCoverTheirTrueArea) {
    // A radius beyond half the side is limited to 30, which turns the square into a circle of
    // about 2827 pixels instead of 3600.
    list.DrawPanel({10, 10, 60, 60}, {.Fill = kDrawListRed, .Radius = 1000});
    EXPECT_NEAR(RedArea(), std::numbers::pi * 30 * 30, 30);

    list.Reset(kSize);
    // The repeated first point makes a segment without length or direction, which must add no
    // area. What remains runs 60 across and 80 up, so it is 100 long and, at width 3, covers 300.
    list.DrawPolyline(std::vector<Vector2>{{10, 10}, {10, 10}, {70, 90}}, 3, kDrawListRed);
    EXPECT_NEAR(RedArea(), 300, 6);

    // The same triangle in both windings, with legs of 80 and 50 and so an area of 2000. Neither
    // order of the corners may make it vanish or spoil its smooth edges.
    for (const auto& triangle : {std::vector<Vector2>{{10, 10}, {90, 10}, {10, 60}}, {{10, 10}, {10, 60}, {90, 10}}}) {
        list.Reset(kSize);
        list.DrawConvex(triangle, kDrawListRed);
        EXPECT_NEAR(RedArea(), 2000, 10);
    }
}

TEST_F(DrawListTest, ClipsNestAndOpacityFades) {
    list.PushClip({0, 0, 50, 50});
    // Only the overlap of both clips lets anything through: x from 40 to 50 and y from 30 to 50,
    // which is 10 by 20 pixels.
    list.PushClip({40, 30, 50, 50});
    list.DrawRect({0, 0, 100, 100}, kDrawListRed);
    list.PopClip();
    list.PopClip();
    // Applies to what is drawn from here on; the clipped rectangle above keeps its full red. The
    // 100 pixels below add half each, so 50.
    list.SetOpacity(0.5f);
    list.DrawRect({80, 80, 10, 10}, kDrawListRed);

    EXPECT_NEAR(RedArea(), 10 * 20 + 50, 1);
    // Both pushes are already matched by a pop, so one more has no clip to remove and must throw.
    EXPECT_ANY_THROW(list.PopClip());
}

TEST_F(DrawListTest, WhatCannotShowAddsNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const PanelStyle style{.Fill = kDrawListRed, .Radius = 4, .BorderWidth = 1, .BorderColor = kDrawListRed};
    const auto drawAt = [&](const Rect& rect) {
        list.DrawPanel(rect, style);
        TextLayout("text", {}).Draw(list, rect.Min(), kDrawListRed);
    };
    drawAt({500, 500, 20, 20});
    drawAt({nan, 0, 20, 20});
    // Only the panel is tried here, because text takes just an origin and has no width that could
    // be negative.
    list.DrawPanel({50, 50, -20, 20}, style);
    // Set last, since a transform affects the draws after it. The rectangle that follows would be
    // visible without it, so only the collapse to a point keeps it out.
    list.SetTransform(Affine2::Scaling({0, 0}));
    drawAt({10, 50, 20, 20});

    EXPECT_TRUE(list.Vertices().empty());
}

TEST_F(DrawListTest, RowsOfPanelsAndTextShareOneBatch) {
    // Four rows interleave text, panel and icon, twelve draws in all. If any of these kinds needed
    // a state of its own, the batch would break several times per row.
    for (float y = 20; y < 100; y += 20) {
        TextLayout("Row", {}).Draw(list, {0, y}, kWhite);
        list.DrawPanel({50, y, 40, 15}, {.Fill = kDrawListRed, .Radius = 4});
        DrawIcon(list, "close", {30, y, 16, 16}, kWhite);
    }
    EXPECT_EQ(list.Batches().size(), 1u);
    EXPECT_EQ(Capture().At(70, 27), kDrawListRed.ToBytes());
}

TEST_F(DrawListTest, ImagesShowTheirRegionAndFollowWrites) {
    const auto texture =
        std::make_shared<Texture>(Bitmap({2, 2}, kDrawListRed.ToBytes()), TextureOptions{TextureFilter::Point});
    list.DrawImage({0, 0, 50, 100}, {texture});
    // The region starts halfway up the second axis and spans half of each, which is the single
    // texel (0, 1) stretched over the right half of the picture.
    list.DrawImage({50, 0, 50, 100}, {texture, {0, 0.5f, 0.5f, 0.5f}});
    EXPECT_EQ(Capture().At(10, 90), kDrawListRed.ToBytes());

    const std::uint64_t before = GraphicsRevision();
    texture->Write(Bitmap({1, 1}, kDrawListBlue.ToBytes()), {0, 1});
    EXPECT_NE(GraphicsRevision(), before);

    // The list is not recorded again: it refers to the texture, so the same recording shows the
    // new texel. In the left image texel (0, 1) covers x 0 to 25 and y 50 to 100, so (10, 90)
    // turns blue while (10, 10) stays red; the right image turns blue throughout.
    const Bitmap picture = Capture();
    EXPECT_EQ(picture.At(10, 90), kDrawListBlue.ToBytes());
    EXPECT_EQ(picture.At(10, 10), kDrawListRed.ToBytes());
    EXPECT_EQ(picture.At(90, 10), kDrawListBlue.ToBytes());
}

TEST_F(DrawListTest, ARedrawableTextureLetsItsPixelsGoOnceUploadedAndDrawsThemWhenNeeded) {
    // Counts how often the pixels are made, which tells a reuse of the uploaded copy from a new
    // drawing.
    int draws = 0;
    const auto texture = Texture::Redrawable(
        [&] {
            ++draws;
            Bitmap picture({2, 1}, kDrawListRed.ToBytes());
            picture.At(1, 0) = kDrawListBlue.ToBytes();
            return picture;
        },
        TextureOptions{TextureFilter::Point});
    list.DrawImage({0, 0, 100, 100}, {texture});
    Bitmap picture = Capture();
    EXPECT_EQ(picture.At(10, 50), kDrawListRed.ToBytes());
    EXPECT_EQ(picture.At(90, 50), kDrawListBlue.ToBytes());
    EXPECT_EQ(draws, 1);

    // Drawn again from the device's copy, without the pixels; reading them draws them once more.
    EXPECT_EQ(Capture().At(90, 50), kDrawListBlue.ToBytes());
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(texture->Pixels().At(1, 0), kDrawListBlue.ToBytes());
    EXPECT_EQ(draws, 2);

    // A write keeps the rest of the picture, and from then on the texture holds its pixels.
    texture->Write(Bitmap({1, 1}, kDrawListBlue.ToBytes()), {0, 0});
    picture = Capture();
    EXPECT_EQ(picture.At(10, 50), kDrawListBlue.ToBytes());
    EXPECT_EQ(texture->Pixels().At(0, 0), kDrawListBlue.ToBytes());
    EXPECT_EQ(draws, 2);
}

TEST_F(DrawListTest, AtRestOnlyTheRedrawablePicturesThatTheLastFrameDidNotShowLeaveTheDevice) {
    int draws = 0;
    const auto draw = [&] {
        ++draws;
        return Bitmap({1, 1}, kDrawListBlue.ToBytes());
    };
    const auto hidden = Texture::Redrawable(draw, TextureOptions{TextureFilter::Point});
    const auto shown = Texture::Redrawable(draw, TextureOptions{TextureFilter::Point});
    const auto plain =
        std::make_shared<Texture>(Bitmap({1, 1}, kDrawListRed.ToBytes()), TextureOptions{TextureFilter::Point});
    list.DrawImage({0, 0, 50, 50}, {hidden});
    list.DrawImage({50, 0, 50, 50}, {plain});
    Capture();
    list.Reset(kSize);
    list.DrawImage({0, 0, 50, 50}, {shown});
    Capture();
    // One call each for the two redrawable textures; the checks below rely on both having been
    // uploaded.
    ASSERT_EQ(draws, 2);

    gl::Renderer::Active().Rest();
    EXPECT_EQ(hidden->OnDevice(), nullptr);
    EXPECT_NE(shown->OnDevice(), nullptr);
    // This texture was not in the last frame either, but it has no callback that could make its
    // pixels again, so it stays.
    EXPECT_NE(plain->OnDevice(), nullptr);

    // Shown again, it is drawn and uploaded anew, and looks the same.
    list.DrawImage({50, 50, 50, 50}, {hidden});
    const Bitmap picture = Capture();
    // Only the hidden texture is made again. The shown one is still in the list and is drawn from
    // the copy that survived the rest.
    EXPECT_EQ(draws, 3);
    EXPECT_EQ(picture.At(75, 75), kDrawListBlue.ToBytes());
    EXPECT_EQ(picture.At(25, 25), kDrawListBlue.ToBytes());
}

TEST_F(DrawListTest, ADecodedTextureTakesItsSizeFromTheHeaderAndDecodesOnlyWhenDrawn) {
    Bitmap art({3, 2}, kDrawListRed.ToBytes());
    art.At(2, 1) = kDrawListBlue.ToBytes();
    std::vector<std::uint8_t> png = art.EncodePng();

    const auto texture = Texture::Decoded(png, TextureOptions{TextureFilter::Point});
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Size(), Vector2Int(3, 2));
    EXPECT_TRUE(texture->IsRedrawable());
    // Each texel covers 30 by 30 pixels, so (10, 10) falls in texel (0, 0) and (80, 50) in the
    // blue texel (2, 1).
    list.DrawImage({0, 0, 90, 60}, {texture});
    const Bitmap picture = Capture();
    EXPECT_EQ(picture.At(10, 10), kDrawListRed.ToBytes());
    EXPECT_EQ(picture.At(80, 50), kDrawListBlue.ToBytes());
    EXPECT_EQ(texture->Pixels(), art);

    // Bytes that are no picture make none; a damaged body under a sound header draws transparent at its size.
    EXPECT_EQ(Texture::Decoded({1, 2, 3, 4}), nullptr);
    // The same bytes decode above; here the width of 3 exceeds the limit of 2.
    EXPECT_EQ(Texture::Decoded(png, {}, ImageLimits{.MaxSide = 2}), nullptr);
    png.resize(png.size() / 2);
    // Cutting the file short may also yield no texture at all, which is accepted; the size is
    // checked only if there is one.
    if (const auto damaged = Texture::Decoded(png)) {
        EXPECT_EQ(damaged->Pixels().Size(), Vector2Int(3, 2));
    }
}

TEST_F(DrawListTest, SlicedBorderKeepsItsWidth) {
    Bitmap art({6, 6}, kDrawListRed.ToBytes());
    // Leaves a red ring 2 texels wide around a blue middle, matching the border of 2 given below.
    art.Paste(Bitmap({2, 2}, kDrawListBlue.ToBytes()), {2, 2});
    const auto texture = std::make_shared<Texture>(art, TextureOptions{TextureFilter::Point});
    list.DrawSliced({0, 0, 100, 50}, {.Source = texture, .Border = Insets::All(2)});
    // The middle grows to 96 by 46 while the ring stays 2 pixels wide, leaving 5000 - 4416 = 584
    // red pixels. The comparison is exact because the edges lie on whole pixels and nothing is
    // blended.
    EXPECT_EQ(RedArea(), 100 * 50 - 96 * 46);
}

TEST_F(DrawListTest, MeshWithAnIndexOutOfRangeIsRefused) {
    const std::vector<UIVertex> vertices{{{0, 0}}, {{100, 0}}, {{0, 100}}};
    // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
    EXPECT_ANY_THROW(list.DrawMesh(vertices, std::vector<std::uint32_t>{0, 1, 3}));
    list.DrawMesh(vertices, std::vector<std::uint32_t>{0, 1, 2}, nullptr, kDrawListRed);
    EXPECT_NEAR(RedArea(), 5000, 50);
}

TEST_F(DrawListTest, TextKeepsItsWeightAtEveryScaleAndAngle) {
    const auto inkPerUnit = [&](const Affine2& transform) {
        list.Reset(kSize);
        // The translation is applied after the scale or rotation, so the text's origin stays at
        // (10, 95) and the enlarged letter still has room in the picture.
        list.SetTransform(Affine2::Translation({10, 95}) * transform);
        TextLayout("H", {.Size = 20, .Weight = FontWeight::Bold}).Draw(list, {0, 0}, kDrawListRed);
        // The determinant is the factor by which a transform enlarges areas: 4 at scale 2, 16 at
        // scale 4, and 1 for a rotation. Dividing by it makes the ink comparable.
        return RedArea() / transform.Determinant();
    };
    const double plain = inkPerUnit({});
    // Guards the comparisons below, which would also hold if no text were drawn and every result
    // were 0.
    EXPECT_GT(plain, 50);
    EXPECT_NEAR(inkPerUnit(Affine2::Scaling({2, 2})), plain, plain / 10);
    EXPECT_NEAR(inkPerUnit(Affine2::Scaling({4, 4})), plain, plain / 10);
    EXPECT_NEAR(inkPerUnit(Affine2::Rotation(0.5f)), plain, plain / 10);
}

TEST_F(DrawListTest, EmojiKeepTheirOwnColours) {
    TextLayout("🟥", {.Size = 40}).Draw(list, {10, 90}, kDrawListBlue);
    // The tint is blue, so red can only come from the glyph's own colours.
    EXPECT_GT(RedArea(), 800);
}

TEST(ClearForRefill, GivesBackWhatOneLargeFrameLeftAndKeepsTheRoomOfFramesLikeTheLast) {
    std::vector<std::uint32_t> items(1'000'000);
    ClearForRefill(items, 900'000);
    EXPECT_GE(items.capacity(), 1'000'000u) << "a frame about as large keeps the room";
    items.resize(900'000);
    const std::uint32_t* room = items.data();
    ClearForRefill(items, 850'000);
    EXPECT_TRUE(items.empty());
    items.resize(850'000);
    // Growing within the capacity never moves a vector's items, so an unchanged address shows that
    // the old block was kept.
    EXPECT_EQ(items.data(), room) << "and fills it without moving";

    ClearForRefill(items, 1'000);
    EXPECT_TRUE(items.empty());
    EXPECT_LT(items.capacity(), 10'000u) << "the menu after a level gives the level's room back";

    std::vector<std::uint32_t> small(20'000);
    ClearForRefill(small, 100);
    EXPECT_GE(small.capacity(), 20'000u) << "too little to be worth a new block";
}

TEST(GiveBackSpareRoom, KeepsTheItemsInABlockOfTheirSizeOnlyWhenTheRoomLeftIsWorthIt) {
    std::vector<std::uint32_t> items(1'000'000);
    // Shrinking with resize leaves the capacity alone, so room for 999,000 items stands empty.
    items.resize(1'000);
    items[999] = 7;
    EXPECT_TRUE(GiveBackSpareRoom(items));
    EXPECT_EQ(items.capacity(), 1'000u);
    EXPECT_EQ(items.size(), 1'000u);
    EXPECT_EQ(items[999], 7u);

    std::vector<std::uint32_t> nearlyFull(10'000);
    nearlyFull.resize(1'000);
    const std::uint32_t* room = nearlyFull.data();
    EXPECT_FALSE(GiveBackSpareRoom(nearlyFull)) << "36 KiB left over is not worth a new block";
    EXPECT_EQ(nearlyFull.data(), room);

    // A screen whose counter ticks at each rest draws frames a little longer or shorter than the last: the room that
    // they grew by doubling is theirs, and giving it back would only grow it again at the next frame.
    std::vector<std::uint32_t> grown(100'000);
    // The push outgrows the exact block and makes the vector reallocate. How far it grows is up to
    // the standard library, so the assertion below first makes sure that the spare room is large
    // enough to matter.
    grown.push_back(1);
    ASSERT_GE((grown.capacity() - grown.size()) * sizeof(std::uint32_t), kWorthGivingBackAtRest);
    const std::uint32_t* grownRoom = grown.data();
    EXPECT_FALSE(GiveBackSpareRoom(grown));
    // If the room doubled to 200,000, it is now slightly more than twice the 99,000 items, so a
    // strict limit of twice the contents would wrongly give it back.
    grown.resize(99'000);
    EXPECT_FALSE(GiveBackSpareRoom(grown)) << "nor when the next frame is a little shorter";
    EXPECT_EQ(grown.data(), grownRoom);
}

TEST_F(DrawListTest, GivingBackTheRoomOfALargerRecordingKeepsWhatWasRecorded) {
    for (int i = 0; i < 5'000; ++i) {
        // The remainder keeps x below 90, so each rectangle lies within the frame and is really
        // recorded.
        list.DrawRect({static_cast<float>(i % 90), 10, 4, 4}, kDrawListBlue);
    }
    list.Reset(kSize);
    list.DrawRect({10, 10, 20, 20}, kDrawListBlue);
    list.DrawPolyline(std::vector<Vector2>{{0, 0}, {50, 50}, {90, 10}}, 3, kDrawListBlue);
    // Copies rather than views, because giving back room may move the arrays and leave a view of
    // them dangling.
    const std::vector<UIVertex> vertices(list.Vertices().begin(), list.Vertices().end());
    const std::vector<std::uint32_t> indices(list.Indices().begin(), list.Indices().end());
    const std::size_t batches = list.Batches().size();

    EXPECT_TRUE(list.GiveBackSpareRoom());
    // The first call already cut the room down, so a second finds nothing worth giving back.
    EXPECT_FALSE(list.GiveBackSpareRoom());
    ASSERT_EQ(list.Vertices().size(), vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_EQ(list.Vertices()[i].Position, vertices[i].Position);
        EXPECT_EQ(list.Vertices()[i].Tint, vertices[i].Tint);
    }
    EXPECT_TRUE(std::ranges::equal(list.Indices(), indices));
    EXPECT_EQ(list.Batches().size(), batches);
}

}  // namespace
}  // namespace quorvel::engine
