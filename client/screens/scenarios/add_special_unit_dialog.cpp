/*
 * Lists the special units that SpecialUnit::All offers for the given _isLevel, one clickable row
 * each, and hands the chosen one to the _add callback. The callback's answer decides whether the
 * dialog closes; cancelling closes it without calling _add.
 */
#include "client/screens/scenarios/add_special_unit_dialog.hpp"

#include "client/screens/scenarios/scenario_map.hpp"
#include "client/ui/screen_kit.hpp"
#include "engine/controls/button.hpp"
#include "shared/model/units/special_unit.hpp"

namespace quorvel {

using namespace engine;

AddSpecialUnitDialog& AddSpecialUnitDialog::Init(Object& container, StackRef stack, bool isLevel, AddFn add) {
    return ShowDialog<AddSpecialUnitDialog>(container, stack, isLevel, std::move(add));
}

AddSpecialUnitDialog::AddSpecialUnitDialog(StackRef stack, bool isLevel, AddFn add)
    : Dialog(std::move(stack)), _isLevel(isLevel), _add(std::move(add)) {}

void AddSpecialUnitDialog::Build() {
    DialogWindow("Add Special Unit", Caption("It will stand on the selected territory when the game starts."),
                 List().As(Container), Actions(GhostButton(CancelBtn, "Cancel").Cancels()));
    CancelBtn->Clicked.Add([this] { Close(); });
    Node rows(*Container);
    for (const auto& [name, kind] : SpecialUnit::All(_isLevel)) {
        // Made once, so that every tap of the row offers the same unit.
        std::shared_ptr<const SpecialUnit> unit = SpecialUnit::CreateForScenario(kind);
        // This reference holds only until the next emplace_back, which may move the elements, so
        // it must not be captured by the handler.
        ButtonRef& button = AddSpecialUnitBtns.emplace_back();
        ImageRef picture;
        Append(rows, {ListRow(Picture(picture, ScenarioMap::UnitPicture(*unit)).Size(Theme::kRowPictureSize),
                              Titled(name), Glyph("add"))
                          .Named("AddSpecialUnitBtn")
                          .Clickable(button)});
        // Capturing the shared pointer by value keeps the unit alive for as long as the handler
        // exists. After a false answer, the same or another row can be tapped again.
        button->Clicked.Add([this, unit] {
            if (_add(unit)) {
                Close();
            }
        });
    }
}

void AddSpecialUnitDialog::Close() {
    CloseDialog();
}

}  // namespace quorvel
