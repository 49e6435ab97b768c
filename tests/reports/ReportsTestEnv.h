#pragma once
// What the report tests stand on: the data logger test set-up (data folder, English texts, headless ui), the
// fixture logger files, and readers of the written outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>

#include "datalogger/DataLoggerTestEnv.h"
#include "datalogger/DlFileBuilder.h"
#include "platform/Text.h"
#include "reports/generic/QzToolReports.h"

inline std::filesystem::path ReportFixtures() {
    return std::filesystem::path(ARDELUX_FIXTURES) / "reports";
}

inline std::string FixtureText(const std::string& name) {
    return ax::ReadWholeFile(ReportFixtures() / name).value_or("<missing fixture " + name + ">");
}

// The report's stamp of the current time replaced by "STAMP", so that outputs compare with goldens.
inline std::string WithoutStamp(const std::string& text) {
    static const std::regex stamp(R"( - \d{1,2} / \d{1,2} / \d{4} \( \d\d : \d\d \))");
    return std::regex_replace(text, stamp, " STAMP", std::regex_constants::format_first_only);
}

// A binary file of three channels: C21 (COFDM, 8K carriers; LEVEL, CN, MER), E5 (analog; LEVEL) and X9
// (no standard, nothing measured), two test points, an information block.
inline dltest::DlFile ReportDlFile() {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.kind = 7;
    file.info = InfoBlock("SN0001", 14, 12, 2026, 9, 5);
    DlChannel c21;
    c21.name = "C21";
    c21.params = {{2, 0, 0, 0, 0}, {8, 1, 0, 0, 0}};
    c21.numbers = {0, 2, 4};
    DlChannel e5;
    e5.name = "E5";
    e5.frequency = e5.tune = 175250;
    e5.params = {{1, 1, 2, 0, 0}, {2, 3, 0, 0, 0}};
    e5.numbers = {0};
    DlChannel x9;
    x9.name = "X9";
    file.channels = {c21, e5, x9};
    DlPoint roof;
    roof.name = "Roof";
    roof.unit = 1;
    roof.values = {Tenths(452), Tenths(301), Tenths(0, 0xC0), Tenths(-2, 0x40)};
    DlPoint hall;
    hall.name = "Hall";
    hall.unit = 3;
    hall.values = {Tenths(500), Tenths(280), Tenths(255), Tenths(610)};
    file.points = {roof, hall};
    return file;
}

class ReportsTestEnv : public DataLoggerTestEnv {
protected:
    ReportsTestEnv() { setenv("LC_ALL", "C.UTF-8", 1); }
    ~ReportsTestEnv() override { unsetenv("LC_ALL"); }

    // A fresh writer filled from the binary fixture (written as run.dl) or from report.xml's set "Roof".
    std::unique_ptr<ax::CQzToolReports> BinaryReport() {
        WriteFile(L"run.dl", ReportDlFile().Bytes());
        auto report = std::make_unique<ax::CQzToolReports>();
        EXPECT_TRUE(report->ReadBinaryDataLogger(Temp(), L"run.dl"));
        return report;
    }
    std::unique_ptr<ax::CQzToolReports> XmlReport() {
        auto report = std::make_unique<ax::CQzToolReports>();
        report->ReadXmlDataLogger(ax::FromPath(ReportFixtures()), L"report.xml", L"Roof", L"TERRESTRIAL", 1);
        return report;
    }
    std::wstring Out(const std::wstring& name) const { return Temp() + L"/" + name; }
    // A written UTF-16LE file with its byte-order mark, as UTF-8.
    static std::string Utf16File(const std::wstring& path) {
        const std::string bytes = ReadFile(path);
        if (bytes.rfind("\xFF\xFE", 0) != 0) return "<no byte-order mark>";
        return ax::WideToUtf8(ax::Utf16LeToWide(std::string_view(bytes).substr(2)));
    }
    static int Run(const std::string& command) { return std::system(command.c_str()); }

    // A PDF's page count by pdfinfo (-1 when it cannot read the file).
    static int Pages(const std::wstring& path) {
        const std::string info = ax::ToPath(path).string() + ".info";
        if (Run("pdfinfo '" + ax::ToPath(path).string() + "' > '" + info + "' 2>/dev/null") != 0) return -1;
        const std::string text = ReadFile(ax::FromPath(info));
        const size_t at = text.find("Pages:");
        return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 6);
    }
    // A PDF's texts in reading order (pdftotext -layout), pages ended by form feeds.
    static std::string PdfText(const std::wstring& path) {
        Run("pdftotext -layout '" + ax::ToPath(path).string() + "' '" + ax::ToPath(path).string() + ".txt'");
        return ReadFile(path + L".txt");
    }
public:
    struct WordBox {
        std::string text; // as pdftotext writes it (&amp; and the like left as they are)
        int page;         // from 0
        double xMin, yMin, xMax, yMax; // points from the page's top left
    };
    // Every word of a PDF with its box (pdftotext -bbox).
    static std::vector<WordBox> WordBoxes(const std::wstring& path) {
        const std::string file = ax::ToPath(path).string();
        Run("pdftotext -bbox '" + file + "' '" + file + ".html'");
        const std::string html = ReadFile(path + L".html");
        static const std::regex item(
            R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        std::vector<WordBox> words;
        int page = -1;
        for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
            if (!(*it)[1].matched) {
                ++page;
                continue;
            }
            words.push_back({(*it)[5], page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                             std::stod((*it)[4])});
        }
        return words;
    }
    // The pairs of words whose boxes cover each other on a page, as "page: word / word".
    static std::vector<std::string> Overlaps(const std::wstring& path) {
        const std::vector<WordBox> words = WordBoxes(path);
        std::vector<std::string> found;
        for (size_t a = 0; a < words.size(); ++a)
            for (size_t b = a + 1; b < words.size(); ++b) {
                const WordBox &u = words[a], &v = words[b];
                const double w = std::min(u.xMax, v.xMax) - std::max(u.xMin, v.xMin);
                const double h = std::min(u.yMax, v.yMax) - std::max(u.yMin, v.yMin);
                if (u.page == v.page && w > 0.5 && h > 0.5)
                    found.push_back(std::to_string(u.page + 1) + ": " + u.text + " / " + v.text);
            }
        return found;
    }

protected:
    static std::vector<std::string> PagesOf(const std::string& text) {
        std::vector<std::string> pages;
        size_t at = 0;
        for (size_t end; (end = text.find('\f', at)) != std::string::npos; at = end + 1)
            pages.push_back(text.substr(at, end - at));
        return pages;
    }
    static std::string LineWith(const std::string& page, const std::string& word) {
        const size_t at = page.find(word);
        if (at == std::string::npos) return "";
        const size_t start = page.rfind('\n', at) + 1;
        return page.substr(start, page.find('\n', at) - start);
    }
    // Whether the words stand in this order in the text.
    static bool InOrder(const std::string& text, std::initializer_list<const char*> words) {
        size_t at = 0;
        for (const char* word : words)
            if ((at = text.find(word, at)) == std::string::npos) return false;
        return true;
    }
};
