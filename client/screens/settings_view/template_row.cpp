/*
 * Builds a template's list row from its map picture, name, the caller's lines, setting icons and
 * the caller's actions, then fills in the picture and the icons.
 */
#include "client/screens/settings_view/template_row.hpp"

#include "client/screens/common/map_thumbnail.hpp"
#include "client/screens/settings_view/settings_icons.hpp"
#include "client/ui/screen_kit.hpp"

namespace quorvel {

using namespace engine;

Node TemplateRow(StackRef stack, const GameTemplateInfo& shown, Node lines, Node actions) {
    ImageRef thumbnail;
    ObjectRef icons;
    Node row =
        ListRow(Picture(thumbnail).Width(Theme::kThumbnailWidth).Aspect(Theme::kThumbnailAspect).Named("MapThumbnail"),
                Column(Line(RichTextUtility::Literal(shown.Name)).Bold().Named("TemplateNameLabel"), lines,
                       Wrap().Gap(Theme::kTightGap).As(icons).Named("SettingsIconsContainer"))
                    .Gap(Theme::kTightGap)
                    .Grow(),
                actions);
    // The two refs are bound while the row above is built, so filling them has to come after it.
    ShowFogMapImage(*thumbnail, shown.MapID, shown.MapRevision);
    SettingsIcons::AddIcons(stack, *icons, SettingsIcons::IconsOf(shown, false), false);
    return row;
}

}  // namespace quorvel
