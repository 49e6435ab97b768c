/*
 * Turns the text answers of a measuring unit into values and display texts, and a typed frequency
 * into a tuning command. The answer readers pick fields by character position and pass them to
 * ReadNumber or ReadInteger, which stop at the first character that does not fit and give 0
 * without digits. A short answer therefore yields zeros or missing characters instead of an
 * exception. No state is kept between calls.
 */
#include "monitor/MeasurementRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwctype>

namespace monitor {

namespace {

std::wstring Format(const wchar_t* format, double value) {
    wchar_t buffer[64];
    std::swprintf(buffer, 64, format, value);
    return buffer;
}

// substr throws when the position lies beyond the end; a cut-off answer gives an empty text here
// instead.
std::wstring From(const std::wstring& text, size_t position) {
    return position < text.size() ? text.substr(position) : std::wstring();
}

std::wstring CharAt(const std::wstring& text, size_t position) {
    return position < text.size() ? text.substr(position, 1) : std::wstring();
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

} // namespace

bool IsFailedReply(const std::wstring& reply) {
    return reply.empty() || reply == L"NAK" || reply == L"PROTXFF" || reply == L"PROTXON";
}

// The echo is the first three characters; a reply of three or fewer leaves nothing.
std::wstring DropEcho(const std::wstring& reply) { return From(reply, 3); }

// Parses by hand, so the decimal sign is a point under any locale. Text after the number is
// ignored: "-12.5 dB" reads as -12.5.
double ReadNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    double value = 0;
    bool digits = false;
    for (; i < text.size() && IsDigit(text[i]); ++i, digits = true) value = value * 10 + (text[i] - L'0');
    if (i < text.size() && text[i] == L'.') {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, scale /= 10, digits = true) value += (text[i] - L'0') * scale;
    }
    if (!digits) return 0;
    // An exponent counts only when digits follow it ("23E" reads as 23).
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-')) negativeExponent = text[j++] == L'-';
        // Zero stays zero whatever the exponent (a product of zero and infinity would be no number).
        if (j < text.size() && IsDigit(text[j]) && value != 0 && std::isfinite(value)) {
            int exponent = 0;
            // The cap at 400 keeps the int from overflowing and is already beyond the range of a
            // double.
            for (; j < text.size() && IsDigit(text[j]); ++j) exponent = std::min(exponent * 10 + (text[j] - L'0'), 400);
            value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    return negative ? -value : value;
}

int ReadInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    long long value = 0;
    // Capped at 2^31 on each step, so a long run of digits cannot overflow; the last line then
    // fits the signed result into an int.
    for (; i < text.size() && IsDigit(text[i]); ++i) value = std::min(value * 10 + (text[i] - L'0'), 1LL << 31);
    value = negative ? -value : value;
    return static_cast<int>(std::max<long long>(std::min<long long>(value, INT32_MAX), INT32_MIN));
}

std::wstring FrequencyText(const std::wstring& answer) {
    // The answer is in kHz and the text in MHz: "0100100" gives "100.10".
    return Format(L"%.2f", static_cast<float>(ReadNumber(answer)) / 1000.0f);
}

SignedValue ReadSignedValue(const std::wstring& answer, float divisor) {
    SignedValue result;
    if (!answer.empty() && answer[0] == L'!') {
        result.text = L"---";
        return result;
    }
    result.present = true;
    // The number starts at the third character. With a divisor of 10, "-0453" gives the text
    // "-45.3" but the value 45.3: the sign goes into the text only.
    result.value = static_cast<float>(ReadNumber(From(answer, 2))) / divisor;
    result.text = CharAt(answer, 0) + Format(L"%.1f", result.value);
    return result;
}

int LevelPosition(float value) {
    // Converting a NaN or a float outside the int range is undefined, so both are caught before
    // the cast.
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -1e9f, 1e9f));
}

ErrorRate ReadErrorRate(const std::wstring& answer, const std::wstring& specialWord, int specialExponent) {
    ErrorRate result;
    if (!answer.empty() && answer[0] == L'!') {
        result.text = L"---";
        return result;
    }
    result.present = true;
    // The mantissa is in tenths, so the exponent grows by one to match: "<023E-05" is 23E-5 and
    // shows as "<2.3E-4".
    const float mantissa = static_cast<float>(ReadNumber(answer.size() > 2 ? answer.substr(2, 3) : L"")) / 10.0f;
    // A text equal to specialWord takes specialExponent as it stands, without the added one. An
    // empty specialWord turns this off, so a missing exponent does not match it.
    const std::wstring exponentText = From(answer, 5);
    // The largest exponent text stays the largest exponent rather than overflowing.
    result.exponent = !specialWord.empty() && exponentText == specialWord
                          ? specialExponent
                          : static_cast<int>(std::min<long long>(ReadInteger(exponentText) + 1LL, INT32_MAX));
    result.text = CharAt(answer, 0) + Format(L"%.1f", mantissa) + CharAt(answer, 4) +
                  std::to_wstring(result.exponent);
    return result;
}

PacketErrors ReadPacketErrors(const std::wstring& answer) {
    // The first nine characters are the count, the last nine the time in milliseconds:
    // "000000012000065000" gives 12 and "00:01:05". Below nine characters, size() - 9 would wrap
    // around.
    const bool whole = answer.size() < 9;
    const int count = ReadInteger(whole ? answer : answer.substr(0, 9));
    const int elapsed = ReadInteger(whole ? answer : answer.substr(answer.size() - 9));
    return {std::to_wstring(count), FormatElapsedTime(elapsed)};
}

std::wstring FormatElapsedTime(int milliseconds) {
    // Part seconds are dropped: 3725000 gives 3725 seconds and "01:02:05". Hours are not wrapped
    // into days and may take three digits.
    const int seconds = milliseconds / 1000;
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 - 60 * hours;
    const int secs = seconds - 3600 * hours - 60 * minutes;
    wchar_t buffer[48];
    std::swprintf(buffer, 48, L"%02d:%02d:%02d", hours, minutes, secs);
    return buffer;
}

namespace {

// Rounded to the nearest kHz, so that 100.1 MHz tunes 100100 kHz and not one kHz below.
long long TunedKHz(const std::wstring& text) {
    return std::llround(ReadNumber(text) * 1000);
}

} // namespace

bool IsFrequencyValid(const std::wstring& text) {
    // An empty field passes, so a caller has to treat it apart before building a tuning command.
    if (text.empty()) return true;
    // The unit's frequency field holds seven digits of kHz: from 10000 MHz on it would tune another frequency.
    return ReadNumber(text) > 0 && TunedKHz(text) <= 9999999;
}

std::wstring TuningCommand(const std::wstring& text) {
    std::wstring kHz = std::to_wstring(TunedKHz(text));
    // "100.1" becomes "*FR0100100". Longer numbers are not cut, so the text must have passed
    // IsFrequencyValid.
    if (kHz.size() < 7) kHz.insert(0, 7 - kHz.size(), L'0');
    return L"*FR" + kHz;
}

int SignalTypeFromReply(const std::wstring& reply) {
    // Only the last character counts; an empty reply or a last character that is no digit gives
    // type 0.
    const wchar_t last = reply.empty() ? L'0' : reply.back();
    return IsDigit(last) ? last - L'0' : 0;
}

AnalogScreen AnalogScreenFor(const std::wstring& frequencyReply) {
    const std::wstring answer = DropEcho(frequencyReply);
    unsigned long long kHz = 0;
    // The bound stops the loop at twelve significant digits, long before the number could
    // overflow.
    for (size_t i = 0; i < answer.size() && IsDigit(answer[i]) && kHz < 100000000000ULL; ++i)
        kHz = kHz * 10 + (answer[i] - L'0');
    // Whole MHz decide: 949999 kHz is still Terrestrial, while 950000 to 1000999 kHz gives Ask. An
    // answer without digits reads as 0 and so as Terrestrial.
    const unsigned long long mhz = kHz / 1000;
    if (mhz > 1000) return AnalogScreen::Satellite;
    if (mhz < 950) return AnalogScreen::Terrestrial;
    return AnalogScreen::Ask;
}

} // namespace monitor
