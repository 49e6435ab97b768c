#pragma once
// Helpers of the installation data tests: where the files are and how to look into them.
#include "foundation/XmlDocument.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace installation {

namespace fs = std::filesystem;

inline const fs::path kData = fs::path(ARDELUX_SOURCE_DIR) / "data";

// Every XML file of the installation data, schemas aside, in a stable order.
inline std::vector<fs::path> XmlFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kData))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The root element of a data file (inside its declaration node); the empty node when the file does not parse.
inline XmlTreeNode Root(const fs::path& file) {
    XmlParseResult result{};
    const XmlTreeNode top = XmlTreeNode::ReadFile(ax::FromPath(file), nullptr, &result);
    return result.error == 0 && top.IsDeclaration() ? top.GetChildNode(0) : XmlTreeNode();
}

inline std::wstring Text(const XmlTreeNode& node) {
    const wchar_t* text = node.GetText(0);
    return text ? text : L"";
}

inline std::vector<std::wstring> ChildNames(const XmlTreeNode& node) {
    std::vector<std::wstring> names;
    for (int i = 0; i < node.ChildCount(); ++i)
        names.emplace_back(node.GetChildNode(i).GetName());
    return names;
}

} // namespace installation
