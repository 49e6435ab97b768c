#pragma once
// How the monitor reads the equipment's measurement replies and builds its tuning command. Every function
// is pure: the page and the screens apply them to what the command layer returned.
#include <string>

namespace monitor {

// "NAK", "PROTXFF", "PROTXON" or nothing: the query failed (exact, case-sensitive).
bool IsFailedReply(const std::wstring& reply);
// The reply without the equipment's three-character echo.
std::wstring DropEcho(const std::wstring& reply);

// Reads a decimal number from the start of `text` as atof does (blanks, sign, digits, point, exponent;
// nothing readable gives 0), but independent of the locale.
double ReadNumber(const std::wstring& text);
// Reads an integer from the start of `text` as atoi does.
int ReadInteger(const std::wstring& text);

// The answer to "*?FR" (kHz) shown in MHz, "%.2f".
std::wstring FrequencyText(const std::wstring& answer);

// A signed value: character 0 a sign (or "!": no value), character 1 skipped, the number from character 2
// divided by `divisor`.
struct SignedValue {
    bool present = false; // false for "!"
    float value = 0;      // the number without its sign character
    std::wstring text;    // "---", or the sign character and "%.1f"
};
SignedValue ReadSignedValue(const std::wstring& answer, float divisor);
// The bar position of a level value: its whole part, cut to plus or minus 10^9 (far beyond any bar's range);
// 0 for no number.
int LevelPosition(float value);

// An error rate: sign, skipped character, mantissa in characters 2 to 4 (tenths), exponent letter at 4,
// exponent text from 5. An exponent text equal to `specialWord` gives `specialExponent`; any other is read
// as an integer plus one.
struct ErrorRate {
    bool present = false;
    int exponent = 0;
    std::wstring text;
};
ErrorRate ReadErrorRate(const std::wstring& answer, const std::wstring& specialWord = L"", int specialExponent = 0);

// The "*?PE" answer: the packet error count from its first nine characters, the elapsed time in ms from its
// last nine (a shorter answer gives both the whole answer).
struct PacketErrors {
    std::wstring count;
    std::wstring elapsed;
};
PacketErrors ReadPacketErrors(const std::wstring& answer);
// "%02d:%02d:%02d" of hours, minutes and seconds; hours are not wrapped.
std::wstring FormatElapsedTime(int milliseconds);

// The frequency field: empty, or a number of MHz above 0 that is at most 9999999 kHz.
bool IsFrequencyValid(const std::wstring& text);
// The tuning command of a valid, non-empty frequency field: "*FR" and the frequency in kHz, seven digits.
std::wstring TuningCommand(const std::wstring& text);

// The signal type of a "*?SA" reply: its last character as a digit (anything else reads 0).
int SignalTypeFromReply(const std::wstring& reply);
// Which analog screen a "*?FR" reply calls for; Ask: the equipment's spectrum analyser must tell ("*?EM3").
enum class AnalogScreen { Terrestrial, Satellite, Ask };
AnalogScreen AnalogScreenFor(const std::wstring& frequencyReply);

} // namespace monitor
