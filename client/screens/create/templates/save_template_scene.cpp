#include "client/screens/create/templates/save_template_scene.hpp"

#include "client/ui/screen_kit.hpp"
#include "engine/canvas/label.hpp"
#include "engine/controls/button.hpp"
#include "engine/controls/input_field.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/model/settings/game_template.hpp"
#include "shared/viewmodels/create/save_template.hpp"

namespace quorvel {

using namespace engine;

void SaveTemplateScene::Open(StackRef stack, CreateVM& createVM, std::shared_ptr<GameTemplate> existingForEditOpt,
                             std::function<void()> postSave) {
    PushScreen<SaveTemplateScene>(stack, createVM, std::move(existingForEditOpt), std::move(postSave));
}

std::string SaveTemplateScene::OverwriteText(const GameTemplate& settings) {
    return SaveTemplateScreenVM::OverwriteText(settings);
}

void SaveTemplateScene::Overwrite(CreateVM& createVM, std::function<void()> saved) {
    SaveTemplateScreenVM::OverwriteTemplate(createVM, std::move(saved));
}

void SaveTemplateScene::DeleteTemplate(StackRef stack, TemplateIDType templateID, std::function<void()> success) {
    ChooseTemplateUtility::DeleteTemplate(stack, templateID, std::move(success));
}

SaveTemplateScene::SaveTemplateScene(StackRef stack, CreateVM& createVM,
                                     std::shared_ptr<GameTemplate> existingForEditOpt, std::function<void()> postSave)
    : Screen(std::move(stack), existingForEditOpt ? "Rename Template" : "Save Template"),
      _createVM(createVM),
      _existingForEditOpt(std::move(existingForEditOpt)),
      _postSave(std::move(postSave)) {}

void SaveTemplateScene::Build() {
    ScreenPage(CardPanel(Paragraph(Header, "Save these settings as a template of your own, to use again later."),
                         FormRow("Name", TextField(TemplateNameBox, "The template's name").AutoFocus()),
                         FormRow("Description", TextArea(TemplateDescriptionBox, "What kind of game it makes", 4)))
                   .Gap(Theme::kGroupGap),
               Footer(GhostButton(CancelBtn, "Cancel").Cancels(), PrimaryButton(SaveBtn, "Save").Default()));
    if (_existingForEditOpt) {
        TemplateNameBox->SetText(_existingForEditOpt->TemplateName);
        TemplateDescriptionBox->SetText(_existingForEditOpt->TemplateDescription);
        Header->SetText("Please enter the new name and description for this template");
    }
    CancelBtn->Clicked.Add([this] { Close(); });
    SaveBtn->Clicked.Add([this] { SaveClicked(); });
}

void SaveTemplateScene::SaveClicked() {
    const std::string name = TemplateNameBox->Text();
    const std::string description = TemplateDescriptionBox->Text();
    if (!_existingForEditOpt) {
        SaveTemplateScreenVM::SaveNewTemplate(_createVM, name, description, Bind([this] { Saved(); }));
        return;
    }
    ChooseTemplateUtility::EditTemplate(Stack(), _existingForEditOpt->ID, name, description,
                                        Bind([this, name, description] {
                                            // As the server now keeps them: the name trimmed, the description
                                            // as typed.
                                            _existingForEditOpt->TemplateName = Trim(name);
                                            _existingForEditOpt->TemplateDescription = description;
                                            Saved();
                                        }));
}

void SaveTemplateScene::Saved() {
    if (_postSave) {
        _postSave();
    }
    Close();
}

}  // namespace quorvel
