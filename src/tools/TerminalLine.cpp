/*
 * Gathers received bytes into lines and makes them displayable: Add takes bytes until it returns
 * true, Take hands the line over, and VisibleTerminalText replaces four control codes with
 * symbols.
 */
#include "tools/TerminalLine.h"

#include "platform/Text.h"

#include <utility>

namespace {
constexpr char kXon = 0x11;
} // namespace

bool TerminalLineBuilder::Add(char byte) {
    bool complete;
    // A received CR LF ends two lines, the second being just a line end.
    if (byte == '\r' || byte == '\n') {
        m_line += '\r';
        // After 1021 characters the CR makes 1022 and the LF still fits; after 1022 the CR makes
        // 1023 and the LF is left out.
        if (m_line.size() < kLineBytes - 1) m_line += '\n';
        complete = true;
    } else {
        m_line += byte;
        complete = m_line.size() > kLineBytes;
    }
    return complete || byte == kXon;
}

std::string TerminalLineBuilder::Take() {
    return std::exchange(m_line, {});
}

std::wstring VisibleTerminalText(const std::string& line) {
    std::wstring text = ax::AnsiToWide(line.substr(0, line.find('\0')));
    for (wchar_t& c : text) {
        switch (c) {
        case 0x06: c = 0x2660; break;
        case 0x11: c = 0x25C0; break;
        case 0x13: c = 0x203C; break;
        case 0x15: c = 0x00A7; break;
        default: break;
        }
    }
    return text;
}
