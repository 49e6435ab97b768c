#pragma once
// The classic instrument double on a pty as the equipment whose data logger files the data logger page lists
// and receives (not part of the product).
#include "foundation/Settings.h"
#include "platform/Text.h"
#include "simulator/Simulator.h"

#include <filesystem>
#include <memory>

namespace loggerpage_look {

// Starts the double, which keeps its data logger files in `unit`'s "FI0A" folder, with `options`' faults in
// force.
inline std::unique_ptr<sim::Simulator> ServeTaliskaDouble(const std::filesystem::path& unit,
                                                          sim::Options options = {}) {
    options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) /
                                         "tests/simulator/profiles/taliska.profile");
    options.folder = unit;
    return sim::Simulator::OnPty(options);
}

// Makes the double the detected equipment of `settings`.
inline void DetectedOnPty(Xml_GlobalObj& settings, const sim::Simulator& instrument) {
    settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"TALISKA-HD QSX";
        r.E_FamilyID = L"60";
        r.E_FileFormat = L"BINARY";
        r.CommandType = 0;
        r.BaudRate = 115200;
        r.E_ComPort = ax::AnsiToWide(instrument.SlavePath());
    });
}

} // namespace loggerpage_look
