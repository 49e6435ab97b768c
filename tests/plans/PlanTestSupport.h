#pragma once
// What the plan tests need around the plan code: a private data folder, the detected equipment, and the
// message boxes and log lines the code produced.
#include "plans/ChannelPlanTable.h"
#include "plans/PlanReport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace plans {
extern EquipmentCapabilities g_interimEquipment;
extern std::vector<std::wstring> g_interimMessages;
extern std::vector<std::wstring> g_interimLog;
extern bool g_interimAnswer;
} // namespace plans

namespace plans::test {

// A temporary HOME (and so data folder) for one test.
class TempHome {
public:
    TempHome() {
        char pattern[] = "/tmp/plans-test-XXXXXX";
        root_ = mkdtemp(pattern);
        setenv("HOME", root_.c_str(), 1);
        g_interimMessages.clear();
        g_interimLog.clear();
        g_interimEquipment = {};
        g_interimAnswer = true;
    }
    ~TempHome() { std::filesystem::remove_all(root_); }
    const std::filesystem::path& Root() const { return root_; }

private:
    std::filesystem::path root_;
};

inline void SetEquipment(const EquipmentCapabilities& equipment) { g_interimEquipment = equipment; }
inline std::vector<std::wstring> Messages() { return g_interimMessages; }
inline void ClearMessages() { g_interimMessages.clear(); }
inline std::vector<std::wstring> LogLines() { return g_interimLog; }
inline void AnswerQuestions(bool yes) { g_interimAnswer = yes; }
// How a language text number shows in the tests.
inline std::wstring TextNo(int n) { return LanguageText(n); }

inline std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
inline void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
inline std::filesystem::path Fixture(const std::string& name) {
    return std::filesystem::path(ARDELUX_FIXTURES) / "plans" / name;
}

// One channel appended with every list in step.
inline int AddChannel(ChannelPlanRecord& plan, const std::wstring& name, const std::wstring& frequency,
                      const std::wstring& centre) {
    plan.ChannelNameList.push_back(name);
    plan.FrequencyList.push_back(frequency);
    plan.CentreFrequencyList.push_back(centre);
    plan.AppendEmptyChannelEntries();
    return plan.Channels() - 1;
}

} // namespace plans::test
