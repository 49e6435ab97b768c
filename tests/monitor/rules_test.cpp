// The monitor's reading of measurement answers and its tuning command.
#include <gtest/gtest.h>

#include "monitor/MeasurementRules.h"

using namespace monitor;

// The field is in MHz and the command in kHz, padded to seven digits: 474.25 becomes 474250, then
// 0474250. An empty field is valid and stands for no tuning, so it has no command to compare.
TEST(TuningCommand, FrequencyFieldToCommand) {
    struct Case {
        const wchar_t* field;
        bool valid;
        const wchar_t* command; // for a valid, non-empty field
    };
    const Case cases[] = {
        {L"", true, nullptr},
        {L"0", false, nullptr},
        {L"15000", false, nullptr},
        {L"-5", false, nullptr},
        {L"abc", false, nullptr},
        {L"474.25", true, L"*FR0474250"},
        {L" 474.25 MHz", true, L"*FR0474250"},
        {L"1", true, L"*FR0001000"},
        {L"9999.999", true, L"*FR9999999"},
        {L"0.001", true, L"*FR0000001"},
        {L"100.1", true, L"*FR0100100"}, // not one kHz below
        {L"9999.9996", false, nullptr},  // would tune 10000000 kHz: eight digits where the unit has seven
        {L"10000", false, nullptr},
        {L"12000", false, nullptr},
        {L"14999.9", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(IsFrequencyValid(c.field), c.valid);
        if (c.command) {
            EXPECT_EQ(TuningCommand(c.field), c.command);
        }
    }
}

// A signed value keeps its first character as the sign, skips the second and scales the number
// after them. So 858250 read in tenths keeps 8, skips 5 and makes 8250 into 825.0, giving 8825.0,
// while "+ 235" gives +23.5. An answer with nothing to read counts as zero; one that starts with !
// has no value and shows dashes.
TEST(MeasurementAnswers, ValuesAndTheirTexts) {
    struct Case {
        const wchar_t* answer;
        const wchar_t* frequency;
        const wchar_t* tenths;
        const wchar_t* unscaled;
    };
    const Case cases[] = {
        {L"474000", L"474.00", L"4400.0", L"44000.0"},
        {L"858250", L"858.25", L"8825.0", L"88250.0"},
        {L"1234567", L"1234.57", L"13456.7", L"134567.0"},
        {L"+ 235", L"0.00", L"+23.5", L"+235.0"},
        {L"- 125", L"0.00", L"-12.5", L"-125.0"},
        {L"+x653dB", L"0.00", L"+65.3", L"+653.0"},
        {L"!", L"0.00", L"---", L"---"},
        {L"+", L"0.00", L"+0.0", L"+0.0"},
        {L"", L"0.00", L"0.0", L"0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        EXPECT_EQ(FrequencyText(c.answer), c.frequency);
        EXPECT_EQ(ReadSignedValue(c.answer, 10).text, c.tenths);
        EXPECT_EQ(ReadSignedValue(c.answer, 1).text, c.unscaled);
    }
    EXPECT_FLOAT_EQ(ReadSignedValue(L"- 120", 10).value, 12.0f); // the bar takes the value without its sign
    // The ! alone decides: digits after it do not make a value.
    EXPECT_FALSE(ReadSignedValue(L"!12", 10).present);
}

// The mantissa is shown with one digit before the point, so the exponent goes up by one: 25E-04 is
// 2.5E-3. A word such as QEF stands for its exponent as it is, without that step: 20EQEF with -4
// is 2.0E-4.
TEST(MeasurementAnswers, ErrorRates) {
    struct Case {
        const wchar_t* answer;
        const wchar_t* word;
        // The exponent the word stands for; it plays no part when the answer holds a number or
        // another word.
        int wordExponent;
        const wchar_t* text;
        int exponent;
    };
    const Case cases[] = {
        {L"+ 25E-04", L"QEF", -4, L"+2.5E-3", -3},
        {L"+ 23E-05", L"", 0, L"+2.3E-4", -4},
        {L"+ 20EQEF", L"QEF", -4, L"+2.0E-4", -4},
        {L"+ 20EQEF", L"", 0, L"+2.0E1", 1},     // an item without the word reads it as no number
        {L"+ 20Eqef", L"QEF", -4, L"+2.0E1", 1}, // the word is exact
        {L"+ 12ETOV", L"TOV", -6, L"+1.2E-6", -6},
        {L"+ 12E-10", L"QEF", -4, L"+1.2E-9", -9},
        {L"", L"QEF", -4, L"0.01", 1},
        {L"+", L"QEF", -4, L"+0.01", 1},
        {L"!5E-04", L"QEF", -4, L"---", 0},
        {L"+ 25E99999999999", L"", 0, L"+2.5E2147483647", 2147483647}, // beyond an int: the largest one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        const ErrorRate rate = ReadErrorRate(c.answer, c.word, c.wordExponent);
        EXPECT_EQ(rate.text, c.text);
        // An answer without a value has no exponent to compare, so the 0 in the row with ! is not
        // checked.
        if (rate.present) {
            EXPECT_EQ(rate.exponent, c.exponent);
        }
    }
}

TEST(MeasurementAnswers, PacketErrorsAndElapsedTime) {
    // Nine digits of count, then nine of milliseconds: 000000012 is 12 packets and 000065000 is 65
    // s. An answer too short for the second part gives zero time.
    const PacketErrors full = ReadPacketErrors(L"000000012000065000");
    EXPECT_EQ(full.count, L"12");
    EXPECT_EQ(full.elapsed, L"00:01:05");
    const PacketErrors shortAnswer = ReadPacketErrors(L"7");
    EXPECT_EQ(shortAnswer.count, L"7");
    EXPECT_EQ(shortAnswer.elapsed, L"00:00:00");
    // Hours are not folded into days and may take three digits.
    EXPECT_EQ(FormatElapsedTime(360000000), L"100:00:00");
    EXPECT_EQ(FormatElapsedTime(3723000), L"01:02:03");
}

TEST(Identification, SignalTypeAndAnalogScreen) {
    EXPECT_EQ(SignalTypeFromReply(L"*?SA5"), 5);
    // A letter where the digit belongs gives 0, the analog type.
    EXPECT_EQ(SignalTypeFromReply(L"*?SAx"), 0);
    EXPECT_EQ(SignalTypeFromReply(L"SA9"), 9);
    struct Case {
        const wchar_t* reply;
        AnalogScreen screen;
    };
    // Frequencies in kHz on both sides of each limit: from 950000 to 1000999 the frequency does
    // not settle the screen. One that is no number falls on the terrestrial side.
    const Case cases[] = {
        {L"FR:949999", AnalogScreen::Terrestrial}, {L"FR:950000", AnalogScreen::Ask},
        {L"FR:1000999", AnalogScreen::Ask},        {L"FR:1001000", AnalogScreen::Satellite},
        {L"FR:12000000", AnalogScreen::Satellite}, {L"FR:abc", AnalogScreen::Terrestrial},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        EXPECT_EQ(AnalogScreenFor(c.reply), c.screen);
    }
}
