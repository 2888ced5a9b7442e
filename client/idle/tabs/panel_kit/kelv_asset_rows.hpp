#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "engine/scene/handle.hpp"
#include "engine/scene/object.hpp"
#include "shared/foundation/core/containers.hpp"

// The rows of a tab that lists the player's assets of a kind, by the asset's id, as assets are taken and lost.
namespace quorvel::KelvAssetRows {

/// Makes the row of an asset that has none yet, and keeps it by the asset's id; null when the asset has a row.
template <class Row>
Row* Add(Dictionary<std::string, engine::Handle<Row>>& rows, const std::string& id, auto&& make) {
    if (rows.contains(id)) {
        return nullptr;
    }
    Row& row = make();
    rows[id] = row;
    return &row;
}

/// Moves the row of an asset taken after the list was built to where the list would have put it: among the rows
/// whose asset stands in the same list (`listed` gives it, or null for a row of another list), in the order of the
/// assets' `index`.
template <class Row, class Asset>
void PlaceInOrder(const Dictionary<std::string, engine::Handle<Row>>& rows, Row& row, const Asset& asset, auto&& listed,
                  auto index) {
    std::vector<const Asset*> shown;
    for (const auto& [id, handle] : rows) {
        if (const Asset* other = handle ? listed(*handle) : nullptr) {
            shown.push_back(other);
        }
    }
    std::ranges::stable_sort(shown, {}, index);
    row.Owner().SetSiblingIndex(static_cast<int>(std::ranges::find(shown, &asset) - shown.begin()));
}

/// Takes away the row of an asset that the player no longer holds.
template <class Rows>
void Remove(Rows& rows, const std::string& id) {
    const auto found = rows.find(id);
    if (found == rows.end()) {
        return;
    }
    if (found->second) {
        found->second->Owner().Destroy();
    }
    rows.erase(found);
}

}  // namespace quorvel::KelvAssetRows
