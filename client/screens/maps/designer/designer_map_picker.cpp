#include "client/screens/maps/designer/designer_map_picker.hpp"

#include "client/screens/maps/designer/designer_scene.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/enum_names.hpp"
#include "shared/protocol/requests/map_design_requests.hpp"
#include "shared/viewmodels/session/sign_in.hpp"

namespace quorvel {

using namespace engine;

namespace {

std::string StateText(MapState state) {
    switch (state) {
        case MapState::Development: return "In development";
        case MapState::Testing: return "Testing";
        case MapState::RequestPublic: return "Pending Public";
        case MapState::Public: return "Public";
        case MapState::Retired: return "Retired";
        case MapState::NonUsable: return "Not usable";
    }
    return EnumName(state);
}

}  // namespace

void DesignerMapPicker::Open(StackRef stack) {
    Message::GetMyMapFamiliesAsync(
        SignIn::AuthOpt(), WaitDialogVM::During(stack, "Getting your maps...", "GetMyMapFamilies",
                                                [stack](Reply<std::optional<std::vector<MapFamily>>> reply) {
                                                    std::vector<MapFamily> families = std::move(reply.Require());
                                                    ShowDialog<DesignerMapPicker>(GenericContainerOf(stack), stack,
                                                                                  std::move(families));
                                                }));
}

void DesignerMapPicker::OpenVersion(StackRef stack, MapDetails map) {
    AlertVM::DoPrompt(stack, "Do you want to enable 3d mode?", {"3d", "2d", "Cancel"},
                      [stack, map = std::move(map)](int button) {
                          if (button == 0 || button == 1) {
                              DesignerScene::Init(button == 0, stack, map, [](DesignerScene& scene) { scene.Push(); });
                          }
                      });
}

DesignerMapPicker::DesignerMapPicker(StackRef stack, std::vector<MapFamily> families)
    : Dialog(std::move(stack)), _families(std::move(families)) {}

void DesignerMapPicker::Build() {
    DialogWindow("Design a Map", Caption("Choose the map, then the version to open in the designer."), List().As(Rows));
    if (_families.empty()) {
        Node(EmptyState("map", "No maps yet", "Create a map from an SVG drawing in My Maps, then design it here."))
            .AddTo(*Rows);
    }
    for (const MapFamily& family : _families) {
        ButtonRef& button = FamilyBtns.emplace_back();
        Append(Node(*Rows), {NavigationRow(button, "map", RichTextUtility::Literal(family.Name))});
        button->Clicked.Add(*this, [this, id = family.ID] {
            for (const MapFamily& each : _families) {
                if (each.ID == id) {
                    return FamilyClicked(each);
                }
            }
        });
    }
}

void DesignerMapPicker::FamilyClicked(const MapFamily& family) {
    Message::GetMapsInFamilyAsync(
        SignIn::AuthOpt(), family.ID,
        WaitDialogVM::During(Stack(), "Getting versions...", "GetMapsInFamily",
                             Bind([this](Reply<std::optional<std::vector<MapDetails>>> reply) {
                                 ShowVersions(std::move(reply.Require()));
                             })));
}

void DesignerMapPicker::ShowVersions(std::vector<MapDetails> versions) {
    _versions = std::move(versions);
    Rows->DestroyChildren();
    FamilyBtns.clear();
    VersionBtns.clear();
    SetTitle("Choose a Version");
    for (std::size_t i = 0; i < _versions.size(); ++i) {
        const MapDetails& version = _versions[i];
        ButtonRef& button = VersionBtns.emplace_back();
        Append(Node(*Rows),
               {NavigationRow(button, "edit", RichTextUtility::Literal(version.VersionForClient.value_or("Version")),
                              StateText(version.StateForClient))});
        button->Clicked.Add(*this, [this, i] {
            MapDetails chosen = _versions[i];
            CloseDialog();
            OpenVersion(Stack(), std::move(chosen));
        });
    }
    if (_versions.empty()) {
        Node(EmptyState("map", "No versions", "This map has no versions to design.")).AddTo(*Rows);
    }
}

}  // namespace quorvel
