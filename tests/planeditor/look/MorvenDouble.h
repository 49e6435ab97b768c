#pragma once
// The Morven instrument double on TCP as the equipment the look programs' installation detected (not part of
// the product).
#include "look/Installation.h"
#include "simulator/Simulator.h"

#include <filesystem>
#include <memory>

namespace plan_look {

// Starts the double, which keeps the plans sent to it under `unit`, and makes it the detected equipment.
inline std::unique_ptr<sim::Simulator> ServeMorvenDouble(look::Installation& installation,
                                                         const std::filesystem::path& unit) {
    std::filesystem::create_directories(unit / "plans" / "TER");
    sim::Options options;
    options.profile = sim::Profile::Load(std::filesystem::path(ARDELUX_SOURCE_DIR) /
                                         "tests/simulator/profiles/morven.profile");
    options.profile.commandType = 2;
    options.folder = unit;
    auto instrument = sim::Simulator::OnTcp(options, 0);
    installation.settings.UpdateEquipment([&](EquipmentRecord& r) {
        r.E_Name = L"MORVEN-8";
        r.E_FamilyName = L"MORVEN";
        r.E_FamilyID = L"70";
        r.E_FileFormat = L"XML";
        r.CommandType = 2;
        r.E_TelnetIP = L"127.0.0.1";
        r.TelnetPort = instrument->Port();
    });
    return instrument;
}

} // namespace plan_look
