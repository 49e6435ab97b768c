#pragma once
// Answers questions about one XSD schema of the XML channel plans: which child elements an element has and in
// which order, which attributes it declares (with their fixed values), and which values it allows. The plan
// writer builds every file from these answers.
//
// The schema is read once, at construction, and each answer is kept; every answer is the one a fresh walk of
// the file would give.
// What the walks rely on: the prefix "xs"; elements whose children are asked for declared at the top level
// (or with a named top-level complex type declared earlier), their children listed by "name" or "ref" in
// their first compositor; attributes as "xs:attribute" children of the complex type that follows the
// declaration.
#include "foundation/XmlDocument.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace plans {

// The root element of every XML plan file the program writes.
inline constexpr wchar_t kPlanRootTag[] = L"CHANNEL-SET";

struct XsdTypeRecord {
    std::wstring ElementName;
    std::wstring MinValue;
    std::wstring MaxValue;
    std::vector<std::wstring> Enumeration;
};

class SchemaReader {
public:
    explicit SchemaReader(std::wstring schemaPath);

    // Empty when the schema could not be read: callers refuse to write with such a schema.
    std::wstring Description;
    XsdTypeRecord TypeRecord; // answer of the last GetElementValueInfo
    std::wstring SchemaPath;
    std::vector<std::wstring> ElementTypeNames, ElementTypeTypes;
    std::vector<std::wstring> AttributeNames, AttributeFixedValues; // answer of the last GetElementAttributes

    std::wstring GetRootName() const { return kPlanRootTag; }
    // The element's children in schema order, each followed by ","; empty when none were found.
    std::wstring GetChildElements(const std::wstring& element) const;
    bool HasChildElement(const std::wstring& parent, const std::wstring& child) const;
    // Fills AttributeNames and AttributeFixedValues (" " for an attribute without a fixed value).
    void GetElementAttributes(const std::wstring& element);
    // The Description record of the element; empty when none.
    std::wstring GetElementInfo(const std::wstring& element) const;
    // Fills TypeRecord from the element's record.
    void GetElementValueInfo(const std::wstring& element);

private:
    void BuildTypeMap();
    void BuildDescription();
    std::wstring FindElementInfo(const std::wstring& element) const;
    std::wstring TypeOf(const std::wstring& element) const;
    std::wstring ValueConstraint(const XmlTreeNode& simpleType) const;
    XmlTreeNode TopLevel(const wchar_t* kind, const std::wstring& name) const;

    // Answers already given; the schema does not change, so they stay true.
    mutable std::map<std::wstring, std::wstring> children_, info_;
    std::map<std::wstring, std::pair<std::vector<std::wstring>, std::vector<std::wstring>>> attributes_;

    XmlTreeNode document_;
    std::vector<XmlTreeNode> elements_; // every element of the schema in document order, "xs:schema" first
};

} // namespace plans
