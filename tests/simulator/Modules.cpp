// The module queries of modular instruments, answered from the profile's module table: counts, and per
// module index its name, type and version; per module type whether the instrument holds one.
#include <cstdio>
#include <cstdlib>

#include "simulator/Simulator.h"

namespace sim {

namespace {

std::string TwoHex(size_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02zX", value & 0xFF);
    return text;
}

std::string TwoDecimal(size_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02zu", value % 100);
    return text;
}

// The module of the two hexadecimal digits after `prefix` (either case), or none.
const Module* ModuleAt(const Profile& p, const std::string& line, size_t prefix) {
    if (line.size() != prefix + 2) return nullptr;
    char* end = nullptr;
    const std::string digits = line.substr(prefix);
    const unsigned long index = std::strtoul(digits.c_str(), &end, 16);
    if (*end != '\0' || index >= p.modules.size()) return nullptr;
    return &p.modules[index];
}

size_t BootCount(const Profile& p) {
    size_t boot = 0;
    for (const auto& m : p.modules)
        boot += m.boot;
    return boot;
}

// "*?NMD": the last module index.
Reply LastIndex(Session& s, const Request& r) {
    const auto& p = s.profile();
    return {true, s.Answer(r.line, TwoHex(p.modules.empty() ? 0 : p.modules.size() - 1)), {}};
}

// "*?NTD": the last module index and the count of modules in boot mode; "*?NTD" + type: how many modules
// of that type, and how many of them in boot mode, two decimal digits each.
Reply TypeCounts(Session& s, const Request& r) {
    const auto& p = s.profile();
    if (r.line == "*?NTD")
        return {true,
                s.Answer(r.line, TwoHex(p.modules.empty() ? 0 : p.modules.size() - 1) + TwoHex(BootCount(p))),
                {}};
    if (r.line.size() != 7) return {false, {}, {}};
    const unsigned long type = std::strtoul(r.line.substr(5).c_str(), nullptr, 16);
    size_t held = 0, boot = 0;
    for (const auto& m : p.modules) {
        if (std::strtoul(m.typeAnswer.substr(0, 2).c_str(), nullptr, 16) != type) continue;
        ++held;
        boot += m.boot;
    }
    return {true, s.Answer(r.line, TwoDecimal(held) + TwoDecimal(boot)), {}};
}

// "*?NAA", "*?IDA", "*?VEA" + index: an index past the table answers an empty value.
Handler Field(std::string Module::*field) {
    return [field](Session& s, const Request& r) {
        const Module* m = ModuleAt(s.profile(), r.line, 5);
        return Reply{true, s.Answer(r.line, m ? m->*field : std::string()), {}};
    };
}

} // namespace

void RegisterModuleCommands(std::vector<CommandEntry>& table) {
    table.push_back({"*?NMD", false, LastIndex});
    table.push_back({"*?NTD", true, TypeCounts});
    table.push_back({"*?NAA", true, Field(&Module::name)});
    table.push_back({"*?IDA", true, Field(&Module::typeAnswer)});
    table.push_back({"*?VEA", true, Field(&Module::version)});
}

} // namespace sim
