/*
 * Writes level results as XML under the root "spedata" and reads them back, with the same
 * ListedXml() options both ways.
 */
#include "shared/protocol/levels/level_results_xml.hpp"

#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_fields.hpp"

namespace quorvel {

std::string SPEDataToXml(const SPEData& data) {
    return WriteXml("spedata", data, ListedXml());
}

SPEData SPEDataFromXml(std::string_view xml) {
    return ReadXml<SPEData>(xml, ListedXml());
}

}  // namespace quorvel
