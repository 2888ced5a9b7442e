/*
 * Shows two ready-made links to the map in read-only boxes that copy their text when selected.
 */
#include "client/screens/maps/designer/links_dialog.hpp"

#include "client/ui/screen_kit.hpp"
#include "client/ui/utility/input_helpers.hpp"
#include "engine/controls/input_field.hpp"
#include "engine/scene/object.hpp"
#include "shared/viewmodels/session/configuration_vm.hpp"

namespace quorvel {

using namespace engine;

// Takes just the two IDs from the map, so the dialog keeps no reference to it.
LinksDialog& LinksDialog::Init(Object& container, StackRef stack, const MapDetails& map) {
    return ShowDialog<LinksDialog>(container, stack, map.ID, map.FamilyID);
}

LinksDialog::LinksDialog(StackRef stack, MapIDType mapID, MapFamilyIDType familyID)
    : Dialog(std::move(stack)), _mapID(mapID), _familyID(familyID) {}

void LinksDialog::Build() {
    DialogWindow("Links",
                 Paragraph("Anyone can try this version of the map in a single-player game from its public link."),
                 FormRow("Public link", TextField(PublicLinkBox)),
                 Paragraph("Share the private link with those you want to test the map with in a multiplayer game."),
                 FormRow("Private link", TextField(PrivateLinkBox)), Caption("Select a link to copy it."),
                 Actions(GhostButton(CancelBtn, "Close").Cancels()));
    const std::string& root = ConfigurationVM::Settings().HttpRoot;
    // The root is joined without a separator, so it has to end with a slash itself. Map ID 12
    // gives the root followed by "SinglePlayer?PreviewMap=12".
    PublicLinkBox->SetText(fmt::format("{}SinglePlayer?PreviewMap={}", root, _mapID));
    // This link carries the family's ID, not the version's, so it does not name the version being
    // designed.
    PrivateLinkBox->SetText(fmt::format("{}MultiPlayer?DesignMapID={}", root, _familyID));
    for (InputField* box : {PublicLinkBox.Get(), PrivateLinkBox.Get()}) {
        box->SetReadOnly(true);
        box->Owner().Add<CopyToClipboardOnSelect>();
    }
    CancelBtn->Clicked.Add(*this, [this] { Close(); });
}

}  // namespace quorvel
