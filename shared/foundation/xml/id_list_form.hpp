#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/collections/joins.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/xml_form.hpp"

namespace quorvel {

/// Ids in one attribute, between separators: "3,1,2". An empty text is no ids.
template <class ID>
struct IDListForm {
    std::string_view Separator;

    std::string Write(const std::vector<ID>& ids) const { return SharedUtility::JoinToStrings(ids, Separator); }

    std::vector<ID> Read(std::string_view text) const {
        std::vector<ID> ids;
        if (!text.empty()) {
            for (const std::string& piece : Split(text, Separator)) {
                ids.push_back(DefaultXmlForm<ID>::Read(piece));
            }
        }
        return ids;
    }
};

}  // namespace quorvel
