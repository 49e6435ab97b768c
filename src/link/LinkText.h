#pragma once
// Text helpers of the equipment link: wire bytes, answer cleaning, echo
// dropping and the masking of access codes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace eqlink {

inline constexpr char kXon = 0x11;
inline constexpr char kXoff = 0x13;
inline constexpr char kAck = 0x06;
inline constexpr char kNak = 0x15;
inline constexpr char kCr = 0x0D;

// The program's text as the 8-bit bytes on the wire.
std::string ToWire(const std::wstring& text);
std::wstring FromWire(std::string_view bytes);
using ax::Trim;
// The command as a line on the wire: its bytes and CR.
std::string CommandLine(const std::wstring& command);

// The bytes up to the first NUL, every CR and XON removed.
std::wstring CleanAnswer(std::string_view bytes);
// The value after the echo: 3 characters for command type 0, 4 for any other;
// empty when nothing is left.
std::wstring DropEcho(const std::wstring& cleaned, int commandType);

// The check byte of a frame to the equipment, in the low byte: the bytes summed as signed 8-bit values,
// XOR 0xFF, plus 1, so that data and check byte add up to 0 modulo 256 ("abc" gives 0xDA).
int BlockChecksum(const uint8_t* data, size_t length);

// Service-mode access commands ("*" and four digits and "&", "*" and five
// digits, with or without "&") never reach the log: the command text of their
// log lines is left out.
bool IsAccessCode(const std::wstring& command);
// The command as a log line may show it: empty for an access code.
std::wstring Shown(const std::wstring& command);

} // namespace eqlink
