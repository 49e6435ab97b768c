#pragma once
// The data folder tree per family, subfamily and resource kind. Folders are only ever added, each with a
// single-level create when missing, so builders running at once on one tree give the same result. Names
// from the server or Equipment.xml become folders only as single clean components; others are logged and
// skipped.
#include <string>
#include <vector>

// True for a name that is one folder name: not empty, not "." or "..", no "/", "\", ":" or control
// characters.
bool IsCleanFolderName(const std::wstring& name);

// The catalogue's folders under the data folder, from its "family,subfamily" and "family@kinds" lists.
void CreateCatalogueFolders(const std::vector<std::wstring>& familyList,
                            const std::vector<std::wstring>& familyResourceList);
// The tree of Equipment.xml under `base` (its families skipped when the catalogue came from the server),
// and the data folder's working folders.
void CreateDataFolders(const std::wstring& base, bool catalogueFromServer);
// The family's firmware folder under the data folder, where downloaded firmware is unpacked.
void CreateFirmwareFolder(const std::wstring& family);
// The resource kind folders of the Taliska families under `folder`.
void CreateResourceKindFolders(const std::wstring& family, const std::wstring& folder);
