// ardelux_rc: turns the resource script (Ardelux4.rc and dialogs/*.dlg) into the compiled resource file
// placed beside the programs. Dialogs become templates in the extended binary layout; bitmaps and icons are
// copied in.
//
//   ardelux_rc <output.res> <script>...
//
// Script lines (one statement a line; "#" starts a comment outside quotes; texts in double quotes, "" is a
// quote):
//   BITMAP <id> "<file>"            ICON <id> "<file>"           STRING <id> "<text>"
//   BITMAPS "<folder>"              ICONS "<folder>"             every <number>.png or .bmp of the folder
//   DIALOG <id> <NAME>              starts a template; the lines below belong to it:
//     POS <x> <y>    SIZE <cx> <cy>    STYLE <words>    EXSTYLE <words>    CAPTION "<text>"    MENU <id>
//     FONT <points> "<face>" [<weight> [<italic>]]
//     CONTROL <id> <KIND> "<text>" <x> <y> <cx> <cy> [<style words>]
// Kinds: LABEL PICTURE ICON FRAME LINE GROUPBOX BUTTON DEFBUTTON FLATBUTTON CHECKBOX RADIO EDIT RICHEDIT
// COMBO DROPLIST LISTBOX LISTVIEW TAB PROGRESS IPADDRESS HSCROLL VSCROLL. A PICTURE's or ICON's text "#<n>"
// names resource n. Style words: see kStyleWords below, or a number (0x...) or'ed into the style.
#include "platform/Text.h"
#include "ui/DialogTemplate.h"
#include "ui/Resources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace ax;
using namespace ax::ui;

namespace {

// What a CONTROL statement starts from. Compile looks at the name only when the atom is 0, so an
// entry identifies its window class by one of the two and leaves the other at 0 or null.
struct KindInfo {
    int atom;            // predefined class, or 0
    const wchar_t* name; // common control class
    std::uint32_t style; // base style
    std::uint32_t exStyle;
};

// The bits here are only a start: Compile adds WS_CHILD and WS_VISIBLE, then lets the statement's
// style words add or clear bits. A new kind needs an atom or a class name; EDIT uses an atom,
// while LISTVIEW has atom 0 and goes by name.
const std::map<std::string, KindInfo> kKinds = {
    {"LABEL", {kStaticClass, nullptr, SS_LEFT | WS_GROUP, 0}},
    {"PICTURE", {kStaticClass, nullptr, SS_BITMAP, 0}},
    {"ICON", {kStaticClass, nullptr, SS_ICON, 0}},
    {"FRAME", {kStaticClass, nullptr, SS_BLACKFRAME, 0}},
    {"LINE", {kStaticClass, nullptr, SS_ETCHEDHORZ, 0}},
    {"GROUPBOX", {kButtonClass, nullptr, BS_GROUPBOX, 0}},
    {"BUTTON", {kButtonClass, nullptr, BS_PUSHBUTTON | WS_TABSTOP, 0}},
    {"DEFBUTTON", {kButtonClass, nullptr, BS_DEFPUSHBUTTON | WS_TABSTOP, 0}},
    {"FLATBUTTON", {kButtonClass, nullptr, BS_OWNERDRAW | WS_TABSTOP, 0}},
    {"CHECKBOX", {kButtonClass, nullptr, BS_AUTOCHECKBOX | WS_TABSTOP, 0}},
    {"RADIO", {kButtonClass, nullptr, BS_AUTORADIOBUTTON | WS_TABSTOP, 0}},
    {"EDIT", {kEditClass, nullptr, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE}},
    {"RICHEDIT",
     {0, kRichEditClass, ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE}},
    {"COMBO", {kComboBoxClass, nullptr, CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, 0}},
    {"DROPLIST", {kComboBoxClass, nullptr, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 0}},
    {"LISTBOX", {kListBoxClass, nullptr, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE}},
    {"LISTVIEW", {0, kListViewClass, LVS_REPORT | LVS_SHOWSELALWAYS | WS_TABSTOP, WS_EX_CLIENTEDGE}},
    {"TAB", {0, kTabClass, WS_TABSTOP, 0}},
    {"PROGRESS", {0, kProgressClass, WS_BORDER, 0}},
    {"IPADDRESS", {0, kIpAddressClass, WS_TABSTOP, 0}},
    {"HSCROLL", {kScrollBarClass, nullptr, SBS_HORZ, 0}},
    {"VSCROLL", {kScrollBarClass, nullptr, SBS_VERT, 0}},
};

// Words that set style bits; "EX" entries go to the extended style.
struct StyleWord {
    std::uint32_t bits;
    bool extended;
};
// Nothing checks a word against the control it is used on. The low 16 bits of a window style
// differ in meaning by window class, so READONLY belongs on an edit and SORT on a combo box. In
// Win32 some high bits are shared too: WS_GROUP equals WS_MINIMIZEBOX and WS_TABSTOP equals
// WS_MAXIMIZEBOX, one reading for controls and one for dialogs.
const std::map<std::string, StyleWord> kStyleWords = {
    {"POPUP", {WS_POPUP, false}},
    {"CHILD", {WS_CHILD, false}},
    {"VISIBLE", {WS_VISIBLE, false}},
    {"DISABLED", {WS_DISABLED, false}},
    {"CAPTION", {WS_CAPTION, false}},
    {"SYSMENU", {WS_SYSMENU, false}},
    {"BORDER", {WS_BORDER, false}},
    {"DLGFRAME", {WS_DLGFRAME, false}},
    {"THICKFRAME", {WS_THICKFRAME, false}},
    {"MINIMIZEBOX", {WS_MINIMIZEBOX, false}},
    {"MAXIMIZEBOX", {WS_MAXIMIZEBOX, false}},
    {"MODALFRAME", {DS_MODALFRAME, false}},
    {"CENTERDIALOG", {DS_CENTER, false}},
    {"CLIPCHILDREN", {0x02000000, false}},
    {"CLIPSIBLINGS", {0x04000000, false}},
    {"GROUP", {WS_GROUP, false}},
    {"TABSTOP", {WS_TABSTOP, false}},
    {"VSCROLL", {WS_VSCROLL, false}},
    {"HSCROLL", {WS_HSCROLL, false}},
    {"READONLY", {ES_READONLY, false}},
    {"MULTILINE", {ES_MULTILINE, false}},
    {"NUMBER", {ES_NUMBER, false}},
    {"PASSWORD", {ES_PASSWORD, false}},
    {"AUTOHSCROLL", {ES_AUTOHSCROLL, false}},
    {"AUTOVSCROLL", {ES_AUTOVSCROLL, false}},
    {"WANTRETURN", {ES_WANTRETURN, false}},
    {"CENTER", {SS_CENTER, false}},
    {"RIGHT", {SS_RIGHT, false}},
    {"NOTIFY", {SS_NOTIFY, false}},
    {"CENTERIMAGE", {SS_CENTERIMAGE, false}},
    {"SORT", {CBS_SORT, false}},
    {"LBSORT", {LBS_SORT, false}},
    {"MULTIPLESEL", {LBS_EXTENDEDSEL, false}},
    {"SINGLESEL", {LVS_SINGLESEL, false}},
    {"SHOWSELALWAYS", {LVS_SHOWSELALWAYS, false}},
    {"NOSORTHEADER", {LVS_NOSORTHEADER, false}},
    {"NOCOLUMNHEADER", {LVS_NOCOLUMNHEADER, false}},
    {"SMOOTH", {PBS_SMOOTH, false}},
    {"BITMAPBUTTON", {BS_BITMAP, false}},
    {"CLIENTEDGE", {WS_EX_CLIENTEDGE, true}},
    {"STATICEDGE", {WS_EX_STATICEDGE, true}},
    {"TRANSPARENT", {WS_EX_TRANSPARENT, true}},
    {"ACCEPTFILES", {WS_EX_ACCEPTFILES, true}},
};

// Thrown for an error in a script, with the place already in the text; main prints it and ends
// with 1 before any output is written.
struct Failure {
    std::string what;
};

// Splits a line into words and quoted texts. A text keeps its opening quote as a mark, so that
// Text can tell it from a bare word; the closing quote is dropped. For example, CAPTION "a ""b"""
// gives two tokens: CAPTION, and "a "b" with the leading quote as the mark. An empty or comment
// line gives no tokens.
std::vector<std::string> Tokens(const std::string& line, const std::string& where) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only where a token would start, so a # inside a word, as in A#1, stays part
            // of that word.
            break;
        } else if (c == '"') {
            std::string s = "\"";
            ++i;
            for (;;) {
                // A text must close on its own line, because the caller passes one line at a time.
                if (i >= line.size()) throw Failure{where + ": unterminated text"};
                if (line[i] == '"') {
                    // A doubled quote stands for one quote and the text goes on; a single one ends
                    // it. Both characters must be skipped, or the second would be taken as the
                    // end.
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        s += '"', i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                s += line[i++];
            }
            out.push_back(s);
        } else {
            std::size_t j = i;
            while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
                ++j;
            out.push_back(line.substr(i, j - i));
            i = j;
        }
    }
    return out;
}

// Requires the quote mark left by Tokens and strips it, so a bare word is refused where a text is
// expected. The text "" arrives as the mark alone and gives an empty string.
std::wstring Text(const std::string& token, const std::string& where) {
    if (token.empty() || token[0] != '"') throw Failure{where + ": expected a text in double quotes"};
    std::wstring w;
    if (!Utf8ToWide(token.substr(1), w)) throw Failure{where + ": text is not UTF-8"};
    return w;
}

// Base 0 lets the prefix choose the base: 16 and 0x10 both give 16, and 010 gives 8.
long Number(const std::string& token, const std::string& where) {
    try {
        std::size_t used = 0;
        const long v = std::stol(token, &used, 0);
        // stol stops at the first character it cannot use. For 12x it uses 2 of 3 characters,
        // which is refused here rather than read as 12. Values too large for a long throw as well
        // and end in the same message.
        if (used != token.size()) throw std::invalid_argument(token);
        return v;
    } catch (const std::exception&) {
        throw Failure{where + ": expected a number, found \"" + token + "\""};
    }
}

// Applies the words from index from onwards, left to right, to bits the caller has already set.
// Later words therefore win: HIDDEN VISIBLE ends visible, VISIBLE HIDDEN ends hidden. An unknown
// word stops the compilation.
void Styles(const std::vector<std::string>& t, std::size_t from, std::uint32_t& style, std::uint32_t& exStyle,
            const std::string& where) {
    for (std::size_t i = from; i < t.size(); ++i) {
        const std::string& w = t[i];
        if (w == "HIDDEN") {
            style &= ~WS_VISIBLE;
        } else if (w == "NOTABSTOP") {
            style &= ~WS_TABSTOP;
        } else if (w == "NOBORDER") {
            // A border may come from either style, as EDIT gets its edge from the extended one and
            // PROGRESS its border from the plain one, so both are cleared.
            style &= ~WS_BORDER;
            exStyle &= ~WS_EX_CLIENTEDGE;
        } else if (w == "ICONS" || w == "LISTMODE") {
            // The view type is a value in a small field, not a flag. The field must be cleared
            // first, since LISTVIEW starts as LVS_REPORT and or'ing LVS_ICON, which is 0 in Win32,
            // would leave the report view in place.
            style = (style & ~LVS_TYPEMASK) | (w == "ICONS" ? LVS_ICON : LVS_LIST);
        } else if (auto it = kStyleWords.find(w); it != kStyleWords.end()) {
            (it->second.extended ? exStyle : style) |= it->second.bits;
        } else if (!w.empty() && (std::isdigit(static_cast<unsigned char>(w[0])))) {
            style |= std::uint32_t(Number(w, where));
        } else {
            throw Failure{where + ": unknown style word " + w};
        }
    }
}

// Binary mode keeps the image bytes free of line end translation. A file that cannot be opened
// gives an empty vector, not a Failure.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Adds one script's resources to entries. File and folder names are taken relative to the script's
// own folder, not the working directory.
void Compile(const std::filesystem::path& script, std::vector<ResourceEntry>& entries) {
    std::ifstream in(script);
    if (!in) throw Failure{script.string() + ": cannot be read"};
    // The template that the following lines belong to, null until the first DIALOG. Statements
    // such as STRING in between do not end it; the next DIALOG or the end of the script does.
    DialogTemplate* dialog = nullptr;
    std::vector<std::pair<ResourceEntry, DialogTemplate>> dialogs;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Put before each message as file name and line, for example main.dlg:12.
        const std::string where = script.filename().string() + ":" + std::to_string(number);
        const auto t = Tokens(line, where);
        if (t.empty()) continue;
        const std::string& key = t[0];
        // n counts the keyword itself: need(3) asks for two values, and the message says 2. Tokens
        // beyond those a statement uses are not refused.
        auto need = [&](std::size_t n) {
            if (t.size() < n)
                throw Failure{where + ": " + key + " needs " + std::to_string(n - 1) + " values"};
        };
        if (key == "BITMAP" || key == "ICON") {
            need(3);
            auto file = script.parent_path() / std::filesystem::path(Text(t[2], where));
            // Art may come as PNG or BMP under the same name.
            for (const char* ext : {".png", ".bmp"})
                if (!std::filesystem::exists(file)) file.replace_extension(ext);
            // By now a missing logo.ico has been tried as logo.png and then as logo.bmp. If none
            // exists, the resource is skipped with a note and compilation goes on; the note shows
            // the last name tried.
            if (!std::filesystem::exists(file)) {
                std::cerr << where << ": note: " << file.string() << " not found; resource left out\n";
                continue;
            }
            ResourceEntry e{key == "BITMAP" ? ResourceType::Bitmap : ResourceType::Icon,
                            int(Number(t[1], where)), file.filename().wstring(), ReadFile(file)};
            entries.push_back(std::move(e));
        } else if (key == "BITMAPS" || key == "ICONS") {
            need(2);
            const auto folder = script.parent_path() / std::filesystem::path(Text(t[1], where));
            // With the error code, a folder that cannot be opened yields no files instead of
            // throwing.
            std::error_code ec;
            std::vector<std::filesystem::path> files;
            for (const auto& f : std::filesystem::directory_iterator(folder, ec))
                files.push_back(f.path());
            // Directory order is unspecified, so sorting keeps the output the same from run to
            // run. The order is by text: 10.png comes before 2.png.
            std::sort(files.begin(), files.end());
            for (const auto& file : files) {
                const std::string stem = file.stem().string(), ext = file.extension().string();
                // The name is the resource number, so 12.png is taken as 12 while logo.png and
                // 12a.png are passed over. Having both 12.png and 12.bmp gives the same number
                // twice, which main refuses.
                if ((ext != ".png" && ext != ".bmp") || stem.empty() ||
                    stem.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                entries.push_back({key == "BITMAPS" ? ResourceType::Bitmap : ResourceType::Icon,
                                   std::stoi(stem), file.filename().wstring(), ReadFile(file)});
            }
        } else if (key == "STRING") {
            need(3);
            const std::string bytes = WideToUtf16Le(Text(t[2], where));
            entries.push_back({ResourceType::String, int(Number(t[1], where)), L"",
                               std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
        } else if (key == "DIALOG") {
            need(3);
            ResourceEntry e{ResourceType::Dialog, int(Number(t[1], where)), AnsiToWide(t[2]), {}};
            dialogs.emplace_back(std::move(e), DialogTemplate{});
            // Growing the vector may move the earlier templates, so the pointer is taken afresh
            // after each emplace_back.
            dialog = &dialogs.back().second;
            // The face stays empty unless a FONT line names one.
            dialog->face.clear();
        } else {
            if (!dialog) throw Failure{where + ": " + key + " outside a DIALOG"};
            if (key == "POS") {
                need(3);
                dialog->x = std::int16_t(Number(t[1], where)), dialog->y = std::int16_t(Number(t[2], where));
            } else if (key == "SIZE") {
                need(3);
                dialog->cx = std::int16_t(Number(t[1], where)),
                dialog->cy = std::int16_t(Number(t[2], where));
            } else if (key == "STYLE") {
                // Both styles are passed, so an extended word such as CLIENTEDGE works here too.
                Styles(t, 1, dialog->style, dialog->exStyle, where);
            } else if (key == "EXSTYLE") {
                std::uint32_t ignored = 0;
                Styles(t, 1, ignored, dialog->exStyle, where);
            } else if (key == "CAPTION") {
                need(2);
                dialog->title = Text(t[1], where);
            } else if (key == "MENU") {
                need(2);
                dialog->menu.ordinal = int(Number(t[1], where));
            } else if (key == "FONT") {
                need(3);
                // This bit tells the dialog loader that the template carries font data, so FONT
                // sets it without the script having to name it in STYLE.
                dialog->style |= DS_SETFONT;
                dialog->pointSize = std::uint16_t(Number(t[1], where));
                dialog->face = Text(t[2], where);
                // Weight and italic are optional; 400 is the normal weight in Win32.
                dialog->weight = t.size() > 3 ? std::uint16_t(Number(t[3], where)) : 400;
                dialog->italic = t.size() > 4 ? std::uint8_t(Number(t[4], where)) : 0;
            } else if (key == "CONTROL") {
                // Seven values: id, kind, text and the four coordinates. Style words start at
                // index 8 and may be absent.
                need(8);
                auto kind = kKinds.find(t[2]);
                if (kind == kKinds.end()) throw Failure{where + ": unknown control kind " + t[2]};
                TemplateItem item;
                item.id = std::int32_t(Number(t[1], where));
                if (kind->second.atom)
                    item.windowClass.ordinal = kind->second.atom;
                else
                    item.windowClass.text = kind->second.name;
                const std::wstring text = Text(t[3], where);
                // A PICTURE with the text "#357" refers to resource 357. For other kinds the same
                // text is kept as written, with its #.
                if ((t[2] == "PICTURE" || t[2] == "ICON") && !text.empty() && text[0] == L'#')
                    item.title.ordinal = int(Number(WideToAnsi(text.substr(1)), where));
                else
                    item.title.text = text;
                item.x = std::int16_t(Number(t[4], where)), item.y = std::int16_t(Number(t[5], where));
                item.cx = std::int16_t(Number(t[6], where)), item.cy = std::int16_t(Number(t[7], where));
                item.style = WS_CHILD | WS_VISIBLE | kind->second.style;
                item.exStyle = kind->second.exStyle;
                // Must follow the base bits, as words such as NOTABSTOP or HIDDEN can only clear
                // what is already set.
                Styles(t, 8, item.style, item.exStyle, where);
                // Script order is kept, and Windows dialogs take their tab order and groups from
                // it.
                dialog->items.push_back(std::move(item));
            } else {
                throw Failure{where + ": unknown statement " + key};
            }
        }
    }
    // A template's controls come on later lines, so it can be written only after the whole script
    // is read. Dialogs thus follow the script's other resources in entries.
    for (auto& [e, d] : dialogs) {
        e.bytes = WriteTemplate(d);
        entries.push_back(std::move(e));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 means wrong usage; a script error, a duplicate or a failed write gives 1.
    if (argc < 3) {
        std::cerr << "usage: ardelux_rc <output.res> <script>...\n";
        return 2;
    }
    std::vector<ResourceEntry> entries;
    try {
        for (int i = 2; i < argc; ++i)
            Compile(argv[i], entries);
    } catch (const Failure& f) {
        std::cerr << f.what << "\n";
        return 1;
    }
    // Runs over all scripts together, so two scripts cannot define the same resource. Type and
    // number count as a pair: bitmap 5 and icon 5 may both exist.
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (std::size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].type == entries[j].type && entries[i].id == entries[j].id) {
                std::cerr << "ardelux_rc: resource " << entries[i].id << " is defined twice\n";
                return 1;
            }
    const auto bytes = WriteResourceFile(entries);
    // Written under a temporary name first, so a failed write leaves an earlier output file
    // untouched.
    const std::string temp = std::string(argv[1]) + ".tmp";
    {
        // The enclosing block closes the stream, and so flushes it, before the file is renamed.
        std::ofstream out(temp, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::cerr << "ardelux_rc: cannot write " << temp << "\n";
            return 1;
        }
    }
    std::filesystem::rename(temp, argv[1]);
    return 0;
}
