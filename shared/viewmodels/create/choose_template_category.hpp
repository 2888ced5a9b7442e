#pragma once

#include <string>

namespace quorvel {

/// Where the template chooser found a template.
enum class ChooseTemplateCategory {
    RecommendedMPBuiltIn,
    AllMPBuiltIn,
    SPEBuiltIn,
    MyMP,
    MySPE,
    SpecificTemplate,
    QuickmatchTemplates
};

namespace ChooseTemplateUtility {

/// The heading of the category's list; none for a template chosen by itself.
std::string CategoryFriendlyString(ChooseTemplateCategory category);

}  // namespace ChooseTemplateUtility

}  // namespace quorvel
