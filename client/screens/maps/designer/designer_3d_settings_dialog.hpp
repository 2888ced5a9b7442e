#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "client/ui/dialogs/dialog.hpp"
#include "engine/math/vector.hpp"
#include "shared/foundation/core/bytes.hpp"
#include "shared/protocol/map_design/map_design_metadata.hpp"

namespace quorvel {

namespace engine {
class Material;
}

class DesignerScene;
class PreviewBackgroundHeightmapDisplacement;
class PreviewHeightmapDisplacement;

/// Edits the 3-D part of a map's design: the terrain texture and its strength, the main and terrain heightmaps with
/// their heights, and the two tessellation lengths. Heights show on the map at once; a new heightmap or length needs
/// the map tessellated again, which the dialog then offers.
class Designer3dSettingsDialog final : public Dialog {
public:
    /// Heightmap pictures larger than this either way are refused before they are decoded.
    static constexpr int kMaxHeightmapSide = 4096;
    static constexpr float kFirstHeightmapHeight = 3;

    static Designer3dSettingsDialog& Init(engine::Object& container, DesignerScene& parent);

    Designer3dSettingsDialog(StackRef stack, DesignerScene& parent);
    ~Designer3dSettingsDialog() override;

    engine::ButtonRef WikiBtn;
    engine::ButtonRef UploadTextureImageBtn;
    engine::ObjectRef TextureImageExistsContainer;
    engine::ButtonRef ClearTextureImageBtn;
    engine::InputFieldRef TextureStrengthBox;
    engine::SliderRef TextureStrengthSlider;
    engine::ButtonRef UploadMainHeightmapBtn;
    engine::ObjectRef MainHeightmapExistsContainer;
    engine::ButtonRef ClearMainHeightmapBtn;
    engine::InputFieldRef MainHeightmapHeightBox;
    engine::SliderRef MainHeightmapHeightSlider;
    engine::InputFieldRef MainHeightmapTessLengthBox;
    engine::SliderRef MainHeightmapTessLengthSlider;
    engine::ButtonRef UploadTerrainHeightmapBtn;
    engine::ObjectRef TerrainHeightmapExistsContainer;
    engine::ButtonRef ClearTerrainHeightmapBtn;
    engine::InputFieldRef TerrainHeightmapHeightBox;
    engine::SliderRef TerrainHeightmapHeightSlider;
    engine::InputFieldRef TerrainHeightmapTessLengthBox;
    engine::SliderRef TerrainHeightmapTessLengthSlider;
    engine::ButtonRef RetessellateAndApplyButton;
    engine::ButtonRef CancelBtn;

    void Refresh();
    bool RetessNeeded() const;
    void SetDirtyAndRefresh();
    void TextureStrengthChanged(const std::string& text);
    void UploadTextureImageClicked();
    /// A picked texture image, after the picker's own size check.
    void TextureImagePicked(Bytes bytes);
    void ClearTextureImageClicked();
    /// The picture's width and height, or none when it does not decode.
    static std::optional<engine::Vector2Int> TryParseImage(const Bytes& bytes);
    /// Refuses, with the reason, a picture of more bytes than a map keeps or wider or taller than `maxSide`;
    /// `claimed` is the size that its header gives, where it gives one. `kind` begins the reason.
    bool FitsTheMap(const Bytes& bytes, std::string_view kind, int maxSide, std::optional<engine::Vector2Int>& claimed);

    /// One heightmap section of the dialog.
    struct HeightmapEdit {
        std::function<std::optional<MapDesignHeightmapMetadata>&()> Heightmap;
        std::function<float&()> Length;
        std::function<void(std::optional<float> reference, float height)> PreviewChange;
    };
    /// A picked heightmap picture for the section, after the picker's own size check.
    void HeightmapPicked(const HeightmapEdit& section, Bytes bytes);
    const HeightmapEdit& MainSection() const { return _main; }
    const HeightmapEdit& TerrainSection() const { return _terrain; }

private:
    void Build() override;
    void InitHeightmap(HeightmapEdit& section, engine::ButtonRef& upload, engine::ButtonRef& clear,
                       engine::InputFieldRef& heightBox, engine::SliderRef& heightSlider,
                       engine::InputFieldRef& lengthBox, engine::SliderRef& lengthSlider);
    void PickImage(std::function<void(Bytes)> picked);
    /// What the map shows its terrain picture with, once it has loaded.
    engine::Material* ThreeDObjectMaterialOpt() const;
    engine::Node HeightmapSection(std::string title, std::string hint, engine::ButtonRef& upload,
                                  engine::ObjectRef& exists, engine::ButtonRef& clear, engine::InputFieldRef& heightBox,
                                  engine::SliderRef& heightSlider, engine::InputFieldRef& lengthBox,
                                  engine::SliderRef& lengthSlider);

    DesignerScene& _parent;
    HeightmapEdit _main;
    HeightmapEdit _terrain;
    std::unique_ptr<PreviewHeightmapDisplacement> _mainPreview;
    std::unique_ptr<PreviewBackgroundHeightmapDisplacement> _terrainPreview;
};

}  // namespace quorvel
