#include "shared/model/mods/mod_table.hpp"

#include <cmath>

#include <fmt/format.h>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/core/fuzz_seeds.hpp"
#include "shared/foundation/numbers/formatting.hpp"
#include "shared/foundation/numbers/parsing.hpp"
#include "shared/foundation/text/unicode.hpp"
#include "shared/foundation/xml/xml_utility.hpp"
#include "shared/model/mods/script_error.hpp"

namespace quorvel {
namespace {

void CheckDepth(int depth) {
    if (depth > ModTable::kMaxDepth) {
        throw ScriptError(fmt::format("Mod tables cannot be nested more than {} deep", ModTable::kMaxDepth));
    }
}

/// The shortest digits that read back as the same number.
std::string ExactText(double number) {
    return std::isfinite(number) ? fmt::format("{}", number) : SharedUtility::DoubleToString(number);
}

/// Stored data comes back exactly as it was written, or is not written: a text must be UTF-8, and hold only the
/// characters that an XML document can carry (every one but the control characters other than tab and line breaks,
/// and the two non-characters U+FFFE and U+FFFF).
void CheckStorable(std::string_view text) {
    const auto refuse = [](std::string_view why) {
        throw ScriptError(fmt::format("A text cannot be stored in mod data: {}", why));
    };
    if (!IsValidUtf8(text)) {
        refuse("it is not valid UTF-8");
    }
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t character = NextCodePoint(text, offset);
        const bool allowed = character == U'\t' || character == U'\n' || character == U'\r' ||
                             (character >= 0x20 && character <= 0xD7FF) ||
                             (character >= 0xE000 && character <= 0xFFFD) ||
                             (character >= 0x10000 && character <= 0x10FFFF);
        if (!allowed) {
            refuse(fmt::format("it holds the character U+{:04X}", static_cast<std::uint32_t>(character)));
        }
    }
}

/// The least that the text written so far can hold, in UTF-16 units. A table whose subtables are shared is written
/// once for every path to them, so the size is measured while writing, long before the whole would be built.
struct WrittenSize {
    std::string_view KeyForLog;
    std::size_t Least = 0;

    void Add(std::size_t units) {
        Least += units;
        if (Least > static_cast<std::size_t>(ModTable::kMaxSerializedLength)) {
            throw ScriptError(
                fmt::format("Mod table {} exceeded maximum size.  Found more than {} bytes, maximum is {}", KeyForLog,
                            ModTable::kMaxSerializedLength, ModTable::kMaxSerializedLength));
        }
    }
};

void WriteTable(XmlElement element, const ModTable& table, int depth, WrittenSize& size);

/// Writes a key or a value into its entry: a scalar as an attribute, a table as a child element.
struct ValueWriter {
    XmlElement Entry;
    const char* Name;
    int Depth;
    WrittenSize& Size;

    void operator()(std::monostate) const { Entry.SetAttribute(Name, "null"); }
    void operator()(const std::string& text) const {
        CheckStorable(text);
        // A character takes at most four bytes and at least one unit.
        Size.Add(text.size() / 4);
        Entry.SetAttribute(Name, "s|" + text);
    }
    void operator()(std::int32_t number) const { Entry.SetAttribute(Name, fmt::format("i|{}", number)); }
    void operator()(double number) const { Entry.SetAttribute(Name, "d|" + ExactText(number)); }
    void operator()(float number) const { Entry.SetAttribute(Name, "f|" + ExactText(number)); }
    void operator()(bool flag) const { Entry.SetAttribute(Name, flag ? "b|1" : "b|0"); }
    void operator()(const std::shared_ptr<const ModTable>& table) const {
        if (table) {
            WriteTable(Entry.AddChild(Name), *table, Depth + 1, Size);
        } else {
            (*this)(std::monostate());
        }
    }
};

void WriteTable(XmlElement element, const ModTable& table, int depth, WrittenSize& size) {
    CheckDepth(depth);
    // The shortest entry is <e><k/><v/></e>, of two empty tables.
    constexpr std::size_t kLeastEntry = 15;
    for (const auto& [key, value] : table.Entries) {
        size.Add(kLeastEntry);
        const XmlElement entry = element.AddChild("e");
        std::visit(ValueWriter{entry, "k", depth, size}, key);
        std::visit(ValueWriter{entry, "v", depth, size}, value);
    }
}

ModValue ReadScalar(std::string_view text) {
    if (text == "null") {
        return {};
    }
    if (text.size() >= 2 && text[1] == '|') {
        const std::string_view rest = text.substr(2);
        switch (text[0]) {
            case 's': return std::string(rest);
            case 'i': return SharedUtility::ParseInt(rest);
            case 'd': return SharedUtility::ParseDouble(rest);
            case 'f': return static_cast<float>(SharedUtility::ParseDouble(rest));
            case 'b': return rest == "1";
        }
    }
    throw FormatError(fmt::format("Unexpected serialized string: {}", text));
}

ModTable ReadTable(XmlElement element, int depth);

ModValue ReadValue(XmlElement entry, const char* name, int depth) {
    if (const auto scalar = entry.FindAttribute(name)) {
        return ReadScalar(*scalar);
    }
    return std::make_shared<const ModTable>(ReadTable(entry.Child(name), depth + 1));
}

ModTable ReadTable(XmlElement element, int depth) {
    CheckDepth(depth);
    ModTable table;
    for (const XmlElement entry : element.Children()) {
        if (entry.Name() != "e") {
            continue;
        }
        ModValue key = ReadValue(entry, "k", depth);
        if (std::holds_alternative<std::monostate>(key)) {
            throw FormatError("A mod table cannot have a null key");
        }
        table.Entries.insert_or_assign(std::move(key), ReadValue(entry, "v", depth));
    }
    return table;
}

}  // namespace

std::string SerializeModTable(std::string_view keyForLog, const ModTable& table) {
    const XmlDocument document("m");
    WrittenSize size{keyForLog};
    WriteTable(document.Root(), table, 1, size);
    std::string text = document.ToString();
    if (const int length = Utf16Length(text); length > ModTable::kMaxSerializedLength) {
        throw ScriptError(fmt::format("Mod table {} exceeded maximum size.  Found {} bytes, maximum is {}", keyForLog,
                                      length, ModTable::kMaxSerializedLength));
    }
    return text;
}

ModTable DeserializeModTable(std::string_view serialized) {
    FuzzSeeds::Keep("mod_data", serialized);
    return ReadTable(XmlUtility::Parse(serialized).Root(), 1);
}

}  // namespace quorvel
