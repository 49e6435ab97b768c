// Main data logger files whose test points live in child files, joined into one file before a report reads
// it.
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "datalogger/DataLoggerParser.h"
#include "datalogger/DataLoggerTexts.h"
#include "foundation/XmlDocument.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace ax {

namespace {

// The cause number a failed open reports, in the numbering users and the log know.
unsigned OpenErrorCause(int error) {
    switch (error) {
    case ENOENT:
        return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
        return 3;
    case EACCES:
    case EPERM:
    case EISDIR:
        return 5;
    case EBUSY:
        return 11;
    default:
        return unsigned(error);
    }
}

void CantOpen(const std::wstring& path, unsigned cause) {
    // Room enough for the fixed words and the longest unsigned number; the path is joined
    // separately and may have any length.
    wchar_t text[64];
    swprintf(text, std::size(text), L" , error : %u", cause);
    ShowMessage(L"Can't open file " + path + text, L""); // the program's own caption
}

// A reference taken from a main file must name a file in the main file's own folder.
bool IsBareFileName(const std::wstring& name) {
    // An empty name is what MergeChildFiles records for an element without an attribute, so such
    // an element stops the join here. Both kinds of slash and the colon are refused on every
    // platform: "sub/a.xml" and "C:a.xml" fail, "a b.xml" passes.
    if (name.empty() || name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c == L'/' || c == L'\\' || c == L':' || c < 0x20 || c == 0x7F) return false;
    return true;
}

// The whole file as bytes, or the cause number of the failed open.
bool ReadBytes(const std::wstring& path, std::string& bytes, unsigned& cause) {
    // Cleared so that an error left by an earlier call is not reported as the cause of this one.
    errno = 0;
    std::ifstream in(ToPath(path), std::ios::binary);
    // Opening a directory can succeed on some systems, so it is tested separately; with errno
    // still 0 it is reported as EISDIR, cause 5.
    if (!in || std::filesystem::is_directory(ToPath(path))) {
        cause = OpenErrorCause(errno ? errno : EISDIR);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// One pass from left to right: inserted text is not searched again, so turning "\n" into "\r\n"
// comes to an end. The searched text must not be empty, or start would not move on.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    size_t start = 0;
    for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    return out.append(text.substr(start));
}

XmlTreeNode TestOf(const XmlTreeNode& top, int i) {
    return top.GetChildNode(i).GetChildNodeByName(L"TEST");
}

} // namespace

// Tells whether the test points are references to other files, judged by the first attribute of
// the first element in a TEST.
bool CDataLoggerParser::HasChildFiles(const std::wstring& folder, const std::wstring& file) {
    XmlTreeNode top = XmlTreeNode::OpenFile(folder + L"/" + file, nullptr);
    for (int i = 0; i < top.ElementCount(); ++i) {
        XmlTreeNode test = TestOf(top, i);
        if (test.ElementCount() == 0) continue;
        // The first reference tells, whatever place the element holding the TEST has in the document.
        const wchar_t* first = test.GetChildNode(0).GetAttributeName(0);
        if (first && EqualsNoCase(first, L"href")) return true;
    }
    return false;
}

// Writes the main file's opening lines, the children's text and fixed closing tags to a file of
// the same name in the temporary folder. True means the joined file was written.
bool CDataLoggerParser::MergeChildFiles(const std::wstring& folder, const std::wstring& file) {
    const std::wstring tempFolder = DataFolderPath() + L"/Files/TEMP";
    const std::wstring joined = tempFolder + L"/" + file;
    std::error_code ignored;
    // Removed before anything can fail, so a refused join does not leave an older result to be
    // read in its place.
    std::filesystem::remove(ToPath(joined), ignored);

    std::vector<std::wstring> references;
    XmlTreeNode top = XmlTreeNode::OpenFile(folder + L"/" + file, nullptr);
    for (int i = 0; i < top.ElementCount(); ++i) {
        XmlTreeNode test = TestOf(top, i);
        for (int j = 0; j < test.ElementCount(); ++j) {
            const wchar_t* value = test.GetChildNode(j).GetAttributeValue(0);
            // A missing value is kept as an empty reference, which the name check below refuses,
            // instead of being dropped silently.
            references.emplace_back(value ? value : L"");
        }
    }

    std::string children;
    for (const auto& reference : references) {
        const std::wstring path = folder + L"/" + reference;
        if (!IsBareFileName(reference)) {
            Log(L"Child file reference \"" + reference + L"\" of " + file +
                L" is not a file name; join refused");
            CantOpen(path, 3);
            return false;
        }
        std::string bytes;
        unsigned cause = 0;
        if (!ReadBytes(path, bytes, cause)) {
            CantOpen(path, cause);
            return false;
        }
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.erase(0, 3); // a mark inside the joined text would be junk
        // Line ends are brought to a bare "\n" here and for the main file below, because the last
        // replacement turns each "\n" into "\r\n" and would otherwise produce "\r\r\n".
        bytes = ReplaceAll(bytes, "\r\n", "\n");
        children += bytes;
    }
    // An XML declaration may stand only at the start of a document, so the children's must go.
    // Just these two spellings are recognised.
    children = ReplaceAll(children, R"(<?xml version="1.0" encoding="UTF-8"?>)", "");
    children = ReplaceAll(children, R"(<?xml version="1.0" encoding="utf-8"?>)", "");

    std::string main;
    unsigned cause = 0;
    if (!ReadBytes(folder + L"/" + file, main, cause)) {
        CantOpen(folder + L"/" + file, cause);
        return false;
    }
    std::string output;
    for (size_t start = 0; start < main.size();) {
        size_t end = main.find('\n', start);
        std::string line = main.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (line.ends_with('\r')) line.pop_back();
        output += line + "\n\t";
        // Copying stops after the line with <TEST>; the rest of the main file, with its
        // references, is replaced by the children and the closing tags added below.
        if (line.find("<TEST>") != std::string::npos || end == std::string::npos) break;
        start = end + 1;
    }
    // Tested only after the main file was read, so an unreadable main file gets its message first.
    if (references.empty()) return false;
    output += children + "</TEST>\n\t</DATALOGGER>";
    output = ReplaceAll(output, "\n", "\r\n");

    std::filesystem::create_directories(ToPath(tempFolder), ignored);
    std::filesystem::remove(ToPath(joined), ignored);
    std::ofstream out(ToPath(joined), std::ios::binary);
    // The close is part of the test because written bytes may sit in the stream's buffer, and a
    // full disk may show only when they are flushed.
    if (!out || !out.write(output.data(), std::streamsize(output.size())) || !(out.close(), out)) {
        CantOpen(joined, OpenErrorCause(errno));
        return false;
    }
    return true;
}

} // namespace ax
