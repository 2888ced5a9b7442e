/*
 * Puts a plus and a minus button over the map's container, except on mobile, where the container
 * is hidden instead. Both clicks go through one zoom function that moves the map's camera by a
 * fixed number of notches.
 */
#include "client/map/view/magnifying_buttons.hpp"

#include "client/map/view/map_render_root.hpp"
#include "client/platform/application/device.hpp"
#include "engine/scene/object.hpp"
#include "engine/ui/ui.hpp"

namespace quorvel {

using namespace engine;

MagnifyingButtons::MagnifyingButtons(MapRenderRoot& map) : _map(map) {}

MagnifyingButtons* MagnifyingButtons::CreateOpt(Object& container, MapRenderRoot& map) {
    // Callers must expect null here.
    if (Utility::IsMobile()) {
        container.SetActive(false);
        return nullptr;
    }
    // Over the whole container, so that the buttons keep to its corner.
    auto& buttons = CreateView<MagnifyingButtons>(&container, map);
    Node(buttons.Owner()).Stretched();
    return &buttons;
}

void MagnifyingButtons::Build() {
    // Pinned to the bottom right corner; the negative x offset moves the panel inwards from the
    // right edge.
    Content(FloatingPanel(Column(IconButton(PlusButton, "add").Named("PlusButton"),
                                 IconButton(MinusButton, "remove").Named("MinusButton"))
                              .Gap(Theme::kItemGap))
                .Pinned({1, 0}, {-Theme::kGroupGap, Theme::kGroupGap})
                .As(Panel));
    // Holds its own copy of the map reference and tests it at each click, so a click without a map
    // does nothing.
    const auto zoom = [map = _map](float notches) {
        if (map) {
            map->MapCamera().ZoomAboutFreeMiddle(notches);
        }
    };
    PlusButton->Clicked.Add([zoom] { zoom(kNotchesPerClick); });
    MinusButton->Clicked.Add([zoom] { zoom(-kNotchesPerClick); });
}

}  // namespace quorvel
