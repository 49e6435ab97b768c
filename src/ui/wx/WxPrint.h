#pragma once
// Printing on the printers the system's print services offer: GTK's print dialog, then a print job drawn with
// cairo and sent to the chosen printer.
#include "ui/CommonDialogs.h"

#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkPrinter GtkPrinter;
typedef struct _GtkPrintSettings GtkPrintSettings;
typedef struct _GtkPageSetup GtkPageSetup;

namespace ax::ui::wx {

// The printer, its settings and its page as the user chose them last.
class PrinterChoice {
public:
    PrinterChoice() = default;
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;
    ~PrinterChoice();

    // The print dialog over `parent`, which offers no page range, no selection and no printing to a file:
    // IDOK (the choice kept), IDCANCEL, or PrintDialog::kNoPrinter, without a dialog, when the system offers
    // no printer.
    int Choose(GtkWindow* parent);
    std::wstring PrinterName() const;
    // Prints the job's pages on the chosen printer; false when there is none or the printer refused the job.
    bool Print(const PrintJob& job);

private:
    void Forget();
    GtkPrinter* printer_ = nullptr;
    GtkPrintSettings* settings_ = nullptr;
    GtkPageSetup* page_ = nullptr;
};

} // namespace ax::ui::wx
