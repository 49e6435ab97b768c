/*
 * Reads and writes single values of the XML settings files, and keeps the loaded language's texts
 * and the equipment record in memory, each under a mutex of its own. A read opens the file, walks
 * down the element names and copies the text out. A write goes through EditFile, which holds the
 * file's lock from the read to the rewrite. The free functions that load timeouts and resource
 * defaults work through g_pXmlGlobalObj, so it must be set before they run.
 */
#include "foundation/Settings.h"

#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/UserConfig.h"
#include "foundation/XmlDocument.h"
#include "platform/Paths.h"
#include "platform/Text.h"

#include <algorithm>
#include <climits>
#include <cwctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// One lock per settings file: a read-modify-write of a file is one step.
std::mutex& FileLock(const std::wstring& path) {
    static std::mutex mapLock;
    static std::map<std::wstring, std::mutex> locks;
    std::lock_guard<std::mutex> lock(mapLock);
    // The reference stays good after mapLock is released: a map does not move its elements when
    // others are added, and no entry is removed.
    return locks[path];
}

// `name` in `folder`, found without regard to case when the exact name is not there.
std::wstring FileIn(const std::wstring& folder, const std::wstring& name) {
    const fs::path dir = ax::ToPath(folder);
    // When no spelling of the name is found, the exact name is used, so the caller gets a path in
    // either case.
    return ax::FromPath(ax::FindFileNoCase(dir, name).value_or(dir / ax::ToPath(name)));
}

std::wstring ClientFile() {
    return FileIn(g_strDataFolder.Get(), L"Client.xml");
}
std::wstring ResourceFile() {
    return FileIn(g_strDataFolder.Get(), L"Resource.xml");
}
std::wstring LanguageFile(const std::wstring& name) {
    return FileIn(FileIn(g_strProgramFolder.Get(), L"Language"), name + L".xml");
}

// Walks from the opened node through the given names (case ignored).
XmlTreeNode Walk(XmlTreeNode node, std::initializer_list<const std::wstring*> names) {
    // No step is checked on the way, so a missing name shows only in the node returned;
    // FillClientValue tests that with IsEmpty.
    for (const std::wstring* name : names)
        node = node.GetChildNodeByName(name->c_str());
    return node;
}

std::wstring TextOf(const XmlTreeNode& node) {
    // A null text becomes an empty string, so callers cannot tell a missing key from an empty one.
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

std::wstring ReadValue(const std::wstring& path, std::initializer_list<const std::wstring*> names) {
    return TextOf(Walk(XmlTreeNode::OpenFile(path, nullptr), names));
}

// Changes the file's tree under the file's lock and rewrites the file at once when `change` says so. A
// missing file is never created.
void EditFile(const std::wstring& path, const std::function<bool(const XmlTreeNode& top)>& change) {
    // Taken before the file is opened: a change made by another writer between the read and the
    // rewrite would be lost. `change` must not edit the same file again, since this mutex is not
    // recursive.
    std::lock_guard<std::mutex> lock(FileLock(path));
    const XmlTreeNode top = XmlTreeNode::OpenFile(path, nullptr);
    if (!top.IsEmpty() && change(top)) top.WriteFile(path);
}

// The file is rewritten also when the key is missing; nothing is created then.
void WriteValue(const std::wstring& path, const std::wstring& value,
                std::initializer_list<const std::wstring*> names) {
    EditFile(path, [&](const XmlTreeNode& top) {
        Walk(top, names).UpdateText(value.c_str(), 0);
        return true;
    });
}

// Whole seconds as the settings hold them; leading digits only, as a C conversion reads them.
int SecondsToMilliseconds(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    bool negative = false;
    // One sign at most is consumed; "+" leaves `negative` false.
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long seconds = 0;
    // Capped after each digit at 2147483, so neither the sum here nor the product with 1000 below
    // can overflow. " 15s" gives 15000, "abc" gives 0, and "9999999" gives 2147483000.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        seconds = std::min<long long>(seconds * 10 + (text[i] - L'0'), INT_MAX / 1000);
    return static_cast<int>((negative ? -seconds : seconds) * 1000);
}

// The keys GetCredential knows: where the installation keeps each, and whether it is a secret for the log.
struct CredentialKey {
    const wchar_t* key;
    const wchar_t* clientSection; // nullptr: Server.xml
    bool secret;
};
constexpr CredentialKey kCredentials[] = {
    {L"AccessCode0", nullptr, true},      {L"AccessCode1", nullptr, true}, {L"AccessCode2", nullptr, true},
    {L"ftpuser", nullptr, false},         {L"ftppass", nullptr, true},     {L"AuthUser", L"SendEmail", false},
    {L"AuthPassword", L"SendEmail", true}};

// Walk takes pointers to strings, so the fixed names need objects that it can point to.
const std::wstring kClient = L"Client", kServer = L"Server", kResource = L"Resource", kEnglish = L"English";

} // namespace

std::wstring Xml_GlobalObj::GetClientValue(const std::wstring& section, const std::wstring& key) {
    return ReadValue(ClientFile(), {&kClient, &section, &key});
}

void Xml_GlobalObj::SetClientValue(const std::wstring& section, const std::wstring& value,
                                   const std::wstring& key) {
    WriteValue(ClientFile(), value, {&kClient, &section, &key});
    // Only the key is compared, not the section. The load comes after the write, when the lock on
    // Client.xml is free again.
    if (key == L"Language") LoadLanguage(value);
}

void Xml_GlobalObj::FillClientValue(const std::wstring& section, const std::wstring& key,
                                    const std::wstring& value) {
    // Test and change happen in one EditFile call, so a value that another writer sets in the
    // meantime is not overwritten. Returning false leaves the file as it is.
    EditFile(ClientFile(), [&](const XmlTreeNode& top) {
        XmlTreeNode parent = Walk(top, {&kClient, &section});
        if (parent.IsEmpty()) return false;
        XmlTreeNode node = parent.GetChildNodeByName(key.c_str());
        if (node.IsEmpty())
            node = parent.AddChild(key.c_str(), false);
        else if (!TextOf(node).empty())
            return false;
        node.UpdateText(value.c_str(), 0);
        return true;
    });
}

std::wstring Xml_GlobalObj::GetServerValue(const std::wstring& key) {
    return ReadValue(FileIn(g_strProgramFolder.Get(), L"Server.xml"), {&kServer, &key});
}

std::wstring Xml_GlobalObj::GetCredential(const std::wstring& key) {
    // The key must match the table in exact case, although the user's file is then searched
    // without regard to case.
    const auto known = std::find_if(std::begin(kCredentials), std::end(kCredentials),
                                    [&](const CredentialKey& c) { return c.key == key; });
    if (known == std::end(kCredentials)) return {};
    const auto own = ReadUserConfigValue(g_strDataFolder.Get(), key);
    // With nothing in User.conf, "AccessCode1" has no client section and comes from Server.xml,
    // while "AuthUser" comes from section "SendEmail" of Client.xml.
    const std::wstring value = own                    ? *own
                               : known->clientSection ? GetClientValue(known->clientSection, key)
                                                      : GetServerValue(key);
    // Registered before the value is returned, so the caller cannot log it ahead of the masking.
    if (known->secret && !value.empty()) AddLogSecret(value);
    return value;
}

std::wstring Xml_GlobalObj::GetResourceValue(const std::wstring& key) {
    return ReadValue(ResourceFile(), {&kResource, &key});
}

void Xml_GlobalObj::SetResourceValue(const std::wstring& value, const std::wstring& key) {
    WriteValue(ResourceFile(), value, {&kResource, &key});
}

void Xml_GlobalObj::LoadLanguage(const std::wstring& name) {
    // Text n is the (n+1)-th element of the language's root, whatever its name.
    const XmlTreeNode root = XmlTreeNode::OpenFile(LanguageFile(name), nullptr).GetChildNode(0);
    // The table is built in a local vector without the lock; readers keep getting the old language
    // while the file is read.
    std::vector<std::wstring> texts;
    texts.reserve(static_cast<size_t>(root.ChildCount()));
    for (int i = 0; i < root.ChildCount(); ++i)
        texts.push_back(TextOf(root.GetChildNode(i)));
    // Name and table change under one lock, so no reader sees a half-replaced table.
    std::lock_guard<std::mutex> lock(m_languageLock);
    m_languageName = name;
    m_languageTexts = std::move(texts);
}

std::wstring Xml_GlobalObj::GetLanguageText(int n) const {
    {
        // The inner block ends the lock before WriteLog is called. With three texts loaded, n = 2
        // gives the last one and n = 3 reaches the log line.
        std::lock_guard<std::mutex> lock(m_languageLock);
        if (n >= 0 && static_cast<size_t>(n) < m_languageTexts.size())
            return m_languageTexts[static_cast<size_t>(n)];
    }
    WriteLog(L"Language text " + std::to_wstring(n) + L" is missing");
    return {};
}

std::vector<std::wstring> Xml_GlobalObj::LanguageTexts() const {
    std::lock_guard<std::mutex> lock(m_languageLock);
    return m_languageTexts;
}

std::wstring Xml_GlobalObj::LanguageName() const {
    std::lock_guard<std::mutex> lock(m_languageLock);
    return m_languageName;
}

std::wstring Xml_GlobalObj::GetEnglishText(const std::wstring& key) {
    return ReadValue(LanguageFile(L"English"), {&kEnglish, &key});
}

EquipmentRecord Xml_GlobalObj::Equipment() const {
    std::lock_guard<std::mutex> lock(m_equipmentLock);
    return m_equipment;
}

void Xml_GlobalObj::SetEquipment(const EquipmentRecord& record) {
    // Replaces the whole record. A change that depends on the current values belongs in
    // UpdateEquipment, because a copy taken with Equipment may be out of date by the time it is
    // set.
    std::lock_guard<std::mutex> lock(m_equipmentLock);
    m_equipment = record;
}

void Xml_GlobalObj::UpdateEquipment(const std::function<void(EquipmentRecord&)>& change) {
    std::lock_guard<std::mutex> lock(m_equipmentLock);
    // Runs with the lock held: `change` must not call Equipment, SetEquipment or UpdateEquipment
    // on this object, or it would lock the same mutex twice.
    change(m_equipment);
}

void Xml_GlobalObj::ClearEquipmentRecord() {
    UpdateEquipment([](EquipmentRecord& r) {
        // Starts from a fresh record and copies back what has to survive, so a field added to
        // EquipmentRecord is reset unless it is listed here.
        EquipmentRecord cleared;
        cleared.Options = r.Options;
        cleared.OptionsExt = r.OptionsExt;
        cleared.E_ProductNo = r.E_ProductNo;
        // Set explicitly because the default of a fresh record is -1.
        cleared.BaudRate = 0;
        r = cleared;
    });
}

void LoadTimeouts() {
    const std::wstring xon = g_pXmlGlobalObj->GetClientValue(L"XON", L"TimeOut");
    // The default applies only to an empty text: "5" gives 5000 and "0" stays 0.
    g_nXonTimeout = xon.empty() ? 3000 : SecondsToMilliseconds(xon);
    const std::wstring ack = g_pXmlGlobalObj->GetClientValue(L"ACK", L"TimeOut");
    g_nAckTimeout = ack.empty() ? 15000 : SecondsToMilliseconds(ack);
}

void LoadResourceDefaults() {
    if (g_pXmlGlobalObj->GetResourceValue(L"1").empty()) g_pXmlGlobalObj->SetResourceValue(L"Binary", L"1");
    const std::wstring folder = g_pXmlGlobalObj->GetResourceValue(L"2");
    std::error_code ec;
    // With the error code passed, a path that cannot be examined counts as no folder instead of
    // throwing.
    if (folder.empty() || !fs::is_directory(ax::ToPath(folder), ec))
        g_pXmlGlobalObj->SetResourceValue(g_strDataFolder.Get(), L"2");
}

std::wstring GetLanguageName(int position) {
    const XmlTreeNode list = XmlTreeNode::OpenFile(
        FileIn(FileIn(g_strProgramFolder.Get(), L"Language"), L"Language.xml"), L"Language");
    // The name is taken from the element's tag, not its text, and is copied before `list` goes out
    // of scope.
    const wchar_t* name = list.GetChildNode(position).GetName();
    return name ? name : L"";
}
