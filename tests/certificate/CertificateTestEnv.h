#pragma once
// What the certificate tests stand on: the report test set-up, a limits file of known values, and readers of
// the written PDF (word boxes from pdftotext -bbox, filled rectangles from the uncompressed page).
#include "reports/ReportsTestEnv.h"

#include <cstring>
#include <fstream>
#include <regex>

#include "reports/certificate/AX4ZellReports.h"

struct PdfWord {
    std::string text;
    double x, baseline; // PDF points from the bottom left
};

struct PdfBox {
    double x, y, w, h;
    bool operator==(const PdfBox& o) const {
        return std::abs(x - o.x) < 0.01 && std::abs(y - o.y) < 0.01 && std::abs(w - o.w) < 0.01 &&
               std::abs(h - o.h) < 0.01;
    }
};

class CertificateTestEnv : public ReportsTestEnv {
protected:
    CertificateTestEnv() { WriteLimits(kLimits); }

    // The shipped limits' form with our own values.
    static constexpr const char* kLimits =
        "<TerAnalogMin>570</TerAnalogMin><TerAnalogMax>770</TerAnalogMax><FMPowerMin>500</FMPowerMin>"
        "<FMPowerMax>700</FMPowerMax><DABPowerMin>300</DABPowerMin><DABPowerMax>650</DABPowerMax>"
        "<TerDigitalCNMin>250</TerDigitalCNMin><TerDigitalPowerMin>450</TerDigitalPowerMin>"
        "<TerDigitalPowerMax>700</TerDigitalPowerMax><SatDigitalCNMin>110</SatDigitalCNMin>"
        "<SatDigitalPowerMin>470</SatDigitalPowerMin><SatDigitalPowerMax>770</SatDigitalPowerMax>";

    void WriteLimits(const std::string& elements) const {
        std::filesystem::create_directories(ax::ToPath(DataFolder()) / "ConfigFiles");
        std::ofstream(ax::ToPath(DataFolder()) / "ConfigFiles" / "Zell_Config.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ZellReport>" << elements << "</ZellReport>\n";
    }

    // Words of the first page with their positions.
    static std::vector<PdfWord> Words(const std::wstring& pdf) {
        std::vector<PdfWord> words;
        for (const WordBox& w : WordBoxes(pdf)) {
            // pdftotext's box reaches below the baseline by the font's descent (Helvetica 7 pt: 1.45 points).
            if (w.page == 0) words.push_back({Unescape(w.text), w.xMin, 595 - w.yMax + 1.45});
        }
        return words;
    }
    static std::string Unescape(std::string text) {
        for (auto [from, to] : {std::pair{"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}})
            for (size_t at; (at = text.find(from)) != std::string::npos;)
                text.replace(at, std::strlen(from), to);
        return text;
    }
    // Whether a word stands with its baseline start at (x, y), within a tenth of a point.
    static bool At(const std::vector<PdfWord>& words, const std::string& text, double x, double y) {
        for (const PdfWord& w : words)
            if (w.text == text && std::abs(w.x - x) < 0.1 && std::abs(w.baseline - y) < 0.1) return true;
        return false;
    }
    static int Count(const std::vector<PdfWord>& words, const std::string& text) {
        return int(std::count_if(words.begin(), words.end(), [&](const PdfWord& w) { return w.text == text; }));
    }
    // The rectangles filled in RGB (r, g, b), read from the page's uncompressed content.
    static std::vector<PdfBox> FilledBoxes(const std::wstring& pdf, const std::string& rgb) {
        const std::string path = ax::ToPath(pdf).string();
        Run("qpdf --qdf --object-streams=disable '" + path + "' '" + path + ".qdf'");
        const std::string content = ReadFile(pdf + L".qdf");
        static const std::regex rect(R"(([\d. ]+) rg\n([-\d.]+) ([-\d.]+) ([-\d.]+) ([-\d.]+) re\nB)");
        std::vector<PdfBox> boxes;
        for (std::sregex_iterator it(content.begin(), content.end(), rect), end; it != end; ++it)
            if ((*it)[1] == rgb)
                boxes.push_back({std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), std::stod((*it)[5])});
        return boxes;
    }
    static bool QpdfCheck(const std::wstring& pdf) {
        return Run("qpdf --check '" + ax::ToPath(pdf).string() + "' > /dev/null 2>&1") == 0;
    }
};
