#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/foundation/core/containers.hpp"
#include "shared/idle/resources/kelv_resource.hpp"

namespace quorvel {

class SerializeHelper;

/// Text forms that the Idle documents share, and the routines by which the Idle records' field lists name them
/// (`XmlWith(&KelvXml::ParsedDouble)`), so that a record's XML stays in its list and its layer.
namespace KelvXml {

/// Numbers that name a member of the enumeration, refused otherwise: files and gifts are not trusted to index tables.
int ResourceNumber(std::string_view text, bool strict);
/// "True" or "False" in any case, with blanks around it allowed.
bool StrictBool(std::string_view text);
std::string Bool(bool value);
/// How the Idle documents write a number: in fifteen digits, or in as many as it takes to read back the same number,
/// so that a session or a player read back goes on exactly as the one written.
std::string Number(double value);

/// A resource's number, refused unless it names one.
void StrictResource(SerializeHelper h, const char* name, KelvResourceType& type);
/// "True" or "False", refused otherwise.
void StrictBoolean(SerializeHelper h, const char* name, bool& value);
/// A real number in the Idle documents' own form, refused unless it parses.
void ParsedDouble(SerializeHelper h, const char* name, double& value);
/// A real number, absent when the attribute is, and 0 where its text does not parse.
void OptionalDoubleOrZero(SerializeHelper h, const char* name, std::optional<double>& value);
/// Real numbers with one blank between them.
void DoubleList(SerializeHelper h, const char* name, std::vector<double>& values);
/// "1" or "0"; any other text reads as false.
void DigitBoolean(SerializeHelper h, const char* name, bool& value);
/// Whole numbers with a comma between them.
void IntList(SerializeHelper h, const char* name, std::vector<int>& values);
/// A child element with an entry per resource, its number the key and its amount the value.
void Resources(SerializeHelper h, const char* name, Dictionary<KelvResourceType, double>& resources);

}  // namespace KelvXml
}  // namespace quorvel
