#pragma once
// The broadcaster certificate dialog (template 289): the chosen data logger files in a terrestrial and a
// satellite list, the file of each side in its measurement grid with its panel beside it, four level offsets,
// "GENERATE CERTIFICATE" writing the one-page PDF and a CSV save of each side. Opened by the data logger page
// with its folder and its checked files:
//   CAX4ZellDlg dialog(page); dialog.SourceFolder = folder; dialog.FileList = L"a.dl;b.xml;"; dialog.DoModal();
#include <memory>
#include <string>
#include <vector>

#include "app/CaptionSkin.h"
#include "reports/certificate/AX4FlatType.h"
#include "reports/certificate/AX4ZellGrid.h"
#include "reports/certificate/AX4ZellReports.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

namespace ax {

class CAX4ZellDlg : public ui::Dialog {
public:
    static constexpr int kTemplate = 289, kGenerate = 1284, kTerFiles = 1297, kSatFiles = 1298, kTerCsv = 1304,
                         kSatCsv = 3475, kTerFlats = 3174, kSatFlats = 3173, kTerAll = 3809, kTerShown = 3810,
                         kSatAll = 3811, kSatShown = 3812, kTerOffAir = 2128, kTerLaunch = 2129, kSatOffAir = 2130,
                         kSatLaunch = 2131, kLogo = 1303, kFlatArea = 3805, kTerArea = 1286, kTypeArea = 3815,
                         kSatArea = 1306, kTerSerial = 3844, kTerDate = 3845, kSatSerial = 3842, kSatDate = 3843,
                         kOffsetLimit = 4;

    explicit CAX4ZellDlg(ui::Window* parent);
    ~CAX4ZellDlg() override;

    std::wstring SourceFolder;
    std::wstring FileList; // names, each followed by ";"

    // One entry of a file list: a binary file, or a channel set or attenuation test of an XML file.
    struct FileEntry {
        std::wstring set, file;
        bool xml = false;
        std::wstring Label() const { return xml ? set + L"(" + file + L")" : file; }
    };
    const std::vector<FileEntry>& Entries(bool terrestrial) const { return Side(terrestrial).entries; }

    CAX4ZellTerDlg* TerGrid() const { return m_terGrid.get(); }
    CAX4ZellSatDlg* SatGrid() const { return m_satGrid.get(); }
    CAX4FlatType* FlatPanel() const { return m_flatPanel.get(); }
    SatTypeNames* TypePanel() const { return m_typePanel.get(); }
    CAX4ZellReports& Writer() const { return *m_writer; }

    void OnGenerateCertificate();
    void OnSaveTerrestrialCsv();
    void OnSaveSatelliteCsv();
    void OnFileChanged(bool terrestrial);

protected:
    bool OnInitDialog() override;
    bool OnEraseBkgnd(ui::DC& dc) override;
    bool PreTranslateMessage(ui::Message& msg) override;
    // No OK or Cancel: only a close request ends the dialog.
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;

private:
    struct SideState {
        int list;
        std::vector<FileEntry> entries;
        int last = 0;
    };
    SideState& Side(bool terrestrial) { return terrestrial ? m_ter : m_sat; }
    const SideState& Side(bool terrestrial) const { return terrestrial ? m_ter : m_sat; }

    void FillFileLists();
    void AddEntry(bool terrestrial, FileEntry entry);
    void AddXmlFileSets(const std::wstring& file);
    // Reads a list entry into a store: an XML set (joined with its child files first) or a binary file.
    bool ReadEntry(CGenericReports& store, const FileEntry& entry, bool terrestrial) const;
    bool LoadFile(bool terrestrial, int index);
    void ShowFileInfo(bool terrestrial);
    void PlaceOnto(ui::Window& window, int placeholder);
    void MakeFlatPanel();
    void MakeTypePanel();
    void DestroySatelliteSide();
    void RemakeTerrestrialGrid();
    void ChooseFlats(bool terrestrial);
    bool CheckOffAirAndLaunchRows();
    void CopyChannelServices();
    void SaveCsv(bool terrestrial, bool all);
    void CheckOffset(int id);
    void ApplyLooks();
    void CreateToolTips();

    app::CaptionSkin m_skin;
    std::unique_ptr<CAX4ZellReports> m_writer;
    std::unique_ptr<CAX4ZellTerDlg> m_terGrid;
    std::unique_ptr<CAX4ZellSatDlg> m_satGrid;
    std::unique_ptr<CAX4FlatType> m_flatPanel;
    std::unique_ptr<SatTypeNames> m_typePanel;
    std::unique_ptr<ui::ToolTipCtrl> m_toolTip;
    ui::CXPButton m_generate, m_terCsv, m_satCsv;
    ui::COwnerEdit m_offsets[4];
    SideState m_ter{kTerFiles, {}}, m_sat{kSatFiles, {}};
    bool m_checkingOffset = false;
};

} // namespace ax
