#pragma once

#include <vector>

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/map/map_details.hpp"
#include "shared/model/map/map_family.hpp"

namespace quorvel {

/// Opens the designer on a version of one of the player's maps: their families, then the versions of the one
/// chosen, then whether to design it in 3-D.
class DesignerMapPicker final : public Dialog {
public:
    /// Asks for the player's map families first; a failed request shows no dialog.
    static void Open(StackRef stack);
    /// Asks whether to design in 3-D, then opens the designer on the version.
    static void OpenVersion(StackRef stack, MapDetails map);

    DesignerMapPicker(StackRef stack, std::vector<MapFamily> families);

    engine::ObjectRef Rows;
    std::vector<engine::ButtonRef> FamilyBtns;
    std::vector<engine::ButtonRef> VersionBtns;

    void FamilyClicked(const MapFamily& family);

private:
    void Build() override;
    void ShowVersions(std::vector<MapDetails> versions);

    std::vector<MapFamily> _families;
    std::vector<MapDetails> _versions;
};

}  // namespace quorvel
