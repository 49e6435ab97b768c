// Profiles, fault specs and the transcript.
#include "simulator/Simulator.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sim {

namespace {

// Strips blanks, tabs and line ends from both ends; inner ones stay. An all-blank text returns
// early, because `b` would be npos and the length arithmetic meaningless.
std::string Trim(std::string_view text) {
    size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    size_t e = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(b, e - b + 1));
}

// Turns \r, \n, \t and \xHH into their bytes. Any other escaped character stands for itself, so a
// doubled backslash gives one, and a lone backslash at the end is kept.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        switch (c) {
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'x':
            // `i` is on the 'x', so both digits must still follow: in "\x06" that is 1 + 2 < 4.
            // With fewer, the "\x" is dropped and what follows is copied as plain text: "\x4"
            // gives "4".
            if (i + 2 < text.size()) {
                out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            }
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

} // namespace

bool Profile::IsMorven() const {
    return family.find("MORVEN") != std::string::npos;
}

// Reads one setting per line. A repeated single setting, or a repeated answer for the same
// command, replaces the earlier one, while ack, access and module lines add up. An unknown key
// throws, so a typing error can't pass unnoticed.
Profile Profile::Parse(std::string_view text) {
    Profile p;
    std::istringstream in{std::string(text)};
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the file.
        ++number;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == '#') continue;
        auto bad = [&] { return std::runtime_error("profile line " + std::to_string(number) + ": " + line); };
        // Tested before the search for '=', since an ack line has none of its own and its prefix
        // may contain one.
        if (line.rfind("ack ", 0) == 0) {
            // Trimmed first, unescaped second: a blank or line end written as an escape survives
            // at the edges.
            p.acks.push_back(Unescape(Trim(line.substr(4))));
            continue;
        }
        // The first '=' splits the line, so a value may contain more of them. A command that
        // contains one needs \x3D, which is decoded only after the split.
        size_t eq = line.find('=');
        if (eq == std::string::npos) throw bad();
        std::string key = Trim(line.substr(0, eq));
        std::string value = Unescape(Trim(line.substr(eq + 1)));
        if (key.rfind("answer ", 0) == 0) {
            p.answers[Unescape(Trim(key.substr(7)))] = value;
        } else if (key == "family") {
            p.family = value;
        } else if (key == "command_type") {
            // Session::Answer echoes three characters of the command for type 0 and four for any
            // other.
            p.commandType = std::stoi(value);
        } else if (key == "name") {
            p.name = value;
        } else if (key == "serial") {
            p.serial = value;
        } else if (key == "version") {
            p.version = value;
        } else if (key == "id") {
            p.id = value;
        } else if (key == "idext") {
            p.idext = value;
        } else if (key == "boot_mode") {
            p.bootMode = value == "1" || value == "true";
        } else if (key == "access") {
            p.accessCodes.push_back(value);
        } else if (key == "module") {
            // The order of the module lines is the module index that the queries use.
            p.modules.push_back(Module::Parse(value));
        } else {
            throw bad();
        }
    }
    return p;
}

Module Module::Parse(std::string_view value) {
    std::vector<std::string> fields;
    std::istringstream in{std::string(value)};
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(Trim(field));
    if (fields.size() < 3 || fields.size() > 4 || (fields.size() == 4 && fields[3] != "boot"))
        throw std::runtime_error("module: " + std::string(value));
    // The check above lets a fourth field be only "boot", so its presence alone sets the flag.
    return {fields[0], fields[1], fields[2], fields.size() == 4};
}

Profile Profile::Load(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read profile " + path.string());
    std::ostringstream text;
    text << file.rdbuf();
    return Parse(text.str());
}

Fault Fault::Parse(std::string_view spec) {
    static const std::map<std::string, FaultKind> kKinds = {{"noxon", FaultKind::NoXon},
                                                            {"noxoff", FaultKind::NoXoff},
                                                            {"noverdict", FaultKind::NoVerdict},
                                                            {"nak", FaultKind::Nak},
                                                            {"silence", FaultKind::Silence},
                                                            {"garbage", FaultKind::Garbage},
                                                            {"split", FaultKind::Split},
                                                            {"disconnect", FaultKind::Disconnect},
                                                            {"badcheck", FaultKind::BadCheck},
                                                            {"length", FaultKind::Length},
                                                            {"cutframes", FaultKind::CutFrames},
                                                            {"pauseframes", FaultKind::PauseFrames},
                                                            {"holdframes", FaultKind::HoldFrames},
                                                            {"pace", FaultKind::Pace},
                                                            {"apart", FaultKind::Apart},
                                                            {"late", FaultKind::Late}};
    Fault f;
    std::string text(spec);
    std::string head = text.substr(0, text.find('@'));
    std::vector<std::string> parts;
    std::istringstream headIn(head);
    for (std::string part; std::getline(headIn, part, ':');)
        parts.push_back(part);
    // `parts` is empty when the spec is empty or starts with '@'.
    auto kind = parts.empty() ? kKinds.end() : kKinds.find(parts[0]);
    if (kind == kKinds.end()) throw std::runtime_error("unknown fault: " + text);
    f.kind = kind->second;
    if (parts.size() > 1) f.value = std::stoll(parts[1]);
    if (parts.size() > 2) f.delayMs = std::stoi(parts[2]);
    for (size_t at = text.find('@'); at != std::string::npos;) {
        size_t next = text.find('@', at + 1);
        std::string cond = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        if (cond.rfind("line=", 0) == 0) {
            f.line = std::stoi(cond.substr(5));
        } else if (cond.rfind("cmd=", 0) == 0) {
            // Conditions are cut at '@' before this unescaping, so a command containing one must
            // spell it \x40.
            f.command = Unescape(cond.substr(4));
        } else if (cond.rfind("count=", 0) == 0) {
            // TakeFaults counts a positive number down and Matches rejects 0; a negative count
            // never runs out.
            f.count = std::stoi(cond.substr(6));
        } else {
            throw std::runtime_error("unknown fault condition: " + cond);
        }
        at = next;
    }
    return f;
}

// Joins bytes to the last entry while the direction stays the same, so an entry is a whole run,
// stamped with the time of its first bytes; `at` of later pieces is dropped.
void Transcript::Append(Direction direction, std::string_view bytes,
                        std::chrono::steady_clock::time_point at) {
    if (bytes.empty()) return;
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_entries.empty() && m_entries.back().direction == direction) {
        m_entries.back().bytes.append(bytes);
    } else {
        m_entries.push_back({direction, std::string(bytes), at});
    }
}

// Returns a copy made under the lock, so the caller can walk it while the session thread goes on
// appending.
std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_entries;
}

std::string Transcript::Joined(Direction direction) const {
    std::lock_guard<std::mutex> lock(m_lock);
    std::string out;
    for (const auto& e : m_entries)
        if (e.direction == direction) out += e.bytes;
    return out;
}

// The next Append starts a new entry with its own time, whatever direction came last.
void Transcript::Clear() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.clear();
}

} // namespace sim
