// The broadcaster certificate dialog with a terrestrial and a satellite file: both grids, their panels and
// the file details; each grid also alone, on a small table, with its panel made hidden inside it (the panels'
// templates alone open as plain dialogs).
#include <filesystem>
#include <fstream>

#include "Gallery.h"
#include "datalogger/DataLoggerTexts.h"
#include "datalogger/DlFileBuilder.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "reports/certificate/AX4ZellDlg.h"

namespace {

// A terrestrial file of three channels (one analogue) and a satellite file of two, twelve test points each.
std::wstring CertificateFolder() {
    const auto folder = std::filesystem::temp_directory_path() / "ardelux_gallery_certificate";
    std::filesystem::create_directories(folder);
    for (uint8_t kind : {uint8_t(7), uint8_t(5)}) {
        dltest::DlFile file;
        file.kind = kind;
        file.info = dltest::InfoBlock(kind == 7 ? "TER0001" : "SAT0001", 14, 12, 2026, 9, 5);
        const char* names[] = {"E5", "C21", "C27"};
        for (int c = 0; c < (kind == 7 ? 3 : 2); ++c) {
            dltest::DlChannel channel;
            channel.name = kind == 7 ? names[c] : "S" + std::to_string(c + 1);
            channel.params = {{2, uint8_t(kind == 5 ? 2 : c == 0 ? 3 : 0), 0, 0, 0}};
            channel.numbers = {uint8_t(kind == 7 && c == 0 ? 0 : 3), 2};
            channel.band = uint8_t(kind == 5 ? 1 + 2 * c : 0);
            file.channels.push_back(channel);
        }
        for (int p = 0; p < 12; ++p) {
            dltest::DlPoint point;
            point.name = p == 0 ? "HEAD" : p == 1 ? "AMP" : "Flat " + std::to_string(p - 1);
            for (size_t v = 0; v < 2 * file.channels.size(); ++v)
                point.values.push_back(dltest::Tenths(v % 2 ? 200 + 9 * p : 430 + 17 * p + 40 * int(v)));
            file.points.push_back(point);
        }
        std::ofstream(folder / (kind == 7 ? "ter.dl" : "sat.dl"), std::ios::binary) << file.Bytes();
    }
    // The limits the grids colour their cells by, as installed.
    const auto config = ax::ToPath(ax::DataFolderPath()) / "ConfigFiles";
    std::filesystem::create_directories(config);
    std::filesystem::copy_file(ax::ToPath(g_strProgramFolder.Get()) / "ConfigFiles" / "Zell_Config.xml",
                               config / "Zell_Config.xml", std::filesystem::copy_options::skip_existing);
    return ax::FromPath(folder);
}

// A grid on its own: its panel a hidden child of its own, its table three channels by ten test points.
template <class Grid, class Panel> class GridSample : public Grid {
public:
    template <class... Args> explicit GridSample(Args... args) : Grid(nullptr, args..., &panel_), panel_(this) {
        const wchar_t* standards[] = {L"Anologic", L"Cofdm", L"DVB-T2"};
        table_.Kind = 7;
        table_.ChannelCount = this->ColumnCount = 3;
        table_.TestPointCount = this->RowCount = 10;
        for (int c = 0; c < 3; ++c) {
            table_.ChannelNames[c] = L"CH" + std::to_wstring(21 + c);
            table_.ChannelStandards[c] = standards[c];
            for (int id : {0, 2, 3, 9}) {
                table_.Present[c][id] = id == 0 ? c == 0 : id == 2 ? c != 0 : 1;
                for (int p = 0; p < 10; ++p)
                    table_.SetValue(c, id, p, std::to_wstring(40 + 3 * p + 5 * c) + L".5");
            }
        }
        for (int p = 0; p < 10; ++p)
            table_.TestPointNames[p] = L"Flat " + std::to_wstring(p + 1);
        this->Table = &table_;
    }

protected:
    bool OnInitDialog() override {
        panel_.Create(Panel::kTemplate, this);
        panel_.ShowWindow(ax::ui::SW_HIDE);
        return Grid::OnInitDialog();
    }

private:
    Panel panel_;
    ax::CertificateTable table_;
};

} // namespace

GALLERY_DIALOG(ax::CAX4ZellDlg::kTemplate, [] {
    auto dialog = std::make_unique<ax::CAX4ZellDlg>(nullptr);
    dialog->SourceFolder = CertificateFolder();
    dialog->FileList = L"ter.dl;sat.dl;";
    return dialog;
});
GALLERY_DIALOG(ax::CAX4ZellTerDlg::kTemplate, [] {
    auto grid = std::make_unique<GridSample<ax::CAX4ZellTerDlg, ax::CAX4FlatType>>();
    grid->HasData = true;
    return grid;
});
GALLERY_DIALOG(ax::CAX4ZellSatDlg::kTemplate, [] {
    return std::make_unique<GridSample<ax::CAX4ZellSatDlg, ax::SatTypeNames>>(static_cast<ax::CAX4ZellTerDlg*>(nullptr));
});
