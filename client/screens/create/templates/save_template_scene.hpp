#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/ui/navigation/screen.hpp"
#include "shared/foundation/core/ids.hpp"

namespace quorvel {

class CreateVM;
class GameTemplate;

/// Asks for a name and a description, and saves the settings being built as a new template of the player's, or
/// renames a template that the player already has.
class SaveTemplateScene final : public Screen {
public:
    /// Without `existingForEditOpt` it saves a new template; with one it renames it. `postSave` runs after success,
    /// before the screen closes.
    static void Open(StackRef stack, CreateVM& createVM, std::shared_ptr<GameTemplate> existingForEditOpt,
                     std::function<void()> postSave);
    /// "Do you want to overwrite your existing template, ..."
    static std::string OverwriteText(const GameTemplate& settings);
    /// Saves the settings being built over the template of the player's that they came from.
    static void Overwrite(CreateVM& createVM, std::function<void()> saved);
    /// Asks first, then deletes the template on the server.
    static void DeleteTemplate(StackRef stack, TemplateIDType templateID, std::function<void()> success);

    SaveTemplateScene(StackRef stack, CreateVM& createVM, std::shared_ptr<GameTemplate> existingForEditOpt,
                      std::function<void()> postSave);

    engine::LabelRef Header;
    engine::InputFieldRef TemplateNameBox;
    engine::InputFieldRef TemplateDescriptionBox;
    engine::ButtonRef SaveBtn;
    engine::ButtonRef CancelBtn;

    void SaveClicked();

private:
    void Build() override;
    void Saved();

    CreateVM& _createVM;
    std::shared_ptr<GameTemplate> _existingForEditOpt;
    std::function<void()> _postSave;
};

}  // namespace quorvel
