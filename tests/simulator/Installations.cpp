// The Morven unit's installations in the simulator's folder: "INSTALLATION/<name>" holds the zipped
// installations (names matched without regard to case, as the program sends them in capitals) and
// "CURRENT/<key>/..." the active installation ("DEFAULT") with its files of each kind key. The installation
// list queries answer from these folders; receives answer "*INSTALLATION SIZE=" and the frames; the two
// installation removals delete the file.
#include "simulator/Simulator.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

namespace fs = std::filesystem;

// The active installation's name.
constexpr const char* kActiveName = "DEFAULT";

bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

// The zipped installation `name` (any case), or an empty path.
fs::path ZippedInstallation(const Session& s, const std::string& name) {
    std::error_code ec;
    const fs::path folder = s.FilePath("INSTALLATION");
    if (folder.empty()) return {};
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (EqualNoCase(entry.path().filename().string(), name)) return entry.path();
    return {};
}

// "<key>=<path>" of the active installation.
fs::path ActiveFile(const Session& s, const std::string& assignment) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) return {};
    return s.FilePath("CURRENT/" + assignment.substr(0, equals) + "/" + assignment.substr(equals + 1));
}

// The text from `at` up to the next blank.
std::string Word(const std::string& line, size_t at) {
    return at > line.size() ? std::string() : line.substr(at, line.find(' ', at) - at);
}

Reply Serve(const fs::path& path, const Request& r) {
    if (path.empty()) return {false, {}, {}};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {false, {}, {}};
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return MorvenFramedFile("*INSTALLATION SIZE=", bytes.str(), r.line);
}

// The names in a folder of the unit, sorted; folders only or files only.
std::vector<std::string> Names(const fs::path& folder, bool folders) {
    std::vector<std::string> names;
    std::error_code ec;
    if (folder.empty()) return names;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_directory(ec) == folders) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

Reply ListAnswer(const std::string& text) {
    return {true, text + kCr + kXon, {}};
}

// The unit's installations: the active one, then each zipped one ("<stem> ZIP"), then each unpacked folder.
std::vector<std::string> InstallationNames(const Session& s) {
    std::vector<std::string> names = {kActiveName};
    for (const std::string& file : Names(s.FilePath("INSTALLATION"), false))
        names.push_back((file.ends_with(".zip") ? file.substr(0, file.size() - 4) : file) + " ZIP");
    for (const std::string& folder : Names(s.FilePath("INSTALLATION"), true))
        names.push_back(folder);
    return names;
}

// The entry `number` of a list, or a NAK.
Reply Nth(const std::vector<std::string>& names, const std::string& number, const std::string& word) {
    const size_t n = std::strtoul(number.c_str(), nullptr, 10);
    if (number.empty() || n >= names.size()) return {false, {}, {}};
    return ListAnswer(word + names[n]);
}

// "*?INSTALLATION CURRENT": the active installation's name and its kind keys with their file counts.
Reply ListActive(Session& s, const Request&) {
    std::string answer = std::string("*INSTALLATION NAME=") + kActiveName;
    for (const std::string& key : Names(s.FilePath("CURRENT"), true))
        answer += " " + key + "=" + std::to_string(Names(s.FilePath("CURRENT/" + key), false).size());
    return ListAnswer(answer);
}

// "*?INSTALLATION": how many installations there are.
Reply CountInstallations(Session& s, const Request&) {
    return ListAnswer("*INSTALLATION NUMBER=" + std::to_string(InstallationNames(s).size()));
}

// "*?INSTALLATION NUMBER=<n>"
Reply NameInstallation(Session& s, const Request& r) {
    return Nth(InstallationNames(s), Field(r.line, "NUMBER"), "*INSTALLATION NAME=");
}

Reply Remove(const fs::path& path) {
    std::error_code ec;
    return {!path.empty() && fs::remove(path, ec), {}, {}};
}

// "*?INSTALLATION NAME=<NAME> ZIP BLOCK=<b>"
Reply ReceiveZipped(Session& s, const Request& r) {
    return Serve(ZippedInstallation(s, Word(r.line, std::string("*?INSTALLATION NAME=").size())), r);
}

// "*?INSTALLATION CURRENT <key>=<path> BLOCK=<b>", or without BLOCK "<key>=<n>": the name of file n of a kind.
Reply ReceiveActive(Session& s, const Request& r) {
    const std::string assignment = Word(r.line, std::string("*?INSTALLATION CURRENT ").size());
    if (r.line.find(" BLOCK=") != std::string::npos) return Serve(ActiveFile(s, assignment), r);
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) return {false, {}, {}};
    return Nth(Names(s.FilePath("CURRENT/" + assignment.substr(0, equals)), false), assignment.substr(equals + 1),
               "*INSTALLATION NAME=");
}

// "*INSTALLATION NAME=<name> REMOVE"
Reply RemoveZipped(Session& s, const Request& r) {
    if (!r.line.ends_with(" REMOVE")) return {false, {}, {}};
    return Remove(ZippedInstallation(s, Word(r.line, std::string("*INSTALLATION NAME=").size())));
}

// "*INSTALLATION CURRENT REMOVE <key>=<name>"
Reply RemoveActive(Session& s, const Request& r) {
    return Remove(ActiveFile(s, Word(r.line, std::string("*INSTALLATION CURRENT REMOVE ").size())));
}

} // namespace

void RegisterInstallationCommands(std::vector<CommandEntry>& table) {
    table.insert(table.end(), {
                                  {"*?INSTALLATION CURRENT", false, ListActive},
                                  {"*?INSTALLATION", false, CountInstallations},
                                  {"*?INSTALLATION NUMBER=", true, NameInstallation},
                                  {"*?INSTALLATION NAME=", true, ReceiveZipped},
                                  {"*?INSTALLATION CURRENT ", true, ReceiveActive},
                                  {"*INSTALLATION NAME=", true, RemoveZipped},
                                  {"*INSTALLATION CURRENT REMOVE ", true, RemoveActive},
                              });
}

} // namespace sim
