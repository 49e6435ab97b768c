#pragma once
// The writer of the broadcaster installer certificate: a report writer whose store reads the chosen files, two
// certificate tables (terrestrial, satellite) that keep one file each, the user's choices, and the one-page
// A4 landscape PDF certificate.
#include <array>
#include <hpdf.h>
#include <string>

#include "reports/certificate/CertificateRules.h"
#include "reports/certificate/CertificateTable.h"
#include "reports/generic/GenericReports.h"

namespace ax {

class CAX4ZellReports : public CGenericReports {
public:
    static constexpr int kMaxFlats = 25, kServiceCount = 14, kInfoCount = 11;

    // Reads the limits.
    CAX4ZellReports();

    bool FlatsFromTerrestrial = true; // the flat rows and their names come from the terrestrial file
    int FlatRowCount = 0;             // flat panel rows taken into account
    int FlatCount = 0;                // rows of those typed as flat
    int OffAirRow = 0, LaunchRow = 0;
    ZellLimits Limits;
    std::wstring TerOffAirOffset, TerLaunchOffset, SatOffAirOffset, SatLaunchOffset; // dB, as typed
    std::array<std::wstring, kChannelRecords> ChannelServices; // service of each terrestrial channel
    std::array<std::wstring, kInfoCount> CertificateInfo;       // in the information dialog's order
    std::array<std::wstring, kServiceCount> ServiceNames;       // "", then the thirteen service columns
    std::array<std::wstring, kMaxTestPoints> FlatRowTypes;      // the type chosen in each flat panel row
    CertificateTable TerTable, SatTable;

    // Empties the tables asked for; emptying the terrestrial one also clears the store's date, time and serial
    // number. Row orders stay.
    void ResetTables(bool terrestrial, bool satellite);
    // 0 written, the library's error code of the save otherwise, -1 when no document could be made.
    int WriteCertificatePdf(const std::wstring& path);

    // The date as the certificate writes it: "dd - mm - yyyy" with a 0 before a day or month below 10.
    static std::string CertificateDate(int day, int month, int year);

private:
    void DrawCertificateGrid(HPDF_Page page) const;
    void DrawCertificatePage(HPDF_Page page) const;
    void DrawTerrestrialColumn(HPDF_Page page, int column, bool& flatNames) const;
    void DrawSatelliteSlot(HPDF_Page page, int channel, float x, bool& flatNames) const;
    struct Column;
    void DrawReadings(HPDF_Page page, const Column& column) const;
    void DrawResidentialRows(HPDF_Page page, const Column& column, bool& flatNames) const;
};

} // namespace ax
