#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/foundation/core/exceptions.hpp"

namespace pugi {
class xml_document;
struct xml_node_struct;
}  // namespace pugi

namespace quorvel {

/// Text that is not well-formed, as opposed to a document that lacks something.
class XmlParseError : public FormatError {
public:
    using FormatError::FormatError;
};

/// A handle to one element. It, and the views it hands out, are valid as long as the element's document lives.
class XmlElement {
public:
    std::string_view Name() const;

    std::optional<std::string_view> FindAttribute(const char* name) const;
    /// Throws when the attribute is missing.
    std::string_view Attribute(const char* name) const;
    /// Creates or replaces the attribute, with the value passed through `XmlUtility::ToXmlSafeString`.
    void SetAttribute(const char* name, std::string_view value) const;
    /// Every attribute, name and value, in the order of the document.
    std::vector<std::pair<std::string_view, std::string_view>> Attributes() const;
    /// Moves the attribute, if it is there, behind all the others.
    void MoveAttributeToEnd(const char* name) const;

    /// The first child element of that name.
    std::optional<XmlElement> FindChild(const char* name) const;
    /// Throws when there is no such child.
    XmlElement Child(const char* name) const;
    std::vector<XmlElement> Children() const;
    /// Appends an empty child element and returns it.
    XmlElement AddChild(const char* name) const;
    void RemoveChild(XmlElement child) const;
    /// Moves the first child of that name, if there is one, behind all the others.
    void MoveChildToEnd(const char* name) const;

    /// The text of all descendants, concatenated.
    std::string Text() const;
    /// Replaces the content, dropping the characters that XML cannot hold.
    void SetText(std::string_view text) const;

    /// The element as XML on one line.
    std::string ToString() const;
    std::string ToIndentedString() const;

private:
    friend class XmlDocument;
    explicit XmlElement(pugi::xml_node_struct* node) : _node(node) {}

    pugi::xml_node_struct* _node;
};

/// Owns a tree of elements with exactly one root.
class XmlDocument {
public:
    /// A document that holds just an empty root element.
    explicit XmlDocument(const char* rootName);
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;
    ~XmlDocument();

    /// Reads UTF-8 text. Document type declarations are skipped, so no entity they declare is ever expanded or
    /// fetched. The error never quotes the text: use this for secrets, and `XmlUtility::Parse` for everything else.
    static XmlDocument Parse(std::string_view xml);

    XmlElement Root() const;
    std::string ToString() const { return Root().ToString(); }

private:
    XmlDocument();

    std::unique_ptr<pugi::xml_document> _document;
};

}  // namespace quorvel
