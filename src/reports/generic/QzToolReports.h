#pragma once
// The generic data logger report: an A4 PDF table in two variants ("Shown Measurement", one row per channel;
// "All Measurement", one row per present measurement) and an XML document, besides the text exports of the
// base.
#include <array>
#include <hpdf.h>
#include <string>
#include <vector>

#include "foundation/XmlDocument.h"
#include "reports/generic/GenericReports.h"

namespace ax {

class CQzToolReports : public CGenericReports {
public:
    CQzToolReports() = default;
    ~CQzToolReports() override = default;

    // Asks for identification, address and observations with the certificate information dialog; a
    // cancelled dialog leaves them empty.
    void AskReportInfo();
    // -1 when no document could be made, else the save's result (0 written).
    int WritePdf(std::wstring fileName, std::wstring path);
    int WriteAllPdf(std::wstring fileName, std::wstring path);
    // 0 written, 15 the file could not be opened, 16 writing failed.
    int WriteXml(std::wstring fileName, std::wstring path) const;

    // The type label of the PDF ("Cofdm" -> "DVB-T/H", ...; unknown words as they are).
    std::wstring GetTypeLabel(int channel) const;
    // The unit of a measurement found by its name (the XML reader's units); empty for measurements without
    // a unit.
    std::wstring GetUnitText(int channel, const std::wstring& measurementName) const;
    // Present measurements of a channel, at least 1.
    int CountPresent(int channel) const;
    // A test point name made a valid XML element name: kept when it already is one, else every character a
    // name cannot hold becomes "_", with a "_" in front when the first character cannot start a name.
    static std::wstring ElementName(const std::wstring& name);

    std::array<std::wstring, 3> ReportInfo; // identification, address, observations

    static constexpr int PageWidth = 595, PageHeight = 842, ColumnUnit = 40, RowHeight = 15;
    static constexpr int PointsPerPage = 4, RowsPerPage = 36;

private:
    int WriteDocument(const std::wstring& fileName, const std::wstring& path, bool all);
    void DrawHeader(HPDF_Page page, const std::wstring& fileName);
    void DrawPointHeads(HPDF_Page page);
    bool DrawShownPage(HPDF_Page page, const std::wstring& fileName);
    bool DrawAllPage(HPDF_Page page, const std::wstring& fileName);
    void DrawGrid(HPDF_Page page, bool all);
    void DrawValues(HPDF_Page page, int channel, int id, float y);
    std::wstring UnitOf(int channel, int id) const;
    XmlTreeNode AddMeasures(XmlTreeNode element, int channel) const;
    XmlTreeNode AddStreams(XmlTreeNode element, int channel, const wchar_t* kind) const;
    XmlTreeNode AddDataSlices(XmlTreeNode element, int channel) const;
    int Shift() const { return InfoLength != 0 ? 30 : 0; } // d: the information block's lines
    int XmlShift() const { return Source == 2 ? 60 : 0; } // X: the test point details' lines

    HPDF_Doc PdfDoc = nullptr;
    HPDF_Font PdfFont = nullptr, PdfBoldFont = nullptr;
    HPDF_Outline OutlineRoot = nullptr;
    bool FirstPage = true;
    int StartChannel = 0;
    int PointGroups = 0, PointGroup = 0;
    int SaveResult = -1;
    int RowsOnPage = 0;
    int HeadingY = 0;
    std::vector<int> RowChannels;
    bool LabelPending = false, NamePrinted = false;
};

} // namespace ax
