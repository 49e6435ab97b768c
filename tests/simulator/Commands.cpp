// The built-in command table: identification queries, file requests, Morven frames, block uploads, and the
// firmware record lines. To add a command: write a handler and add one entry to the table below.
#include "simulator/Simulator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace sim {

namespace {

std::string HexOf(std::string_view text) {
    static const char* kDigits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    if (path.empty()) return std::nullopt;
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void StoreFile(const std::filesystem::path& path, const std::string& bytes) {
    if (path.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Handler Value(std::string (*value)(const Profile&)) {
    return [value](Session& s, const Request& r) {
        return Reply{true, s.Answer(r.line, value(s.profile())), {}};
    };
}

std::string NameOf(const Profile& p) {
    return p.bootMode ? "BOOT SYSTEM " + p.name : p.name;
}
std::string VersionOf(const Profile& p) {
    return p.version;
}
std::string IdOf(const Profile& p) {
    return p.id;
}
std::string IdExtOf(const Profile& p) {
    return p.idext;
}
std::string SerialOf(const Profile& p) {
    return "SN=" + p.serial;
}
std::string ProductOf(const Profile& p) {
    return "*RD" + HexOf(p.serial) + "00";
}
std::string ProductQsxOf(const Profile& p) {
    return "*PP" + HexOf(p.serial) + "00";
}

Reply Accept(Session&, const Request&) {
    return {};
}

// "*?FL"/"*?CV" + 2-character code + name: tag, 8 hex digits of L, L - 4 bytes of content, 4 trailer bytes.
Reply FileRequest(Session& s, const Request& r) {
    if (r.line.size() <= 6) return {false, {}, {}};
    auto content = ReadFile(s.FilePath(r.line.substr(6)));
    if (!content) content = ReadFile(s.FilePath("FI" + r.line.substr(4, 2) + "/" + r.line.substr(6))); // listed files
    if (!content) return {false, {}, {}};
    long long length =
        s.LengthOverride() >= 0 ? s.LengthOverride() : static_cast<long long>(content->size()) + 4;
    char header[16];
    std::snprintf(header, sizeof(header), "%08llX", length & 0xFFFFFFFFLL);
    std::string tag = r.line.compare(0, 4, "*?CV") == 0 ? "*CV" : "*FL";
    return {true, tag + header + *content + std::string(4, '\0'), {}};
}

// The classic file list: "*?FI" + code answers the number of files of that code (two hexadecimal digits);
// "*?FI" + code + nn (hexadecimal) the file nn: the code, its size in 8 hexadecimal digits and its name in 16
// characters. The files of a code are those of the folder's sub-folder "FI" + code, by name.
Reply FileList(Session& s, const Request& r) {
    if (r.line.size() < 6 || s.options().folder.empty()) return {false, {}, {}};
    const std::string code = r.line.substr(4, 2);
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(s.options().folder / ("FI" + code), ec))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    char number[16];
    if (r.line.size() == 6) {
        std::snprintf(number, sizeof(number), "%02X", static_cast<unsigned>(files.size() & 0xFF));
        return {true, s.Answer(r.line, number), {}};
    }
    const size_t index = std::strtoul(r.line.substr(6).c_str(), nullptr, 16);
    if (index >= files.size()) return {false, {}, {}};
    std::snprintf(number, sizeof(number), "%08llX",
                  static_cast<unsigned long long>(std::filesystem::file_size(files[index], ec)));
    std::string name = files[index].filename().string();
    name.resize(16, ' ');
    return {true, s.Answer(r.line, code + number + name), {}};
}

// "*?FILE NAME=<path> BLOCK=<b>"
Reply MorvenDownload(Session& s, const Request& r) {
    auto content = ReadFile(s.FilePath(Field(r.line, "NAME")));
    if (!content) return {false, {}, {}};
    return MorvenFramedFile("*FILE SIZE=", *content, r.line);
}

// "*RM <path>": a file the unit holds is deleted; NAK for any other path, as a unit cannot delete what is not there.
Reply MorvenRemove(Session& s, const Request& r) {
    std::error_code ec;
    const std::filesystem::path file = s.FilePath(r.line.substr(4));
    return {!file.empty() && std::filesystem::is_regular_file(file, ec) && std::filesystem::remove(file, ec), {}, {}};
}

// Block uploads: per block the instrument sends XON, takes `frame` bytes (data and check byte), answers XOFF
// and ACK, or NAK when the check byte is wrong. `fixedFrames`: every frame has block + 1 bytes (short data
// padded); otherwise the last frame carries the remainder and its check byte only.
std::function<void(Session&)> Upload(std::filesystem::path target, size_t size, size_t block,
                                     bool fixedFrames) {
    return [=](Session& s) {
        size_t frames = fixedFrames ? (size + block - 1) / block : size / block + 1;
        std::string file;
        for (size_t k = 0; k < frames; ++k) {
            size_t data = std::min(block, size - std::min(size, k * block));
            s.Write(std::string(1, kXon));
            std::string frame;
            if (!s.ReadExact(frame, (fixedFrames ? block : data) + 1, s.options().byteTimeoutMs)) return;
            std::string chunk = frame.substr(0, data);
            bool good = static_cast<uint8_t>(frame[data]) == BlockCheckByte(chunk);
            if (static_cast<long long>(k) == s.BadCheckFrame()) good = false;
            if (!target.empty()) file += chunk;                   // without a folder nothing is kept
            if (good && k + 1 == frames) StoreFile(target, file); // stored before the program hears the ACK
            s.Write(std::string{kXoff, good ? kAck : kNak});
            if (!good) return;
        }
    };
}

// "*FILE NAME=<path> SIZE=<n> BLOCK=<b>"
Reply MorvenUpload(Session& s, const Request& r) {
    std::string size = Field(r.line, "SIZE"), block = Field(r.line, "BLOCK");
    if (size.empty() || block.empty() || std::stoul(block) == 0) return {false, {}, {}};
    return {true, {}, Upload(s.FilePath(Field(r.line, "NAME")), std::stoul(size), std::stoul(block), false)};
}

// "*FL" + 8 hex digits of the size + block size in hex ("32" or "2800") + 2-character code + name.
Reply ClassicUpload(Session& s, const Request& r) {
    if (r.line.size() < 15) return {false, {}, {}};
    size_t size = std::stoul(r.line.substr(3, 8), nullptr, 16);
    bool large = r.line.compare(11, 4, "2800") == 0;
    size_t block = large ? 10240 : 50;
    std::string name = r.line.substr(large ? 17 : 15);
    if (r.line.size() > 15 && r.line[15] == '/') name = r.line.substr(15); // "*LR" naming a path on the unit
    return {true, {}, Upload(s.FilePath(name), size, block, true)};
}

// Installation uploads: "*INSTALLATION ZIP NAME=<n> SIZE=<s> BLOCK=<b>" lands in "INSTALLATION/<n>",
// "*INSTALLATION CURRENT <tag>=<n> SIZE=<s> BLOCK=<b>" in "CURRENT/<tag>/<n>"; frames as "*FILE" ones.
Reply InstallationUpload(Session& s, const Request& r) {
    std::string size = Field(r.line, "SIZE"), block = Field(r.line, "BLOCK");
    if (size.empty() || block.empty() || std::stoul(block) == 0) return {false, {}, {}};
    std::string target;
    if (r.line.rfind("*INSTALLATION ZIP ", 0) == 0) {
        target = "INSTALLATION/" + Field(r.line, "NAME");
    } else {
        const std::string pair = r.line.substr(std::string("*INSTALLATION CURRENT ").size());
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) return {false, {}, {}};
        target = "CURRENT/" + pair.substr(0, equals) + "/" + pair.substr(equals + 1, pair.find(' ') - equals - 1);
    }
    return {true, {}, Upload(s.FilePath(target), std::stoul(size), std::stoul(block), false)};
}

int HexByte(const std::string& s, size_t at) {
    return std::stoi(s.substr(at, 2), nullptr, 16);
}

bool AllHex(std::string_view s) {
    return s.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

// An Intel-HEX record ":LLAAAATT..CC" at `at`; false when the text there is no valid record.
bool IntelRecord(Session& s, const std::string& line, size_t at, uint32_t& upper, bool& good) {
    std::string rec = line.substr(at + 1);
    if (rec.size() < 10 || rec.size() % 2 || !AllHex(rec)) return false;
    int count = HexByte(rec, 0);
    if (static_cast<size_t>(count) * 2 + 10 != rec.size()) return false;
    int sum = 0;
    for (size_t i = 0; i < rec.size(); i += 2)
        sum += HexByte(rec, i);
    good = (sum & 0xFF) == 0;
    if (!good) return true;
    uint32_t address = static_cast<uint32_t>(HexByte(rec, 2) << 8 | HexByte(rec, 4));
    int type = HexByte(rec, 6);
    std::string data;
    for (int i = 0; i < count; ++i)
        data += static_cast<char>(HexByte(rec, 8 + 2 * i));
    if (type == 0) s.StoreImageBytes(upper + address, data);
    if (type == 2 && count == 2) upper = static_cast<uint32_t>(HexByte(rec, 8) << 8 | HexByte(rec, 10)) << 4;
    if (type == 4 && count == 2) upper = static_cast<uint32_t>(HexByte(rec, 8) << 8 | HexByte(rec, 10)) << 16;
    return true;
}

// An S-record "Stcc<address><data>ss" at `at`.
bool SRecord(Session& s, const std::string& line, size_t at, bool& good) {
    std::string rec = line.substr(at + 2);
    char type = line[at + 1];
    if (type < '0' || type > '9' || rec.size() < 6 || rec.size() % 2 || !AllHex(rec)) return false;
    int count = HexByte(rec, 0);
    if (static_cast<size_t>(count) * 2 + 2 != rec.size()) return false;
    int sum = 0;
    for (size_t i = 0; i < rec.size() - 2; i += 2)
        sum += HexByte(rec, i);
    good = ((~sum) & 0xFF) == HexByte(rec, rec.size() - 2);
    if (!good) return true;
    size_t addressBytes = type == '2' ? 3 : type == '3' ? 4 : 2;
    if (type >= '1' && type <= '3') {
        uint32_t address = 0;
        for (size_t i = 0; i < addressBytes; ++i)
            address = address << 8 | HexByte(rec, 2 + 2 * i);
        std::string data;
        for (size_t i = 2 + 2 * addressBytes; i + 2 < rec.size(); i += 2)
            data += static_cast<char>(HexByte(rec, i));
        s.StoreImageBytes(address, data);
    }
    return true;
}

// Writes one of a download's frames. `beforeHold` and `beforePause` count the frames' bytes still to come
// before the line holds back and before it pauses (-1: never): inside this frame it stops there, past it they
// move on by the frame.
bool WriteFrame(Session& s, std::string_view frame, long long& beforeHold, long long& beforePause) {
    auto inFrame = [&](long long before) {
        return before >= 0 && static_cast<size_t>(before) < frame.size();
    };
    const bool holdFirst = !inFrame(beforePause) || (inFrame(beforeHold) && beforeHold <= beforePause);
    size_t done = 0;
    for (bool hold : {holdFirst, !holdFirst}) {
        long long& before = hold ? beforeHold : beforePause;
        if (!inFrame(before)) {
            if (before >= 0) before -= static_cast<long long>(frame.size());
            continue;
        }
        const auto upTo = static_cast<size_t>(before);
        const std::string_view bytes = frame.substr(done, upTo - done);
        if (!(hold ? s.WriteHeldBack(bytes, s.FrameHoldMs()) : s.Write(bytes))) return false;
        if (!hold) s.FallSilent(s.FramePauseMs());
        done = upTo;
        before = -1;
    }
    return s.Write(frame.substr(done));
}

} // namespace

std::string Field(const std::string& line, const std::string& key) {
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return {};
    at += key.size() + 1;
    return line.substr(at, line.find(' ', at) - at);
}

Reply MorvenFramedFile(const std::string& sizeWord, std::string data, const std::string& line) {
    size_t block = 2048;
    if (std::string b = Field(line, "BLOCK"); !b.empty() && std::stoul(b) > 0) block = std::stoul(b);
    std::string size = sizeWord + std::to_string(data.size()) + kCr;
    return {true, size, [data = std::move(data), block](Session& s) {
                size_t frames = data.size() / block + 1;
                long long left = s.FramesCutAfter(); // the unit gives up after these bytes (-1: never)
                long long beforePause = s.FramesPausedAfter(); // it pauses after these (-1: never)
                long long beforeHold = s.FramesHeldBefore();   // the line holds back before these (-1: never)
                for (size_t k = 0; k < frames; ++k) {
                    int b = s.ReadByte(s.options().byteTimeoutMs);
                    if (b != kAck) return;
                    std::string chunk = data.substr(k * block, block);
                    std::string frame = kXoff + chunk;
                    frame += static_cast<char>(BlockCheckByte(chunk) ^
                                               (s.BadCheckFrame() == static_cast<long long>(k) ? 0x5A : 0));
                    frame += kXon;
                    if (left >= 0 && static_cast<size_t>(left) < frame.size()) {
                        s.Write(frame.substr(0, static_cast<size_t>(left)));
                        if (s.FrameIdleMs() > 0) s.IdleInPairs(s.FrameIdleMs());
                        return; // back to idling: its ready XONs follow at once
                    }
                    if (left >= 0) left -= static_cast<long long>(frame.size());
                    if (!WriteFrame(s, frame, beforeHold, beforePause)) return;
                }
                s.ReadByte(s.options().byteTimeoutMs); // the program's final ACK
            }};
}

// Firmware lines carry a record after any prefix: the first ':' or 'S<digit>' from which a valid record runs
// to the end of the line. Extended-address records apply to the lines that follow.
bool HandleRecordLine(Session& session, const std::string& line, Reply& reply) {
    static thread_local uint32_t upper = 0;
    for (size_t at = 0; at < line.size(); ++at) {
        bool good = false;
        bool record = (line[at] == ':' && IntelRecord(session, line, at, upper, good)) ||
                      (line[at] == 'S' && at + 1 < line.size() && SRecord(session, line, at, good));
        if (record) {
            reply = Reply{good, {}, {}};
            return true;
        }
    }
    return false;
}

void RegisterModuleCommands(std::vector<CommandEntry>& table);       // Modules.cpp
void RegisterPlanCommands(std::vector<CommandEntry>& table);         // PlanStore.cpp
void RegisterInstallationCommands(std::vector<CommandEntry>& table); // Installations.cpp

void RegisterBuiltInCommands(std::vector<CommandEntry>& table) {
    table = {
        {"*", false, Accept}, // presence probe
        {"*?NA", false, Value(NameOf)},
        {"*?NAM", false, Value(NameOf)},
        {"*?NAME", false, Value(NameOf)},
        {"*?VE", false, Value(VersionOf)},
        {"*?VER", false, Value(VersionOf)},
        {"*?VERS", false, Value(VersionOf)},
        {"*?UPDATEVER", false, Value(VersionOf)},
        {"*?ID", false, Value(IdOf)},
        {"*?IDA", false, Value(IdOf)},
        {"*?IDEXT", false, Value(IdExtOf)},
        {"*?EQUIPMENT SN", false, Value(SerialOf)},
        {"*?RD00000009", false, Value(ProductOf)},
        {"*?PP5700000F", false, Value(ProductQsxOf)},
        {"*OPEN", true, Accept},
        {"*CLOSE", false, Accept},
        {"*RM ", true, MorvenRemove},
        {"*RMV", true, Accept},
        {"*SB", true, Accept},
        {"*FD", true, Accept},
        {"*?FI", true, FileList},
        {"*?FL", true, FileRequest},
        {"*?CV", true, FileRequest},
        {"*?FILE NAME=", true, MorvenDownload},
        {"*FILE NAME=", true, MorvenUpload},
        {"*FL", true, ClassicUpload},
        {"*LR", true, ClassicUpload}, // boot resources: the whole name after the 2-character target code
        {"*INSTALLATION ZIP NAME=", true, InstallationUpload},
        {"*INSTALLATION CURRENT ", true, InstallationUpload},
        {"*BO", false, Accept}, // into boot mode
        {"*RA", false, Accept}, // out of a video load
    };
    RegisterModuleCommands(table);
    RegisterPlanCommands(table);
    RegisterInstallationCommands(table);
}

} // namespace sim
