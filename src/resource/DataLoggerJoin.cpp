/*
 * Turns a main data logger file and the child files it names into one file, from either of two
 * sources. For a live unit, the main file is received into a private folder, its child names are
 * parsed as XML, the children are fetched into a second private folder, and the result replaces
 * the user's file at the end. For an unpacked installation, the names come from a plain text scan
 * and the children already lie beside the main file. Both routes check the names first and then
 * meet in the same join, which reads everything into memory, writes the main file and only then
 * deletes the children.
 */
#include "resource/DataLoggerJoin.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/XmlDocument.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/ResourceStore.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace ax::resource {

namespace {

constexpr const char* kBlanks = " \t\r\n\v\f";

// Also removes the CR that stays on a line split at LF. For a tab, "<A>" and a CR, the first kept
// index is 1 and the last is 3, so 3 - 1 + 1 = 3 characters remain. A line of blanks alone gives
// an empty view, not a failure.
std::string_view TrimBytes(std::string_view line) {
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(kBlanks) - first + 1);
}

// The main file's lines, without their line ends, up to (not including) the first one that holds `stop`.
std::vector<std::string_view> LinesBefore(std::string_view text, std::string_view stop) {
    // These views point into `text`, so the caller has to keep that string alive and unchanged
    // while it uses the lines.
    std::vector<std::string_view> lines;
    // A final LF adds no empty last line, because `start` then equals the size and the loop ends:
    // "a\nb\n" gives two lines, just as "a\nb" does.
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (line.find(stop) != std::string_view::npos) break;
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// Reads `errno` as it stands, so it has to be called right after the failing operation, before
// another call can overwrite it.
std::wstring SystemError() {
    return AnsiToWide(std::strerror(errno));
}

std::wstring ChildPath(const std::wstring& folder, const std::wstring& name) {
    return folder + L"/" + name;
}

// A child listed in a received file becomes a file of the main file's folder only when it is a bare name
// and not the main file itself.
bool AcceptChildName(const std::wstring& name, const std::wstring& mainName) {
    // The name becomes part of a local path that is written, read and later deleted, and on the
    // receive route also part of a command. Where the children lie beside the main file, accepting
    // the main file's own name would make the clean-up delete the file just joined.
    if (IsBareFileName(name) && !EqualsNoCase(name, mainName)) return true;
    WriteLog(L"Child file name refused : " + LoggedName(name));
    return false;
}

// The name a "href" word gives: the part after its first "=" up to the next "=" (or the word's end), without
// double quotes; a quoted value ends at its closing quote, so "href="c.xml"/>" gives c.xml.
std::wstring HrefValue(std::string_view word) {
    // Without a "=" the search gives npos, and npos + 1 wraps to 0, so the whole word is taken as
    // the value.
    std::string_view value = word.substr(word.find('=') + 1);
    value = value.substr(0, value.find('='));
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        value = value.substr(0, value.find('"'));
    }
    std::string name(value);
    std::erase(name, '"');
    return AnsiToWide(name);
}

// The names of the "href" lines between the "<TEST>" line and the "</TEST>" line.
std::vector<std::wstring> HrefNames(std::string_view text) {
    std::vector<std::wstring> names;
    bool inTest = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        // The order of the tests in this loop matters: the end marker is looked for first and
        // `inTest` is set last, so an "href" on the same line as either marker is not collected.
        if (line.find("</TEST>") != std::string_view::npos) break;
        if (inTest && line.find("href") != std::string_view::npos) {
            for (size_t at = 0; at < line.size();) {
                const size_t wordStart = line.find_first_not_of(' ', at);
                if (wordStart == std::string_view::npos) break;
                // The last word has no space after it; the minimum turns that npos into the line's
                // length, which also ends the loop over the words.
                const size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
                const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
                if (word.find("href") != std::string_view::npos) {
                    names.push_back(HrefValue(word));
                    // One name per line: the words after the first one holding "href" are not
                    // looked at.
                    break;
                }
                at = wordEnd;
            }
        }
        if (line.find("<TEST>") != std::string_view::npos) inTest = true;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return names;
}

// A child's part that goes into the join.
std::string_view ChildPart(std::string_view bytes, ChildContent content) {
    // The result is a view into `bytes`, valid only as long as the child's string lives. With
    // FromSecondTag, "<?xml?><A>" gives "<A>"; content with fewer than two "<" goes in whole.
    if (content == ChildContent::Whole) return bytes;
    const size_t first = bytes.find('<');
    const size_t second = first == std::string_view::npos ? first : bytes.find('<', first + 1);
    return second == std::string_view::npos ? bytes : bytes.substr(second);
}

void DeleteChildren(const std::wstring& folder, const std::vector<std::wstring>& names, bool logged) {
    std::set<std::wstring> done;
    for (const std::wstring& name : names) {
        // A name may be listed twice. Its file is gone after the first removal, and a second
        // attempt would return false and be logged as an error.
        if (!done.insert(name).second) continue;
        std::error_code error;
        const std::wstring path = ChildPath(folder, name);
        // The error code overload keeps a failed removal from throwing. A failure here is at most
        // logged and does not change the join's result, since the joined file is already written.
        if (!fs::remove(ToPath(path), error) && logged)
            WriteLog(L"Morven_AllFilesEqToPc -> Deleting file error :" + LoggedName(path));
    }
}

} // namespace

std::optional<std::vector<std::wstring>> DataLoggerChildNames(const std::wstring& mainPath) {
    const XmlTreeNode top = XmlTreeNode::OpenFile(mainPath, nullptr);
    // No value and an empty list mean different things to the caller: the first is a file that
    // could not be read as XML, the second a readable file that names no child.
    if (top.IsEmpty()) return std::nullopt;
    std::vector<std::wstring> names;
    for (int i = 0; i < top.ElementCount(); ++i) {
        const XmlTreeNode test = top.GetChildNode(i).GetChildNodeByName(L"TEST");
        for (int j = 0; j < test.ElementCount(); ++j) {
            const wchar_t* value = test.GetChildNode(j).GetAttribute(L"href");
            if (value && *value) names.emplace_back(value); // positions past the last child name nothing
        }
    }
    return names;
}

bool JoinDataLoggerFiles(const std::wstring& mainPath, const std::wstring& childFolder,
                         const std::vector<std::wstring>& names, ChildContent content, bool logged) {
    auto log = [logged](const LogText& line) {
        if (logged) WriteLog(line);
    };
    // Cleared so that the message logged below cannot show an error left over from an earlier,
    // unrelated call.
    errno = 0;
    const std::optional<std::string> main = ReadWholeFile(ToPath(mainPath));
    if (!main) {
        log(SystemError() + L" : " + LoggedName(mainPath));
        return false;
    }
    // Every child is held in memory before anything is written, so one unreadable child ends the
    // join while the main file is still untouched. A name listed twice is read twice and its
    // content appears twice in the result.
    std::vector<std::string> children;
    for (const std::wstring& name : names) {
        std::optional<std::string> child = ReadWholeFile(ToPath(ChildPath(childFolder, name)));
        if (!child) {
            log(L"Error reading file :" + LoggedName(ChildPath(childFolder, name)));
            return false;
        }
        children.push_back(std::move(*child));
    }

    std::string joined;
    for (std::string_view line : LinesBefore(*main, "<TEST>"))
        joined.append(TrimBytes(line)).append("\r\n");
    // From the marker line on, nothing of the main file is copied: its list of child references
    // gives way to the children's content, and the closing tags are written as fixed text.
    joined += "<TEST>\r\n";
    for (const std::string& child : children)
        joined.append(ChildPart(child, content));
    joined += "</TEST>\r\n</DATALOGGER>";

    // The children go only once the joined file stands, so a failed write leaves everything received.
    if (!ReplaceFile(ToPath(mainPath), joined)) {
        log(L"File not created properly in local system : " + LoggedName(ParentPath(mainPath)));
        return false;
    }
    log(L"File is creating in the local system with all received child file");
    DeleteChildren(childFolder, names, logged);
    return true;
}

bool CollectDataLoggerChildren(const std::wstring& mainPath, const std::wstring& itemName,
                               const std::wstring& rootPath, const ChildReceiver& receive,
                               const wchar_t* beforeJoinLog) {
    WriteLog(L"Morven_AllFilesEqToPc() -> Start receiving child DL file");
    // Drops the 4-character extension: "LOG1.xml" has 8 characters, so the first 4, "LOG1",
    // remain. The minimum keeps the unsigned subtraction from wrapping when the name is shorter
    // than 4; the base is then empty.
    const std::wstring base = itemName.substr(0, itemName.size() - std::min<size_t>(4, itemName.size()));
    const std::optional<std::vector<std::wstring>> listed = DataLoggerChildNames(mainPath);
    if (!listed) {
        WriteLog(L"Main data logger file kept as received, it does not read as XML : " +
                 LoggedName(mainPath));
        // Counts as success, so a caller that staged the main file goes on to put it in place
        // unchanged.
        return true;
    }
    const std::vector<std::wstring>& names = *listed;
    LogText list = L"Available Filename in Main DL\n";
    for (const std::wstring& name : names)
        list += LogText(L"      Filename : ") + name + L"\n";
    WriteLog(list);
    const std::wstring mainName = FromPath(ToPath(mainPath).filename());
    // All names are checked before the first receive, so one refused name stops the whole
    // collection with no child fetched.
    for (const std::wstring& name : names)
        if (!AcceptChildName(name, mainName)) return false;
    if (names.empty()) return true; // its test points, if any, are in it

    // The children arrive in a folder of their own: a file beside the main file that bears a child's name is
    // the user's, and neither the receive nor the join's clean-up may touch it.
    const fs::path temp = ToPath(g_strDataFolder.Get() + L"/Files/TEMP");
    const std::optional<fs::path> staging = MakePrivateFolder(temp);
    if (!staging) {
        WriteLog(L"File not created properly in local system : " + FromPath(temp));
        return false;
    }
    const std::wstring childFolder = FromPath(*staging);
    const int count = static_cast<int>(names.size());
    bool received = true;
    // The first result other than exactly "Success" ends the loop. The receiver is given numbers
    // from 1, so three children are announced as 1, 2 and 3 of 3.
    for (int k = 0; k < count && received; ++k) {
        const std::wstring command =
            L"*?INSTALLATION CURRENT " + rootPath + L"=" + base + L"/" + names[k] + L" BLOCK=2048";
        received = receive(command, ChildPath(childFolder, names[k]), k + 1, count) == L"Success";
    }
    if (received && beforeJoinLog) WriteLog(std::wstring(beforeJoinLog));
    const bool joined =
        received && JoinDataLoggerFiles(mainPath, childFolder, names, ChildContent::Whole, true);
    std::error_code ignored;
    // Reached after success and failure alike; it also clears the children that arrived before a
    // failed receive, which the join never got to delete.
    fs::remove_all(*staging, ignored);
    return joined;
}

DataLoggerReceipt ReceiveDataLoggerFile(const std::wstring& path, const std::wstring& itemName,
                                        const std::wstring& rootPath, const MainReceiver& receiveMain,
                                        const ChildReceiver& receiveChild, const wchar_t* beforeJoinLog) {
    const fs::path temp = ToPath(g_strDataFolder.Get() + L"/Files/TEMP");
    const std::optional<fs::path> staging = MakePrivateFolder(temp);
    if (!staging) {
        WriteLog(L"File not created properly in local system : " + FromPath(temp));
        return {L"Error", false};
    }
    // The staged file keeps the final file's name, because the check that a child is not the main
    // file itself compares against the name of the path it is given.
    const std::wstring staged = ChildPath(FromPath(*staging), FromPath(ToPath(path).filename()));
    DataLoggerReceipt receipt{receiveMain(staged), false};
    if (receipt.mainResult == L"Success") {
        // Works on the staged copy, so whatever happens while the children are fetched and joined,
        // the file at `path` has not been touched yet.
        receipt.complete = CollectDataLoggerChildren(staged, itemName, rootPath, receiveChild, beforeJoinLog);
        // The user agreed to replace an older file with the joined one, not with a main file naming children
        // that are not beside it.
        if (receipt.complete || !fs::exists(ToPath(path))) {
            const std::optional<std::string> content = ReadWholeFile(ToPath(staged));
            if (!content || !ReplaceFile(ToPath(path), *content)) {
                WriteLog(L"File not created properly in local system : " + LoggedName(path));
                // A successful join is not enough: `complete` also promises that the file stands
                // at its final path. In the case without an older file, it was already false and
                // stays so even when this write succeeds.
                receipt.complete = false;
            }
        }
    }
    std::error_code ignored;
    fs::remove_all(*staging, ignored);
    return receipt;
}

// The children lie in the user-visible folder here and still carry their declarations, hence the
// join from the second tag; after a successful join they are deleted from that folder.
bool MergeDataLogFile(const std::wstring& folder, const std::wstring& mainPath) {
    const std::optional<std::string> main = ReadWholeFile(ToPath(mainPath));
    if (!main) return false;
    const std::vector<std::wstring> names = HrefNames(*main);
    if (names.empty()) return true;
    const std::wstring mainName = FromPath(ToPath(mainPath).filename());
    for (const std::wstring& name : names)
        if (!AcceptChildName(name, mainName)) return false;
    return JoinDataLoggerFiles(mainPath, folder, names, ChildContent::FromSecondTag, false);
}

void MergeDataLogFolders(const std::wstring& path) {
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception, so nothing is merged.
    for (const fs::directory_entry& entry : fs::directory_iterator(ToPath(Trim(path)), error)) {
        const std::wstring name = FromPath(entry.path().filename());
        if (!entry.is_directory(error) || name.find(L'.') != std::wstring::npos) continue;
        const std::wstring folder = FromPath(entry.path());
        // The result is not used, so a folder that fails to merge does not keep the following ones
        // from being tried.
        MergeDataLogFile(folder, folder + L"/" + name + L".xml");
    }
}

} // namespace ax::resource
