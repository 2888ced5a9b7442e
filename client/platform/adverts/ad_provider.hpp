#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/math/vector.hpp"
#include "shared/viewmodels/adverts/ad_type.hpp"

// What the game expects of an advertising network. Events may be raised on any thread.
namespace quorvel {

enum class AdEvent { Loaded, FailedToLoad, Opening, FailedToShow, RewardEarned, ImpressionRecorded, Paid, Closed };

/// `details` is for the log: the error's text, or the reward's type and amount.
using AdListener = std::function<void(AdEvent, const std::string& details)>;

/// A place for adverts, which is taken off the screen when it is destroyed. A banner shows as soon as it has loaded.
class IAd {
public:
    virtual ~IAd() = default;

    virtual void Load() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

class IAdProvider {
public:
    virtual ~IAdProvider() = default;

    virtual void Initialize(const std::string& testDevice, std::function<void()> done) = 0;
    virtual std::unique_ptr<IAd> CreateFullScreen(AdTypeEnum type, const std::string& unit, AdListener listener) = 0;

    // Banners are measured in units that do not depend on the screen's density, from its top left corner.
    virtual int BannerHeight() const = 0;
    virtual std::unique_ptr<IAd> CreateBanner(const std::string& unit, engine::Vector2Int position,
                                              AdListener listener) = 0;
};

}  // namespace quorvel
