#pragma once
// A program folder (Equipment.xml, languages, Server.xml naming the FTP double), a data folder (Client.xml,
// Resource.xml) and the settings object over them, in a temporary folder of the test's own; helpers to build
// file trees.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path source = fs::path(ARDELUX_SOURCE_DIR) / "data";
        fs::create_directories(program);
        fs::create_directories(data);
        fs::copy(source / "Language", program / "Language", fs::copy_options::recursive);
        fs::copy_file(source / "Equipment.xml", program / "Equipment.xml");
        fs::copy_file(source / "Client.xml", data / "Client.xml");
        fs::copy_file(source / "Resource.xml", data / "Resource.xml");
        setenv("HOME", tmp.path().c_str(), 1);
        g_strProgramFolder = ax::FromPath(program);
        g_strDataFolder = ax::FromPath(data);
        g_bServiceUser = false;
        g_bLogOn = true;
        g_strMorvenResources = L"";
        g_pXmlGlobalObj = &settings;
        settings.LoadLanguage(L"English");
        UseFtp("127.0.0.1:1", "reader", "s3cret");
        settings.SetResourceValue(ax::FromPath(data), L"2");
    }
    void TearDown() override {
        g_bServiceUser = false;
        g_pXmlGlobalObj = nullptr;
    }

    void UseFtp(const std::string& address, const std::string& user, const std::string& password) {
        std::ofstream(program / "Server.xml")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Server>\n<Server_Location>http://127.0.0.1:1"
               "</Server_Location>\n<Servlet_Path>/servlet/</Servlet_Path>\n<11>Family</11>\n<FtpAddress>"
            << address << "</FtpAddress>\n<ftpuser>" << user << "</ftpuser>\n<ftppass>" << password
            << "</ftppass>\n<AccessCode0>*1234&amp;</AccessCode0>\n</Server>\n";
    }
    void Detected(const std::wstring& family, const std::wstring& familyId, const std::wstring& format) {
        settings.UpdateEquipment([&](EquipmentRecord& r) {
            r.E_Name = family;
            r.E_FamilyName = family;
            r.E_FamilyID = familyId;
            r.E_FileFormat = format;
        });
    }
    // Writes a file (folders made as needed) under `root`.
    static void Put(const std::filesystem::path& path, const std::string& bytes = "x") {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::filesystem::path Store() const { return data / "Resource"; }
    std::string Log() const { return ax::ReadWholeFile(data / "Log" / "Day.log").value_or(""); }

    TempFolder tmp;
    std::filesystem::path program = tmp.path() / "program";
    std::filesystem::path data = tmp.path() / "data";
    Xml_GlobalObj settings;
};
