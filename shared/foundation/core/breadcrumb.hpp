#pragma once

#include <string>
#include <string_view>

/// The last step that was announced before something that may fail. Error reports carry it. Main thread only.
namespace quorvel::Breadcrumb {

void Set(std::string_view step);
/// "none" until a step has been announced.
const std::string& Get();

}  // namespace quorvel::Breadcrumb
