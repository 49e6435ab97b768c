/*
 * Checks what SchemaReader reports about elements, their children, attributes and value limits,
 * first on the project's TER and SAT schemas, then on a small schema written for edge cases. Child
 * queries return text, while attribute and value queries leave their result in public members of
 * the reader, so a result has to be used before the next query replaces it. The edge schema shows
 * that declaration order and nesting decide the answers. A schema that cannot be loaded gives
 * empty answers instead of an error.
 */
#include "plans/SchemaReader.h"
#include "PlanTestSupport.h"

#include <gtest/gtest.h>

namespace plans {
namespace {

using namespace plans::test;

using Attributes = std::vector<std::pair<std::wstring, std::wstring>>;

// Pairs up the reader's two parallel vectors, so that a wrong name, a wrong value or a wrong order
// fails one comparison. The reader is not const because the query stores its result in it; the
// pairs are copies and survive the next query.
Attributes AttributesOf(SchemaReader& schema, const std::wstring& element) {
    schema.GetElementAttributes(element);
    Attributes out;
    // The index runs over the names, which relies on the reader keeping both vectors equally long.
    for (size_t i = 0; i < schema.AttributeNames.size(); ++i)
        out.emplace_back(schema.AttributeNames[i], schema.AttributeFixedValues[i]);
    return out;
}

TEST(SchemaReader, OurSchemasDeclareThePlanTree) {
    SchemaReader ter(Schema("TER"));
    // An empty description means the schema did not load, so the test stops here instead of
    // reporting a row of failed lookups.
    ASSERT_FALSE(ter.Description.empty());
    EXPECT_EQ(ter.GetRootName(), L"CHANNEL-SET");
    // A comma follows each name, the last one too, so empty text means no children.
    EXPECT_EQ(ter.GetChildElements(L"CHANNEL-SET"), L"HEADER,CHANNELS,");
    EXPECT_TRUE(ter.HasChildElement(L"CHANNEL-SET", L"HEADER"));
    EXPECT_FALSE(ter.HasChildElement(L"CHANNEL-SET", L"header"));
    EXPECT_EQ(ter.GetChildElements(L"HEADER"), L"LNB,TV,SIGNAL,");
    EXPECT_EQ(ter.GetChildElements(L"SIGNAL"),
              L"DVB-T,DVB-T2,DVB-C,DVB-C2,ATSC,J83-ANNEX-B,ISDB-T,DTMB,FM,ANALOGTER,OTHER,DAB,");
    EXPECT_EQ(ter.GetChildElements(L"DVB-T2"), L"BANDWIDTH,CODERATE,SPECTRALINVERSION,PLP,PROFILE,");
    EXPECT_EQ(ter.GetChildElements(L"LNB"), L"");
    // A single blank stands for an attribute without a fixed value. Only band has one, and it
    // tells the two schemas apart.
    EXPECT_EQ(AttributesOf(ter, L"CHANNEL-SET"), (Attributes{{L"name", L" "},
                                                             {L"date", L" "},
                                                             {L"version", L" "},
                                                             {L"equipment", L" "},
                                                             {L"band", L"TERRESTRIAL"}}));
    EXPECT_EQ(AttributesOf(ter, L"BANDWIDTH"), (Attributes{{L"value", L" "}, {L"units", L" "}}));
    EXPECT_EQ(AttributesOf(ter, L"CHANNEL"), (Attributes{{L"name", L" "}, {L"frequency", L" "}}));
    ter.GetElementValueInfo(L"SPECTRALINVERSION");
    EXPECT_EQ(ter.TypeRecord.ElementName, L"SPECTRALINVERSION");
    EXPECT_EQ(ter.TypeRecord.Enumeration, (std::vector<std::wstring>{L"ON", L"OFF"}));
    // Attribute value lists never become an element's text.
    ter.GetElementValueInfo(L"MODE");
    EXPECT_TRUE(ter.TypeRecord.Enumeration.empty());

    SchemaReader sat(Schema("SAT"));
    EXPECT_EQ(sat.GetChildElements(L"HEADER"), L"LNB,DISEQC,LNB-LOC-OSC,SIGNAL,");
    EXPECT_EQ(sat.GetChildElements(L"LNB-LOC-OSC"), L"BAND_KUKA,BAND_C,");
    EXPECT_EQ(sat.GetChildElements(L"CHANNEL"), L"LNB,SAT,DISEQC,SIGNAL,");
    EXPECT_EQ(sat.GetChildElements(L"DVB-S2"), L"SYMBOLRATE,CODERATE,SPECTRALINVERSION,CONSTELLATION,ISI,");
    EXPECT_EQ(AttributesOf(sat, L"CHANNEL-SET").back(),
              (std::pair<std::wstring, std::wstring>{L"band", L"SATELLITE"}));
    EXPECT_EQ(AttributesOf(sat, L"SAT"), (Attributes{{L"band", L" "}, {L"polarization", L" "}}));
}

TEST(SchemaReader, FollowsDeclarationOrderAndScope) {
    TempHome home;
    auto path = home.Root() / "edge.xsd";
    // EARLY follows its type and LATE precedes it; INNER is declared inside OUTER; A has an
    // attribute that is itself named OUTER, so a lookup that ignores the kind of declaration would
    // mix the two up.
    WriteText(path, R"(<?xml version="1.0"?>
<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema">
	<xs:complexType name="EarlyType">
		<xs:sequence><xs:element ref="A"/><xs:element name="B"/></xs:sequence>
	</xs:complexType>
	<xs:element name="EARLY" type="EarlyType"/>
	<xs:element name="LATE" type="LateType"/>
	<xs:complexType name="LateType">
		<xs:sequence><xs:element ref="A"/></xs:sequence>
	</xs:complexType>
	<xs:element name="OUTER">
		<xs:complexType>
			<xs:sequence>
				<xs:element name="INNER">
					<xs:complexType>
						<xs:sequence><xs:element ref="A"/></xs:sequence>
						<xs:attribute name="inner" fixed=" MHz "/>
					</xs:complexType>
				</xs:element>
			</xs:sequence>
			<xs:attribute name="units" fixed="MHz"/>
			<xs:attribute name="plain"/>
		</xs:complexType>
	</xs:element>
	<xs:element name="A">
		<xs:complexType><xs:attribute name="OUTER"/></xs:complexType>
	</xs:element>
	<xs:element name="SWITCH">
		<xs:simpleType><xs:restriction base="xs:string">
			<xs:enumeration value="ON"/><xs:enumeration value="OFF"/>
		</xs:restriction></xs:simpleType>
	</xs:element>
	<xs:element name="RATE">
		<xs:simpleType><xs:restriction base="xs:integer">
			<xs:minInclusive value="1000"/><xs:maxInclusive value="45000"/>
		</xs:restriction></xs:simpleType>
	</xs:element>
</xs:schema>
)");
    SchemaReader schema(ax::FromPath(path));
    // Children count whether they are referenced, like A, or declared in place, like B.
    EXPECT_EQ(schema.GetChildElements(L"EARLY"), L"A,B,");
    EXPECT_EQ(schema.GetChildElements(L"LATE"), L""); // its type comes after it
    EXPECT_EQ(AttributesOf(schema, L"EARLY"), Attributes{});
    EXPECT_EQ(schema.GetChildElements(L"OUTER"), L"INNER,");
    // INNER's attribute lies within OUTER's declaration but must not be credited to OUTER.
    EXPECT_EQ(AttributesOf(schema, L"OUTER"), (Attributes{{L"units", L"MHz"}, {L"plain", L" "}}));
    // Declared only inline: no children found, its attributes are.
    EXPECT_EQ(schema.GetChildElements(L"INNER"), L"");
    // Blanks around a fixed value are kept.
    EXPECT_EQ(AttributesOf(schema, L"INNER"), (Attributes{{L"inner", L" MHz "}}));
    schema.GetElementValueInfo(L"SWITCH");
    EXPECT_EQ(schema.TypeRecord.ElementName, L"SWITCH");
    EXPECT_EQ(schema.TypeRecord.Enumeration, (std::vector<std::wstring>{L"ON", L"OFF"}));
    schema.GetElementValueInfo(L"RATE");
    EXPECT_EQ(schema.TypeRecord.MinValue, L"1000");
    EXPECT_EQ(schema.TypeRecord.MaxValue, L"45000");
    // The values left by SWITCH must be gone once RATE has been queried.
    EXPECT_TRUE(schema.TypeRecord.Enumeration.empty());
    // An unknown element clears the record's name, so callers can tell it from the previous
    // answer.
    schema.GetElementValueInfo(L"NOWHERE");
    EXPECT_EQ(schema.TypeRecord.ElementName, L"");
    EXPECT_EQ(schema.GetElementInfo(L"NOWHERE"), L"");
    EXPECT_TRUE(schema.GetElementInfo(L"A").starts_with(L"ElementName:A,"));
    // A is referenced three times and declared once; references must not add entries.
    EXPECT_EQ(std::count(schema.ElementTypeNames.begin(), schema.ElementTypeNames.end(), L"A"), 1);
    EXPECT_NE(std::find(schema.ElementTypeTypes.begin(), schema.ElementTypeTypes.end(), L"EarlyType"),
              schema.ElementTypeTypes.end());

    SchemaReader missing(ax::FromPath(home.Root() / "missing.xsd"));
    EXPECT_EQ(missing.Description, L"");
    EXPECT_EQ(missing.GetChildElements(L"CHANNEL-SET"), L"");
    // Elements that are never closed have the same effect as a missing file.
    WriteText(path, "<xs:schema><xs:element name=\"X\">");
    EXPECT_EQ(SchemaReader(ax::FromPath(path)).Description, L"");
}

} // namespace
} // namespace plans
