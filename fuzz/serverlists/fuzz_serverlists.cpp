// Feeds arbitrary bytes as the lists the maker's server sends and the replies its boxes explain. The input's
// first line is a device's instance id, looked up in the rest as the families' USB id list: a family found is
// that of an entry whose id is the device's id, and the first such entry's. The whole input as the Morven
// resource list gives at most 50 entries of four fields, which written out again read back the same. As a
// reply no caller can use, it names one of the three box texts: not reached exactly when nothing came or the
// server was not asked, and never an unknown answer when the server reports an error.
#include "FuzzCheck.h"
#include "app/FamilyCatalogue.h"
#include "app/PortEnumeration.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "resource/ResourceStore.h"
#include "server/Servlets.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using ax::fuzz::Check;
using ax::resource::MorvenResource;

// The id part of an instance id: without every "USB\", up to the first "\".
std::wstring DeviceId(std::wstring instanceId) {
    for (size_t at; (at = instanceId.find(L"USB\\")) != std::wstring::npos;)
        instanceId.erase(at, 4);
    return instanceId.substr(0, instanceId.find(L'\\'));
}

void CheckUsbFamily(const std::wstring& instanceId, const std::wstring& list) {
    const std::wstring id = DeviceId(instanceId);
    // The id that many products share is believed only after a probe of a real port.
    if (id == L"VID_0451&PID_3410") return;
    g_strFamilyUsbIds = list;
    const std::wstring family = MatchUsbFamily(instanceId, L"ttyFUZZ");
    std::vector<std::wstring> families;
    for (const std::wstring& entry : SplitPieces(list, L'#')) {
        const size_t dollar = entry.find(L'$');
        if (dollar != std::wstring::npos && entry.compare(0, dollar, id) == 0 && !id.empty())
            families.push_back(entry.substr(dollar + 1));
    }
    Check(families.empty() ? family == L"Error" : family == families.front());
}

std::wstring Written(const std::vector<MorvenResource>& entries) {
    const auto field = [](const std::wstring& value) { return value.empty() ? std::wstring(L"EMPTY") : value; };
    std::wstring list;
    for (const MorvenResource& e : entries)
        list += field(e.name) + L"*" + field(e.rootTag) + L"*" + field(e.rootPath) + L"*" + field(e.fileExtension) +
                L"&";
    return list;
}

void CheckMorvenResources(const std::wstring& list) {
    g_strMorvenResources = list;
    const std::vector<MorvenResource> entries = ax::resource::MorvenResources();
    Check(entries.size() <= 50);
    for (const MorvenResource& e : entries)
        for (const std::wstring* value : {&e.name, &e.rootTag, &e.rootPath, &e.fileExtension})
            Check(*value != L"EMPTY" && value->find_first_of(L"&*") == std::wstring::npos);
    g_strMorvenResources = Written(entries);
    const std::vector<MorvenResource> again = ax::resource::MorvenResources();
    Check(again.size() == entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        Check(again[i].name == entries[i].name && again[i].rootTag == entries[i].rootTag &&
              again[i].rootPath == entries[i].rootPath && again[i].fileExtension == entries[i].fileExtension);
}

void CheckUnusableReply(const std::wstring& reply) {
    const int text = UnusableReplyText(reply);
    Check(text == kServerNotReachedText || text == kUnknownReplyText || text == kServerFailureText);
    Check((text == kServerNotReachedText) == (reply.empty() || reply.find(L"ServerError") != std::wstring::npos));
    std::wstring lower = reply;
    for (wchar_t& c : lower)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    if (lower.find(L"error") != std::wstring::npos) Check(text != kUnknownReplyText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempFolder root;
    g_strDataFolder = ax::FromPath(root.path());
    g_bLogOn = false;
    const std::wstring text = ax::AnsiToWide(std::string(reinterpret_cast<const char*>(data), size));
    const size_t lineEnd = text.find(L'\n');
    std::wstring instanceId = text.substr(0, lineEnd);
    // Port enumeration looks the id up upper-cased.
    for (wchar_t& c : instanceId)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    CheckUsbFamily(instanceId, lineEnd == std::wstring::npos ? std::wstring() : text.substr(lineEnd + 1));
    CheckMorvenResources(text);
    CheckUnusableReply(text);
    return 0;
}
