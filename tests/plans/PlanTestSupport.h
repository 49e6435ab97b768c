#pragma once
// What the plan tests need around the plan code: a private data folder, the detected equipment, and the
// message boxes and log lines the code produced.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/XmlDocument.h"
#include "plans/ChannelPlanTable.h"
#include "plans/PlanReport.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"
#include "ui/headless/Driver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace plans::test {

// A temporary data folder for one test (the daily log goes there too), settings whose language shows text n
// as "[n]", and the headless ui that records the message boxes.
class TempHome {
public:
    TempHome() {
        setenv("HOME", folder_.path().c_str(), 1);
        g_strDataFolder = ax::FromPath(folder_.path());
        g_strProgramFolder = ax::FromPath(folder_.path());
        g_bLogOn = true;
        std::filesystem::create_directory(folder_.path() / "Language");
        std::ofstream language(folder_.path() / "Language" / "Numbers.xml", std::ios::binary);
        language << "<?xml version=\"1.0\"?>\n<Numbers>";
        for (int n = 0; n < 700; ++n)
            language << "<T" << n + 101 << ">[" << n << "]</T" << n + 101 << ">";
        language << "</Numbers>\n";
        language.close();
        settings_.LoadLanguage(L"Numbers");
        g_pXmlGlobalObj = &settings_;
        SetXmlErrorBoxHandler([](const std::wstring& text, const std::wstring& caption) {
            ax::ui::MessageBox(nullptr, text, caption, ax::ui::MB_ICONERROR);
        });
        current_ = this;
    }
    ~TempHome() {
        current_ = nullptr;
        SetXmlErrorBoxHandler(nullptr);
        g_pXmlGlobalObj = nullptr;
    }
    const std::filesystem::path& Root() const { return folder_.path(); }
    ax::ui::headless::Driver& Ui() { return driver_; }

    // The texts of the boxes shown since the last ClearMessages.
    std::vector<std::wstring> Messages() {
        std::vector<std::wstring> texts;
        auto boxes = driver_.Boxes();
        for (size_t i = seen_; i < boxes.size(); ++i)
            texts.push_back(boxes[i].text);
        return texts;
    }
    void ClearMessages() { seen_ = driver_.Boxes().size(); }

    static TempHome& Current() { return *current_; }

private:
    TempFolder folder_;
    Xml_GlobalObj settings_;
    ax::ui::headless::Driver driver_;
    size_t seen_ = 0;
    static inline TempHome* current_ = nullptr;
};

inline void SetEquipment(const EquipmentRecord& equipment) {
    g_pXmlGlobalObj->SetEquipment(equipment);
}
inline std::vector<std::wstring> Messages() {
    return TempHome::Current().Messages();
}
inline void ClearMessages() {
    TempHome::Current().ClearMessages();
}
// The texts of the daily log's records, oldest first.
inline std::vector<std::wstring> LogLines() {
    std::ifstream file(ax::ToPath(g_strDataFolder.Get()) / "Log" / "Day.log", std::ios::binary);
    std::vector<std::wstring> lines;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t separator = line.rfind("<-->");
        if (separator != std::string::npos) line.resize(separator);
        lines.push_back(ax::AnsiToWide(line));
    }
    return lines;
}
inline void AnswerQuestions(bool yes) {
    TempHome::Current().Ui().AnswerNextBox(yes ? ax::ui::IDYES : ax::ui::IDNO);
}
// How a language text number shows in the tests.
inline std::wstring TextNo(int n) {
    return L"[" + std::to_wstring(n) + L"]";
}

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
inline std::wstring FixtureW(const std::string& name) {
    return ax::FromPath(Fixture(name));
}
inline std::wstring Schema(const std::string& band) {
    return ax::FromPath(std::filesystem::path(ARDELUX_SOURCE_DIR) / "data" / "schema" /
                        ("base_channels_" + band + ".xsd"));
}
inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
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
