#pragma once
// The binary data logger file the installation report tests, look test and benchmark open: three channels
// (C21 COFDM and C45 DVB-T2 with power, MER and VBER; E5 analog with level) measured at five test points (or
// `points`); `kind` 7 terrestrial, 5 satellite. Powers read 60.<channel><point>.
#include <cstdint>
#include <string>

#include "datalogger/DlFileBuilder.h"

inline std::string InstallationFile(uint8_t kind, int points = 5) {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN1";
    file.kind = kind;
    file.info = InfoBlock("SN4711", 3, 2, 2027, 10, 30);
    DlChannel c21, c45, e5;
    c21.name = "C21";
    c21.params = {{2, uint8_t(kind == 5 ? 2 : 0), 0, 0, 0}};
    c21.numbers = {3, 4, 6};
    c45.name = "C45";
    c45.frequency = c45.tune = 666000;
    c45.params = {{2, uint8_t(kind == 5 ? 7 : 9), 0, 0, 0}};
    c45.numbers = {3, 4, 6};
    e5.name = "E5";
    e5.frequency = e5.tune = 175250;
    e5.params = {{2, 3, 0, 0, 0}};
    e5.numbers = {0};
    file.channels = {c21, c45, e5};
    const char* names[] = {"Antena", "Cabecera", "Planta 1", "Planta 5", "Planta 3"};
    for (int p = 0; p < points; ++p) {
        DlPoint point;
        point.name = p < 5 ? names[p] : "P" + std::to_string(p);
        for (int c = 0; c < 2; ++c)
            point.values.insert(point.values.end(), {Tenths(6000 + 10 * c + p), Tenths(300 + p), Tenths(12)});
        point.values.push_back(Tenths(700 + p));
        file.points.push_back(point);
    }
    return file.Bytes();
}

// Eighteen digital channels (power, MER and VBER) measured at six test points: wider than the report area.
inline std::string WideInstallationFile() {
    using namespace dltest;
    DlFile file;
    file.header = "PLAN18";
    for (int c = 0; c < 18; ++c) {
        DlChannel channel;
        channel.name = "C" + std::to_string(21 + c);
        channel.params = {{2, 0, 0, 0, 0}};
        channel.numbers = {3, 4, 6};
        file.channels.push_back(channel);
    }
    for (int p = 0; p < 6; ++p) {
        DlPoint point;
        point.name = "Planta " + std::to_string(p + 1);
        for (int c = 0; c < 18; ++c)
            point.values.insert(point.values.end(), {Tenths(600 + c), Tenths(300 + p), Tenths(250 + p)});
        file.points.push_back(point);
    }
    return file.Bytes();
}
