#pragma once

#include "client/ui/dialogs/dialog.hpp"
#include "shared/model/map/map_details.hpp"

namespace quorvel {

/// Two addresses of the map under design, ready to copy: its single-player preview and its family's multiplayer page.
class LinksDialog final : public Dialog {
public:
    static LinksDialog& Init(engine::Object& container, StackRef stack, const MapDetails& map);

    LinksDialog(StackRef stack, MapIDType mapID, MapFamilyIDType familyID);

    engine::InputFieldRef PublicLinkBox;
    engine::InputFieldRef PrivateLinkBox;
    engine::ButtonRef CancelBtn;

private:
    void Build() override;

    MapIDType _mapID;
    MapFamilyIDType _familyID;
};

}  // namespace quorvel
