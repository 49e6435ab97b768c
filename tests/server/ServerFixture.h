/*
 * Gives a test a throwaway installation: settings, globals and log live under one temporary folder
 * and vanish with it. SetUp lays out the files, points the global folder strings at them, and then
 * builds the settings object and publishes it through g_pXmlGlobalObj. At that stage Server.xml
 * names a port that refuses connections, so a test that wants answers calls Serve first. The test
 * then runs the code it is about and compares what reached the day log by way of LogLines.
 */
#pragma once
// A program folder and a data folder of their own for each test, the settings object over them, and the
// servlet double named in Server.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "servers/ServletDouble.h"

class ServerFixture : public testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        program = temp.path() / "program";
        data = temp.path() / "data";
        fs::create_directories(program);
        fs::create_directories(data);
        fs::copy(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Language", program / "Language",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(ARDELUX_SOURCE_DIR) / "data" / "Client.xml", data / "Client.xml");
        g_strProgramFolder = ax::FromPath(program);
        g_strDataFolder = ax::FromPath(data);
        // These globals outlive a test, so a login or mode left by the previous one has to be
        // reset here.
        g_bServiceUser = false;
        g_bCloseRequested = false;
        g_strMode = L"";
        WriteServerXml("http://127.0.0.1:" + std::to_string(RefusedPort()));
        settings = std::make_unique<Xml_GlobalObj>();
        g_pXmlGlobalObj = settings.get();
        settings->LoadLanguage(L"English");
    }
    // The settings object is destroyed with the fixture, after TearDown, so the global pointer to
    // it is dropped first.
    void TearDown() override { g_pXmlGlobalObj = nullptr; }

    // Starts the double with this reply table (keys are paths such as "/servlet/TechnicianLogin").
    ServletDouble& Serve(const std::string& tableJson) {
        // A second call destroys the earlier double before starting the new one. Server.xml is
        // rewritten afterwards because the address is known once the double exists.
        server.emplace(temp.path(), tableJson);
        WriteServerXml(server->BaseUrl());
        return *server;
    }

    void WriteServerXml(const std::string& location) {
        // Opening without append mode replaces the previous content. The location goes in
        // unescaped, so it must hold no "&" or "<".
        std::ofstream(program / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>" << location
            << "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n"
               "<1>FirmwareAvailability</1><2>FirmwareAvailabilityNewUser</2><3>FamilyCheck</3><4/><5>/</5>"
               "<6>FirmwareList</6><7>http://127.0.0.1/</7><8>VersionCheck</8><9>TechnicianLogin</9>"
               "<10>SoftwareUpdate</10><11>FamilyAction</11><12>MorvenResourceAction</12><13>FamilyUsbList</"
               "13>"
               "<14>FirmwareDownloadCounter</14><15>SoftwareDownloadCounter</15><16>CatalogAction</16>\n"
               "</Server>\n";
    }

    void SetEquipment(const std::wstring& family, const std::wstring& name, const std::wstring& serial,
                      const std::wstring& version) {
        settings->UpdateEquipment([&](EquipmentRecord& record) {
            record.E_FamilyName = family;
            record.E_Name = name;
            record.E_SerialNo = serial;
            record.E_Version = version;
        });
    }

    // A log that was not written reads as empty, so tests can expect an empty list of lines.
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }
    // The log's lines without their time stamps, and without the warning that the loopback double's plain
    // address brings (`plainWarning`).
    std::vector<std::string> LogLines(bool plainWarning = false) const {
        std::vector<std::string> lines;
        const std::string log = Log();
        size_t start = 0;
        for (size_t end; (end = log.find('\n', start)) != std::string::npos; start = end + 1) {
            std::string line = log.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // Cuts at the last marker, so "a<-->b<-->time" keeps "a<-->b". Without a marker, rfind
            // gives npos and the whole line stays.
            line = line.substr(0, line.rfind("<-->"));
            if (plainWarning || line != kPlainWarning) lines.push_back(line);
        }
        return lines;
    }
    static constexpr const char* kPlainWarning =
        "Warning: the server address is not https; requests to the server travel unencrypted";

    // Declared first and so destroyed last: the double and the settings are gone before their
    // folder is removed.
    TempFolder temp;
    std::filesystem::path program, data;
    std::unique_ptr<Xml_GlobalObj> settings;
    std::optional<ServletDouble> server;
};
