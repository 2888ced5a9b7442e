/*
 * Packs encoded images into large shared texture pages at run time and tells the caller which page
 * and which UV corners each image got. Images fill a page in rows, from a cursor that the page
 * keeps; when the newest page has no room, another is opened. The pages and a list of weakly held
 * materials live together in per-run state, so that a new page can be bound to the materials
 * registered before it.
 */
#include "client/map/view/dynamic_textures.hpp"

#include <fmt/format.h>

#include "engine/graphics/image_size.hpp"
#include "shared/foundation/core/assert.hpp"
#include "shared/foundation/core/logging.hpp"
#include "shared/foundation/core/run_state.hpp"

namespace quorvel {

using namespace engine;

namespace {

struct Pages {
    std::vector<std::unique_ptr<DynamicTexture>> Textures;
    std::vector<std::weak_ptr<Material>> ArmyNumberMaterials;
};

Pages& State() {
    return RunState<Pages>();
}

// Slot names count from 1 while pages count from 0: page 0 is bound as "_DynTex1".
std::string SlotOf(int page) {
    return fmt::format("_DynTex{}", page + 1);
}

DynamicTexture& AddTexture() {
    Pages& pages = State();
    Assert::Fatal(pages.Textures.size() < DynamicTextureManager::kMostTextures, "too many textures");
    // Each page is held by pointer, so references to it survive the vector's growth.
    DynamicTexture& page = *pages.Textures.emplace_back(std::make_unique<DynamicTexture>());
    const int index = static_cast<int>(pages.Textures.size()) - 1;
    LoggingVM::Log("DynamicTextureManager", "Adding texture index {}, existingMaterials={}", index,
                   pages.ArmyNumberMaterials.size());
    // Expired entries must go first, because the loop below uses the result of `lock()` without a
    // null check.
    std::erase_if(pages.ArmyNumberMaterials,
                  [](const std::weak_ptr<Material>& material) { return material.expired(); });
    for (const auto& weak : pages.ArmyNumberMaterials) {
        weak.lock()->SetTexture(SlotOf(index), page.Texture());
    }
    return page;
}

}  // namespace

DynamicTexture::DynamicTexture()
    : _texture(std::make_shared<engine::Texture>(Bitmap({kSize, kSize}),
                                                 TextureOptions{.Filter = TextureFilter::Bilinear})) {}

bool DynamicTexture::TryAdd(std::span<const std::uint8_t> textureBytes, Vector2& uvTopLeft, Vector2& uvBottomRight) {
    // The size is checked before anything is decoded, and against what an empty page holds inside its padding.
    const auto claimed = EncodedImageSize(textureBytes);
    if (!claimed) {
        throw std::runtime_error("failed to load image");
    }
    if (claimed->x <= 0 || claimed->y <= 0 || claimed->x > kSize - 2 * Padding || claimed->y > kSize - 2 * Padding) {
        throw std::runtime_error("Texture too big");
    }
    const auto image = Bitmap::Decode(textureBytes, {.MaxSide = kSize - 2 * Padding});
    if (!image) {
        throw std::runtime_error("failed to load image");
    }
    const int w = image->Width();
    const int h = image->Height();
    // A row ends when the image would reach into the right padding. The next one starts below the
    // tallest image of this row, with padding for both neighbours.
    if (w > kSize - Padding - CurrentRowX) {
        CurrentRowY += CurrentRowHeight + 2 * Padding;
        CurrentRowHeight = 0;
        CurrentRowX = Padding;
    }
    // False means that nothing was written, though the cursor may already have moved on to a new
    // row.
    if (kSize - Padding - CurrentRowY < h) {
        uvTopLeft = uvBottomRight = Vector2(0);
        return false;
    }
    CurrentRowHeight = std::max(CurrentRowHeight, h);
    _texture->Write(*image, {CurrentRowX, CurrentRowY});
    const auto size = static_cast<float>(kSize);
    // V grows with the row position, so the top left corner takes the larger v, at `CurrentRowY +
    // h`.
    uvTopLeft = {static_cast<float>(CurrentRowX) / size, static_cast<float>(CurrentRowY + h) / size};
    uvBottomRight = {static_cast<float>(CurrentRowX + w) / size, static_cast<float>(CurrentRowY) / size};
    LoggingVM::Log("DynamicTexture", "Added texture {}/{} at {}/{} uvs=({:.4f}, {:.4f}) ({:.4f}, {:.4f})", w, h,
                   CurrentRowX, CurrentRowY, uvTopLeft.x, uvTopLeft.y, uvBottomRight.x, uvBottomRight.y);
    CurrentRowX += w + 2 * Padding;
    return true;
}

namespace DynamicTextureManager {

void Add(std::span<const std::uint8_t> textureBytes, int& dtmIndex, Vector2& uvTopLeft, Vector2& uvBottomRight) {
    Pages& pages = State();
    DynamicTexture* page = pages.Textures.empty() ? &AddTexture() : pages.Textures.back().get();
    // Only the newest page is tried; gaps left on earlier ones stay unfilled. An oversized image
    // throws in `TryAdd` instead of returning false, which would open page after page here.
    while (!page->TryAdd(textureBytes, uvTopLeft, uvBottomRight)) {
        page = &AddTexture();
    }
    dtmIndex = static_cast<int>(pages.Textures.size()) - 1;
}

// `uv3` is one more than the `dtmIndex` that `Add` gives: 1 fetches page 0, and 0 throws out of
// `at`.
std::shared_ptr<const engine::Texture> GetTexture(int uv3) {
    return State().Textures.at(static_cast<std::size_t>(uv3 - 1))->Texture();
}

void RegisterArmyNumberMaterial(const std::shared_ptr<Material>& material) {
    // A filled first slot marks a material that already has its pages. One registered before any
    // page exists gets them later, from `AddTexture`.
    if (material->GetTexture(SlotOf(0))) {
        return;
    }
    Pages& pages = State();
    for (std::size_t i = 0; i < pages.Textures.size(); ++i) {
        material->SetTexture(SlotOf(static_cast<int>(i)), pages.Textures[i]->Texture());
    }
    pages.ArmyNumberMaterials.push_back(material);
}

int TextureCount() {
    return static_cast<int>(State().Textures.size());
}

}  // namespace DynamicTextureManager

}  // namespace quorvel
