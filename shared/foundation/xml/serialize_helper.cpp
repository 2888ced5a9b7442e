#include "shared/foundation/xml/serialize_helper.hpp"

#include <exception>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"

namespace quorvel {

namespace XmlText {

std::string Write(bool value) {
    return value ? "1" : "0";
}

std::string Write(std::int64_t value) {
    return fmt::to_string(value);
}

std::string Write(float value) {
    return SharedUtility::FloatToString(value);
}

std::string Write(double value) {
    return SharedUtility::DoubleToString(value);
}

std::string Write(std::string value) {
    return value;
}

std::string Write(const Guid& value) {
    return value.ToString();
}

std::string Write(DateTime value) {
    return Write(SharedUtility::MillisecondsSinceEpoch(value));
}

void Read(std::string_view text, bool& value) {
    value = text == "1";
}

void Read(std::string_view text, float& value) {
    value = SharedUtility::ParseFloat(text);
}

void Read(std::string_view text, double& value) {
    value = SharedUtility::ParseDouble(text);
}

void Read(std::string_view text, std::string& value) {
    value = text;
}

void Read(std::string_view text, Guid& value) {
    value = Guid::Parse(text);
}

void Read(std::string_view text, DateTime& value) {
    value = SharedUtility::DateFromMillisecondsSinceEpoch(SharedUtility::ParseLong(text), true);
}

std::int64_t ReadInteger(std::string_view text, std::int64_t min, std::int64_t max) {
    const auto value = SharedUtility::TryParseLong(text);
    if (!value || *value < min || *value > max) {
        throw FormatError(fmt::format("Expected an integer from {} to {}, found \"{}\"", min, max, text));
    }
    return *value;
}

bool IsInteger(std::string_view text) {
    return SharedUtility::WillParseToInt(text);
}

}  // namespace XmlText

void SerializeHelper::DoubleAttribute(const char* name, double& value) const {
    if (_isSerializing) {
        Attribute(name, value);
    } else {
        value = SharedUtility::ParseDoubleOr(_xml.Attribute(name), value);
    }
}

void SerializeHelper::NullableDoubleAttribute(const char* name, std::optional<double>& value) const {
    if (_isSerializing || SharedUtility::TryParseDouble(_xml.FindAttribute(name).value_or("0"))) {
        NullableAttribute(name, value);
    }
}

void SerializeHelper::DateTimeAttribute(const char* name, DateTime& value) const {
    if (_isSerializing) {
        Attribute(name, value);
    } else if (const auto number = SharedUtility::TryParseLong(_xml.Attribute(name))) {
        value = SharedUtility::DateFromMillisecondsSinceEpochBackcompat(*number, true);
    }
}

void SerializeHelper::NullableDateTimeAttribute(const char* name, std::optional<DateTime>& value) const {
    if (_isSerializing || SharedUtility::TryParseLong(_xml.FindAttribute(name).value_or("0"))) {
        NullableAttribute(name, value);
    }
}

void SerializeHelper::BooleanWithDefault(const char* name, bool& value, bool fallback) const {
    if (!_isSerializing || value != fallback) {
        AttributeOr(name, value, fallback);
    }
}

void SerializeHelper::ThrowDuplicateKey(XmlElement entry) {
    throw FormatError(fmt::format("Duplicate key: {}", entry.Attribute("__k")));
}

SerializeHelper::PendingChild::PendingChild(XmlElement parent, const char* name)
    : Xml(parent.AddChild(name)), _parent(parent), _exceptionsAtStart(std::uncaught_exceptions()) {}

SerializeHelper::PendingChild::~PendingChild() {
    if (std::uncaught_exceptions() > _exceptionsAtStart) {
        _parent.RemoveChild(Xml);
    }
}

}  // namespace quorvel
