/*
 * Loads an XML schema file and answers questions about the elements it declares: type, children,
 * attributes and value limits. The constructor flattens the tree into elements_ in document order,
 * parents before their children, and the scans below depend on that order. From it BuildTypeMap
 * fills two parallel lists and BuildDescription writes one text, Description, which
 * FindElementInfo and GetElementValueInfo later take apart at '#', '&' and ','. Child lists,
 * attribute lists and records are cached per element name. GetElementAttributes and
 * GetElementValueInfo leave their results in members that the next call overwrites.
 */
#include "plans/SchemaReader.h"

#include "plans/PlanText.h"
#include "platform/Text.h"

#include <functional>
#include <sstream>

namespace plans {

namespace {

std::wstring NameOf(const XmlTreeNode& node) {
    const wchar_t* name = node.GetName();
    return name ? name : L"";
}

// An absent attribute and one that is present but empty both give empty text, so callers cannot
// tell them apart. Names compare with case.
std::wstring Attribute(const XmlTreeNode& node, const wchar_t* name) {
    for (int i = 0; i < node.AttributeCount(); ++i)
        if (std::wstring_view(node.GetAttributeName(i)) == name) {
            const wchar_t* value = node.GetAttributeValue(i);
            return value ? value : L"";
        }
    return L"";
}

// The "name" of a declaration, else its "ref".
std::wstring DeclaredName(const XmlTreeNode& node) {
    std::wstring name = Attribute(node, L"name");
    return name.empty() ? Attribute(node, L"ref") : name;
}

// A direct child of xs:schema is a top-level declaration; the scans over elements_ use this to see
// where one declaration ends and the next begins.
bool ParentIsSchema(const XmlTreeNode& node) {
    return ax::EqualsNoCase(NameOf(node.GetParentNode()), L"xs:schema");
}

bool IsCompositor(const std::wstring& name) {
    return ax::EqualsNoCase(name, L"xs:choice") || ax::EqualsNoCase(name, L"xs:all") ||
           ax::EqualsNoCase(name, L"xs:sequence");
}

// Empty pieces inside the text are kept, but nothing follows a closing separator: "A,B," gives A
// and B, while "#x" split at '#' gives an empty piece and x. Callers therefore skip empty pieces.
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    std::wstring piece;
    std::wistringstream in(text);
    while (std::getline(in, piece, separator))
        pieces.push_back(piece);
    return pieces;
}

} // namespace

SchemaReader::SchemaReader(std::wstring schemaPath) : SchemaPath(std::move(schemaPath)) {
    XmlParseResult result;
    document_ = XmlTreeNode::ReadFile(SchemaPath, nullptr, &result);
    if (document_.IsEmpty() || result.error != eXmlNoError) return; // not well-formed
    std::function<void(const XmlTreeNode&)> walk = [&](const XmlTreeNode& node) {
        elements_.push_back(node);
        for (int i = 0; i < node.ChildCount(); ++i)
            walk(node.GetChildNode(i));
    };
    // Handles both shapes of result: the root element itself, or a node around it, in which case
    // each child that is not a declaration is walked.
    if (document_.GetName() && !document_.IsDeclaration()) {
        walk(document_);
    } else {
        for (int i = 0; i < document_.ChildCount(); ++i)
            if (!document_.GetChildNode(i).IsDeclaration()) walk(document_.GetChildNode(i));
    }
    // Without xs:schema as the first element the list is emptied and nothing is built, so later
    // lookups find nothing.
    if (elements_.empty() || NameOf(elements_.front()) != L"xs:schema") {
        elements_.clear();
        return;
    }
    BuildTypeMap();
    BuildDescription();
}

// Takes element declarations at every depth, not just top-level ones. "*" marks a declaration
// without a type attribute, such as one with an inline type or a ref. Only an equal pair of name
// and type counts as known, so one name may be listed with several types.
void SchemaReader::BuildTypeMap() {
    for (const auto& node : elements_) {
        if (!ax::EqualsNoCase(NameOf(node), L"xs:element")) continue;
        std::wstring name = DeclaredName(node), type = Attribute(node, L"type");
        if (type.empty()) type = L"*";
        if (name.empty() || type == L"xs:anyType" || type == L"EmptyNodeType") continue;
        bool known = false;
        for (size_t k = 0; k < ElementTypeNames.size() && !known; ++k)
            known = ElementTypeNames[k] == name && ElementTypeTypes[k] == type;
        if (!known) {
            ElementTypeNames.push_back(name);
            ElementTypeTypes.push_back(type);
        }
    }
}

// The first listed type other than "*" wins, so an untyped reference met earlier does not hide a
// typed declaration of the same name.
std::wstring SchemaReader::TypeOf(const std::wstring& element) const {
    for (size_t k = 0; k < ElementTypeNames.size(); ++k)
        if (ElementTypeNames[k] == element && ElementTypeTypes[k] != L"*") return ElementTypeTypes[k];
    return L"";
}

// Returns the child names with a comma after each, such as "Name,Band,". A top-level declaration
// matches by the element's own name or by the name of its type, and the next compositor in
// document order supplies the children.
std::wstring SchemaReader::GetChildElements(const std::wstring& element) const {
    auto known = children_.find(element);
    if (known != children_.end()) return known->second;
    // The entry is made before the scan, so an element without children is cached as empty text
    // and not searched for again.
    std::wstring& result = children_[element];
    bool found = false;
    std::wstring type = TypeOf(element);
    for (const auto& node : elements_) {
        if (ParentIsSchema(node)) {
            // Reaching the next top-level node with found still set means the matched declaration
            // held no compositor; stopping here avoids taking one from its neighbour.
            if (found) break;
            std::wstring name = Attribute(node, L"name");
            // type is empty when none is known; requiring a non-empty name keeps unnamed top-level
            // nodes from matching it.
            if (!name.empty() && (name == element || name == type)) found = true;
        }
        if (found && IsCompositor(NameOf(node))) {
            for (int i = 0; i < node.ChildCount(); ++i) {
                XmlTreeNode child = node.GetChildNode(i);
                if (NameOf(child) != L"xs:element") continue;
                for (int a = 0; a < child.AttributeCount(); ++a) {
                    std::wstring_view attribute = child.GetAttributeName(a);
                    const wchar_t* value = child.GetAttributeValue(a);
                    if ((attribute == L"name" || attribute == L"ref") && value)
                        result += value + std::wstring(L",");
                }
            }
            // Limits the match to its outermost compositor, as parents come first in elements_;
            // compositors nested inside it are passed over.
            found = false;
        }
    }
    return result;
}

// Compares whole pieces with case, so "Band" is not found in "BandList,".
bool SchemaReader::HasChildElement(const std::wstring& parent, const std::wstring& child) const {
    for (const auto& piece : Split(GetChildElements(parent), L','))
        if (!piece.empty() && piece == child) return true;
    return false;
}

// Fills AttributeNames and AttributeFixedValues in step: index i in both is one attribute, and a
// single blank stands for no fixed value. The name may match at any depth, and the next
// xs:complexType from there on supplies the attributes.
void SchemaReader::GetElementAttributes(const std::wstring& element) {
    auto known = attributes_.find(element);
    if (known != attributes_.end()) {
        AttributeNames = known->second.first;
        AttributeFixedValues = known->second.second;
        return;
    }
    AttributeNames.clear();
    AttributeFixedValues.clear();
    bool found = false, reached = false;
    for (const auto& node : elements_) {
        // reached stays set after found is cleared, so the scan stops at the next top-level node
        // whether or not a complex type turned up.
        if (reached && ParentIsSchema(node)) break;
        if (Attribute(node, L"name") == element) found = reached = true;
        if (found && ax::EqualsNoCase(NameOf(node), L"xs:complexType")) {
            for (int i = 0; i < node.ChildCount(); ++i) {
                XmlTreeNode child = node.GetChildNode(i);
                if (NameOf(child) != L"xs:attribute") continue;
                std::wstring fixed = Attribute(child, L"fixed");
                AttributeNames.push_back(Attribute(child, L"name"));
                AttributeFixedValues.push_back(fixed.empty() ? L" " : fixed);
            }
            found = false;
        }
    }
    attributes_[element] = {AttributeNames, AttributeFixedValues};
}

XmlTreeNode SchemaReader::TopLevel(const wchar_t* kind, const std::wstring& name) const {
    for (const auto& node : elements_)
        if (ParentIsSchema(node) && NameOf(node) == kind && Attribute(node, L"name") == name) return node;
    return {};
}

// ",Enumeration:a,b" for an enumeration, ",ElementValue:min-max" for bounds, empty otherwise.
std::wstring SchemaReader::ValueConstraint(const XmlTreeNode& simpleType) const {
    XmlTreeNode restriction = simpleType.GetChildNodeByName(L"xs:restriction");
    if (restriction.IsEmpty()) return L"";
    std::wstring enumeration, low, high;
    for (int i = 0; i < restriction.ChildCount(); ++i) {
        XmlTreeNode facet = restriction.GetChildNode(i);
        std::wstring facetName = NameOf(facet), value = Attribute(facet, L"value");
        if (facetName == L"xs:enumeration")
            enumeration += (enumeration.empty() ? L",Enumeration:" : L",") + value;
        else if (facetName == L"xs:minInclusive" || facetName == L"xs:minExclusive" ||
                 facetName == L"xs:minLength")
            low = std::to_wstring(LeadingInt(value));
        else if (facetName == L"xs:maxInclusive" || facetName == L"xs:maxExclusive" ||
                 facetName == L"xs:maxLength")
            high = std::to_wstring(LeadingInt(value));
    }
    // Listed values take precedence; bounds in the same restriction are then left out.
    if (!enumeration.empty()) return enumeration;
    if (low.empty() && high.empty()) return L"";
    // A missing bound is written as 0: a lone xs:maxInclusive of 75000 gives
    // ",ElementValue:0-75000".
    return L",ElementValue:" + (low.empty() ? L"0" : low) + L"-" + (high.empty() ? L"0" : high);
}

// One record per top-level element: "#ElementName:name" with its other attributes ("type=..."), its own
// attributes and value constraint, then an entry per compositor ("&SubElement:...,ParentElement:name") and
// per nested declaration with attributes ("&Attributes:...,Element:nested").
void SchemaReader::BuildDescription() {
    for (const auto& node : elements_) {
        if (!ParentIsSchema(node) || NameOf(node) != L"xs:element") continue;
        std::wstring name = DeclaredName(node);
        if (name.empty()) continue;
        std::wstring record = L"#ElementName:" + name;
        for (int a = 0; a < node.AttributeCount(); ++a) {
            std::wstring_view attribute = node.GetAttributeName(a);
            if (attribute == L"name" || attribute == L"ref") continue;
            const wchar_t* value = node.GetAttributeValue(a);
            record += L"," + std::wstring(attribute) + L"=" + (value ? value : L"");
        }
        XmlTreeNode complexType = node.GetChildNodeByName(L"xs:complexType");
        std::wstring type = Attribute(node, L"type");
        // An inline complex type wins; the named type is looked up among the top-level
        // declarations only without one.
        if (complexType.IsEmpty() && !type.empty()) complexType = TopLevel(L"xs:complexType", type);
        std::wstring entries;
        if (!complexType.IsEmpty()) {
            std::wstring attributes;
            for (int i = 0; i < complexType.ChildCount(); ++i) {
                XmlTreeNode child = complexType.GetChildNode(i);
                std::wstring childName = NameOf(child);
                if (childName == L"xs:attribute") {
                    attributes +=
                        (attributes.empty() ? L",MainElementAttributes:" : L",") + Attribute(child, L"name");
                } else if (IsCompositor(childName)) {
                    std::wstring subElements;
                    for (int k = 0; k < child.ChildCount(); ++k) {
                        XmlTreeNode sub = child.GetChildNode(k);
                        if (NameOf(sub) != L"xs:element") continue;
                        subElements +=
                            (subElements.empty() ? L"&SubElement:" : L",SubElement:") + DeclaredName(sub);
                        XmlTreeNode nested = sub.GetChildNodeByName(L"xs:complexType");
                        std::wstring nestedAttributes;
                        for (int n = 0; n < nested.ChildCount(); ++n)
                            if (NameOf(nested.GetChildNode(n)) == L"xs:attribute")
                                nestedAttributes += (nestedAttributes.empty() ? L"&Attributes:" : L",") +
                                                    Attribute(nested.GetChildNode(n), L"name");
                        if (!nestedAttributes.empty())
                            entries += nestedAttributes + L",Element:" + DeclaredName(sub);
                    }
                    // The child list goes in front of the nested attribute entries. For Plan with
                    // children Name and Band, where Band has an inline type with attribute id,
                    // this gives
                    // "&SubElement:Name,SubElement:Band,ParentElement:Plan&Attributes:id,Element:Band".
                    if (!subElements.empty()) entries = subElements + L",ParentElement:" + name + entries;
                }
            }
            record += attributes;
        }
        XmlTreeNode simpleType = node.GetChildNodeByName(L"xs:simpleType");
        if (simpleType.IsEmpty() && !type.empty()) simpleType = TopLevel(L"xs:simpleType", type);
        // The constraint must come last in the record's first entry, before any '&'.
        // GetElementValueInfo reads only the entry holding "ElementName:", and once an enumeration
        // has begun it takes the fields without a key that follow as further values.
        record += ValueConstraint(simpleType);
        Description += record + entries;
    }
}

// Misses are cached as well. The cache holds good only while Description stays as the constructor
// built it.
std::wstring SchemaReader::GetElementInfo(const std::wstring& element) const {
    auto known = info_.find(element);
    if (known != info_.end()) return known->second;
    return info_[element] = FindElementInfo(element);
}

// Returns the first matching record without its '#'. An element also matches through an "Element:"
// field, so Band declared with attributes inside Plan yields Plan's record.
std::wstring SchemaReader::FindElementInfo(const std::wstring& element) const {
    for (const auto& record : Split(Description, L'#')) {
        if (record.empty()) continue;
        for (const auto& entry : Split(record, L'&')) {
            // A quick filter that lets too much through: "SubElement:Band" and
            // "ParentElement:Band" also contain "Element:Band". The starts_with test below turns
            // those away, and comparing the whole rest of the field keeps "Ban" from matching
            // "Band".
            if (!Contains(entry, L"ElementName:" + element) && !Contains(entry, L"Element:" + element))
                continue;
            for (const auto& field : Split(entry, L',')) {
                for (std::wstring_view key : {L"ElementName:", L"Element:"})
                    if (field.starts_with(key) && ax::EqualsNoCase(field.substr(key.size()), element))
                        return record;
            }
        }
    }
    return L"";
}

// Replaces TypeRecord as a whole, so an element without a record leaves it in its default state.
// Limits stay text: "ElementValue:0-75000" gives MinValue "0" and MaxValue "75000".
void SchemaReader::GetElementValueInfo(const std::wstring& element) {
    TypeRecord = {};
    for (const auto& entry : Split(GetElementInfo(element), L'&')) {
        if (entry.empty() || !Contains(entry, L"ElementName:")) continue;
        bool enumeration = false;
        for (std::wstring field : Split(entry, L',')) {
            if (field.empty()) continue;
            if (Contains(field, L"ElementName:")) {
                TypeRecord.ElementName = ReplaceAll(field, L"ElementName:", L"");
                enumeration = false;
                continue;
            }
            if (Contains(field, L"ElementValue:")) {
                enumeration = false;
                field = ReplaceAll(field, L"ElementValue:", L"");
                auto bounds = Split(field, L'-');
                if (!bounds.empty()) TypeRecord.MinValue = bounds[0];
                if (bounds.size() > 1) TypeRecord.MaxValue = bounds[1];
                continue;
            }
            if (Contains(field, L"Enumeration:")) {
                field = ReplaceAll(field, L"Enumeration:", L"");
                enumeration = true;
            }
            // Only the first value carries the key: "Enumeration:QPSK,8PSK" arrives as two fields,
            // and the flag lets the bare "8PSK" through. Fields such as "type=..." come before the
            // flag is set and are ignored.
            if (enumeration && !field.empty()) TypeRecord.Enumeration.push_back(field);
        }
    }
}

} // namespace plans
