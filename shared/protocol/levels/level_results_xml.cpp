#include "shared/protocol/levels/level_results_xml.hpp"

#include "shared/foundation/xml/serialize_helper.hpp"

namespace quorvel {
namespace {

void DoLevelResults(SerializeHelper h, LevelResults& results) {
    h.Attribute("PlayerID", results.PlayerID);
    h.Attribute("TemplateID", results.TemplateID);
    h.Attribute("WonInTurns", results.WonInTurns);
    h.DateTimeAttribute("FirstWonDate", results.FirstWonDate);
    h.DateTimeAttribute("LastCompletionDate", results.LastCompletionDate);
    h.DateTimeAttribute("FirstAttemptDate", results.FirstAttemptDate);
    h.DateTimeAttribute("LastAttemptDate", results.LastAttemptDate);
    h.Attribute("AttemptCount", results.AttemptCount);
    h.Attribute("WinCount", results.WinCount);
    h.AttributeOr("Skipped", results.Skipped, false);
}

void DoSPEData(SerializeHelper h, SPEData& data) {
    h.Attribute("PlayerID", data.PlayerID);
    h.DictionarySC("Results", data.Results, DoLevelResults);
}

}  // namespace

std::string SPEDataToXml(const SPEData& data) {
    return WriteXml("spedata", data, DoSPEData);
}

SPEData SPEDataFromXml(std::string_view xml) {
    return ReadXml<SPEData>(xml, DoSPEData);
}

}  // namespace quorvel
