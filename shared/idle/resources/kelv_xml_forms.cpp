#include "shared/idle/resources/kelv_xml_forms.hpp"

#include <cstdint>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/phrases.hpp"
#include "shared/foundation/text/strings.hpp"
#include "shared/foundation/xml/serialize_helper.hpp"
#include "shared/foundation/xml/xml_form.hpp"

namespace quorvel {
namespace {

std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

const auto kStrictResource =
    XmlForm{[](KelvResourceType type) { return std::to_string(static_cast<int>(type)); },
            [](std::string_view text) { return static_cast<KelvResourceType>(KelvXml::ResourceNumber(text, true)); }};
const auto kParsedDouble = XmlForm{[](double value) { return KelvXml::Number(value); },
                                   [](std::string_view text) { return SharedUtility::ParseDouble(text); }};

}  // namespace

namespace KelvXml {

int ResourceNumber(std::string_view text, bool strict) {
    const int number = strict ? static_cast<int>(XmlText::ReadInteger(Trimmed(text), INT32_MIN, INT32_MAX))
                              : SharedUtility::ParseInt(text);
    if (!KelvResource::TryGet(static_cast<KelvResourceType>(number))) {
        throw FormatError("No resource " + std::to_string(number));
    }
    return number;
}

bool StrictBool(std::string_view text) {
    std::string trimmed = Trimmed(text);
    for (char& c : trimmed) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (trimmed == "true") {
        return true;
    }
    if (trimmed == "false") {
        return false;
    }
    throw FormatError("Not a Boolean: " + trimmed);
}

std::string Bool(bool value) {
    return value ? "True" : "False";
}

std::string Number(double value) {
    return ExactDouble{}.Write(value);
}

void StrictResource(SerializeHelper h, const char* name, KelvResourceType& type) {
    h.Attribute(name, type, kStrictResource);
}

void StrictBoolean(SerializeHelper h, const char* name, bool& value) {
    h.Attribute(name, value, XmlForm{Bool, StrictBool});
}

void ParsedDouble(SerializeHelper h, const char* name, double& value) {
    h.Attribute(name, value, kParsedDouble);
}

void OptionalDoubleOrZero(SerializeHelper h, const char* name, std::optional<double>& value) {
    h.NullableAttribute(name, value,
                        XmlForm{[](double number) { return KelvXml::Number(number); },
                                [](std::string_view text) { return SharedUtility::ParseDoubleOr(text, 0); }});
}

void DoubleList(SerializeHelper h, const char* name, std::vector<double>& values) {
    h.Attribute(name, values,
                XmlForm{[](const std::vector<double>& numbers) {
                            std::vector<std::string> texts;
                            for (const double number : numbers) {
                                texts.push_back(KelvXml::Number(number));
                            }
                            return SharedUtility::JoinStrings(texts, " ");
                        },
                        [](std::string_view text) {
                            std::vector<double> numbers;
                            for (const std::string& piece : SharedUtility::SplitOnChar(text, ' ')) {
                                numbers.push_back(SharedUtility::ParseDouble(piece));
                            }
                            return numbers;
                        }});
}

void DigitBoolean(SerializeHelper h, const char* name, bool& value) {
    h.Attribute(name, value,
                XmlForm{[](bool on) { return std::string(on ? "1" : "0"); },
                        [](std::string_view text) { return text == "1"; }});
}

void IntList(SerializeHelper h, const char* name, std::vector<int>& values) {
    h.Attribute(
        name, values,
        XmlForm{[](const std::vector<int>& ids) {
                    std::vector<std::string> texts;
                    for (const int id : ids) {
                        texts.push_back(std::to_string(id));
                    }
                    return SharedUtility::JoinStrings(texts, ",");
                },
                [](std::string_view text) {
                    std::vector<int> ids;
                    for (const std::string& piece : SharedUtility::SplitOnChar(text, ',')) {
                        ids.push_back(static_cast<int>(XmlText::ReadInteger(Trimmed(piece), INT32_MIN, INT32_MAX)));
                    }
                    return ids;
                }});
}

void Resources(SerializeHelper h, const char* name, Dictionary<KelvResourceType, double>& resources) {
    h.DictionarySS(name, resources, kParsedDouble, kStrictResource);
}

}  // namespace KelvXml
}  // namespace quorvel
