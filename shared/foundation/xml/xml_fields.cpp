/*
 * Puts written attributes and child elements into the order that an `XmlAttributeOrder` asks for.
 * While a list writes its record, `Wrote` notes the attributes that reached the element;
 * `PutInOrder` then sorts the notes and moves attributes and children to the end one by one. It
 * has to run after the list, since it knows the middle group from those notes alone.
 */
#include "shared/foundation/xml/xml_fields.hpp"

#include <algorithm>
#include <cctype>
#include <utility>

namespace quorvel {
namespace {

/// Compares as people sort names: letters without case, and runs of digits as the numbers they are.
bool NaturallyBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const std::size_t startA = i;
            const std::size_t startB = j;
            while (i < a.size() && isDigit(a[i])) {
                ++i;
            }
            while (j < b.size() && isDigit(b[j])) {
                ++j;
            }
            const std::string_view numberA = a.substr(startA, i - startA);
            const std::string_view numberB = b.substr(startB, j - startB);
            // A longer run of digits sorts behind a shorter one, so `Item9` comes before `Item10`.
            // No number is computed, so a long run cannot overflow.
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            continue;
        }
        const int lowerA = std::tolower(static_cast<unsigned char>(a[i++]));
        const int lowerB = std::tolower(static_cast<unsigned char>(b[j++]));
        if (lowerA != lowerB) {
            return lowerA < lowerB;
        }
    }
    // At least one name is used up here: `Slot` comes before `Slot2`, and equal names give false,
    // as a sort requires.
    return a.size() - i < b.size() - j;
}

}  // namespace

bool XmlFields::Present(const char* name) const {
    return _h.Xml().FindAttribute(name).has_value() || _h.Xml().FindChild(name).has_value();
}

void XmlFields::Wrote(const char* name) {
    // An absent optional leaves no attribute behind, so its name is not noted.
    if (IsWriting() && _h.Xml().FindAttribute(name)) {
        _written.emplace_back(name);
    }
}

void PutInOrder(const XmlFields& io, const XmlAttributeOrder& order) {
    const auto named = [](const std::vector<std::string_view>& names, std::string_view name) {
        return std::ranges::find(names, name) != names.end();
    };
    std::vector<std::string_view> middle;
    for (const std::string& name : io._written) {
        if (!named(order.First, name) && !named(order.Last, name)) {
            middle.push_back(name);
        }
    }
    // The swapped arguments give Z to A.
    std::ranges::stable_sort(middle, [](std::string_view a, std::string_view b) { return NaturallyBefore(b, a); });
    const XmlElement element = io._h.Xml();
    for (const std::vector<std::string_view>* names : {&order.First, &std::as_const(middle), &order.Last}) {
        for (const std::string_view name : *names) {
            // Each move goes to the very end, so walking the groups from front to back leaves them
            // in that order.
            element.MoveAttributeToEnd(std::string(name).c_str());
        }
    }
    for (const std::string_view name : order.Children) {
        element.MoveChildToEnd(std::string(name).c_str());
    }
}

}  // namespace quorvel
