#pragma once
// The maker's equipment by family and subfamily: from the server when it answers, else from the program
// folder's Equipment.xml. Also the two process-wide lists of the families' USB ids and of the Morven
// resource kinds.
#include "foundation/XmlDocument.h"

#include <string>
#include <vector>

class CArdelux40Dlg;

// Equipment.xml of the program folder (its message box when missing or broken; then the empty node).
XmlTreeNode OpenEquipmentFile();
// The first text of the named child (case-insensitive look-up); empty when missing.
std::wstring ChildText(const XmlTreeNode& node, const wchar_t* name);

// A catalogue reply counts when it holds "RESULT_OK" anywhere; the payload is the trimmed reply with every
// "RESULT_OK" removed. False for any other reply.
bool CatalogueReplyPayload(const std::wstring& reply, std::wstring& payload);
// The non-empty pieces of a text split on `separator`.
std::vector<std::wstring> SplitPieces(const std::wstring& text, wchar_t separator);
// "family,subfamily" entries: the family before the first comma, the subfamily after it with any further
// commas removed.
void SplitFamilyEntry(const std::wstring& entry, std::wstring& family, std::wstring& subfamily);
// "family@kind,kind" entries.
void SplitResourceEntry(const std::wstring& entry, std::wstring& family, std::vector<std::wstring>& kinds);

// Fills the window's FamilyList and FamilyResourceList (and CatalogueFromServer), then builds the
// catalogue's folders under the data folder.
void LoadFamilyCatalogue(CArdelux40Dlg& window);
// The subfamily id of the recorded equipment: the server's, else Equipment.xml's, else the server's reply.
std::wstring GetSubFamilyId();
// The family in Equipment.xml that lists the subfamily; "Error" when none does.
std::wstring GetSubFamilyName(const std::wstring& subfamily);

// Fills g_strFamilyUsbIds ("VID_xxxx&PID_xxxx$family#" entries).
void GetFamilyUsbIds();
// Fills g_strMorvenResources for the first family whose name contains `family`.
void GetMorvenResources(const std::wstring& family);
