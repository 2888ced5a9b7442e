/*
 * Checks that redrawing only what changed gives the same pixels as drawing everything. The mesh
 * tests ask a mesh which vertices changed since a revision: an empty list means that nothing did,
 * and nullopt that the answer cannot be given as vertices. The renderer tests present a MapScene
 * into a KeptFramebuffer, change the scene and present it again; the second frame's area tells
 * whether it was drawn in part. That order matters, since a partial redraw needs the kept picture
 * of the frame before it.
 */
#include <memory>
#include <string>
#include <utility>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/graphics/frame.hpp"
#include "engine/graphics/gl/objects.hpp"
#include "engine/graphics/gl/renderer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/graphics/material.hpp"
#include "engine/graphics/mesh.hpp"
#include "tests/engine/graphics/kept_framebuffer.hpp"

namespace quorvel::engine {
namespace {

using Runs = std::vector<Mesh::VertexRun>;

// The 4:3 shape matches the aspect ratio of the camera in MapScene.
constexpr Vector2Int kWorldRedrawSize{160, 120};
constexpr Color32 kWorldRedrawRed{220, 30, 30, 255};
constexpr Color32 kGold{230, 190, 40, 255};

TEST(MeshChanges, TellWhichVerticesTheColoursAndCoordinatesChangedAt) {
    Mesh mesh;
    mesh.SetVertices(std::vector<Vector3>(8));
    mesh.SetColors(std::vector<Color32>(8));
    mesh.SetUVs(1, std::vector<Vector2>(8));
    mesh.SetTriangles({0, 1, 2});
    // Taken after the setup, so that filling the channels does not count as a change.
    const std::uint64_t shown = mesh.Revision();
    EXPECT_EQ(mesh.VerticesChangedSince(shown), Runs{}) << "nothing changed since";

    std::vector<Color32> colors(8);
    colors[6] = colors[7] = kWorldRedrawRed;
    mesh.SetColors(colors);
    const std::span<Color32> edited = mesh.EditColors();
    // Written through the span after EditColors has returned, so the mesh can find out which
    // entries changed only later, by comparing or when the edits are settled.
    edited[1] = kGold;
    mesh.EditUVs(1)[2] = {3, 0};
    mesh.EditUVs(1)[7] = {3, 0};
    // The runs are sorted and their ends exclusive. Vertex 1 changed in colour and vertex 2 in
    // coordinates, and being neighbours they join to {1, 3}; vertex 7 changed in both channels but
    // appears once, in {6, 8}.
    EXPECT_EQ(mesh.VerticesChangedSince(shown), (Runs{{1, 3}, {6, 8}})) << "edits and replacements alike, merged";
    const std::uint64_t later = mesh.Revision();
    mesh.SetUVs(1, std::vector<Vector2>(mesh.UVs(1)));
    EXPECT_EQ(mesh.VerticesChangedSince(later), Runs{}) << "the same values again change nothing";
    mesh.EditColors()[4] = kGold;
    EXPECT_EQ(mesh.VerticesChangedSince(later), (Runs{{4, 5}})) << "only what came after the revision";
    const std::uint64_t settled = mesh.Revision();
    mesh.EditUVs(1)[5] = {4, 0};
    mesh.SettleEdits();
    mesh.EditColors()[0] = kWorldRedrawRed;
    mesh.SettleEdits();
    // The two edits were settled apart, yet one answer covers both. Vertices 0 and 5 do not touch,
    // so they stay separate runs, in the order of the vertices and not of the edits.
    EXPECT_EQ(mesh.VerticesChangedSince(settled), (Runs{{0, 1}, {5, 6}})) << "edits settled at once tell the same";

    // A mesh rebuilt from its parts gives the same positions and triangles again, which move nothing.
    const std::uint64_t rebuilt = mesh.Revision();
    mesh.SetVertices(std::vector<Vector3>(mesh.Vertices()));
    mesh.SetTriangles(std::vector<std::uint32_t>(mesh.Triangles()));
    EXPECT_EQ(mesh.VerticesChangedSince(rebuilt), Runs{});

    // What moves or reshapes triangles, or changes how many entries a channel has, is not a matter of vertices.
    for (const auto& change : std::vector<std::function<void(Mesh&)>>{
             [](Mesh& m) {
                 m.EditVertices()[0] = {1, 0, 0};
             },
             [](Mesh& m) {
                 m.SetTriangles({0, 2, 1});
             },
             [](Mesh& m) { m.RecalculateNormals(); },
             [](Mesh& m) { m.SetColors(std::vector<Color32>(3)); },
             [](Mesh& m) { m.SetUVs(0, {}); },
         }) {
        // Taken anew in each pass, after the channels were put back, so that each change is judged
        // alone.
        const std::uint64_t before = mesh.Revision();
        change(mesh);
        EXPECT_EQ(mesh.VerticesChangedSince(before), std::nullopt);
        // Brings both channels to eight entries for the next pass. Coordinate channel 0 was not
        // set before the loop, so filling it here is what makes emptying it, the last change, a
        // change of its count.
        mesh.SetColors(std::vector<Color32>(8));
        mesh.SetUVs(0, std::vector<Vector2>(8));
    }

    // Changes too long ago to be remembered are not known.
    const std::uint64_t old = mesh.Revision();
    for (int i = 0; i < 100; ++i) {
        mesh.EditColors()[0] = Color32{static_cast<std::uint8_t>(i), 0, 0, 255};
    }
    EXPECT_EQ(mesh.VerticesChangedSince(old), std::nullopt);
    // The latest step, which took red from 98 to 99 at vertex 0, is still known although the older
    // ones are not.
    EXPECT_EQ(mesh.VerticesChangedSince(mesh.Revision() - 1), (Runs{{0, 1}}));
}

TEST(MeshChanges, ASharedChannelIsReadInPlaceAndCopiedBeforeAnEdit) {
    const auto points =
        std::make_shared<const std::vector<Vector3>>(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const auto indices = std::make_shared<const std::vector<std::uint32_t>>(std::vector<std::uint32_t>{0, 1, 2});
    Mesh mesh;
    mesh.ShareVertices(points);
    // Only submesh 1 is given triangles, yet the count below is 2, because it reaches up to the
    // highest index in use.
    mesh.ShareTriangles(indices, 1);
    EXPECT_EQ(mesh.Vertices().data(), points->data()) << "not copied";
    EXPECT_EQ(mesh.Triangles(1).data(), indices->data());
    EXPECT_EQ(mesh.SubMeshCount(), 2);
    // The largest x and the largest y come from different points, so this corner of the bounds is
    // not itself a vertex.
    EXPECT_EQ(mesh.LocalBounds().Max, Vector3(1, 1, 0));

    const std::uint64_t before = mesh.Revision();
    // The shared vector is const and belongs to its holder too, so the mesh has to take a copy of
    // its own before it hands out a span to write through.
    mesh.EditVertices()[1] = {5, 0, 0};
    EXPECT_EQ((*points)[1], Vector3(1, 0, 0)) << "the holder's stays as it was";
    EXPECT_EQ(mesh.Vertices()[1], Vector3(5, 0, 0));
    EXPECT_EQ(mesh.LocalBounds().Max, Vector3(5, 1, 0));
    EXPECT_EQ(mesh.VerticesChangedSince(before), std::nullopt) << "moved triangles";

    // Sharing what the mesh already holds moves nothing.
    mesh.SetVertices(*points);
    // Taken once the original points have replaced the edited copy, so what follows swaps only the
    // storage of equal values.
    const std::uint64_t same = mesh.Revision();
    mesh.ShareVertices(points);
    mesh.ShareTriangles(indices, 1);
    EXPECT_EQ(mesh.VerticesChangedSince(same), Runs{});
}

/// A map of territories, each its own four vertices and two triangles, whose shared edges slant so that their
/// multisampled pixels mix the colours of both sides; and an army number, blended over one of them.
struct MapScene {
    static constexpr int kColumns = 4;
    static constexpr int kRows = 3;

    std::shared_ptr<Mesh> Territories = std::make_shared<Mesh>("territories");
    std::shared_ptr<Mesh> Number = std::make_shared<Mesh>("number");
    std::shared_ptr<Material> Opaque =
        std::make_shared<Material>(kColorShader, MaterialOptions{.Blend = BlendMode::Opaque});
    std::shared_ptr<Material> Blended = std::make_shared<Material>();
    /// A tilted camera, so that the area is carried through a perspective.
    Matrix4 WorldToClip = glm::perspective(glm::radians(50.f), 4.f / 3, 0.1f, 100.f) *
                          glm::lookAt(Vector3(0.3f, -2.5f, -9.f), Vector3(0, 0, 0), Vector3(0, 1, 0));
    Color Light = kBlack;
    bool ShowsNumber = true;

    MapScene() {
        const auto corner = [](int column, int row) {
            // Columns lean, rows wave, so that no edge lies along the pixels.
            return Vector3(column * 2.f - kColumns + row * 0.37f, row * 2.f - kRows + column * 0.23f, 0);
        };
        std::vector<Vector3> vertices;
        std::vector<Color32> colors;
        std::vector<std::uint32_t> triangles;
        // Rows outside and columns inside is the order that Territory() counts on: territory (1,
        // 1) starts at vertex 4 * (1 * 4 + 1) = 20.
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                const auto first = static_cast<std::uint32_t>(vertices.size());
                // Corners are repeated for each territory and not shared, so that four vertices
                // can take a new colour without it running into the neighbours.
                vertices.insert(vertices.end(), {corner(column, row), corner(column + 1, row),
                                                 corner(column + 1, row + 1), corner(column, row + 1)});
                // Steps of 15 from 60 to 225 give each of the twelve territories its own colour.
                const auto shade = static_cast<std::uint8_t>(60 + 15 * (row * kColumns + column));
                // For the last two territories the green wraps round in the cast: 200 - 210
                // becomes 246.
                colors.insert(colors.end(), 4, Color32{shade, static_cast<std::uint8_t>(200 - shade), 120, 255});
                triangles.insert(triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
            }
        }
        Territories->SetVertices(std::move(vertices));
        Territories->SetColors(std::move(colors));
        Territories->SetTriangles(std::move(triangles));

        QuadBuilder number;
        // Halfway between opposite corners of territory (1, 1): (-1.63, -0.77) and (0.74, 1.46)
        // give (-0.445, 0.345).
        const Vector3 middle = (corner(1, 1) + corner(2, 2)) / 2.f;
        // The camera stands at z = -9, so -0.1 puts the number just in front of the map, which
        // lies at z = 0. With an alpha of 160 the territory shows through, so a new colour beneath
        // changes the number's pixels as well.
        number.Add(middle + Vector3(0, 0, -0.1f), {0.45f, 0.1f, 0}, {-0.1f, 0.35f, 0}, {255, 255, 255, 160});
        number.MoveInto(*Number);
    }

    /// The first vertex of a territory.
    static std::size_t Territory(int column, int row) { return 4 * static_cast<std::size_t>(row * kColumns + column); }

    Frame Made() const { return Made(Territories, Number); }

    /// The same frame over copies of the meshes, which the renderer has never drawn, so it draws them whole.
    Frame MadeAfresh() const { return Made(std::make_shared<Mesh>(*Territories), std::make_shared<Mesh>(*Number)); }

    // Both other ways to make a frame go through here, so that camera, light, backgrounds and
    // materials agree and only the mesh objects differ between a kept frame and its reference.
    Frame Made(const std::shared_ptr<Mesh>& territories, const std::shared_ptr<Mesh>& number) const {
        Frame frame;
        frame.Background = Color::FromRgb(0x203040);
        frame.Interface.Reset(kWorldRedrawSize);
        WorldPass pass{.WorldToClip = WorldToClip, .Background = Color::FromRgb(0x102030), .LightColor = Light};
        pass.Draws.push_back(
            {territories, 0, Opaque, Matrix4(1), std::max(territories->Revision(), Opaque->RevisionWithTextures())});
        // Comes after the territories, because it is blended over what they have drawn.
        if (ShowsNumber) {
            pass.Draws.push_back(
                {number, 0, Blended, Matrix4(1), std::max(number->Revision(), Blended->RevisionWithTextures())});
        }
        frame.World.push_back(std::move(pass));
        return frame;
    }
};

// Steps through both pictures by the same index, so they must be of one size. A pixel counts once,
// however many of its channels differ.
int PixelsThatDiffer(const Bitmap& a, const Bitmap& b) {
    int differ = 0;
    for (std::size_t i = 0; i < a.Pixels().size(); ++i) {
        differ += a.Pixels()[i] != b.Pixels()[i];
    }
    return differ;
}

// Makes sure that the world is drawn with at least two samples a pixel, choosing four where there
// are fewer, and puts the earlier setting back afterwards, so that later tests do not inherit it.
class WorldRedraw : public testing::Test {
protected:
    WorldRedraw() {
        if (Graphics::AntiAliasing() < 2) {
            Graphics::SetAntiAliasing(4);
        }
    }
    ~WorldRedraw() override { Graphics::SetAntiAliasing(_samples); }

    gl::Renderer& renderer = gl::Renderer::Active();

private:
    // Initialised before the body of the constructor runs, so it holds the setting from before the
    // test changed it.
    int _samples = Graphics::AntiAliasing();
};

// The change may touch colours only, because the test that runs it expects a partial redraw. The
// name goes into the trace of a failure.
struct ColourChange {
    const char* Name;
    std::function<void(MapScene&)> Change;
};

// The changes take the two ways into a mesh: the first writes in place through EditColors, while
// the second hands over whole vectors, in which the mesh must itself find the few entries that
// differ.
std::vector<ColourChange> ColourChanges() {
    return {
        {"a territory at edges shared with three others",
         [](MapScene& s) {
             std::ranges::fill(s.Territories->EditColors().subspan(MapScene::Territory(1, 0), 4), kWorldRedrawRed);
         }},
        {"a territory under the army number, and the number with it",
         [](MapScene& s) {
             std::vector<Color32> colors = s.Territories->Colors();
             std::fill_n(colors.begin() + static_cast<std::ptrdiff_t>(MapScene::Territory(1, 1)), 4, kGold);
             s.Territories->SetColors(std::move(colors));
             std::vector<Color32> number = s.Number->Colors();
             number[0] = number[1] = Color32{20, 20, 20, 200};
             s.Number->SetColors(std::move(number));
         }},
    };
}

TEST_F(WorldRedraw, AMeshWhoseColoursChangedIsDrawnAgainOnlyThereAndExactlyAsAWholeRedraw) {
    for (const auto& [name, rests] : {std::pair("", false), std::pair(", after the window rested", true)}) {
        for (const ColourChange& c : ColourChanges()) {
            SCOPED_TRACE(std::string(c.Name) + name);
            // Scene and framebuffer are new for each case, so there is no earlier picture to build
            // on and the first frame has to be drawn whole.
            MapScene scene;
            KeptFramebuffer kept(renderer, kWorldRedrawSize);
            const Frame before = scene.Made();
            ASSERT_FALSE(kept.Present(before).Area) << "the first frame is drawn whole";
            const Bitmap first = kept.Shown();
            const std::size_t wholeSamples = renderer.SampleBytes();
            EXPECT_GT(wholeSamples, 0u) << "the world is drawn in samples";
            if (rests) {
                renderer.Rest();
                EXPECT_EQ(renderer.SampleBytes(), 0u) << "and gives them back at rest";
            }

            c.Change(scene);
            const gl::Presented presented = kept.Present(scene.Made());
            // An assertion that ends the test, since the next line reads the optional.
            ASSERT_TRUE(presented.Area) << "drawn again only in part";
            // The window has 19,200 pixels, so the area must stay below 9,600. After a rest it
            // also sets the limit for the samples: an area of 80 by 60 would allow a quarter of
            // the bytes that the whole frame took.
            const float area = presented.Area->Width * presented.Area->Height;
            EXPECT_LT(area, 0.5f * kWorldRedrawSize.x * kWorldRedrawSize.y);
            if (rests) {
                // A territory taken on a screen at rest costs the samples of its own part, not the window's.
                EXPECT_LE(renderer.SampleBytes(),
                          static_cast<std::size_t>(wholeSamples * area / (kWorldRedrawSize.x * kWorldRedrawSize.y)));
            }
            const Bitmap partial = kept.Shown();
            const Bitmap whole = Graphics::Capture(scene.MadeAfresh(), kWorldRedrawSize);

            // Without this, a change that drew nothing would pass too, since the partial and the
            // whole picture would then agree anyway.
            EXPECT_GT(PixelsThatDiffer(first, partial), 50) << "the change shows";
            EXPECT_EQ(PixelsThatDiffer(partial, whole), 0) << "pixel for pixel as a whole redraw";
        }
    }
}

TEST_F(WorldRedraw, AMeshDrawsTheSameWhateverFormItsCopyOnTheDeviceTakes) {
    // Flat, with few vertices, the points go up without z and the triangles as 16-bit indices.
    MapScene narrow;
    const Bitmap shown = Graphics::Capture(narrow.Made(), kWorldRedrawSize);

    // The same triangles after 70,000 vertices that none uses, and at z = -0, need the full forms.
    MapScene wide;
    // More than the 65,536 values that 16 bits can hold, so every index that is shifted by it
    // needs the wider form.
    constexpr std::uint32_t kUnused = 70'000;
    // Negative zero compares equal to zero, so the points lie where they did and the picture must
    // not change, although the bits of z are no longer all zero.
    std::vector<Vector3> vertices(kUnused, Vector3(0, 0, -0.f));
    for (const Vector3& point : narrow.Territories->Vertices()) {
        vertices.emplace_back(point.x, point.y, -0.f);
    }
    // Red marks the unused vertices. An index cut to 16 bits would land among them, as 70,000
    // would become 4,464, and so could not pass unseen.
    std::vector<Color32> colors(kUnused, kWorldRedrawRed);
    colors.insert(colors.end(), narrow.Territories->Colors().begin(), narrow.Territories->Colors().end());
    std::vector<std::uint32_t> triangles;
    for (const std::uint32_t index : narrow.Territories->Triangles()) {
        // Shifted by as many vertices as were put in front, so each triangle keeps its own
        // corners.
        triangles.push_back(index + kUnused);
    }
    wide.Territories->SetVertices(std::move(vertices));
    wide.Territories->SetColors(std::move(colors));
    wide.Territories->SetTriangles(std::move(triangles));

    // The same scene without territories shows that they cover enough of the picture for a
    // difference of zero to mean something.
    MapScene bare;
    bare.Territories->SetTriangles({});
    EXPECT_GT(PixelsThatDiffer(shown, Graphics::Capture(bare.Made(), kWorldRedrawSize)), 1000)
        << "the territories show";
    EXPECT_EQ(PixelsThatDiffer(shown, Graphics::Capture(wide.Made(), kWorldRedrawSize)), 0);
}

TEST_F(WorldRedraw, AnythingElseThatChangedDrawsTheWorldWhole) {
    // None of these can be told as vertices with new colours: they alter the camera, the light,
    // the list of draws, a material or a position, so the second frame must come without an area.
    const std::vector<std::function<void(MapScene&)>> changes = {
        [](MapScene& s) { s.WorldToClip[3][0] += 0.01f; },
        [](MapScene& s) {
            s.Light = Color{0.1f, 0.1f, 0.1f};
        },
        [](MapScene& s) { s.ShowsNumber = false; },
        [](MapScene& s) {
            s.Blended->SetColor("_Color", Color{1, 1, 1, 0.5f});
        },
        [](MapScene& s) { s.Territories->EditVertices()[0].z = 0.5f; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        // Built anew for each change, so that none rests on the one before.
        MapScene scene;
        KeptFramebuffer kept(renderer, kWorldRedrawSize);
        kept.Present(scene.Made());
        changes[i](scene);
        const gl::Presented presented = kept.Present(scene.Made());
        EXPECT_FALSE(presented.Area);
        // A missing area alone does not show that the change was noticed; this rules out that the
        // frame was taken for the one before it.
        EXPECT_FALSE(presented.IsUnchanged);
    }
}

}  // namespace
}  // namespace quorvel::engine
