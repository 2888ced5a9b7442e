/*
 * Holds the default answers that read an asset's ID or deal with a callback. A highlight writes
 * down its name and the asset's ID, a revision check lets its caller go on, and the power calls
 * are recorded without any power being claimed or used.
 */
#include "tests/support/idle_panels/recording_panel_host.hpp"

#include "shared/idle/assets/army_camp.hpp"
#include "shared/idle/assets/hospital.hpp"
#include "shared/idle/assets/market.hpp"
#include "shared/idle/assets/mercenary_camp.hpp"
#include "shared/idle/assets/mine.hpp"
#include "shared/idle/assets/smelter_or_crafter.hpp"

namespace quorvel::test {

// Runs `upToDate` before returning, as if the revision were current. The check's own entry comes
// before those that the callback adds.
void RecordingPanelHost::CheckRevision(const std::string& source, std::function<void()> upToDate) {
    Asked.push_back("CheckRevision " + source);
    upToDate();
}

void RecordingPanelHost::HighlightArmyCamp(KelvAssetArmyCamp& camp) {
    Asked.push_back("HighlightArmyCamp " + camp.ID);
}
void RecordingPanelHost::HighlightMercenaryCamp(KelvAssetMercenaryCamp& camp) {
    Asked.push_back("HighlightMercenaryCamp " + camp.ID);
}
void RecordingPanelHost::HighlightHospital(KelvAssetHospital& hospital) {
    Asked.push_back("HighlightHospital " + hospital.ID);
}
void RecordingPanelHost::HighlightMine(KelvAssetMine& mine) {
    Asked.push_back("HighlightMine " + mine.ID);
}
void RecordingPanelHost::HighlightMarket(KelvAssetMarket& market) {
    Asked.push_back("HighlightMarket " + market.ID);
}
void RecordingPanelHost::HighlightSmelterOrCrafter(KelvAssetSmelterOrCrafter& asset) {
    Asked.push_back("HighlightSmelterOrCrafter " + asset.ID);
}

// The flag is not part of the entry; it reaches only the hook. Without a hook the call is just
// recorded.
void RecordingPanelHost::RefreshArtifacts(bool alsoRefreshChildDialogs) {
    Asked.push_back("RefreshArtifacts");
    if (OnRefreshArtifacts) {
        OnRefreshArtifacts(alsoRefreshChildDialogs);
    }
}

// Answers false, so the caller sees the power as not claimed unless a derived host answers for
// itself.
bool RecordingPanelHost::ClaimPower(const std::string& location, KelvPowerType) {
    Asked.push_back("ClaimPower " + location);
    return false;
}

// The callback is dropped without being run, so the power has no effect here.
void RecordingPanelHost::UsePower(int, KelvPowerType, std::function<void()>) {
    Asked.push_back("UsePower");
}

}  // namespace quorvel::test
