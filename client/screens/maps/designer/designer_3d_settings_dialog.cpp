#include "client/screens/maps/designer/designer_3d_settings_dialog.hpp"

#include <algorithm>
#include <cmath>

#include "client/map/authoring/displacement_previews.hpp"
#include "client/map/authoring/map_tessellation_cache.hpp"
#include "client/map/view/map_materials.hpp"
#include "client/map/view/map_render_root.hpp"
#include "client/map/view/svg_object_manager.hpp"
#include "client/map/vision/three_d/relief.hpp"
#include "client/platform/services/file_picker.hpp"
#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/links.hpp"
#include "client/ui/utility/text.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/controls/slider.hpp"
#include "engine/graphics/bitmap.hpp"
#include "engine/graphics/image_size.hpp"
#include "engine/scene/object.hpp"
#include "engine/world/mesh_renderer.hpp"
#include "shared/foundation/collections/dictionaries.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/web/links.hpp"

namespace quorvel {

using namespace engine;

namespace {

constexpr std::string_view kLogArea = "Designer3dSettingsDialog";
constexpr float k3dPopupFontSize = 20;
/// The fields of the relief's figures, narrower than a whole number's beside a slider: their figures are short.
constexpr float kFigureFieldWidth = 72;

/// A number typed into a box, or none for text that is not one.
std::optional<double> TypedNumber(const std::string& text) {
    const std::optional<double> value = SharedUtility::TryParseDouble(text);
    return value && std::isfinite(*value) ? value : std::nullopt;
}

bool HeightmapChanged(const std::optional<MapDesignHeightmapMetadata>& now,
                      const std::optional<MapDesignHeightmapMetadata>& atLoad) {
    if (!now) {
        return false;
    }
    return !atLoad || now->Width != atLoad->Width || now->Height != atLoad->Height ||
           now->PixelData != atLoad->PixelData;
}

std::string Decimal(float value) {
    return SharedUtility::FloatToString(value);
}

}  // namespace

Designer3dSettingsDialog& Designer3dSettingsDialog::Init(Object& container, DesignerScene& parent) {
    return ShowDialog<Designer3dSettingsDialog>(container, parent.Stack(), parent);
}

Designer3dSettingsDialog::Designer3dSettingsDialog(StackRef stack, DesignerScene& parent)
    : Dialog(std::move(stack)), _parent(parent) {}

Designer3dSettingsDialog::~Designer3dSettingsDialog() = default;

Node Designer3dSettingsDialog::HeightmapSection(std::string title, std::string hint, ButtonRef& upload,
                                                ObjectRef& exists, ButtonRef& clear, InputFieldRef& heightBox,
                                                SliderRef& heightSlider, InputFieldRef& lengthBox,
                                                SliderRef& lengthSlider) {
    return Section(
        std::move(title), Caption(std::move(hint)),
        Row(SecondaryButton(upload, "Upload").WithIcon("upload").Small(),
            Row(Badge("Uploaded", Tone::Accent), GhostButton(clear, "Clear").WithIcon("close").Small())
                .Gap(Theme::kItemGap)
                .As(exists))
            .Gap(Theme::kItemGap),
        FormRow("Maximum height", Row(FractionSlider(heightSlider, 0, MapDesignMetadata::MaxHeightmapHeight).Grow(),
                                      DecimalField(heightBox).Width(kFigureFieldWidth))
                                      .Gap(Theme::kItemGap)),
        FormRow("Tessellation length",
                Row(FractionSlider(lengthSlider, MapDesignMetadata::MinLengthThreshold,
                                   MapDesignMetadata::MaxLengthThreshold)
                        .Grow(),
                    DecimalField(lengthBox).Width(kFigureFieldWidth))
                    .Gap(Theme::kItemGap),
                "Shorter lengths follow the heightmap more closely"));
}

void Designer3dSettingsDialog::Build() {
    DialogWindow(
        "3-D Settings",
        Row(Caption("Heights show on the map at once. A new heightmap or length takes effect once the map is "
                    "tessellated again.")
                .Grow(),
            GhostButton(WikiBtn, "Help").WithIcon("help").Small())
            .Gap(Theme::kItemGap),
        Section("Terrain texture", Caption("A picture laid over the ground, at most 2048 pixels either way."),
                Row(SecondaryButton(UploadTextureImageBtn, "Upload").WithIcon("upload").Small(),
                    Row(Badge("Uploaded", Tone::Accent),
                        GhostButton(ClearTextureImageBtn, "Clear").WithIcon("close").Small())
                        .Gap(Theme::kItemGap)
                        .As(TextureImageExistsContainer))
                    .Gap(Theme::kItemGap),
                FormRow("Strength",
                        Row(SliderBar(TextureStrengthSlider, 0, MapDesignMetadata::MaxTextureStrength).Grow(),
                            NumberField(TextureStrengthBox).Width(kFigureFieldWidth))
                            .Gap(Theme::kItemGap),
                        "In percent, up to 50")),
        HeightmapSection("Main heightmap", "Lifts the territories and bonus links.", UploadMainHeightmapBtn,
                         MainHeightmapExistsContainer, ClearMainHeightmapBtn, MainHeightmapHeightBox,
                         MainHeightmapHeightSlider, MainHeightmapTessLengthBox, MainHeightmapTessLengthSlider),
        HeightmapSection("Terrain heightmap", "Shapes the ground beneath the map.", UploadTerrainHeightmapBtn,
                         TerrainHeightmapExistsContainer, ClearTerrainHeightmapBtn, TerrainHeightmapHeightBox,
                         TerrainHeightmapHeightSlider, TerrainHeightmapTessLengthBox, TerrainHeightmapTessLengthSlider),
        Actions(GhostButton(CancelBtn, "Close").Cancels(),
                PrimaryButton(RetessellateAndApplyButton, "Re-tessellate and Apply").WithIcon("refresh")));
    WikiBtn->Owner().Add<ExternalLinkButton>().Init(ZkUtility::WikiURL("Making 3d Maps"));
    UploadTextureImageBtn->Clicked.Add(*this, [this] { UploadTextureImageClicked(); });
    ClearTextureImageBtn->Clicked.Add(*this, [this] { ClearTextureImageClicked(); });
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
    RetessellateAndApplyButton->Clicked.Add(*this, [this] { _parent.SaveAndReload(); });

    Utility::LinkSliderAndTextBox(*TextureStrengthSlider, *TextureStrengthBox);
    TextureStrengthBox->SetText(std::to_string(_parent.Metadata.TerrainTextureStrength));
    TextureStrengthBox->ValueChanged.Add(*this, [this](const std::string& text) { TextureStrengthChanged(text); });

    MapDesignMetadata& metadata = _parent.Metadata;
    _main = {.Heightmap = [&metadata]() -> auto& {return metadata.MainHeightmapOpt;
}
, .Length = [&metadata]() -> float& { return metadata.MainTessellationLengthThreshold; },
  .PreviewChange = [this](std::optional<float> reference, float height) {
      if (!_mainPreview) {
          MapRenderRoot* map = _parent.MapRender();
          std::vector<PreviewHeightmapDisplacement::Layer> layers;
          for (const auto& mesh : map->Objects()->Meshes()) {
              for (const auto& object : Values(mesh->Objects())) {
                  SvgObjectMeshObject* record = object.get();
                  layers.push_back({mesh->Mesh(), record->Object, [record](float z) { record->Object.LowestZ = z; }});
              }
          }
          const auto all = Keys(_parent.Map->Territories);
          std::vector<TerritoryIDType> territories(all.begin(), all.end());
          _mainPreview = std::make_unique<PreviewHeightmapDisplacement>(
              std::move(layers), reference, [map = Handle<MapRenderRoot>(*map), territories] {
                  if (map) {
                      map->RefreshTerritories(territories);
                  }
              });
      }
      _mainPreview->UpdateTo(height);
  }
};  // namespace quorvel
_terrain = {.Heightmap = [&metadata]() -> auto& {return metadata.TerrainHeightmapOpt;
}
, .Length = [&metadata]() -> float& { return metadata.BackingTessellationLengthThreshold; },
  .PreviewChange = [this](std::optional<float> reference, float height) {
      if (!_terrainPreview) {
          std::shared_ptr<Mesh> slab;
          for (const Object* child : _parent.MapRender()->RootContainer()->Children()) {
              if (child->Name() == "ThreeDMapBacking") {
                  if (const MeshRenderer* renderer = child->Get<MeshRenderer>()) {
                      slab = renderer->Mesh();
                  }
              }
          }
          _terrainPreview = std::make_unique<PreviewBackgroundHeightmapDisplacement>(slab, reference);
      }
      _terrainPreview->UpdateTo(height);
  }
}
;
InitHeightmap(_main, UploadMainHeightmapBtn, ClearMainHeightmapBtn, MainHeightmapHeightBox, MainHeightmapHeightSlider,
              MainHeightmapTessLengthBox, MainHeightmapTessLengthSlider);
InitHeightmap(_terrain, UploadTerrainHeightmapBtn, ClearTerrainHeightmapBtn, TerrainHeightmapHeightBox,
              TerrainHeightmapHeightSlider, TerrainHeightmapTessLengthBox, TerrainHeightmapTessLengthSlider);
Refresh();
}

void Designer3dSettingsDialog::InitHeightmap(HeightmapEdit& section, ButtonRef& upload, ButtonRef& clear,
                                             InputFieldRef& heightBox, SliderRef& heightSlider,
                                             InputFieldRef& lengthBox, SliderRef& lengthSlider) {
    upload->Clicked.Add(*this, [this, &section] {
        PickImage([this, &section](Bytes bytes) { HeightmapPicked(section, std::move(bytes)); });
    });
    clear->Clicked.Add(*this, [this, &section] {
        const std::optional<float> reference =
            section.Heightmap() ? std::optional(section.Heightmap()->MaxHeight) : std::nullopt;
        section.Heightmap().reset();
        try {
            section.PreviewChange(reference, 0);
        } catch (const std::exception& error) {
            LoggingVM::Log(kLogArea, "No preview: {}", error.what());
        }
        SetDirtyAndRefresh();
    });
    Utility::LinkSliderAndTextBox(*heightSlider, *heightBox);
    Utility::LinkSliderAndTextBox(*lengthSlider, *lengthBox);
    heightBox->SetText(section.Heightmap() ? Decimal(section.Heightmap()->MaxHeight) : "3");
    lengthBox->SetText(Decimal(section.Length()));
    heightBox->ValueChanged.Add(*this, [this, &section](const std::string& text) {
        const auto typed = TypedNumber(text);
        if (!typed || !section.Heightmap()) {
            return;
        }
        const float before = section.Heightmap()->MaxHeight;
        const float height = std::clamp(static_cast<float>(*typed), 0.f, MapDesignMetadata::MaxHeightmapHeight);
        section.Heightmap()->MaxHeight = height;
        SetDirtyAndRefresh();
        try {
            section.PreviewChange(before, height);
        } catch (const std::exception& error) {
            LoggingVM::Log(kLogArea, "No preview: {}", error.what());
        }
    });
    lengthBox->ValueChanged.Add(*this, [this, &section](const std::string& text) {
        const auto typed = TypedNumber(text);
        if (!typed) {
            return;
        }
        section.Length() = std::clamp(static_cast<float>(*typed), MapDesignMetadata::MinLengthThreshold,
                                      MapDesignMetadata::MaxLengthThreshold);
        SetDirtyAndRefresh();
    });
}

void Designer3dSettingsDialog::Refresh() {
    RetessellateAndApplyButton->Owner().SetActive(RetessNeeded());
    TextureImageExistsContainer->SetActive(_parent.Metadata.TerrainTextureImageOpt.has_value());
    MainHeightmapExistsContainer->SetActive(_parent.Metadata.MainHeightmapOpt.has_value());
    TerrainHeightmapExistsContainer->SetActive(_parent.Metadata.TerrainHeightmapOpt.has_value());
}

bool Designer3dSettingsDialog::RetessNeeded() const {
    const MapDesignMetadata& now = _parent.Metadata;
    const MapDesignMetadata& atLoad = _parent.MetadataAtLoad;
    return HeightmapChanged(now.MainHeightmapOpt, atLoad.MainHeightmapOpt) ||
           HeightmapChanged(now.TerrainHeightmapOpt, atLoad.TerrainHeightmapOpt) ||
           now.MainTessellationLengthThreshold != atLoad.MainTessellationLengthThreshold ||
           now.BackingTessellationLengthThreshold != atLoad.BackingTessellationLengthThreshold;
}

void Designer3dSettingsDialog::SetDirtyAndRefresh() {
    MapTessellationCache::ClearCache(*_parent.Map, true);
    _parent.SetDirty();
    Refresh();
}

void Designer3dSettingsDialog::TextureStrengthChanged(const std::string& text) {
    const auto typed = TypedNumber(text);
    if (!typed) {
        return;
    }
    // Whole percent, kept within the limit however far outside it the number lies.
    const double whole = std::trunc(*typed);
    const auto strength =
        static_cast<std::uint8_t>(std::clamp(whole, 0.0, double{MapDesignMetadata::MaxTextureStrength}));
    _parent.Metadata.TerrainTextureStrength = strength;
    SetDirtyAndRefresh();
    if (Material* material = ThreeDObjectMaterialOpt()) {
        material->SetFloat("_TextureAmount", static_cast<float>(strength) / 100);
    }
}

void Designer3dSettingsDialog::PickImage(std::function<void(Bytes)> picked) {
    FilePicker::BrowseForLimitedFile(
        "Pick an image", {"png", "jpg", "jpeg", "gif"}, MapDesignMetadata::MaxByteArraySize,
        Bind([this, picked = std::move(picked)](FilePicker::LimitedFile file) {
            using enum FilePicker::LimitedFile::Outcome;
            if (file.Result == TooBig) {
                AlertVM::DoPopup(Stack(),
                                 "Please pick an image that's less than " +
                                     SharedUtility::ToCommaString(MapDesignMetadata::MaxByteArraySize) + " bytes",
                                 k3dPopupFontSize);
                return;
            }
            if (file.Result == Unreadable) {
                AlertVM::DoPopup(Stack(), "Image failed to parse.  Please try a different image", k3dPopupFontSize);
                return;
            }
            picked(std::move(file.Contents));
        }));
}

void Designer3dSettingsDialog::UploadTextureImageClicked() {
    PickImage([this](Bytes bytes) { TextureImagePicked(std::move(bytes)); });
}

void Designer3dSettingsDialog::TextureImagePicked(Bytes bytes) {
    std::optional<Vector2Int> claimed;
    if (!FitsTheMap(bytes, "Texture", MapDesignMetadata::MaxTextureSize, claimed)) {
        return;
    }
    if (!claimed || !TryParseImage(bytes)) {
        AlertVM::DoPopup(Stack(), "Image failed to parse.  Please try a different image", k3dPopupFontSize);
        return;
    }
    _parent.Metadata.TerrainTextureImageOpt = std::move(bytes);
    SetDirtyAndRefresh();
    if (Material* material = ThreeDObjectMaterialOpt()) {
        material->SetTexture("_TexturesTex", MapMaterials::TerrainTexture(*_parent.Metadata.TerrainTextureImageOpt));
    }
}

void Designer3dSettingsDialog::ClearTextureImageClicked() {
    _parent.Metadata.TerrainTextureImageOpt.reset();
    SetDirtyAndRefresh();
    if (Material* material = ThreeDObjectMaterialOpt()) {
        material->SetTexture("_TexturesTex", MapMaterials::TerrainTexture(std::nullopt));
    }
}

Material* Designer3dSettingsDialog::ThreeDObjectMaterialOpt() const {
    const MapRenderRoot* view = _parent.MapRender();
    const SvgObjectManager* objects = view ? view->Objects() : nullptr;
    return objects ? objects->ThreeDObjectMaterial().get() : nullptr;
}

bool Designer3dSettingsDialog::FitsTheMap(const Bytes& bytes, std::string_view kind, int maxSide,
                                          std::optional<Vector2Int>& claimed) {
    if (bytes.size() > static_cast<std::size_t>(MapDesignMetadata::MaxByteArraySize)) {
        AlertVM::DoPopup(Stack(),
                         "Please pick an image that's less than " +
                             SharedUtility::ToCommaString(MapDesignMetadata::MaxByteArraySize) + " bytes",
                         k3dPopupFontSize);
        return false;
    }
    // The size is read from the header first, so a picture too large to hold is never decoded.
    claimed = EncodedImageSize(bytes);
    if (claimed && (claimed->x > maxSide || claimed->y > maxSide)) {
        AlertVM::DoPopup(Stack(),
                         fmt::format("{} images cannot be greater than {} pixels in either dimension.  The image you "
                                     "uploaded is {}x{}",
                                     kind, maxSide, claimed->x, claimed->y),
                         k3dPopupFontSize);
        return false;
    }
    return true;
}

std::optional<Vector2Int> Designer3dSettingsDialog::TryParseImage(const Bytes& bytes) {
    const std::optional<Bitmap> image = Bitmap::Decode(bytes);
    if (!image) {
        LoggingVM::Log(kLogArea, "Failed to parse image with {} bytes that do not decode", bytes.size());
        return std::nullopt;
    }
    return image->Size();
}

void Designer3dSettingsDialog::HeightmapPicked(const HeightmapEdit& section, Bytes bytes) {
    std::optional<Vector2Int> claimed;
    if (!FitsTheMap(bytes, "Heightmap", kMaxHeightmapSide, claimed)) {
        return;
    }
    const std::optional<Bitmap> image =
        claimed ? Bitmap::Decode(bytes, ImageLimits{.MaxSide = kMaxHeightmapSide,
                                                    .MaxPixels = std::int64_t{kMaxHeightmapSide} * kMaxHeightmapSide})
                : std::nullopt;
    if (!image) {
        LoggingVM::Log(kLogArea, "Failed to parse image with {} bytes that do not decode", bytes.size());
        AlertVM::DoPopup(Stack(), "Image failed to parse.  Please try a different image", k3dPopupFontSize);
        return;
    }
    std::optional<MapDesignHeightmapMetadata>& heightmap = section.Heightmap();
    const float height = heightmap ? heightmap->MaxHeight : kFirstHeightmapHeight;
    heightmap = ReadHeightmap(*image, height);
    SetDirtyAndRefresh();
}

}  // namespace quorvel
