#include "shared/foundation/xml/xml_document.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

#include "shared/foundation/core/exceptions.hpp"
#include "shared/foundation/xml/xml_utility.hpp"

namespace quorvel {
namespace {

bool IsElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

struct TextCollector final : pugi::xml_tree_walker {
    bool for_each(pugi::xml_node& node) override {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            Text += node.value();
        }
        return true;
    }

    std::string Text;
};

struct StringWriter final : pugi::xml_writer {
    void write(const void* data, std::size_t size) override { Text.append(static_cast<const char*>(data), size); }

    std::string Text;
};

std::string Print(pugi::xml_node node, unsigned format) {
    StringWriter writer;
    node.print(writer, "  ", format, pugi::encoding_utf8);
    return std::move(writer.Text);
}

}  // namespace

std::string_view XmlElement::Name() const {
    return pugi::xml_node(_node).name();
}

std::optional<std::string_view> XmlElement::FindAttribute(const char* name) const {
    const pugi::xml_attribute attribute = pugi::xml_node(_node).attribute(name);
    return attribute ? std::optional<std::string_view>(attribute.value()) : std::nullopt;
}

std::vector<std::pair<std::string_view, std::string_view>> XmlElement::Attributes() const {
    std::vector<std::pair<std::string_view, std::string_view>> attributes;
    for (const pugi::xml_attribute attribute : pugi::xml_node(_node).attributes()) {
        attributes.emplace_back(attribute.name(), attribute.value());
    }
    return attributes;
}

std::string_view XmlElement::Attribute(const char* name) const {
    if (const auto text = FindAttribute(name)) {
        return *text;
    }
    throw FormatError(fmt::format("No attribute {}", name));
}

void XmlElement::SetAttribute(const char* name, std::string_view value) const {
    pugi::xml_node node(_node);
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        attribute = node.append_attribute(name);
    }
    attribute.set_value(XmlUtility::ToXmlSafeString(std::string(value)).c_str());
}

void XmlElement::MoveAttributeToEnd(const char* name) const {
    pugi::xml_node node(_node);
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute) {
        return;
    }
    const std::string value = attribute.value();
    node.remove_attribute(attribute);
    node.append_attribute(name).set_value(value.c_str());
}

void XmlElement::MoveChildToEnd(const char* name) const {
    pugi::xml_node node(_node);
    if (const pugi::xml_node child = node.child(name)) {
        node.append_move(child);
    }
}

std::optional<XmlElement> XmlElement::FindChild(const char* name) const {
    const pugi::xml_node child = pugi::xml_node(_node).child(name);
    return child ? std::optional(XmlElement(child.internal_object())) : std::nullopt;
}

XmlElement XmlElement::Child(const char* name) const {
    if (const auto child = FindChild(name)) {
        return *child;
    }
    throw FormatError(fmt::format("No element {}", name));
}

std::vector<XmlElement> XmlElement::Children() const {
    std::vector<XmlElement> children;
    for (const pugi::xml_node child : pugi::xml_node(_node).children()) {
        if (IsElement(child)) {
            children.push_back(XmlElement(child.internal_object()));
        }
    }
    return children;
}

XmlElement XmlElement::AddChild(const char* name) const {
    return XmlElement(pugi::xml_node(_node).append_child(name).internal_object());
}

void XmlElement::RemoveChild(XmlElement child) const {
    pugi::xml_node(_node).remove_child(pugi::xml_node(child._node));
}

std::string XmlElement::Text() const {
    TextCollector collector;
    pugi::xml_node(_node).traverse(collector);
    return std::move(collector.Text);
}

void XmlElement::SetText(std::string_view text) const {
    pugi::xml_node node(_node);
    node.remove_children();
    node.text().set(XmlUtility::ToXmlSafeString(std::string(text)).c_str());
}

std::string XmlElement::ToString() const {
    return Print(pugi::xml_node(_node), pugi::format_raw);
}

std::string XmlElement::ToIndentedString() const {
    return Print(pugi::xml_node(_node), pugi::format_indent);
}

XmlDocument::XmlDocument() : _document(std::make_unique<pugi::xml_document>()) {}

XmlDocument::XmlDocument(const char* rootName) : XmlDocument() {
    _document->append_child(rootName);
}

XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;
XmlDocument::~XmlDocument() = default;

XmlDocument XmlDocument::Parse(std::string_view xml) {
    const auto failure = [](std::string_view reason) {
        return XmlParseError(fmt::format("Could not parse xml\n{}", reason));
    };

    // As a fragment, stray text beside the root is kept, so that it can be refused below.
    XmlDocument result;
    const pugi::xml_parse_result parsed = result._document->load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed) {
        throw failure(fmt::format("{} at offset {}", parsed.description(), parsed.offset));
    }
    const pugi::xml_node root = result._document->first_child();
    if (!IsElement(root) || root.next_sibling()) {
        throw failure("Expected exactly one root element");
    }
    return result;
}

XmlElement XmlDocument::Root() const {
    return XmlElement(_document->first_child().internal_object());
}

}  // namespace quorvel
