#pragma once
// How the terminal cuts what the equipment sends into lines and shows the protocol's control bytes.
#include <string>

// Collects received bytes into one line. Each CR or LF ends a line and is shown as CR LF (the LF only while
// the line has room); a line that grows past 1024 bytes ends there; an XON byte ends the line it joins.
class TerminalLineBuilder {
public:
    static constexpr size_t kLineBytes = 1024;

    // Adds one byte; true when the line is complete (Take it then).
    bool Add(char byte);
    // The collected line, emptying the builder.
    std::string Take();
    bool Empty() const { return m_line.empty(); }

private:
    std::string m_line;
};

// The line as text (the 8-bit code page, up to a NUL), with ACK, XON, XOFF and NAK made visible.
std::wstring VisibleTerminalText(const std::string& line);
