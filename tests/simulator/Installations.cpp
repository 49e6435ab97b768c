// The Morven unit's installations in the simulator's folder: "INSTALLATION/<name>" holds the zipped
// installations (names matched without regard to case, as the program sends them in capitals) and
// "CURRENT/<key>/..." the active installation's files of each kind key. Receives answer
// "*INSTALLATION SIZE=" and the frames; the two installation removals delete the file.
#include "simulator/Simulator.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace sim {

namespace {

namespace fs = std::filesystem;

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

Reply Remove(const fs::path& path) {
    std::error_code ec;
    return {!path.empty() && fs::remove(path, ec), {}, {}};
}

// "*?INSTALLATION NAME=<NAME> ZIP BLOCK=<b>"
Reply ReceiveZipped(Session& s, const Request& r) {
    return Serve(ZippedInstallation(s, Word(r.line, std::string("*?INSTALLATION NAME=").size())), r);
}

// "*?INSTALLATION CURRENT <key>=<path> BLOCK=<b>"
Reply ReceiveActive(Session& s, const Request& r) {
    if (r.line.find(" BLOCK=") == std::string::npos) return {false, {}, {}};
    return Serve(ActiveFile(s, Word(r.line, std::string("*?INSTALLATION CURRENT ").size())), r);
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
                                  {"*?INSTALLATION NAME=", true, ReceiveZipped},
                                  {"*?INSTALLATION CURRENT ", true, ReceiveActive},
                                  {"*INSTALLATION NAME=", true, RemoveZipped},
                                  {"*INSTALLATION CURRENT REMOVE ", true, RemoveActive},
                              });
}

} // namespace sim
