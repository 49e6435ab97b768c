/*
 * Gathers the families, subfamilies, USB ids and resource kinds of the instruments, from server
 * replies or from Equipment.xml. The file's data is written in the same separated text form as the
 * replies, so the code that splits the entries need not know the source. LoadFamilyCatalogue fills
 * the window's lists and passes them on to have the folders built. The USB and Morven lists go to
 * process-wide texts instead. Equipment.xml is opened anew for each look-up, and nothing read from
 * it is cached here.
 */
#include "app/FamilyCatalogue.h"

#include "app/Ardelux40Dlg.h"
#include "app/FolderTree.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Text.h"
#include "server/Servlets.h"

namespace {

// `word` must not be empty, since an empty match would hold the loop at one position. The search
// resumes where the text was cut, so a word formed by joining the two sides can remain: removing
// "ab" from "aabb" leaves "ab".
void RemoveAll(std::wstring& text, const std::wstring& word) {
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at))
        text.erase(at, word.size());
}

// Gives an empty name while the settings object does not exist, so the catalogue can be requested
// before any equipment is recorded.
std::wstring RecordedName() {
    return g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment().E_Name : std::wstring();
}

// A list reply counts when it holds "OK_" anywhere; the list is then the reply without its first three
// characters. Otherwise logs which way the request failed, before the file takes over.
bool TakeServerList(const std::wstring& reply, const wchar_t* notFound, SharedText& list) {
    // Finding the marker proves that the reply has at least three characters, so substr cannot
    // throw. "OK_A&B" gives "A&B".
    if (reply.find(L"OK_") != std::wstring::npos) {
        list = reply.substr(3);
        WriteLog(L"DB Result : " + list.Get());
        return true;
    }
    // From here on `list` is left as it was; a false result tells the caller to fill it from the
    // file.
    if (reply.find(notFound) != std::wstring::npos)
        WriteLog(L"DB Result : " + reply);
    else if (reply.find(L"ServerError") != std::wstring::npos)
        WriteLog(L"DB Result : Server Error");
    else
        WriteLog(L"Internet Connection Failed ");
    return false;
}

// Every family element of Equipment.xml, in file order.
template <typename Visit> void ForEachFamily(const XmlTreeNode& top, Visit visit) {
    for (int i = 0; i < top.ChildCount(); ++i)
        visit(top.GetChildNode(i));
}

std::wstring FamilyNameOf(const XmlTreeNode& family) {
    return ChildText(family.GetChildNodeByName(L"Configuration"), L"FamilyName");
}

} // namespace

XmlTreeNode OpenEquipmentFile() {
    return XmlTreeNode::OpenFile(g_strProgramFolder.Get() + L"/Equipment.xml", L"Equipment_Family");
}

std::wstring ChildText(const XmlTreeNode& node, const wchar_t* name) {
    // GetText can give a null pointer, and building a std::wstring from null is undefined. Callers
    // can therefore compare or join the result without a test.
    const wchar_t* text = node.GetChildNodeByName(name).GetText(0);
    return text ? text : L"";
}

bool CatalogueReplyPayload(const std::wstring& reply, std::wstring& payload) {
    // The payload is overwritten even when the result is false, and then holds the trimmed reply.
    // Callers must go by the return value, not by whether the payload is empty.
    payload = ax::Trim(reply);
    if (payload.find(L"RESULT_OK") == std::wstring::npos) return false;
    RemoveAll(payload, L"RESULT_OK");
    return true;
}

std::vector<std::wstring> SplitPieces(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    // `start` may equal the size after a closing separator; that last round finds an empty piece
    // and ends the loop. "A&&B&" gives "A" and "B".
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) pieces.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

void SplitFamilyEntry(const std::wstring& entry, std::wstring& family, std::wstring& subfamily) {
    const size_t comma = entry.find(L',');
    // Without a comma, substr(0, npos) takes the whole entry as the family and the subfamily
    // becomes empty. "F,X,1" gives "F" and "X1".
    family = entry.substr(0, comma);
    subfamily = comma == std::wstring::npos ? L"" : entry.substr(comma + 1);
    RemoveAll(subfamily, L",");
}

void SplitResourceEntry(const std::wstring& entry, std::wstring& family, std::vector<std::wstring>& kinds) {
    const size_t at = entry.find(L'@');
    family = entry.substr(0, at);
    std::wstring rest = at == std::wstring::npos ? L"" : entry.substr(at + 1);
    RemoveAll(rest, L"@");
    // "F@Image,Video" gives the family "F" with two kinds. An entry without "@" gives no kinds, so
    // no kind folders follow from it.
    kinds = SplitPieces(rest, L',');
}

// Makes two independent requests, one for the families and one for their resources. Either may
// fail alone, and only the families have a fall-back in the file.
void LoadFamilyCatalogue(CArdelux40Dlg& window) {
    WriteLog(L"Start to get the available family and subfamily name from Database");
    std::wstring payload;
    const bool familiesFromServer =
        CatalogueReplyPayload(ServletFamilyAction(L"RESOURCEUPDATE_SUBFAMILY", RecordedName()), payload);
    std::vector<std::wstring> families;
    if (familiesFromServer) {
        WriteLog(L"DB Result : " + payload);
        families = SplitPieces(payload, L'&');
    } else {
        WriteLog(L"Start to get the family and subfamily name from Equipment.xml");
        ForEachFamily(OpenEquipmentFile(), [&](const XmlTreeNode& family) {
            const std::wstring name = FamilyNameOf(family);
            const XmlTreeNode subfamilies = family.GetChildNodeByName(L"Subfamily");
            // Builds one "family,subfamily" entry per subfamily, the form SplitFamilyEntry
            // expects. A family without subfamilies adds no entry.
            for (int i = 0; i < subfamilies.ChildCount(); ++i)
                families.push_back(name + L"," + ChildText(subfamilies.GetChildNode(i), L"SubFamilyName"));
        });
    }
    window.CatalogueFromServer = familiesFromServer;

    std::vector<std::wstring> resources;
    WriteLog(L"Start to get the available resource from Database");
    if (CatalogueReplyPayload(ServletCatalogAction(L"GETFAMILYRESOURCE", RecordedName()), payload)) {
        // One good reply of the two is enough to set the flag, even when the families came from
        // the file.
        window.CatalogueFromServer = true;
        WriteLog(L"DB Result : " + payload);
        resources = SplitPieces(payload, L'&');
    }
    window.FamilyList = families;
    window.FamilyResourceList = resources;
    CreateCatalogueFolders(families, resources);
}

std::wstring GetSubFamilyId() {
    WriteLog(L"Start to get the subfamily id from Database");
    // The record is copied once, so the server request and the file search use the same name and
    // family even if the shared record changes in between.
    const EquipmentRecord record = g_pXmlGlobalObj ? g_pXmlGlobalObj->Equipment() : EquipmentRecord{};
    const std::wstring reply = ax::Trim(ServletCatalogAction(L"GET_SUBFAMILY_ID", record.E_Name));
    WriteLog(L"Result from database : " + reply);
    std::wstring payload;
    if (CatalogueReplyPayload(reply, payload)) {
        WriteLog(L"DB Result : " + payload);
        return payload;
    }
    WriteLog(L"Start to get the subfamily id from Equipment.xml");
    const XmlTreeNode top = OpenEquipmentFile();
    for (int f = 0; f < top.ChildCount(); ++f) {
        const XmlTreeNode family = top.GetChildNode(f);
        // The family must match as well as the subfamily name, so a name listed under another
        // family does not supply the id.
        if (FamilyNameOf(family) != record.E_FamilyName) continue;
        const XmlTreeNode subfamilies = family.GetChildNodeByName(L"Subfamily");
        for (int s = 0; s < subfamilies.ChildCount(); ++s) {
            const XmlTreeNode subfamily = subfamilies.GetChildNode(s);
            if (ChildText(subfamily, L"SubFamilyName") == record.E_Name) return ChildText(subfamily, L"ID");
        }
        // Only the first family with the recorded name is searched.
        break;
    }
    // This is the server's text without "RESULT_OK" in it, so a caller cannot assume that a
    // non-empty result is an id.
    return reply;
}

// The comparison is exact, including case, and the first family that lists the subfamily wins.
std::wstring GetSubFamilyName(const std::wstring& subfamily) {
    const XmlTreeNode top = OpenEquipmentFile();
    for (int f = 0; f < top.ChildCount(); ++f) {
        const XmlTreeNode family = top.GetChildNode(f);
        const XmlTreeNode subfamilies = family.GetChildNodeByName(L"Subfamily");
        for (int s = 0; s < subfamilies.ChildCount(); ++s)
            if (ChildText(subfamilies.GetChildNode(s), L"SubFamilyName") == subfamily)
                return FamilyNameOf(family);
    }
    // The result is an ordinary string, so callers have to treat "Error" as "not found"
    // themselves.
    return L"Error";
}

void GetFamilyUsbIds() {
    WriteLog(L"Getting All KORVAN family USB details from server");
    const std::wstring reply = ax::Trim(ServletFamilyUsbList());
    if (TakeServerList(reply, L"FAMILYUSB_NOTFOUND", g_strFamilyUsbIds)) return;
    WriteLog(L"Start reading USB details from Equipment.xml");
    std::wstring list = g_strFamilyUsbIds.Get();
    std::wstring familyName; // carried from one family to the next, as the file is walked
    ForEachFamily(OpenEquipmentFile(), [&](const XmlTreeNode& family) {
        const XmlTreeNode configuration = family.GetChildNodeByName(L"Configuration");
        for (int i = 0; i < configuration.ChildCount(); ++i) {
            const XmlTreeNode child = configuration.GetChildNode(i);
            const std::wstring name = child.GetName() ? child.GetName() : L"";
            // An entry is labelled with the last name read, so FamilyName has to stand before the
            // usb_details elements in its Configuration.
            if (name == L"FamilyName") {
                const wchar_t* text = child.GetText(0);
                familyName = text ? text : L"";
            } else if (name.find(L"usb_details") != std::wstring::npos) {
                // A vendor_id of 1234 and a product_id of 5678 in family F give
                // "VID_1234&PID_5678$F#". A family can have several such elements, and each adds
                // an entry.
                list += L"VID_" + ChildText(child, L"vendor_id") + L"&PID_" +
                        ChildText(child, L"product_id") + L"$" + familyName + L"#";
            }
        }
    });
    // The list is built locally and stored once, so no reader sees it half filled.
    g_strFamilyUsbIds = list;
    WriteLog(L"Equipment.xml Result : " + list);
}

void GetMorvenResources(const std::wstring& familyText) {
    WriteLog(L"Getting all resource for MORVEN family from server");
    const std::wstring reply = ax::Trim(ServletMorvenResourceAction(L"getresource", familyText));
    WriteLog(reply);
    if (TakeServerList(reply, L"RESOURCE_NOTFOUND", g_strMorvenResources)) return;
    WriteLog(L"Start reading MORVEN family resource from Equipment.xml");
    const XmlTreeNode top = OpenEquipmentFile();
    for (int f = 0; f < top.ChildCount(); ++f) {
        const XmlTreeNode family = top.GetChildNode(f);
        // A family matches when its name contains the text. The function returns after the first
        // match; with no match the shared list keeps its earlier value.
        if (FamilyNameOf(family).find(familyText) == std::wstring::npos) continue;
        // Holds the place of a missing field so that the positions between the "*" marks stay
        // filled. A kind with only a name and the extension "bmp" gives "Image*EMPTY*EMPTY*bmp&".
        auto orEmpty = [](const std::wstring& text) { return text.empty() ? std::wstring(L"EMPTY") : text; };
        std::wstring list;
        const XmlTreeNode kinds = family.GetChildNodeByName(L"Resource");
        for (int k = 0; k < kinds.ChildCount(); ++k) {
            const XmlTreeNode kind = kinds.GetChildNode(k);
            list += ChildText(kind, L"Name") + L"*" + orEmpty(ChildText(kind, L"RootPath")) + L"*" +
                    orEmpty(ChildText(kind, L"RootTag")) + L"*" + orEmpty(ChildText(kind, L"FileExtension")) +
                    L"&";
        }
        g_strMorvenResources = list;
        WriteLog(L"Equipment.xml Result : " + list);
        return;
    }
}
