// Feeds arbitrary bytes as what the equipment sends to the terminal. Cut into lines, they lose nothing and gain
// nothing but the LF that a line end is shown with; each line ends as a line may end (a CR or LF, an XON, or
// the length limit) and the LF follows a line end only while the line stays below the limit. The shown text
// has one character for each byte up to a NUL, and no protocol control byte left unseen.
#include "FuzzCheck.h"
#include "tools/TerminalLine.h"

#include <cstdint>
#include <string>

namespace {

using ax::fuzz::Check;

bool IsLineEnd(char byte) {
    return byte == '\r' || byte == '\n';
}

// The line without the LF that showing its end added; checks how the line ended on `byte`.
std::string Received(const std::string& line, char byte) {
    constexpr size_t kLimit = TerminalLineBuilder::kLineBytes;
    Check(!line.empty() && line.size() <= kLimit + 1);
    if (!IsLineEnd(byte)) {
        Check(line.back() == byte && (byte == 0x11 || line.size() == kLimit + 1));
        return line;
    }
    const bool withLf = line.back() == '\n';
    const std::string kept = withLf ? line.substr(0, line.size() - 1) : line;
    Check(kept.back() == '\r');
    Check(withLf == (kept.size() + 1 < kLimit));
    return kept;
}

void CheckShown(const std::string& line) {
    const std::wstring text = VisibleTerminalText(line);
    Check(text.size() == std::min(line.find('\0'), line.size()));
    Check(text.find_first_of(L"\x06\x11\x13\x15") == std::wstring::npos);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TerminalLineBuilder builder;
    std::string received, expected;
    for (size_t i = 0; i < size; ++i) {
        const char byte = static_cast<char>(data[i]);
        expected += IsLineEnd(byte) ? '\r' : byte;
        if (!builder.Add(byte)) continue;
        const std::string line = builder.Take();
        Check(builder.Empty());
        CheckShown(line);
        const std::string kept = Received(line, byte);
        // Only its own end is a line end in a line.
        Check(kept.find_first_of("\r\n") >= kept.size() - 1);
        received += kept;
    }
    const std::string pending = builder.Take();
    Check(pending.size() <= TerminalLineBuilder::kLineBytes && pending.find_first_of("\r\n") == std::string::npos);
    CheckShown(pending);
    Check(received + pending == expected);
    return 0;
}
