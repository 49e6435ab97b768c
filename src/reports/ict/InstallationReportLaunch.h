#pragma once
// Makes the data logger page's View open the installation report of the chosen type (entries 0 to 3 of its
// report list) in its host on the checked files.
namespace ax {
void RegisterInstallationReport();
}
