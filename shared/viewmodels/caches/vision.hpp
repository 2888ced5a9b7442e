#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// One object of a map's drawing: a territory, a bonus link or, with neither name, a decoration.
class IVisionSprite {
public:
    virtual ~IVisionSprite() = default;

    virtual std::optional<TerritoryIDType> GetTerritoryID() const = 0;
    virtual std::optional<std::string> GetBonusLinkName() const = 0;
};

/// What view-models know of a map's drawing. The renderer provides the kind that has the meshes.
class IVision {
public:
    virtual ~IVision() = default;

    /// In drawing order. They live as long as the vision.
    virtual std::vector<const IVisionSprite*> GetSprites() const = 0;
    virtual int GetVisionRevision() const = 0;
    // In the units that the map was drawn in.
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual MapVisionType VisionType() const = 0;
};

using VisionPtr = std::shared_ptr<const IVision>;

}  // namespace quorvel
