#pragma once
// Start with the desktop session: an XDG autostart entry that runs the program hidden ("-Hide").
#include <filesystem>
#include <string>

// $XDG_CONFIG_HOME/autostart/Ardelux4.desktop ($HOME/.config when XDG_CONFIG_HOME is unset).
std::filesystem::path AutostartEntryPath();
// The entry's text for the program at `program`.
std::string AutostartEntryText(const std::filesystem::path& program);

// Write and delete the entry; a failure logs "Error while processing registry settings.".
void SetRunAtStartup();
void RemoveRunAtStartup();
