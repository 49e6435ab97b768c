#pragma once
// Makes the data logger page's View open the generic report view on the checked files.
namespace ax {
void RegisterGenericReport();
}
