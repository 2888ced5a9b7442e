#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/foundation/core/ids.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// One drawn object of a map: a territory, a bonus link, or scenery when it is neither.
class IVisionSprite {
public:
    virtual ~IVisionSprite() = default;

    virtual std::optional<TerritoryIDType> GetTerritoryID() const = 0;
    /// As `ZkUtility::BonusLinkNameOfBonus` gives it.
    virtual std::optional<std::string> GetBonusLinkName() const = 0;
};

/// A map's drawing, as much of it as view-models need. It never changes, and is shared as `shared_ptr<const IVision>`.
class IVision {
public:
    virtual ~IVision() = default;

    /// In drawing order. They live as long as the vision.
    virtual std::vector<const IVisionSprite*> GetSprites() const = 0;
    virtual int GetVisionRevision() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual MapVisionType VisionType() const = 0;
};

}  // namespace quorvel
