/*
 * Announces a list of templates in a dialog, with their number in the heading and a row for each.
 * The constructor only stores the list; Build first lays out the window, which binds the label and
 * the container, and then fills both.
 */
#include "client/screens/games/template_unlocked_dialog.hpp"

#include <fmt/format.h>

#include "client/screens/settings_view/template_row.hpp"
#include "client/ui/screen_kit.hpp"

namespace quorvel {

using namespace engine;

TemplateUnlockedDialog::TemplateUnlockedDialog(StackRef stack, std::vector<GameTemplateInfo> templates)
    : Dialog(stack), _templates(std::move(templates)) {}

std::string TemplateUnlockedDialog::HeaderText(std::size_t count) {
    // Only a count of exactly 1 takes the singular; 0 would read "0 new quickmatch templates".
    return count == 1 ? "You've unlocked a new quickmatch template!"
                      : fmt::format("You've unlocked {} new quickmatch templates!", count);
}

void TemplateUnlockedDialog::Build() {
    DialogWindow("New templates", Row(IconTile("lock_open", Tone::Accent), Heading({HeaderLabel, ""}).Grow()),
                 List().As(TemplatesContainer), Actions(PrimaryButton("Great!", [this] { Close(); })))
        .Width(Theme::kMediumDialogWidth);
    HeaderLabel->SetText(HeaderText(_templates.size()));
    for (const GameTemplateInfo& unlocked : _templates) {
        TemplateRow(Stack(), unlocked, Fragment(), Fragment())
            .Named("TemplateUnlockedTemplate")
            .AddTo(*TemplatesContainer);
    }
}

}  // namespace quorvel
