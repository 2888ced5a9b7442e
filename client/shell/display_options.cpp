/*
 * Keeps the player's display choices in the player-specific storage bucket and turns the 3D choice
 * into a way of drawing a given map. A one-time override, held in the run state rather than in
 * storage, takes precedence over the stored choice.
 */
#include "client/shell/display_options.hpp"

#include "client/platform/application/device.hpp"
#include "client/ui/navigation/shell_hooks.hpp"
#include "shared/viewmodels/storage/local_storage_vm.hpp"

namespace quorvel::DisplayOptions {
namespace {

constexpr const char* kStackTabsKey = "StackTabs";
constexpr const char* kWants3dKey = "Wants3d-2";
constexpr const char* kFormerWants3dKey = "Wants3d";

struct State {
    std::optional<Wants3dMapsMode> NextCall3d;
};

}  // namespace

bool StackTabsEnabled() {
    // With nothing stored, tabs are on except on mobile.
    return LocalStorageVM::GetBoolOr(*LocalStorageVM::PlayerSpecificBucket(), kStackTabsKey, !Utility::IsMobile());
}

void SetStackTabsEnabled(bool enabled) {
    LocalStorageVM::PlayerSpecificBucket()->SetValue(kStackTabsKey, enabled);
    // Raised after the value is stored, so a listener that asks again reads the new one.
    Shell().TabsChanged.Raise();
}

Wants3dMapsMode Wants3dMaps() {
    const LocalStorageVM::Bucket bucket = LocalStorageVM::PlayerSpecificBucket();
    // The newer key wins. Without it, the former yes-or-no key is read: true becomes
    // SmallMapsOnly, false or absent becomes Off.
    if (const auto mode = bucket->Get<std::int32_t>(kWants3dKey)) {
        return static_cast<Wants3dMapsMode>(*mode);
    }
    return LocalStorageVM::GetBoolOr(*bucket, kFormerWants3dKey, false) ? Wants3dMapsMode::SmallMapsOnly
                                                                        : Wants3dMapsMode::Off;
}

void SetWants3dMaps(Wants3dMapsMode mode) {
    LocalStorageVM::PlayerSpecificBucket()->SetValue(kWants3dKey, static_cast<std::int32_t>(mode));
}

void Override3dMapsForNextCall(bool enable) {
    RunState<State>().NextCall3d = enable ? Wants3dMapsMode::On : Wants3dMapsMode::Off;
}

MapVisionType VisionTypeFor(const MapDetails* mapOpt) {
    if (!Utility::Supports32BitVertices()) {
        return MapVisionType::UCustomSplit;
    }
    // The exchange empties the override as it reads it, so a second call falls back to the stored
    // choice.
    switch (std::exchange(RunState<State>().NextCall3d, std::nullopt).value_or(Wants3dMaps())) {
        case Wants3dMapsMode::Off: return MapVisionType::UCustom;
        case Wants3dMapsMode::On: return MapVisionType::ThreeD;
        case Wants3dMapsMode::SmallMapsOnly:
            // A null map counts as small here and gets ThreeD.
            return mapOpt && mapOpt->IsBigMapFor3d() ? MapVisionType::UCustom : MapVisionType::ThreeD;
    }
    Assert::Fail("WantsMode");
}

}  // namespace quorvel::DisplayOptions
