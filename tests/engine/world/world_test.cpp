/*
 * Draws small scenes into bitmaps and checks pixels, red extents or draw counts, to pin down how
 * cameras, meshes, materials, textures, lights, text, lines and particles come out. The fixture
 * holds a stage and one camera; its helpers put squares on that stage and capture it over a blue
 * background. A capture collects the stage's passes afresh, so a change made between two captures
 * has to show in the second. Expected numbers rest on one fixed scale from units to pixels, with
 * pixel row 0 at the bottom. Time stands still unless a test steps it.
 */
#include <gtest/gtest.h>

#include "engine/graphics/gl/renderer.hpp"
#include "engine/graphics/graphics.hpp"
#include "engine/platform/window.hpp"
#include "engine/scene/object.hpp"
#include "engine/scene/stage.hpp"
#include "engine/world/camera.hpp"
#include "engine/world/particles.hpp"
#include "engine/world/world_passes.hpp"
#include "engine/world/world_text.hpp"

namespace quorvel::engine {
namespace {

constexpr Color kRed{1, 0, 0};
constexpr Color kGreen{0, 1, 0};
constexpr Color kBlue{0, 0, 1};
constexpr MaterialOptions kOpaque{.Blend = BlendMode::Opaque};

/// A camera ten units in front of the origin, where a unit is ten pixels.
class WorldTest : public testing::Test {
protected:
    // At ten pixels a unit the view is 20 by 10 units, and the origin falls on pixel (100, 50).
    static constexpr Vector2Int kSize{200, 100};

    WorldTest() {
        stage.SetScreen({.Size = kSize});
        camera.Transform().SetPosition({0, 0, -10});
    }

    MeshRenderer& AddSquare(Vector3 position, const Color& color, MaterialOptions options = {},
                            const Shader& shader = kColorShader) {
        QuadBuilder quad;
        // The two vectors are half extents: the square reaches one unit each way from its
        // position, so it covers 20 by 20 pixels and has four vertices.
        quad.Add({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, color.ToBytes());
        auto mesh = std::make_shared<Mesh>();
        quad.MoveInto(*mesh);
        Object& object = Object::Create("Square");
        object.Transform().SetPosition(position);
        return object.Add<MeshRenderer>(mesh, std::make_shared<Material>(shader, options));
    }

    Bitmap Capture() const { return Graphics::Capture({kBlue, CollectWorldPasses(stage)}, kSize); }
    Color Middle() const { return Color::FromBytes(Capture().At(100, 50)); }

    /// The pixels that are mostly red.
    Rect RedBounds() const {
        const Bitmap picture = Capture();
        std::optional<Rect> bounds;
        for (int y = 0; y < kSize.y; ++y) {
            for (int x = 0; x < kSize.x; ++x) {
                // Only the red channel is looked at, so white counts as red too; a test must clear
                // other bright things away before it measures.
                if (const Rect pixel{1.f * x, 1.f * y, 1, 1}; picture.At(x, y).R > 127) {
                    bounds = bounds.value_or(pixel).Union(pixel);
                }
            }
        }
        // An empty rectangle stands for a picture without any red.
        return bounds.value_or(Rect());
    }

    void RunFor(double seconds) {
        // The end is fixed once, before the first step. BeginFrame takes the absolute time, so
        // each pass moves the clock on by 0.02 s, and the last one may overshoot the end by less
        // than a step.
        for (const double end = stage.Time() + seconds; stage.Time() < end;) {
            stage.BeginFrame(stage.Time() + 0.02);
            stage.Update();
            // Objects destroyed during the update are freed in the same step, which is what lets a
            // handle to one turn false.
            stage.FreeDestroyed();
        }
    }

    Stage stage;
    // Must stay below the stage: members are initialised in the order they are declared, and
    // Object::Create, which is given no stage, needs this one to exist already. Half the field of
    // view has a tangent of 0.5, so ten units away the view reaches five units up and down.
    Camera& camera = Object::Create("Camera").Add<Camera>(CameraSettings{.FieldOfView = 53.130102f});
};

TEST_F(WorldTest, DrawsWhereTheCameraSaysThingsAre) {
    AddSquare({3, 2, 0}, kRed);
    // No size means perspective. An orthographic size of 5 is the same half height that the
    // perspective view has at the origin's distance, so both must give the same numbers.
    for (const std::optional<float> size : {std::optional<float>(), std::optional(5.f)}) {
        camera.Set(&CameraSettings::OrthographicSize, size);
        // 100 + 3 * 10 = 130 and 50 + 2 * 10 = 70; the third number is the distance in front of
        // the camera, from z -10 to 0.
        EXPECT_LT(glm::distance(camera.WorldToScreenPoint({3, 2, 0}), {130, 70, 10}), 1e-3f);
        EXPECT_EQ(RedBounds(), (Rect{120, 60, 20, 20}));
    }
    EXPECT_EQ(Middle(), kBlue) << "a transparent background shows the window's";
}

TEST_F(WorldTest, RaysOfATiltedCameraComeBackToTheirPoint) {
    // The angles are given from 0 to 360, as 340 rather than -20, because the next check compares
    // them as numbers.
    camera.Transform().SetLocalRotation(EulerRotation({340, 10, 25}));
    EXPECT_LT(glm::distance(EulerAngles(camera.Transform().Rotation()), {340, 10, 25}), 1e-3f);

    const Vector3 point(2, 3, -0.12f);
    const Ray ray = camera.ScreenPointToRay(camera.WorldToScreenPoint(point));
    EXPECT_LT(glm::distance(Plane{.Point = point}.Raycast(ray).value(), point), 1e-3f);
    // This plane lies behind the camera, which stands at z -10 and looks towards greater z; a ray
    // does not hit backwards.
    EXPECT_FALSE((Plane{.Point = {0, 0, -20}}.Raycast(ray)));
    // A ray parallel to the plane has no hit either.
    EXPECT_FALSE(Plane().Raycast({{0, 0, -1}, {1, 0, 0}}));
}

TEST_F(WorldTest, BlendedMeshesGoByQueueThenFromFarToNear) {
    // The nearer square is added first, so drawing in the order of creation would leave green on
    // top.
    AddSquare({0, 0, -1}, kRed);
    MeshRenderer& far = AddSquare({0, 0, 0}, kGreen);
    EXPECT_EQ(Middle(), kRed);
    // A higher queue is drawn later whatever the distance, so the farther square now covers the
    // nearer one.
    far.SetRenderQueue(kTransparentQueue + 1);
    EXPECT_EQ(Middle(), kGreen);
}

TEST_F(WorldTest, OpaqueMeshesHideWhatIsBehindUnlessItIgnoresDepth) {
    MeshRenderer& near = AddSquare({0, 0, -1}, kRed, kOpaque);
    AddSquare({0, 0, 0}, kGreen);
    EXPECT_EQ(Middle(), kRed);

    // The mesh has been drawn once already, so this also checks that colours edited in place reach
    // the next picture.
    std::ranges::fill(near.Mesh()->EditColors(), kRed.WithAlpha(0).ToBytes());
    EXPECT_EQ(Middle(), kGreen) << "no alpha hides even an opaque mesh";

    std::ranges::fill(near.Mesh()->EditColors(), kRed.ToBytes());
    // This square is the farthest of the three and shows only because it skips the depth test.
    AddSquare({0, 0, 1}, kWhite, {.DepthTest = false});
    EXPECT_EQ(Middle(), kWhite);
}

TEST_F(WorldTest, AChannelThatAMeshLacksReadsItsDefaultAndItsDataOnceItHasSome) {
    MeshRenderer& square = AddSquare({0, 0, 0}, kRed, kOpaque);
    AddSquare({3, 0, 0}, kGreen, kOpaque).Mesh()->SetColors({});
    EXPECT_EQ(Middle(), kRed);
    // Pixel 135 is 3.5 units right of the origin, inside the second square (120 to 140) and clear
    // of the first (90 to 110).
    EXPECT_EQ(Color::FromBytes(Capture().At(135, 50)), kWhite) << "a mesh drawn before it with its colours";

    const std::vector<Vector3> corners = square.Mesh()->Vertices();
    std::vector<Vector3> twice = corners;
    twice.insert(twice.end(), corners.begin(), corners.end());
    // Eight vertices now face four colours, so the colours are ignored. The triangles still use
    // the first four corners, which leaves the shape as it was.
    square.Mesh()->SetVertices(twice);
    EXPECT_EQ(Middle(), kWhite) << "colours that do not match the vertices";
    square.Mesh()->SetVertices(corners);
    EXPECT_EQ(Middle(), kRed) << "the same colours again";

    square.Mesh()->SetColors({});
    EXPECT_EQ(Middle(), kWhite);
    square.Mesh()->SetColors(std::vector<Color32>(4, kGreen.ToBytes()));
    EXPECT_EQ(Middle(), kGreen);
    square.Mesh()->SetColors({});
    EXPECT_EQ(Middle(), kWhite);
}

TEST_F(WorldTest, LeavesOutWhatIsInactiveMaskedOrOffScreen) {
    // Bit 0 alone is set, so only layer 0 is seen and the square on layer 31 drops out.
    camera.Set(&CameraSettings::CullingMask, 1);
    AddSquare({0, 0, 0}, kRed).SetActive(false);
    AddSquare({0, 0, 0}, kRed).SetEnabled(false);
    AddSquare({0, 0, 0}, kRed).Owner().SetLayer(31);
    AddSquare({12, 0, 0}, kRed);
    AddSquare({0, 0, -20}, kRed);
    // Spans 9.5 to 11.5 while the view ends at 10, so it is partly visible and is the one draw
    // counted below.
    AddSquare({10.5f, 0, 0}, kRed);
    EXPECT_EQ(PassOf(camera).Draws.size(), 1u);
}

TEST_F(WorldTest, ShadersGetTheirPropertiesAndChannels) {
    static constexpr Shader kShader{"Test", R"(
        uniform float _Green;
        uniform sampler2D _First, _Second;
        vec4 Shade() { return vec4(vUV2.x, _Green, Sample(_First, vUV0).b * Sample(_Second, vUV0).b, 1.0); }
    )"};
    MeshRenderer& square = AddSquare({0, 0, 0}, kWhite, {}, kShader);
    // With nothing set, the channel and the float read 0 and both textures read white: (0, 0, 1 *
    // 1).
    EXPECT_EQ(Middle(), kBlue);

    // Taken before OwnMaterial gives the renderer a material of its own, to show below that the
    // shared one keeps its values.
    const std::shared_ptr<Material> shared = square.Materials().front();
    const auto texture = std::make_shared<Texture>(Bitmap({1, 1}, kBlue.ToBytes()));
    square.Mesh()->SetUVs(2, std::vector<Vector2>(4, {1, 0}));
    square.OwnMaterial().SetFloat("_Green", 1);
    square.OwnMaterial().SetTexture("_Second", texture);
    EXPECT_EQ(Middle(), kWhite);
    EXPECT_EQ(shared->GetFloat("_Green"), 0);

    // The new pixels also change the texture's size after it was drawn. Their blue is 0, so the
    // product drops to 0 and leaves yellow.
    texture->SetPixels(Bitmap({4, 4}, kBlack.ToBytes()));
    EXPECT_EQ(Middle(), (Color{1, 1, 0}));

    static constexpr Shader kBroken{"Broken", "vec4 Shade() { return nothing; }"};
    square.SetMaterial(std::make_shared<Material>(kBroken));
    // The broken source is reported by the draw; making and setting the material above must not
    // throw.
    EXPECT_ANY_THROW(Middle());
}

TEST_F(WorldTest, ALayeredTextureIsReadLayerByLayerInOneLookup) {
    static constexpr Shader kShader{"Layers", R"(
        uniform sampler2DArray _Layers;
        vec4 Shade() { return Sample(_Layers, vec3(vUV0, vUV2.x)); }
    )"};
    MeshRenderer& square = AddSquare({0, 0, 0}, kWhite, {}, kShader);
    EXPECT_EQ(Middle(), kWhite) << "an unset one reads white";

    const std::vector<Bitmap> layers{Bitmap({2, 2}, kRed.ToBytes()), Bitmap({2, 2}, kGreen.ToBytes()),
                                     Bitmap({2, 2}, Color(1, 1, 0).ToBytes())};
    const auto texture = Texture::Layered(layers);
    EXPECT_EQ(texture->Size(), Vector2Int(2, 2));
    EXPECT_EQ(texture->LayerCount(), 3);
    square.OwnMaterial().SetTexture("_Layers", texture);
    for (const auto& [layer, color] : {std::pair(0.f, kRed), {1.f, kGreen}, {2.f, Color(1, 1, 0)}}) {
        // The layer's number travels in the x of the third channel, the same at all four corners,
        // so the whole square reads one layer.
        square.Mesh()->SetUVs(2, std::vector<Vector2>(4, {layer, 0}));
        EXPECT_EQ(Middle(), color) << "layer " << layer;
    }

    square.OwnMaterial().SetTexture("_Layers", std::make_shared<Texture>(Bitmap({1, 1}, kBlue.ToBytes())));
    EXPECT_ANY_THROW(Middle()) << "a plain texture where layers are read";
    EXPECT_ANY_THROW(Texture::Layered(std::vector{Bitmap({2, 2}), Bitmap({2, 3})}));
    EXPECT_ANY_THROW(texture->SetPixels(Bitmap({2, 2})));
}

TEST_F(WorldTest, SubMeshesTakeTheirOwnMaterialsAndBadOnesAreSkipped) {
    MeshRenderer& square = AddSquare({0, 0, 0}, kWhite);
    square.Mesh()->SetTriangles({0, 1, 2});
    square.Mesh()->SetTriangles({0, 2, 3}, 1);
    // One index lies far beyond the four vertices, and there is no third material; the part must
    // draw nothing, its valid first triangle included.
    square.Mesh()->SetTriangles({0, 1, 2, 0, 1, 400000}, 2);
    // One colour for four vertices does not match, so the mesh reads white instead of black.
    square.Mesh()->SetColors({kBlack.ToBytes()});
    const auto green = std::make_shared<Material>();
    green->SetColor(kGreen);
    square.SetMaterials({square.Materials().front(), green});

    const Bitmap picture = Capture();
    EXPECT_EQ(picture.At(95, 55), kWhite.ToBytes());
    EXPECT_EQ(picture.At(105, 45), kGreen.ToBytes());
}

TEST_F(WorldTest, LightBrightensWhatTurnsTowardsItAndLeavesAFlatMapAlone) {
    Object::Create("Light").Add<DirectionalLight>(0.5f).Transform().SetLocalRotation(EulerRotation({40, 0, 0}));
    MeshRenderer& square = AddSquare({0, 0, 0}, Color::FromRgb(0x808080), kOpaque, kLitShader);
    square.Mesh()->RecalculateNormals();
    EXPECT_EQ(Middle(), Color::FromRgb(0x808080));

    // Turned by the light's own 40 degrees, the square faces it squarely; at -40 it is 80 degrees
    // away. Unlit grey is about 0.5, between the two bounds.
    square.Transform().SetLocalRotation(EulerRotation({40, 0, 0}));
    EXPECT_GT(Middle().R, 0.6f);
    square.Transform().SetLocalRotation(EulerRotation({-40, 0, 0}));
    EXPECT_LT(Middle().R, 0.4f);
}

TEST_F(WorldTest, RendersIntoATextureThatTheInterfaceCanShow) {
    // Far outside the main camera's view. In the snapshot, four units fill 40 pixels, so the
    // square covers 20 to 40 both ways.
    AddSquare({501, -499, 0}, kRed);
    const auto target = std::make_shared<Texture>(Vector2Int(40, 40));
    auto& snapshot = Object::Create("Snapshot").Add<Camera>(CameraSettings{.OrthographicSize = 2});
    snapshot.Transform().SetPosition({500, -500, -10});
    snapshot.SetTarget(target);
    snapshot.Render();

    // A camera with a target adds no pass to the window's; only the fixture's camera counts.
    EXPECT_EQ(CollectWorldPasses(stage).size(), 1u);
    EXPECT_EQ(Graphics::ReadPixels(*target).At(10, 10).A, 0);

    Frame frame{kBlue};
    frame.Interface.Reset(kSize);
    frame.Interface.DrawImage({0, 0, 40, 40}, {target});
    const Bitmap picture = Graphics::Capture(frame, kSize);
    EXPECT_EQ(picture.At(30, 30), kRed.ToBytes());
    // Red here would mean that the image was shown upside down.
    EXPECT_EQ(picture.At(30, 10), kBlue.ToBytes());
}

TEST_F(WorldTest, SlantedEdgesAreSmoothUnlessSwitchedOff) {
    AddSquare({0, 0, 0}, kRed).Transform().SetLocalAngle(20);
    const auto partlyCovered = [this] {
        const Bitmap picture = Capture();
        return std::ranges::count_if(picture.Pixels(), [](Color32 pixel) { return pixel.R > 0 && pixel.B > 0; });
    };
    // The setting is global, so it is put back at the end; EXPECT lets the test get that far when
    // a check fails.
    const int samples = Graphics::AntiAliasing();
    EXPECT_GT(partlyCovered(), 30);
    Graphics::SetAntiAliasing(0);
    EXPECT_EQ(partlyCovered(), 0);
    Graphics::SetAntiAliasing(samples);
}

TEST_F(WorldTest, ARestGivesBackTheSamplesButNotThePictureAndTheNextWorldIsDrawnAsBefore) {
    MeshRenderer& square = AddSquare({0, 0, 0}, kRed);
    square.Transform().SetLocalAngle(20);
    const Bitmap tilted = Capture();
    square.Transform().SetLocalAngle(35);
    const Bitmap turned = Capture();
    // Were the two pictures equal, the comparisons below would prove nothing.
    ASSERT_NE(tilted, turned);

    gl::Renderer::Active().Rest();
    EXPECT_EQ(Capture(), turned);
    square.Transform().SetLocalAngle(20);
    EXPECT_EQ(Capture(), tilted);
    gl::Renderer::Active().Rest();
    gl::Renderer::Active().Rest();
    square.Transform().SetLocalAngle(35);
    EXPECT_EQ(Capture(), turned);
}

TEST_F(WorldTest, TextStandsOnItsAnchorAndLinesHaveTheirWidth) {
    auto& text = Object::Create("Text").Add<WorldText>(TextStyle{.Size = 30}, kRed, Vector2(0.5f, 0));
    text.SetText("HH");
    const Rect letters = RedBounds();
    EXPECT_NEAR(letters.Center().x, 100, 1.5f);
    // The anchor is the bottom middle of the text, at row 50; the letters start some ten pixels
    // higher.
    EXPECT_NEAR(letters.Y, 59.5f, 1.5f);
    EXPECT_NEAR(letters.Height, 22, 1.5f);
    text.SetText("");

    auto& line = Object::Create("Line").Add<LineRenderer>(std::make_shared<Material>(), 0.4f);
    // The repeated point gives a piece without length or direction, which must not disturb the
    // rest: 5 units long is 50 pixels, 0.4 wide is 4, centred on row 50.
    line.SetPositions(std::vector<Vector3>{{0, 0, 0}, {0, 0, 0}, {5, 0, 0}});
    EXPECT_EQ(RedBounds(), (Rect{100, 48, 50, 4}));
}

TEST_F(WorldTest, ABurstOfParticlesShowsThenRemovesItself) {
    const Handle<Object> burst = Object::Create("Burst");
    burst->Add<ParticleEmitter>(ParticleSettings{
        .Duration = 0.2f, .Loop = false, .Rate = 300, .Lifetime = 0.5f, .Tint = kRed, .DestroyWhenDone = true});
    RunFor(0.4);
    // 0.2 s at 300 a second makes 60 particles of four vertices, give or take one particle; after
    // 0.4 s none has reached its lifetime of 0.5 s.
    EXPECT_NEAR(burst->Require<ParticleEmitter>().Mesh()->VertexCount(), 60 * 4, 4);
    EXPECT_NEAR(RedBounds().Width, 30, 8);
    // At about 0.9 s the last particle, born by 0.2 s and gone by 0.7 s, has ended, so the object
    // has removed itself.
    RunFor(0.5);
    EXPECT_FALSE(burst);
}

}  // namespace
}  // namespace quorvel::engine
