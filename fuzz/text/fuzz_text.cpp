// Feeds arbitrary file content to the CSV viewer's line splitting and to the text editor's reading: every
// line gives at least one field and no more than the viewer keeps, no field holds a separator except the
// separator kept alone at a line's end; the editor's text read whole and in pieces is the same, and it is
// saved back as the same bytes.
#include "FuzzCheck.h"
#include "platform/Text.h"
#include "tools/CsvViewer.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

namespace {

using ax::fuzz::Check;

void CheckCsv(const std::string& content, char separator) {
    std::istringstream file(content);
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> fields = CCSVEditor::SplitLine(line, separator);
        Check(!fields.empty() && fields.size() <= CCSVEditor::kMaxFields);
        size_t characters = 0;
        for (size_t i = 0; i < fields.size(); ++i) {
            characters += fields[i].size();
            if (fields[i].find(separator) != std::string::npos)
                Check(i + 1 == fields.size() && fields[i] == std::string(1, separator));
        }
        Check(characters <= line.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char separator = char(data[0]);
    const std::string content(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (separator != '\n') CheckCsv(content, separator);

    // The editor reads a file in its encoding, whole or in pieces cut at an ASCII character, and saves the
    // text back as the same bytes.
    const ax::TextEncoding encoding = ax::TextFileEncoding(content);
    const std::wstring shown = ax::DecodeText(content, encoding);
    Check(ax::EncodeText(shown, encoding) == content);
    std::wstring pieces;
    for (size_t start = 0, piece = 1 + size % 13; start < content.size();) {
        size_t end = std::min(start + piece, content.size());
        while (end < content.size() && static_cast<unsigned char>(content[end - 1]) > 0x7F) ++end;
        pieces += ax::DecodeText(std::string_view(content).substr(start, end - start), encoding);
        start = end;
    }
    Check(pieces == shown);
    return 0;
}
