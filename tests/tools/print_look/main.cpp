// Print in the text editor, in a real window, on the printers of a CUPS server of the test's own whose one
// printer keeps each job in a file (not part of the product):
// - with no print server the editor tells that there is no printer, and shows no print dialog;
// - with the printer, the print dialog offers no page range and no printing to a file, and Enter prints the
//   whole text (read back from the job with pdftotext);
// - with the server gone while the dialog is open, the editor tells that the text could not be printed.
//   print_look <folder for the PNG files>
// Exit code 0 when all of it holds.
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/Pointer.h"
#include "platform/Paths.h"
#include "platform/TempFolder.h"
#include "platform/Text.h"
#include "tools/TextEditor.h"
#include "ui/Backend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ax::ui;
using namespace look;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A CUPS server listening on a socket of its own, with one raw printer "look" whose backend writes each job
// to `printed`.
class PrintServer {
public:
    explicit PrintServer(const fs::path& root) : root_(root), printed_(root / "out" / "printed.prn") {
        // The scheduler's backends run as an account without rights: they pass through the folders above.
        fs::permissions(root.parent_path(), fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::add);
        for (const char* folder : {"spool", "cache", "state", "log", "out", "bin/backend"})
            fs::create_directories(root / folder);
        fs::permissions(root / "out", fs::perms::all);
        fs::create_directory_symlink("/usr/lib/cups/daemon", root / "bin" / "daemon");
        std::ofstream(root / "bin/backend/save")
            << "#!/bin/sh\n"
               "[ $# -eq 0 ] && { echo 'direct save \"Unknown\" \"Saves jobs\"'; exit 0; }\n"
               "cat \"$6\" > \"${DEVICE_URI#save:}\"\n";
        fs::permissions(root / "bin/backend/save", fs::perms::owner_all | fs::perms::group_read |
                                                       fs::perms::group_exec | fs::perms::others_read |
                                                       fs::perms::others_exec);
        std::ofstream(root / "cupsd.conf") << "Listen " << Socket()
                                           << "\nLogLevel warn\nWebInterface No\n"
                                              "Browsing No\nDefaultAuthType None\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                              "  </Limit>\n</Policy>\n";
        std::ofstream files(root / "cups-files.conf");
        for (const auto& [key, folder] : {std::pair{"ServerRoot", ""},
                                          {"ServerBin", "bin"},
                                          {"StateDir", "state"},
                                          {"CacheDir", "cache"},
                                          {"RequestRoot", "spool"},
                                          {"TempDir", "spool"}})
            files << key << " " << (root / folder).string() << "\n";
        for (const char* log : {"ErrorLog", "AccessLog", "PageLog"})
            files << log << " " << (root / "log" / log).string() << "\n";
        // The scheduler runs backends as an account without rights when it runs as root.
        if (geteuid() == 0) files << "User lp\nGroup lp\n";
    }
    ~PrintServer() { Stop(); }
    std::string Socket() const { return (root_ / "cups.sock").string(); }
    const fs::path& Printed() const { return printed_; }
    bool Start() {
        pid_ = Output("cupsd -f -c '" + (root_ / "cupsd.conf").string() + "' -s '" +
                      (root_ / "cups-files.conf").string() + "' >/dev/null 2>&1 & echo $!");
        if (!WaitUntil([&] { return fs::exists(Socket()); }, 10s)) return false;
        return std::system(("lpadmin -p look -E -v 'save:" + printed_.string() +
                            "' -m raw 2>/dev/null && lpadmin -d look")
                               .c_str()) == 0;
    }
    void Stop() {
        if (pid_.empty()) return;
        std::system(("kill " + pid_).c_str());
        WaitUntil([&] { return !fs::exists(Socket()); }, 10s);
        pid_.clear();
    }

private:
    fs::path root_, printed_;
    std::string pid_;
};

// ---- GTK's print dialog and boxes, read in this process on the ui thread

void EachWidget(GtkWidget* widget, const std::function<void(GtkWidget*)>& fn) {
    fn(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data) {
                EachWidget(child, *static_cast<const std::function<void(GtkWidget*)>*>(data));
            },
            const_cast<std::function<void(GtkWidget*)>*>(&fn));
}

GtkWidget* ShownToplevel(const std::function<bool(GtkWidget*)>& wanted) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(w->data)) && wanted(GTK_WIDGET(w->data)))
            found = GTK_WIDGET(w->data);
    g_list_free(windows);
    return found;
}

// The text of the shown message box; empty when none is shown.
std::string ShownBoxText() {
    return InGtk<std::string>([] {
        GtkWidget* box = ShownToplevel([](GtkWidget* w) { return GTK_IS_MESSAGE_DIALOG(w); });
        if (!box) return std::string();
        gchar* text = nullptr;
        g_object_get(box, "text", &text, nullptr);
        std::string result = text ? text : "";
        g_free(text);
        return result;
    });
}

bool PrintDialogShown() {
    return InGtk<bool>(
        [] { return ShownToplevel([](GtkWidget* w) { return GTK_IS_PRINT_UNIX_DIALOG(w); }); });
}

// What the shown print dialog offers against what it must not: the printers it lists, and every label and
// button text a user sees on it.
struct Offer {
    std::vector<std::string> printers, texts;
};

Offer PrintDialogOffer() {
    return InGtk<Offer>([] {
        Offer offer;
        GtkWidget* dialog = ShownToplevel([](GtkWidget* w) { return GTK_IS_PRINT_UNIX_DIALOG(w); });
        if (!dialog) return offer;
        EachWidget(dialog, [&](GtkWidget* w) {
            if (!gtk_widget_is_drawable(w)) return;
            if (GTK_IS_LABEL(w)) offer.texts.push_back(gtk_label_get_label(GTK_LABEL(w)));
            if (GTK_IS_TREE_VIEW(w)) {
                GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(w));
                GtkTreeIter row;
                for (bool more = model && gtk_tree_model_get_iter_first(model, &row); more;
                     more = gtk_tree_model_iter_next(model, &row))
                    for (int column = 0; column < gtk_tree_model_get_n_columns(model); ++column) {
                        if (gtk_tree_model_get_column_type(model, column) != G_TYPE_STRING) continue;
                        gchar* value = nullptr;
                        gtk_tree_model_get(model, &row, column, &value, -1);
                        if (value) offer.printers.push_back(value);
                        g_free(value);
                    }
            }
        });
        return offer;
    });
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// No print server: the editor says there is no printer, and shows no print dialog.
std::string WithoutPrinter(Window& editor) {
    Press(editor, text_editor_ids::kPrint);
    if (!WaitUntil([] { return !ShownBoxText().empty(); }, 20s))
        return PrintDialogShown() ? "a print dialog came up without a printer"
                                  : "nothing told that there is no printer";
    std::string faults;
    if (ShownBoxText() != ShownText(690)) AddFault(faults, "the box says \"" + ShownBoxText() + "\"");
    if (PrintDialogShown()) AddFault(faults, "a print dialog came up without a printer");
    if (!WaitUntil([] { return AnswerBox(ShownText(99)); })) AddFault(faults, "the box cannot be answered");
    return faults;
}

// Print pressed in the editor: true when the print dialog comes up.
bool OpenPrintDialog(Window& editor) {
    Press(editor, text_editor_ids::kPrint);
    return WaitUntil(PrintDialogShown, 20s);
}

// Enter in the print dialog, which prints on the printer chosen: false when xdotool cannot press it.
bool PressEnterInPrintDialog() {
    return FocusWindow("Print") && Xdotool({"key", "Return"});
}

// The printer: the dialog offers it, without page range or file; Enter prints the text.
std::string OnPrinter(Window& editor, PrintServer& server, const fs::path& pictures) {
    if (!OpenPrintDialog(editor)) return StoppedAt("", "no print dialog", "the dialog's offer, the print");
    std::string faults;
    Offer offer;
    WaitUntil([&] { return Has((offer = PrintDialogOffer()).printers, "look"); }, 20s);
    if (Has(offer.printers, "Print to File")) AddFault(faults, "the dialog offers to print to a file");
    for (const char* range : {"Range", "Pag_es:", "_All Pages"})
        if (Has(offer.texts, range))
            AddFault(faults, std::string("the dialog offers a page range (\"") + range + "\")");
    std::system(
        ("import -window root '" + (pictures / "text_editor_print_dialog.png").string() + "'").c_str());
    if (!Has(offer.printers, "look"))
        return StoppedAt(faults, "the dialog does not offer the printer", "the print");
    if (!PressEnterInPrintDialog()) return StoppedAt(faults, "xdotool could not press Enter", "the print");
    if (!WaitUntil([&] { return fs::exists(server.Printed()) && fs::file_size(server.Printed()) > 0; }, 30s))
        return StoppedAt(faults, "nothing was printed", "the print's text");
    const std::string printed = Output("pdftotext '" + server.Printed().string() + "' - 2>/dev/null");
    for (const char* line : {"first line of the text", "line 80 of the text", "last line of the text"})
        if (printed.find(line) == std::string::npos)
            AddFault(faults, std::string("the print lacks \"") + line + "\"");
    // Time for a box about the print, which must not come.
    std::this_thread::sleep_for(1s);
    if (!ShownBoxText().empty()) AddFault(faults, "printing told \"" + ShownBoxText() + "\"");
    return faults;
}

// The server goes while the dialog is open: the job cannot be sent, and the editor says so.
std::string ServerGone(Window& editor, PrintServer& server) {
    if (!OpenPrintDialog(editor))
        return StoppedAt("", "no print dialog the second time", "the print with the server gone");
    WaitUntil([&] { return Has(PrintDialogOffer().printers, "look"); }, 20s);
    server.Stop();
    if (!PressEnterInPrintDialog())
        return StoppedAt("", "xdotool could not press Enter", "the print with the server gone");
    if (!WaitUntil([] { return !ShownBoxText().empty(); }, 30s)) return "a failed print was not told";
    std::string faults;
    if (ShownBoxText() != ShownText(691)) AddFault(faults, "the failure box says \"" + ShownBoxText() + "\"");
    if (!WaitUntil([] { return AnswerBox(ShownText(99)); }))
        AddFault(faults, "the failure box cannot be answered");
    return faults;
}

// Each part from the editor with nothing over it, after a fault in the one before, unless a box or the print
// dialog stays in its way or the print server it needs did not start.
std::string PrintSession(Window& editor, PrintServer& server, const fs::path& pictures) {
    const auto editorFree = [] {
        return WaitUntil([] { return ShownBoxText().empty() && !PrintDialogShown(); }, 20s);
    };
    const std::string held = "a box or the print dialog stays open";
    std::string faults = WithoutPrinter(editor);
    if (!editorFree())
        return StoppedAt(faults, held, "printing, printing with the server gone, closing the editor");
    if (!server.Start()) {
        faults =
            StoppedAt(faults, "the print server did not start", "printing, printing with the server gone");
    } else {
        AddFault(faults, OnPrinter(editor, server, pictures));
        if (!editorFree())
            return StoppedAt(faults, held, "printing with the server gone, closing the editor");
        AddFault(faults, ServerGone(editor, server));
        if (!editorFree()) return StoppedAt(faults, held, "closing the editor");
    }
    Press(editor, text_editor_ids::kExit);
    if (!WaitUntil([&] { return !editor.IsValid() || !editor.IsWindowVisible(); }))
        AddFault(faults, "the editor did not close");
    return faults;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<fs::path> folder = PictureFolder(argc, argv, "print_look");
    if (!folder) return 2;
    TempFolder temp;
    setenv("HOME", temp.path().c_str(), 1);
    PrintServer server(temp.path() / "cups");
    // GTK and the CUPS commands ask only this server.
    setenv("CUPS_SERVER", server.Socket().c_str(), 1);
    fs::create_directories(temp.path() / "data" / "Log");
    g_strProgramFolder = ax::FromPath(fs::canonical("/proc/self/exe").parent_path());
    g_strDataFolder = ax::FromPath(temp.path() / "data");
    Xml_GlobalObj settings;
    g_pXmlGlobalObj = &settings;
    const fs::path file = temp.path() / "notes.txt";
    {
        std::ofstream out(file);
        out << "first line of the text\n";
        for (int line = 1; line < 100; ++line)
            out << "line " << line << " of the text\n";
        out << "last line of the text\n";
    }
    if (!StartDisplay(argc, argv, "print_look")) return 1;
    settings.LoadLanguage(L"English");
    std::string failure;
    {
        const std::wstring path = ax::FromPath(file);
        CTextEditor editor(nullptr, path);
        std::thread user([&] {
            Window shown;
            if (!WaitUntil([&] {
                    shown = FindWindow(path);
                    return shown.IsValid() && shown.IsWindowVisible();
                }))
                failure = "the editor did not come up";
            else
                failure = PrintSession(shown, server, *folder);
            if (!failure.empty()) {
                std::fprintf(stderr, "print_look: %s\n", failure.c_str());
                std::system(
                    ("import -window root '" + (*folder / "print_look_failure.png").string() + "'").c_str());
                server.Stop();
                std::_Exit(1);
            }
        });
        editor.DoModal();
        user.join();
    }
    server.Stop();
    ax::ui::wx::Stop();
    g_pXmlGlobalObj = nullptr;
    std::printf("print_look: the text editor prints, and says when it cannot\n");
    return 0;
}
