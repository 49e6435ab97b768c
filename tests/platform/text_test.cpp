/*
 * Feeds literal bytes and wide strings to the text converters, comparers and number reader and
 * checks for exact results. A wchar_t is taken to hold a whole code point, so U+1F600 is one
 * element. Round trips stand beside malformed or unmappable input.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

using namespace ax;

TEST(AnsiText, EveryByteRoundTripsThroughWide) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::wstring wide = AnsiToWide(all);
    ASSERT_EQ(wide.size(), 256u);
    // Preset to the wrong answer, so WideToAnsi must clear the flag itself.
    bool lossy = true;
    EXPECT_EQ(WideToAnsi(wide, &lossy), all);
    EXPECT_FALSE(lossy);
}

TEST(AnsiText, MapsTheWindowsRangeAndMarksWhatItCannotShow) {
    EXPECT_EQ(AnsiToWide("\x80\x8a\x9f\xe9"), L"\u20ac\u0160\u0178\u00e9");
    bool lossy = false;
    // U+0394 has no byte in this code page and becomes a question mark; the euro sign returns to
    // 0x80.
    EXPECT_EQ(WideToAnsi(L"\u20ac\u0394x", &lossy), "\x80?x");
    EXPECT_TRUE(lossy);
}

TEST(Utf8Text, ConvertsBothWays) {
    const std::wstring wide = L"a\u00e9\u20ac\U0001F600";
    const std::string utf8 = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    EXPECT_EQ(WideToUtf8(wide), utf8);
    std::wstring back;
    ASSERT_TRUE(Utf8ToWide(utf8, back));
    EXPECT_EQ(back, wide);
}

TEST(Utf8Text, RejectsMalformedInput) {
    // In order: a cut-off sequence, an overlong slash, an encoded surrogate, a value past
    // U+10FFFF, a byte UTF-8 never uses, and a stray continuation byte.
    const char* bad[] = {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "a\x80"};
    for (const char* text : bad) {
        std::wstring out;
        EXPECT_FALSE(Utf8ToWide(text, out)) << text;
    }
    EXPECT_EQ(Utf8ToWideLossy("a\xffz"), L"a\ufffdz");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
}

TEST(Utf16Text, JoinsPairsAndKeepsLoneSurrogatesForAnExactRoundTrip) {
    // "A", U+1F600 as a pair, a lone high surrogate, "B", then an odd trailing byte.
    const std::string bytes("A\0\x3d\xd8\x00\xde\x00\xd8"
                            "B\0",
                            10);
    // Ten bytes make five units; D83D and DE00 join into U+1F600, leaving four characters. The
    // added x is half a unit and is dropped.
    const std::wstring wide = Utf16LeToWide(bytes + "x");
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[1], static_cast<wchar_t>(0x1F600));
    EXPECT_EQ(wide[2], static_cast<wchar_t>(0xD800));
    EXPECT_EQ(WideToUtf16Le(wide), bytes);
}

TEST(CaseFolding, ComparesLatinLettersWithoutRegardToCase) {
    EXPECT_TRUE(EqualsNoCase(L"Client", L"cLIENT"));
    EXPECT_TRUE(EqualsNoCase(L"FRAN\u00c7AIS", L"fran\u00e7ais"));
    EXPECT_TRUE(EqualsNoCase(L"\u0160\u0178", L"\u0161\u00ff"));
    EXPECT_FALSE(EqualsNoCase(L"\u00d7", L"\u00f7")); // multiply and divide signs are not a pair
    EXPECT_FALSE(EqualsNoCase(L"ab", L"abc"));
    EXPECT_TRUE(EqualsNoCaseAscii("XmL", "xml"));
    EXPECT_FALSE(EqualsNoCaseAscii("xml", "xm"));
}

TEST(Text, LeadingDecimalReadsOnlyADecimalNumber) {
    // An exponent counts when digits follow it: 2e1 is 20, 2e is 2. A second dot ends the number,
    // 0x10 stops at the x, and text with no number at its start gives 0.
    const std::pair<const wchar_t*, float> cases[] = {
        {L" 2.10-1", 2.1f}, {L"-3.5x", -3.5f}, {L"+.5", 0.5f}, {L"1.2.3", 1.2f},  {L"2e1", 20.0f},
        {L"2e", 2.0f},      {L"INF", 0.0f},    {L"nan", 0.0f}, {L"0x10", 0.0f}, {L"", 0.0f},
        {L"-", 0.0f},       {L".", 0.0f},      {L"V3.10", 0.0f},
    };
    for (const auto& [text, value] : cases)
        EXPECT_FLOAT_EQ(LeadingDecimal(text), value) << ax::WideToUtf8(text);
}
