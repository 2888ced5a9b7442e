#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shared/viewmodels/create/choose_template_category.hpp"
#include "shared/viewmodels/create/create_vm.hpp"

namespace quorvel {

/// Keeping the settings being built as one of the player's own templates on the server.
namespace SaveTemplateScreenVM {

std::string OverwriteText(const GameTemplate& settings);
void SaveNewTemplate(CreateVM& createVM, const std::string& name, const std::string& description, Action cont);
void OverwriteTemplate(CreateVM& createVM, Action cont);
void SaveTemplate(CreateVM& createVM, bool overwriteExisting, const std::optional<std::string>& newNameArg,
                  const std::optional<std::string>& newDesc, Action cont);
void FinishSave(CreateVM& createVM, const GameTemplate& settings);

/// A level's settings must all be valid and open to the player; it shows what is not.
bool ValidateTemplate(StackRef stack, const MapDetails& map, CreateMode mode, const GameTemplate& settings,
                      const ModsByID& mods);
/// A saved template names its owner's seat as whoever plays it, and never carries an e-mail address.
std::vector<PlayerInvite> AdjustPlayersForSaving(const std::vector<PlayerInvite>& orig);

}  // namespace SaveTemplateScreenVM

namespace ChooseTemplateUtility {

void EditTemplate(StackRef stack, TemplateIDType templateID, const std::string& newNameArg, const std::string& newDesc,
                  Action success);
/// Asks first. A template that is already gone counts as deleted.
void DeleteTemplate(StackRef stack, TemplateIDType templateID, Action success);

}  // namespace ChooseTemplateUtility

}  // namespace quorvel
