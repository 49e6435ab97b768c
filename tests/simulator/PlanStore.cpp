// Channel plans kept by the instrument. Older family: the plans of a type code lie in the folder's "FI" + code
// sub-folder, by name; "*?FL" and "*FL" with a plan code use that sub-folder when it exists. Morven family:
// "*?DIR PATH=<folder>" answers "*DIR FILES=<n>", with " NUMBER=<k>" the k-th file name ("*DIR NAME=<name>"),
// in name order. Deleting an older family's plan ("*FD" + code + name) is only accepted unless a test adds
// PlanDeleteCommands().
#include "simulator/Simulator.h"

#include <algorithm>

namespace sim {

namespace {

bool IsPlanCode(const std::string& code) {
    return code == "01" || code == "02" || code == "04" || code == "05";
}

// The plan folder of "<command>" + code + name, when the instrument keeps plans of that code; the name trimmed
// of the blanks that pad the listed name field.
std::filesystem::path PlanFile(const Session& s, const std::string& code, std::string name) {
    if (s.options().folder.empty() || !IsPlanCode(code)) return {};
    std::filesystem::path folder = s.options().folder / ("FI" + code);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return {};
    name.erase(name.find_last_not_of(' ') + 1);
    std::filesystem::path inFolder = s.FilePath(name);
    return inFolder.empty() ? inFolder : folder / inFolder.filename();
}

std::string Line(const std::string& value) {
    return value + kCr + kXon;
}

// "*?FL" + code + name from the code's plan folder.
Reply PlanRequest(Session& s, const Request& r, const Handler& original) {
    if (r.line.size() > 6) {
        std::filesystem::path plan = PlanFile(s, r.line.substr(4, 2), r.line.substr(6));
        if (!plan.empty()) return original(s, {"*?FL" + r.line.substr(4, 2) + plan.lexically_relative(s.options().folder).string(), r.index});
    }
    return original(s, r);
}

// "*FL" + 8 hex digits + "32" + code + name into the code's plan folder.
Reply PlanUpload(Session& s, const Request& r, const Handler& original) {
    if (r.line.size() > 15 && r.line.compare(11, 2, "32") == 0) {
        std::filesystem::path plan = PlanFile(s, r.line.substr(13, 2), r.line.substr(15));
        if (!plan.empty())
            return original(s, {r.line.substr(0, 15) + plan.lexically_relative(s.options().folder).string(), r.index});
    }
    return original(s, r);
}

Reply PlanDelete(Session& s, const Request& r) {
    if (r.line.size() > 5) {
        std::error_code ec;
        std::filesystem::path plan = PlanFile(s, r.line.substr(3, 2), r.line.substr(5));
        if (!plan.empty()) std::filesystem::remove(plan, ec);
    }
    return {};
}

Reply MorvenDirectory(Session& s, const Request& r) {
    std::string path = r.line.substr(11);
    std::string number;
    if (size_t at = path.find(" NUMBER="); at != std::string::npos) {
        number = path.substr(at + 8);
        path.resize(at);
    }
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path folder = s.FilePath(path);
    if (!folder.empty())
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    if (number.empty()) return {true, Line("*DIR FILES=" + std::to_string(names.size())), {}};
    size_t k = std::strtoul(number.c_str(), nullptr, 10);
    if (k >= names.size()) return {false, {}, {}};
    return {true, Line("*DIR NAME=" + names[k]), {}};
}

void Wrap(std::vector<CommandEntry>& table, const std::string& text,
          Reply (*wrapper)(Session&, const Request&, const Handler&)) {
    for (CommandEntry& entry : table)
        if (entry.text == text)
            entry.handler = [original = entry.handler, wrapper](Session& s, const Request& r) {
                return wrapper(s, r, original);
            };
}

} // namespace

void RegisterPlanCommands(std::vector<CommandEntry>& table) {
    Wrap(table, "*?FL", PlanRequest);
    Wrap(table, "*FL", PlanUpload);
    table.push_back({"*?DIR PATH=", true, MorvenDirectory});
}

std::vector<CommandEntry> PlanDeleteCommands() {
    return {{"*FD", true, PlanDelete}};
}

} // namespace sim
