#pragma once

#include <string>

#include "shared/foundation/json/json_value.hpp"

namespace quorvel {

namespace engine {
class Mesh;
class Object;
}  // namespace engine

/// Descriptions of what is on the stage, for developers.
namespace Utility {

std::string DumpTree(bool activeOnly = false, bool includeComponents = false);
std::string DumpObject(const engine::Object& object, bool includeChildren = false);
/// `verbose` adds the contents, which `compress` gives in Base64.
JsonValue DumpMesh(const engine::Mesh& mesh, bool verbose = true, bool compress = true);

/// Writes the active objects to tree.txt in the cache folder, and logs the path or the failure.
void SaveTreeDump();

}  // namespace Utility

}  // namespace quorvel
