/*
 * Counts revisions up from 1 in one plain counter shared by all resources, without locking.
 */
#include "engine/graphics/resource.hpp"

namespace quorvel::engine {
namespace {

std::uint64_t latestRevision = 0;

}  // namespace

std::uint64_t GraphicsRevision() {
    return latestRevision;
}

std::uint64_t NextGraphicsRevision() {
    return ++latestRevision;
}

}  // namespace quorvel::engine
