#pragma once
// Makes the data logger page's View open the broadcaster certificate dialog on the checked files.
namespace ax {
void RegisterCertificateReport();
}
