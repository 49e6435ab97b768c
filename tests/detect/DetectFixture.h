#pragma once
// A program folder with its own Equipment.xml and Server.xml, a data folder, and the settings object, in a
// temporary folder of the test's own.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

// Text as the daily log writes it: every line feed as CR LF.
inline std::string AsLogged(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// True when every line was sent, each after the one before it.
inline bool SentInOrder(const std::string& sent, std::initializer_list<const char*> lines) {
    size_t from = 0;
    for (const char* line : lines) {
        from = sent.find(line, from);
        if (from == std::string::npos) return false;
        ++from;
    }
    return true;
}

class DetectTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(Program());
        fs::create_directories(Data());
        setenv("HOME", tmp.path().c_str(), 1);
        g_strProgramFolder = ax::FromPath(Program());
        g_strDataFolder = ax::FromPath(Data());
        g_bLogOn = true;
        g_strFamilyUsbIds = L"";
        g_strMorvenResources = L"";
        g_pXmlGlobalObj = &settings;
        fs::copy_file(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Equipment.xml", Program() / "Equipment.xml");
        // A server that answers nothing useful until a test names the servlets.
        UseServer("http://127.0.0.1:1");
    }
    void TearDown() override { g_pXmlGlobalObj = nullptr; }

    std::filesystem::path Program() const { return tmp.path() / "program"; }
    std::filesystem::path Data() const { return tmp.path() / "data"; }
    std::string Log() const { return ax::ReadWholeFile(Data() / "Log" / "Day.log").value_or(""); }

    void UseServer(const std::string& location) {
        std::ofstream(Program() / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
            << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n"
               "<11>Family</11><12>Morven</12><13>Usb</13><16>Catalog</16>\n</Server>\n";
    }
    void WriteEquipmentFile(const std::string& families) {
        std::ofstream(Program() / "Equipment.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Equipment_Family>\n"
            << families << "</Equipment_Family>\n";
    }

    TempFolder tmp;
    Xml_GlobalObj settings;
};
