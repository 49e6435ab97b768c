#pragma once
// The Spanish installation reports (ICT and TDT): one parsed data logger file, the classification of its test
// points into branches (best and worst point of each branch, the amplifier's input and output points) and
// the broadcast name of each channel, with the protocol XML exports of the installers' association.
#include <algorithm>
#include <array>
#include <hpdf.h>
#include <string>
#include <vector>

#include "foundation/XmlDocument.h"
#include "reports/generic/GenericReports.h"

namespace ax {

struct TableLayout;
struct TerrestrialDocument;

struct BranchPoint {
    int Point = -1; // store test point index
    std::wstring Branch; // the branch number as typed
    std::wstring Type;   // the type text as shown
};

class CTdtReports : public CGenericReports {
public:
    static constexpr int kBranchRecords = 255;

    CTdtReports() = default;
    ~CTdtReports() override = default;

    // The band of a frequency in MHz: "UHF BV", "UHF BIV", "VHF BIII", "FM" or "VHF BI".
    static std::wstring GetBandName(float megahertz);
    // The sound carrier's distance in MHz from the vision carrier of an analog TV system ("BG", "DK"...).
    static float GetSoundCarrierOffset(const std::wstring& system);
    // The worst record of best record j's branch (letter case ignored), among the records of the last check;
    // -1 when the branch has none.
    int FindWorstByBranch(int j) const;
    // The first channel of channel page k (from 1) of analog channels, of non-analog channels, and of
    // channels neither analog nor FM; ChannelCount (and AnalogPending cleared) beyond the last page.
    int GetAnalogPageStart(int k);
    int GetDigitalPageStart(int k);
    int GetBerPageStart(int k);
    // Channels that are not analog (FM included).
    int CountDigitalChannels() const;
    // Channels with a BER to show: neither analog nor FM, and with a standard word.
    int CountBerChannels() const;
    // Rows of channel page k of a class of `count` channels.
    int RowsOnChannelPage(int count, int k) const;

    // The attenuation report of an optical network (table 5.1.4D), ten fibres a page for each best point: -1
    // when no document could be made, else the save's result (0 written).
    int WriteIctomPdf(int outputPoint, int inputPoint, std::wstring path);
    // The satellite documents: ICT tables 4.3 (3.3B-b for an IF test) and 4.4, TDT tables 4.2 and 4.3; -1 when
    // no table has a channel to list (no file), else the save's result.
    int WriteIctSatellitePdf(int outputPoint, int inputPoint, std::wstring path);
    int WriteTdtSatellitePdf(int outputPoint, int inputPoint, std::wstring path);
    // The terrestrial documents: ICT tables 3.3A, 3.3B-a and 3.4, TDT tables 3.4(i), 3.4(ii) and 3.5; -1 when
    // no document could be made, else the save's result. Only tables with rows have pages.
    int WriteIctTerrestrialPdf(int outputPoint, int inputPoint, std::wstring path);
    int WriteTdtTerrestrialPdf(int outputPoint, int inputPoint, std::wstring path);
    // The leading number of a value text cut one character after its first "." ("3.456 dB" -> 3.4); a text
    // without "." keeps its whole leading number.
    static float CutValue(const std::wstring& text);

    // Protocol XML of a terrestrial (kind 7) or satellite (kind 5) file: 0, or the XML writer's 15 or 16.
    int WriteTerrestrialXml(std::wstring path) const;
    int WriteSatelliteXml(std::wstring path) const;

    // --- Set by the branch and type check and the report dialog before a writer runs ---
    int InputPoint = -1, OutputPoint = -1;
    int BranchLimit = 255;
    int BestCount = 0, WorstCount = 0;
    int SatIfTest = 0;
    int RowsPerPage = 1, PointsPerPage = 1;
    bool AnalogPending = false;
    std::array<BranchPoint, kBranchRecords> BestList, WorstList;
    std::array<std::wstring, 2 * kMaxTestPoints> PointTexts; // 2p the branch text, 2p + 1 the type text
    std::array<std::wstring, kChannelRecords> ChannelNames;  // the broadcast name typed per channel

    // Three pairs: element 2i "true" or "false", element 2i + 1 the observation of question i.
    std::array<std::wstring, 6> Observations;
    // Asks question i (0 to 2) with the observations dialog: "true" and the text typed when answered with Done,
    // else "false" and no text.
    void AskObservation(int i, const std::wstring& prompt);

    bool IsAnalogChannel(int channel) const;

private:
    enum class PageClass { Analog, Digital, Ber };
    bool InClass(PageClass kind, int channel) const;
    int CountInClass(PageClass kind) const;
    // The channels of channel page k of a class, in store order.
    std::vector<int> PageRows(PageClass kind, int k);
    // The best-list indexes of the current point page's columns: [first, end).
    int FirstColumn() const { return (PointPage - 1) * PointsPerPage; }
    int EndColumn() const { return std::min(PointPage * PointsPerPage, PointCount); }
    int PageStart(PageClass kind, int k);
    // The measurement of channel c a protocol element reads, -1 when the channel has none.
    int FindMeasurement(int channel, const std::wstring& name) const;
    // The best and worst test points of branch b (-1 when missing).
    std::pair<int, int> BranchPoints(int branch) const;
    std::wstring FrequencyText(float stored) const;
    void AddBranchValues(XmlTreeNode branches, int channel, int first, int second) const;
    void WriteIctomTable(HPDF_Page page, int j, int k);
    void DrawIctomRules(HPDF_Page page, int k);
    // The observations of question i under a table whose rows end at `rowBase` after `rows` rows.
    void DrawObservations(HPDF_Page page, int i, float rowBase, int rows);
    void UseFont(HPDF_Page page, const char* name, float size);
    // Saves and frees the document being written; the save's result.
    int SaveDocument(const std::wstring& path);
    // The pages of a table over `listed` channels.
    void PageTable(const TableLayout& table, int listed, int outputPoint, int inputPoint);
    XmlTreeNode DrawTableHeadings(HPDF_Page page, const TableLayout& table);
    void WriteSatelliteTable(HPDF_Page page, const TableLayout& table, int k, int outputPoint, int inputPoint);
    void DrawSatelliteRules(HPDF_Page page, int kind, int k, int listed);
    void WriteTerrestrialTable(HPDF_Page page, const TableLayout& table, int k, int outputPoint, int inputPoint);
    void DrawTerrestrialRules(HPDF_Page page, int kind, int k);
    // The terrestrial documents share their steps; only the layouts and prompts differ.
    int WriteTerrestrialPdf(const TerrestrialDocument& document, int outputPoint, int inputPoint,
                            const std::wstring& path);

    HPDF_Doc PdfDoc = nullptr;
    HPDF_Font PdfFont = nullptr;
    HPDF_Outline OutlineRoot = nullptr;
    bool FirstPage = false, LastPointPage = false;
    int ChannelPages = 0, PointCount = 0, PointPage = 0;
};

} // namespace ax
