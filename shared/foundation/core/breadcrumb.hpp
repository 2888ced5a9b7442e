#pragma once

#include <string>
#include <string_view>

/// The last step that the calling thread announced before something that may fail. Error reports carry it. Each
/// thread has its own.
namespace quorvel::Breadcrumb {

void Set(std::string_view step);
/// "none" until a step has been announced.
const std::string& Get();

}  // namespace quorvel::Breadcrumb
