/*
 * Lets the user pick a printer in GTK's print dialog and draws a job's lines of text on it with
 * Pango and cairo. Choose narrows GTK's print backends, looks for a real printer, and on OK keeps
 * the printer, settings and page setup; Print works from these three, so a choice has to come
 * first. GTK searches for printers and sends jobs asynchronously. Both are waited for here by
 * running the default main context, so other events of the program are handled during the wait.
 */
#include "ui/wx/WxPrint.h"

#include "platform/Text.h"
#include "ui/Types.h"
#include "ui/wx/WxFonts.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <memory>
#include <thread>
#include <wx/intl.h>

namespace ax::ui::wx {
namespace {

using namespace std::chrono_literals;

// How long the print services may take to name a first printer; a CUPS server answers at once, and none that
// runs never answers.
constexpr auto kPrinterSearch = 3s;
// A printed page holds this much of the job's font units, fitted into the printable area.
constexpr double kPageWidth = 800, kPageHeight = 1100;

// The print dialog and the printer search leave out GTK's virtual printer that writes a file.
void LeaveOutPrintToFile() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    gchar* backends = nullptr;
    g_object_get(settings, "gtk-print-backends", &backends, nullptr);
    std::string kept;
    gchar** names = g_strsplit(backends ? backends : "", ",", -1);
    // The list is joined again with commas only between kept names: "cups,file,lpr" becomes
    // "cups,lpr". The setting belongs to the default GtkSettings, so the change holds for the
    // search and the dialog that follow.
    for (gchar** name = names; *name; ++name)
        if (std::strcmp(*name, "file") != 0) kept += (kept.empty() ? "" : ",") + std::string(*name);
    g_strfreev(names);
    g_free(backends);
    g_object_set(settings, "gtk-print-backends", kept.c_str(), nullptr);
}

// Whether the print services name a printer that is not a virtual one. The search goes on in the
// background after a time-out (GTK keeps polling a CUPS server that does not answer).
bool AnyPrinter() {
    struct Search {
        bool found = false, over = false;
    };
    // Shared between this call and the enumeration, which may outlast it: after a time-out the
    // callbacks still write to the state, so it can't be a plain local.
    auto search = std::make_shared<Search>();
    gtk_enumerate_printers(
        [](GtkPrinter* printer, gpointer data) -> gboolean {
            Search& s = **static_cast<std::shared_ptr<Search>*>(data);
            if (!gtk_printer_is_virtual(printer)) s.found = true;
            // TRUE ends the enumeration, so it stops at the first printer that isn't virtual.
            return s.found;
        },
        new std::shared_ptr<Search>(search),
        [](gpointer data) {
            // GTK calls this once the enumeration is done with its data. It ends the wait early
            // when no printer turns up, and frees the heap copy of the pointer.
            auto* s = static_cast<std::shared_ptr<Search>*>(data);
            (*s)->over = true;
            delete s;
        },
        FALSE);
    const auto deadline = std::chrono::steady_clock::now() + kPrinterSearch;
    // The iteration doesn't block, so the deadline is checked even when no event arrives; the
    // short sleep keeps an idle wait from spinning.
    while (!search->found && !search->over && std::chrono::steady_clock::now() < deadline)
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(20ms);
    return search->found;
}

// Hides the dialog's page range (all pages, current page, selection, pages): the whole text is printed.
void HideRange(GtkWidget* widget) {
    // Walks the widgets depth first and finds the range by the name it has in GTK's own dialog
    // description. Where no widget has that name, nothing is hidden.
    const char* name = GTK_IS_BUILDABLE(widget) ? gtk_buildable_get_name(GTK_BUILDABLE(widget)) : nullptr;
    if (name && std::strcmp(name, "range_table") == 0) {
        GtkWidget* section = gtk_widget_get_parent(widget); // the table under its "Range" title
        GtkWidget* cell = gtk_widget_get_parent(section);
        gtk_widget_hide(GTK_IS_FLOW_BOX_CHILD(cell) ? cell : section);
        return;
    }
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { HideRange(child); }, nullptr);
}

void DrawPages(cairo_t* cr, const PrintJob& job, GtkPageSetup* page) {
    const double left = gtk_page_setup_get_left_margin(page, GTK_UNIT_POINTS),
                 top = gtk_page_setup_get_top_margin(page, GTK_UNIT_POINTS),
                 width = gtk_page_setup_get_page_width(page, GTK_UNIT_POINTS),
                 height = gtk_page_setup_get_page_height(page, GTK_UNIT_POINTS);
    // The smaller ratio makes the page fit both ways: a printable area of 540 by 720 points gives
    // 0.675 and about 0.655, so 0.655 is used and some width stays free.
    const double scale = std::min(width / kPageWidth, height / kPageHeight);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_new();
    pango_font_description_set_family(font, WideToUtf8(PinnedFamily(job.font.face)).c_str());
    // The height may be negative, so its size alone counts. An absolute size doesn't depend on the
    // resolution, which leaves the scaling to cairo.
    pango_font_description_set_absolute_size(font, std::abs(job.font.height) * PANGO_SCALE);
    pango_font_description_set_weight(font, PangoWeight(job.font.weight));
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    for (const auto& lines : job.pages) {
        cairo_save(cr);
        cairo_translate(cr, left, top);
        cairo_scale(cr, scale, scale);
        // The layout is shared by the pages, so it has to be told of the transformation just set
        // before its lines are measured.
        pango_cairo_update_layout(cr, layout);
        double y = 0;
        for (const std::wstring& line : lines) {
            // An empty line is laid out as one space and so takes up its height. No width is set
            // on the layout, so long lines aren't wrapped.
            pango_layout_set_text(layout, line.empty() ? " " : WideToUtf8(line).c_str(), -1);
            int lineWidth = 0, lineHeight = 0;
            pango_layout_get_size(layout, &lineWidth, &lineHeight);
            cairo_move_to(cr, 0, y);
            pango_cairo_show_layout(cr, layout);
            // Pango measures in units of 1/PANGO_SCALE; dividing brings the height back to the
            // job's own units, which cairo scales.
            y += double(lineHeight) / PANGO_SCALE;
        }
        cairo_restore(cr);
        cairo_show_page(cr);
    }
    g_object_unref(layout);
}

} // namespace

PrinterChoice::~PrinterChoice() {
    Forget();
}

void PrinterChoice::Forget() {
    if (printer_) g_object_unref(printer_);
    if (settings_) g_object_unref(settings_);
    if (page_) g_object_unref(page_);
    // Cleared so that a second call, such as the destructor's after a new choice, doesn't release
    // the same objects twice.
    printer_ = nullptr;
    settings_ = nullptr;
    page_ = nullptr;
}

int PrinterChoice::Choose(GtkWindow* parent) {
    LeaveOutPrintToFile();
    if (!AnyPrinter()) return PrintDialog::kNoPrinter;
    GtkWidget* widget = gtk_print_unix_dialog_new(wxGetTranslation("Print").utf8_str(), parent);
    auto* dialog = GTK_PRINT_UNIX_DIALOG(widget);
    if (settings_) gtk_print_unix_dialog_set_settings(dialog, settings_);
    gtk_print_unix_dialog_set_support_selection(dialog, FALSE);
    gtk_print_unix_dialog_set_has_selection(dialog, FALSE);
    HideRange(widget);
    const int response = gtk_dialog_run(GTK_DIALOG(widget));
    if (response == GTK_RESPONSE_OK && gtk_print_unix_dialog_get_selected_printer(dialog)) {
        // The former choice is dropped only once a new one is accepted, so Cancel leaves it in
        // place. The dialog lends its printer and page setup, which need a reference of our own,
        // but hands over its settings as a new object. All three are taken before the dialog is
        // destroyed.
        Forget();
        printer_ = GTK_PRINTER(g_object_ref(gtk_print_unix_dialog_get_selected_printer(dialog)));
        settings_ = gtk_print_unix_dialog_get_settings(dialog);
        page_ = GTK_PAGE_SETUP(g_object_ref(gtk_print_unix_dialog_get_page_setup(dialog)));
    }
    gtk_widget_destroy(widget);
    return response == GTK_RESPONSE_OK && printer_ ? IDOK : IDCANCEL;
}

std::wstring PrinterChoice::PrinterName() const {
    return printer_ ? Utf8ToWideLossy(gtk_printer_get_name(printer_)) : std::wstring();
}

bool PrinterChoice::Print(const PrintJob& job) {
    if (!printer_) return false;
    GtkPrintJob* printJob = gtk_print_job_new(WideToUtf8(job.name).c_str(), printer_, settings_, page_);
    GError* error = nullptr;
    cairo_surface_t* surface = gtk_print_job_get_surface(printJob, &error);
    if (!surface) {
        g_clear_error(&error);
        g_object_unref(printJob);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    DrawPages(cr, job, page_);
    cairo_destroy(cr);
    // Finishing the surface writes out what cairo still holds, so it has to come before the job is
    // sent.
    cairo_surface_finish(surface);
    struct Sending {
        bool over = false, sent = false;
    } sending;
    gtk_print_job_send(
        printJob,
        [](GtkPrintJob*, gpointer data, const GError* failure) {
            auto* s = static_cast<Sending*>(data);
            s->sent = !failure;
            s->over = true;
        },
        &sending, nullptr);
    // The callback writes to `sending` on this stack, so the function must not return before it
    // has run. The iteration blocks until there is an event to handle.
    while (!sending.over)
        g_main_context_iteration(nullptr, TRUE);
    g_object_unref(printJob);
    return sending.sent;
}

} // namespace ax::ui::wx
