#pragma once
// Xml_GlobalObj: the settings files, the texts of the user's language and the record of the detected
// equipment. There is one instance, reached through g_pXmlGlobalObj (foundation/Globals.h).
//
// Settings are read from their file at every call; a write rewrites the whole file at once (readers see the
// old or the new file), under a lock per file so that two writers never lose one another's change. A write
// never creates a missing key or file.
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// What detection found out about the connected instrument.
struct EquipmentRecord {
    int32_t Options = 0;      // option bits
    int32_t OptionsExt = 0;   // extended option bits
    int32_t CommandType = -1; // -1: not detected
    int32_t EquipmentId = -1; // -1: not detected
    int32_t TelnetPort = -1;  // -1: serial link
    int32_t BaudRate = -1;    // 9600, 19200, 115200 or 230400 (any other value works as 115200)
    std::wstring E_Name;
    std::wstring E_Version;
    std::wstring E_ComPort;
    std::wstring E_SerialNo;
    std::wstring E_ProductNo;
    std::wstring E_FamilyID;
    std::wstring E_FamilyName;
    std::wstring E_FileFormat; // "XML" or "BINARY"
    std::wstring E_TelnetIP;   // empty for the serial link
};

class Xml_GlobalObj {
public:
    Xml_GlobalObj() = default;
    Xml_GlobalObj(const Xml_GlobalObj&) = delete;
    Xml_GlobalObj& operator=(const Xml_GlobalObj&) = delete;

    // Client.xml (data folder): Client/section/key. The Set operations take the value before the key. Setting
    // the key "Language" (exact case) also loads that language.
    std::wstring GetClientValue(const std::wstring& section, const std::wstring& key);
    void SetClientValue(const std::wstring& section, const std::wstring& value, const std::wstring& key);
    // When Client/section/key is missing (it is then appended to the section) or empty, sets it to `value`.
    void FillClientValue(const std::wstring& section, const std::wstring& key, const std::wstring& value);
    // Server.xml (program folder), read only: Server/key.
    std::wstring GetServerValue(const std::wstring& key);
    // The credentials: the service access codes "AccessCode0" to "AccessCode2", the FTP account "ftpuser",
    // "ftppass" and the SMTP account "AuthUser", "AuthPassword". The user's own value (User.conf in the data
    // folder, foundation/UserConfig.h) when set, else the installation's: Server.xml, for the SMTP account
    // Client.xml section "SendEmail". Codes and passwords are masked in every later log record. Any other key
    // gives an empty text.
    std::wstring GetCredential(const std::wstring& key);
    // Resource.xml (data folder): Resource/key.
    std::wstring GetResourceValue(const std::wstring& key);
    void SetResourceValue(const std::wstring& value, const std::wstring& key);

    // Loads "Language/<name>.xml" of the program folder: text n is the root's child n, whatever its name.
    void LoadLanguage(const std::wstring& name);
    // Text n of the loaded language; empty (and a log line) when there is no such text.
    std::wstring GetLanguageText(int n) const;
    // Copy of the whole table and the loaded language's name.
    std::vector<std::wstring> LanguageTexts() const;
    std::wstring LanguageName() const;
    // The English text of the element named `key` (text n is named n + 101) in "Language/English.xml",
    // whatever language is loaded; empty when missing.
    std::wstring GetEnglishText(const std::wstring& key);

    // The equipment record: readers get a copy; writers change it in one step under its lock.
    EquipmentRecord Equipment() const;
    void SetEquipment(const EquipmentRecord& record);
    void UpdateEquipment(const std::function<void(EquipmentRecord&)>& change);
    // Before a new detection: every text but E_ProductNo emptied, EquipmentId, CommandType and TelnetPort -1,
    // BaudRate 0; the option bits stay.
    void ClearEquipmentRecord();

private:
    mutable std::mutex m_languageLock;
    std::vector<std::wstring> m_languageTexts;
    std::wstring m_languageName;

    mutable std::mutex m_equipmentLock;
    EquipmentRecord m_equipment;
};

// Sets g_nXonTimeout and g_nAckTimeout from "TimeOut" of the sections "XON" and "ACK" of Client.xml (seconds;
// empty gives 3 and 15 seconds, a value that is not a number 0).
void LoadTimeouts();

// Resource.xml: key "1" becomes "Binary" when empty; key "2" becomes the data folder when empty or not a
// folder.
void LoadResourceDefaults();

// The element name of child `position` (from 0) of "Language/Language.xml" in the program folder; empty when
// none.
std::wstring GetLanguageName(int position);
