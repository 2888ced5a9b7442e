/*
 * Maps each template category to the English heading shown above its list, and throws for a value
 * that is none of the listed categories.
 */
#include "shared/viewmodels/create/choose_template_category.hpp"

#include <stdexcept>

namespace quorvel {

std::string ChooseTemplateUtility::CategoryFriendlyString(ChooseTemplateCategory category) {
    switch (category) {
        case ChooseTemplateCategory::RecommendedMPBuiltIn: return "Recommended built-in multi-player templates";
        case ChooseTemplateCategory::AllMPBuiltIn: return "Built-in multi-player templates";
        case ChooseTemplateCategory::SPEBuiltIn: return "Built-in single-player templates";
        case ChooseTemplateCategory::MyMP: return "My saved multi-player templates";
        case ChooseTemplateCategory::MySPE: return "My saved single-player templates";
        case ChooseTemplateCategory::SpecificTemplate: return "";
        case ChooseTemplateCategory::QuickmatchTemplates: return "Quickmatch templates";
    }
    // The switch has no default, so a compiler can warn when a new category lacks a case. This
    // line is reached only by a value that no case handles.
    throw std::logic_error("ChooseTemplateCategory");
}

}  // namespace quorvel
