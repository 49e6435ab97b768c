// The program's save dialogs, each as its page asks for it (default extension, filter, the files the page
// writes under the name chosen), saving over an earlier file under a name typed without its extension, in
// GTK's file chooser framed by jwm: xdotool types the bare name and Return; the question comes about the file
// written, No brings the chooser back and leaves the file, Yes gives the name written (not part of the
// product).
//   save_look
// Exit code 0 when every save asked about the file it writes; otherwise one line for each that did not.
#include "look/Ending.h"
#include "look/FileDialog.h"
#include "look/Gtk.h"
#include "look/Look.h"
#include "look/TableProgram.h"
#include "look/WindowManager.h"
#include "ui/CommonDialogs.h"
#include "ui/wx/WxBackend.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ax::ui;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr char kQuestion[] = "Confirm Save As";

struct Save {
    const char* page;
    const wchar_t *defaultExt, *filter;
    const char *typed, *written; // the bare name typed, the file the save writes
    // The files the page writes for the name chosen, when it gives them their extensions itself.
    std::function<std::vector<std::wstring>(const std::wstring&)> files;
};

std::vector<std::wstring> Ending(const std::wstring& chosen, const wchar_t* ending) {
    return {chosen + ending};
}

const Save kSaves[] = {
    {"Save Plan Set", L"QSX File", L"Taliska Family(*.QSX)|*.QSX |MORVEN Family(*.QSX)|*.QSX ||", "myset",
     "myset.QSX", nullptr},
    {"the editor's Save As", L"txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", "nota", "nota.txt",
     nullptr},
    {"the information dialog's Save To File", L"Save", L"XML file(*. XML)|*.XML||", "info", "info.XML",
     nullptr},
    {"the installer's download", L"All File", L"All File(*.exe)|*.exe||", "Setup", "Setup.exe", nullptr},
    {"a report's CSV", L"", L"All Files(*.*)|*.*||", "report", "report.csv",
     [](const std::wstring& chosen) { return Ending(chosen, L".csv"); }},
    {"a report's PDF", L"", L"All Files(*.*)|*.*||", "summary", "summary.pdf",
     [](const std::wstring& chosen) { return Ending(chosen, L".pdf"); }},
    {"the certificate", L"", L"PDF Files(*.pdf)|*.pdf||", "cert", "cert.pdf",
     [](const std::wstring& chosen) { return Ending(chosen, L".pdf"); }},
};

// The text of the shown box titled `title`, read in GTK's main loop; empty while none is shown.
std::string BoxText(const std::string& title) {
    return look::InGtk<std::string>([&] {
        std::string text;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next) {
            const char* shown = gtk_window_get_title(GTK_WINDOW(w->data));
            if (!GTK_IS_MESSAGE_DIALOG(w->data) || !gtk_widget_get_mapped(GTK_WIDGET(w->data)) || !shown ||
                title != shown)
                continue;
            gchar* said = nullptr;
            g_object_get(w->data, "text", &said, nullptr);
            if (said) text = said;
            g_free(said);
        }
        g_list_free(windows);
        return text;
    });
}

// One save over the earlier file; what went wrong, or empty.
std::string SaveOver(const Save& s, const fs::path& folder) {
    const fs::path written = folder / s.written;
    std::ofstream(written) << "earlier";
    const std::string title = std::string("Save ") + s.typed;
    FileDialog dialog(false, s.defaultExt, {}, s.filter, nullptr);
    dialog.SetTitle(std::wstring(title.begin(), title.end()));
    dialog.SetInitialFolder(folder.wstring());
    if (s.files) dialog.SetWrittenFiles(s.files);
    std::future<int> chosen = std::async(std::launch::async, [&] { return dialog.DoModal(); });
    std::string fault;
    const std::string expected = std::string(s.written) + " already exists.\nDo you want to replace it?";
    // No: the chooser comes back, the file as it was; Yes: the name written.
    for (const char* key : {"alt+n", "alt+y"}) {
        if (!look::ChooseFile(title, folder / s.typed)) {
            fault = "the bare name could not be typed and accepted";
            break;
        }
        std::string text;
        if (!look::WaitUntil(
                [&] {
                    return !(text = BoxText(kQuestion)).empty() ||
                           chosen.wait_for(0s) == std::future_status::ready;
                },
                20s) ||
            text.empty()) {
            fault = "no question came before the save";
            break;
        }
        if (text != expected) {
            fault = "the question read \"" + text + "\"";
            break;
        }
        if (!look::AnswerBoxWith(kQuestion, key)) {
            fault = std::string("the question did not take ") + key;
            break;
        }
        if (key == std::string("alt+n") &&
            !look::WaitUntil([&] { return look::ReadFileDialog(title).shown; }, 20s)) {
            fault = "No did not bring the chooser back";
            break;
        }
    }
    if (!fault.empty()) {
        // What is left open is closed so that the next row runs.
        if (look::ReadFileDialog(title).shown) look::Xdotool({"key", "Escape"});
        if (!look::VisibleWindowId(kQuestion).empty()) look::AnswerBoxWith(kQuestion, "alt+n");
    }
    if (chosen.wait_for(30s) != std::future_status::ready) return fault + "; the save dialog did not end";
    const int result = chosen.get();
    // The page that adds its own extension is given the name as typed.
    const fs::path given = s.files ? folder / s.typed : written;
    if (fault.empty() && (result != IDOK || dialog.GetPathName() != given.wstring()))
        fault = "the save gave " + std::to_string(result) + " and a name other than " + given.string();
    std::ifstream earlier(written);
    std::string content;
    std::getline(earlier, content);
    if (content != "earlier") fault += "; the earlier file changed";
    return fault;
}

} // namespace

int main(int argc, char** argv) {
    return look::CheckUnderWindowManager(
        "save_look", argc, argv,
        [](const fs::path& temp) {
            fs::create_directories(temp / "saves");
            return look::AsUser<std::string>([&] {
                std::string faults;
                for (const Save& s : kSaves)
                    if (const std::string fault = SaveOver(s, temp / "saves"); !fault.empty())
                        faults += std::string(s.page) + ", \"" + s.typed + "\" over " + s.written + ": " +
                                  fault + "\n";
                return faults;
            });
        },
        "saves that replace unasked:",
        std::to_string(std::size(kSaves)) + " saves asked before replacing the file they write");
}
