/*
 * Turns the tables of template definitions into lists that can be walked in order or searched by
 * id, while putting off the building of each full template until it is asked for. Each list is
 * made on first use and then kept for the life of the program, and its index holds pointers into
 * it. The path levels have a list and index of their own, so neither lookup searches the other's
 * entries.
 */
#include "shared/model/templates/built_in_template.hpp"

#include <stdexcept>

#include "shared/foundation/collections/joins.hpp"
#include "shared/model/templates/template_definition.hpp"

namespace quorvel {

// Only a view of the name is kept, so its characters must outlive this object, as those of a
// string literal do.
LazyLoadGameTemplate::LazyLoadGameTemplate(TemplateIDType id, std::string_view templateName,
                                           std::function<GameTemplate()> load)
    : ID(id), TemplateName(templateName), _load(std::move(load)) {}

const GameTemplate& LazyLoadGameTemplate::Template() const {
    // Copies taken after the first call share the built template; copies taken before it build
    // their own. If loading throws, nothing is stored and the next call tries again.
    if (!_template) {
        _template = std::make_shared<const GameTemplate>(_load());
    }
    return *_template;
}

namespace BuiltInTemplate {
namespace {

std::vector<LazyLoadGameTemplate> BuildTemplates() {
    std::vector<LazyLoadGameTemplate> entries;
    // The order of the tables here is the order of `All()`. The single tutorial is wrapped in a
    // vector to match the others.
    for (const auto& table : {QuickMultiPlayerGames(), std::vector{SurrenderTutorialLevel()},
                              StandardMultiPlayerGames(), QuickLevels(), CampaignLevels(), CustomSinglePlayerGames()}) {
        for (const Definition& definition : table) {
            // The definition is captured by value because the tables are temporaries that are gone
            // once the loop ends.
            entries.emplace_back(definition.ID, definition.Name, [definition] { return Build(definition); });
        }
    }
    return entries;
}

const std::vector<LazyLoadGameTemplate>& Entries() {
    static const std::vector<LazyLoadGameTemplate> kTemplates = BuildTemplates();
    return kTemplates;
}

/// Two tables that gave one id to different templates would make lookups depend on the order of the tables.
const Dictionary<TemplateIDType, const LazyLoadGameTemplate*>& ByID() {
    // The pointers stay valid because the list is complete before the index is built and is
    // constant afterwards.
    static const auto kByID = SharedUtility::ToDictionaryWithMessageOnConflict(
        Entries(), &LazyLoadGameTemplate::ID, [](const LazyLoadGameTemplate& entry) { return &entry; });
    return kByID;
}

}  // namespace

std::span<const LazyLoadGameTemplate> All() {
    return Entries();
}

const LazyLoadGameTemplate& GetBuiltInTemplate(TemplateIDType templateID) {
    const LazyLoadGameTemplate* entry = TryGetBuiltInTemplate(templateID);
    // With a throw as the other branch, the expression still refers to the stored entry, so
    // nothing is copied.
    return entry ? *entry : throw std::out_of_range(fmt::format("There is no built-in template {}", templateID));
}

const LazyLoadGameTemplate* TryGetBuiltInTemplate(TemplateIDType templateID) {
    // The outer pointer is null when the id is missing; the inner one is the entry itself.
    const LazyLoadGameTemplate* const* entry = SharedUtility::GetValueOrNull(ByID(), templateID);
    return entry ? *entry : nullptr;
}

namespace PathLevel {
namespace {

const std::vector<LazyLoadGameTemplate>& Entries() {
    static const std::vector<LazyLoadGameTemplate> kLevels = [] {
        std::vector<LazyLoadGameTemplate> entries;
        for (const Definition& definition : PathLevels()) {
            // Captured by value for the same reason as in `BuildTemplates`: the table does not
            // outlive the loop.
            entries.emplace_back(definition.ID, definition.Name, [definition] { return Build(definition); });
        }
        return entries;
    }();
    return kLevels;
}

const Dictionary<TemplateIDType, const LazyLoadGameTemplate*>& ByID() {
    static const auto kByID = SharedUtility::ToDictionaryWithMessageOnConflict(
        Entries(), &LazyLoadGameTemplate::ID, [](const LazyLoadGameTemplate& entry) { return &entry; });
    return kByID;
}

}  // namespace

std::span<const LazyLoadGameTemplate> All() {
    return Entries();
}

const LazyLoadGameTemplate* TryGet(TemplateIDType templateID) {
    const LazyLoadGameTemplate* const* entry = SharedUtility::GetValueOrNull(ByID(), templateID);
    return entry ? *entry : nullptr;
}

}  // namespace PathLevel
}  // namespace BuiltInTemplate
}  // namespace quorvel
