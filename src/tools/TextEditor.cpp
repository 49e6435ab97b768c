#include "tools/TextEditor.h"

#include "app/Ardelux40Dlg.h"
#include "app/MainWindowServices.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"
#include "ui/Controls.h"
#include "ui/DialogFontScaler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace ax::ui;
using namespace text_editor_ids;

namespace {

constexpr int kSelectionTimer = 1;
// A printed page: lines of a fixed-pitch font, long lines carried on to the next line.
constexpr std::size_t kPrintColumns = 96, kPrintLines = 66;

std::wstring Text(int n) {
    return g_pXmlGlobalObj->GetLanguageText(n);
}

std::wstring Untitled() {
    return L"Korvan - " + Text(239);
}

std::wstring FileNameOf(const std::wstring& path) {
    return ax::FromPath(ax::ToPath(path).filename());
}

void ShowFileError(const Window* owner, int error) {
    MessageBox(owner, ax::AnsiToWide(std::strerror(error)), Text(99), MB_OK | MB_ICONERROR);
}

// The text laid out in pages, each page starting where the previous one ended.
std::vector<std::vector<std::wstring>> Pages(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
        do {
            lines.emplace_back(line.substr(0, kPrintColumns));
            line.remove_prefix(std::min(line.size(), kPrintColumns));
        } while (!line.empty());
        start = end + 1;
    }
    std::vector<std::vector<std::wstring>> pages;
    for (std::size_t first = 0; first < lines.size(); first += kPrintLines)
        pages.emplace_back(lines.begin() + std::ptrdiff_t(first),
                           lines.begin() + std::ptrdiff_t(std::min(lines.size(), first + kPrintLines)));
    return pages;
}

constexpr std::string_view kUtf16LeMark = "\xFF\xFE", kUtf16BeMark = "\xFE\xFF";

// UTF-16BE bytes as UTF-16LE, and back.
std::string SwapBytePairs(std::string bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

using Encoding = CTextEditor::Encoding;

// A file's encoding: UTF-16 by its byte-order mark, else as the program reads text files.
Encoding FileEncoding(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeMark)) return Encoding::Utf16Le;
    if (bytes.starts_with(kUtf16BeMark)) return Encoding::Utf16Be;
    return ax::TextFileEncoding(bytes) == ax::TextEncoding::Utf8 ? Encoding::Utf8 : Encoding::Ansi;
}

// A file's text, and back; UTF-16 after its byte-order mark.
std::wstring FileText(std::string_view bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return ax::Utf16LeToWide(bytes.substr(kUtf16LeMark.size()));
    case Encoding::Utf16Be:
        return ax::Utf16LeToWide(SwapBytePairs(std::string(bytes.substr(kUtf16BeMark.size()))));
    case Encoding::Utf8:
        return ax::DecodeText(bytes, ax::TextEncoding::Utf8);
    case Encoding::Ansi:
        break;
    }
    return ax::DecodeText(bytes, ax::TextEncoding::Ansi);
}

std::string FileBytes(std::wstring_view text, Encoding encoding) {
    switch (encoding) {
    case Encoding::Utf16Le:
        return std::string(kUtf16LeMark) + ax::WideToUtf16Le(text);
    case Encoding::Utf16Be:
        return std::string(kUtf16BeMark) + SwapBytePairs(ax::WideToUtf16Le(text));
    case Encoding::Utf8:
        return ax::EncodeText(text, ax::TextEncoding::Utf8);
    case Encoding::Ansi:
        break;
    }
    return ax::EncodeText(text, ax::TextEncoding::Ansi);
}

// The native field takes no NUL: the editor shows it as this symbol and saves the symbol back as the NUL it
// was, in a file read with NULs.
constexpr wchar_t kNulSymbol = L'\u2400';

// Whether a text ends its lines in CR LF, by its first line end.
bool EndsLinesInCrLf(const std::wstring& text) {
    const std::size_t end = text.find(L'\n');
    return end != std::wstring::npos && end > 0 && text[end - 1] == L'\r';
}

bool LoneLf(std::wstring_view text, std::size_t at) {
    return text[at] == L'\n' && (at == 0 || text[at - 1] != L'\r');
}

// The line that ends with the line feed at `lf`, that feed included.
std::wstring_view LineEndingAt(std::wstring_view text, std::size_t lf) {
    const std::size_t start = lf == 0 ? 0 : text.find_last_of(L'\n', lf - 1) + 1;
    return text.substr(start, lf + 1 - start);
}

// The lone LFs of a text shown for a file whose lines end in CR LF that are saved as CR LF: the line ends
// typed into it, while the file's own line ends stay as they were, lone LFs too. `read` is the text as the
// file was read or last saved, `readTyped` its lone LFs saved as CR LF. What lies before and after the edited
// stretch is the file's own; inside that stretch a lone-LF line keeps its end as often as the file's lines
// there had it.
std::vector<std::size_t> TypedLineEnds(const std::wstring& text, const std::wstring& read,
                                       const std::vector<std::size_t>& readTyped) {
    const auto loneInFile = [&](std::size_t at) {
        return LoneLf(read, at) && !std::binary_search(readTyped.begin(), readTyped.end(), at);
    };
    std::size_t head = 0, tail = 0;
    while (head < text.size() && head < read.size() && text[head] == read[head])
        ++head;
    while (tail < text.size() - head && tail < read.size() - head &&
           text[text.size() - 1 - tail] == read[read.size() - 1 - tail])
        ++tail;
    const std::size_t editedEnd = text.size() - tail, readEditedEnd = read.size() - tail;
    // The file's lines that the stretch reaches into, the one it ends in too.
    const std::size_t lastLf = read.find(L'\n', readEditedEnd);
    const std::size_t readStretchEnd = lastLf == std::wstring::npos ? read.size() : lastLf + 1;
    std::unordered_map<std::wstring_view, int> ownLoneLfLines;
    for (std::size_t at = head; at < readStretchEnd; ++at)
        if (loneInFile(at)) ++ownLoneLfLines[LineEndingAt(read, at)];
    std::vector<std::size_t> typed;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!LoneLf(text, at)) continue;
        bool own;
        if (at < head) {
            own = loneInFile(at);
        } else if (at >= editedEnd) {
            own = loneInFile(at - editedEnd + readEditedEnd);
        } else {
            const auto line = ownLoneLfLines.find(LineEndingAt(text, at));
            own = line != ownLoneLfLines.end() && line->second-- > 0;
        }
        if (!own) typed.push_back(at);
    }
    return typed;
}

// The text with a CR before each of the (ascending) positions.
std::wstring WithCrBefore(const std::wstring& text, const std::vector<std::size_t>& positions) {
    std::wstring out;
    out.reserve(text.size() + positions.size());
    std::size_t from = 0;
    for (std::size_t at : positions) {
        out.append(text, from, at - from);
        out += L'\r';
        from = at;
    }
    out.append(text, from);
    return out;
}

// The characters of the text's longest line, without its line end; CR, LF and the paragraph separator each
// end a line, as in the native field.
std::size_t LongestLine(std::wstring_view text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find_first_of(L"\r\n\u2029", start), text.size());
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return longest;
}

} // namespace

CTextEditor::CTextEditor(Window* parent, std::wstring path) : Dialog(224, parent), m_path(std::move(path)) {}

bool CTextEditor::OnInitDialog() {
    Dialog::OnInitDialog();
    DialogFontScaler().Attach(FindResourceModule(L"IDD_TEXTEDITOR"), *this, 224, 96.0);
    SetIcon(128, true);
    SetIcon(128, false);
    Item<Edit>(kEditor).LimitText(kMaxChars);
    // The menu looks at the clipboard, and the toolkit's wait for it lays out every line of a text already in
    // the field at once (an 8 MB file's 80,000 lines held the window seconds before it showed): the menu first.
    SetUpMenu();
    if (m_path.empty()) {
        BecomeUntitled();
    } else {
        SetWindowText(m_path);
        // A file refused, too big or unfit to show, leaves nothing to read or edit: its box is all the user
        // sees, and no empty editor stands after it.
        if (const LoadResult loaded = Load(m_path);
            loaded == LoadResult::TooBig || loaded == LoadResult::Unshowable) {
            EndDialog(IDCANCEL);
            return true;
        }
    }
    WriteLog(L"Text Editor started");
    HandleCommand(kEditor, [this] { OnTextChanged(); }, EN_CHANGE);
    HandleCommand(kNew, [this] { OnNew(); });
    HandleCommand(kOpen, [this] { OnOpen(); });
    HandleCommand(kSave, [this] { OnSave(); });
    HandleCommand(kSaveAs, [this] { OnSaveAs(); });
    HandleCommand(kPrint, [this] { OnPrint(); });
    HandleCommand(kExit, [this] { OnExit(); });
    HandleCommand(kUndo, [this] {
        if (Item<Edit>(kEditor).Undo()) OnTextChanged();
    });
    HandleCommand(kCut, [this] { OnCut(true); });
    HandleCommand(kCopy, [this] { OnCut(false); });
    HandleCommand(kPaste, [this] { OnPaste(); });
    SetTimer(kSelectionTimer, 500);
    return true;
}

void CTextEditor::SetUpMenu() {
    auto file = std::make_shared<Menu>();
    for (auto [id, text] : {std::pair{kNew, 204}, {kOpen, 156}, {kSave, 521}, {kSaveAs, 551}, {kPrint, 550},
                            {kExit, 29}})
        file->AppendMenu(MF_STRING, id, Text(text));
    auto edit = std::make_shared<Menu>();
    for (auto [id, text] : {std::pair{kUndo, 548}, {kCut, 547}, {kCopy, 546}, {kPaste, 545}})
        edit->AppendMenu(MF_STRING | MF_GRAYED, id, Text(text));
    m_menu = std::make_unique<Menu>();
    m_menu->AppendPopup(Text(236), file);
    m_menu->AppendPopup(Text(549), edit);
    const std::optional<std::wstring> clip = GetClipboardText();
    if (clip && !clip->empty()) m_menu->EnableMenuItem(kPaste, MF_BYCOMMAND | MF_ENABLED);
    SetMenu(m_menu.get());
}

void CTextEditor::Enable(int command, bool enabled) {
    const unsigned wanted = enabled ? MF_ENABLED : MF_GRAYED;
    if ((m_menu->GetMenuState(command, MF_BYCOMMAND) & MF_GRAYED) == (wanted & MF_GRAYED)) return;
    m_menu->EnableMenuItem(command, MF_BYCOMMAND | wanted);
    SetMenu(m_menu.get());
}

bool CTextEditor::PreTranslateMessage(Message& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return true;
    return Dialog::PreTranslateMessage(msg);
}

void CTextEditor::OnTimer(int id) {
    if (id != kSelectionTimer) return;
    int start, end;
    Item<Edit>(kEditor).GetSel(start, end);
    Enable(kCut, start != end);
    Enable(kCopy, start != end);
    if (const std::optional<std::wstring> clip = GetClipboardText()) Enable(kPaste, !clip->empty());
}

void CTextEditor::OnTextChanged() {
    m_modified = true;
    Enable(kUndo, true);
}

bool CTextEditor::AskToSave() {
    if (!m_modified) return true;
    switch (MessageBox(this, Text(582), Text(239), MB_YESNOCANCEL | MB_ICONINFORMATION)) {
    case IDYES:
        // A save that was cancelled or failed keeps the text: the command does not go on.
        return OnSave();
    case IDNO:
        return true;
    default:
        return false;
    }
}

bool CTextEditor::SettleBeforeEnd() {
    if (!m_modified || IsEnded()) return true;
    BringForward(*this);
    return AskToSave();
}

void CTextEditor::BecomeUntitled() {
    m_path = Untitled();
    m_encoding = Encoding::Ansi;
    m_nulsShown = false;
    m_crLf = false;
    m_read.clear();
    m_readTypedLineEnds.clear();
    SetWindowText(m_path);
}

void CTextEditor::OnNew() {
    if (!AskToSave()) return;
    SetDlgItemText(kEditor, L"");
    BecomeUntitled();
    Enable(kUndo, false);
    m_modified = false;
    Invalidate();
}

void CTextEditor::OnOpen() {
    if (!AskToSave()) return;
    FileDialog dialog(true, L"", L"", L"Text Files(*.txt)|*.txt|All Files(*.*)|*.*||", this);
    if (dialog.DoModal() == IDOK) {
        const std::wstring path = dialog.GetPathName();
        switch (Load(path)) {
        case LoadResult::Loaded:
            m_path = path;
            SetWindowText(FileNameOf(path));
            break;
        case LoadResult::TooBig:
            BecomeUntitled();
            break;
        case LoadResult::Unreadable: // the text and its name stay as they were
        case LoadResult::Unshowable:
            break;
        }
    }
    Enable(kUndo, false);
    m_modified = false;
}

bool CTextEditor::OnSave() {
    if (ax::EqualsNoCase(m_path, Untitled())) return OnSaveAs();
    if (!Write(m_path)) return false;
    m_modified = false;
    return true;
}

bool CTextEditor::OnSaveAs() {
    FileDialog dialog(false, L"txt", L"*.txt", L"Text Files (*.txt)|*.txt|All Files (*.*)|*.*||", this);
    if (dialog.DoModal() != IDOK) return false;
    const std::wstring path = dialog.GetPathName();
    if (!Write(path)) return false;
    m_path = path;
    WriteLog(L"File opened : " + path);
    SetWindowText(FileNameOf(path));
    m_modified = false;
    return true;
}

void CTextEditor::OnPrint() {
    PrintDialog dialog(this);
    const int chosen = dialog.DoModal();
    if (chosen == PrintDialog::kNoPrinter) MessageBox(this, Text(690), Text(99), MB_OK | MB_ICONERROR);
    if (chosen != IDOK) return;
    PrintJob job;
    job.name = m_path;
    job.pages = Pages(GetDlgItemText(kEditor));
    if (!dialog.Print(job)) MessageBox(this, Text(691), Text(99), MB_OK | MB_ICONERROR);
}

void CTextEditor::OnClose() {
    OnExit();
}

void CTextEditor::OnExit() {
    if (!AskToSave()) return;
    m_modified = false;
    WriteLog(L"Text Editor closed");
    KillTimer(kSelectionTimer);
    EndDialog(IDOK);
}

void CTextEditor::OnCut(bool cut) {
    auto editor = Item<Edit>(kEditor);
    int start, end;
    editor.GetSel(start, end);
    Enable(kCut, start != end);
    Enable(kCopy, start != end);
    if (start == end) return;
    if (!cut)
        editor.Copy();
    else if (editor.Cut())
        OnTextChanged();
    Enable(kPaste, true);
}

void CTextEditor::OnPaste() {
    if (Item<Edit>(kEditor).Paste()) OnTextChanged();
}

CTextEditor::LoadResult CTextEditor::Load(const std::wstring& path) {
    std::ifstream file(ax::ToPath(path), std::ios::binary);
    if (!file) {
        ShowFileError(this, errno);
        return LoadResult::Unreadable;
    }
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) {
        ShowFileError(this, errno);
        return LoadResult::Unreadable;
    }
    const Encoding encoding = FileEncoding(bytes);
    const bool utf16 = encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be;
    std::wstring text = FileText(bytes, encoding);
    const bool holdsNul = text.find(L'\0') != std::wstring::npos;
    // A text is shown only as it will be saved back: not with half a UTF-16 unit or half a surrogate pair
    // (the native field takes neither), nor with a NUL beside the symbol that shows it.
    const bool halfUnit = utf16 && bytes.size() % 2 != 0;
    const bool halfPair = std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0xD800 && c <= 0xDFFF; });
    if (halfUnit || halfPair || (holdsNul && text.find(kNulSymbol) != std::wstring::npos)) {
        ShowFileError(this, EILSEQ);
        return LoadResult::Unshowable;
    }
    if (holdsNul) std::replace(text.begin(), text.end(), L'\0', kNulSymbol);
    auto editor = Item<Edit>(kEditor);
    if (text.size() > std::size_t(kMaxChars) || LongestLine(text) > std::size_t(kMaxLineChars) ||
        !editor.ShowsEveryLineEnd(text)) {
        editor.SetWindowText(L"");
        WriteLog(L"Unable to load the file. File too big.");
        MessageBox(this, Text(583), Text(99), MB_OK | MB_ICONERROR);
        return LoadResult::TooBig;
    }
    editor.SetWindowText(text);
    editor.EmptyUndoBuffer();
    m_encoding = encoding;
    m_nulsShown = holdsNul;
    m_crLf = EndsLinesInCrLf(text);
    m_read = GetDlgItemText(kEditor);
    m_readTypedLineEnds.clear();
    return LoadResult::Loaded;
}

std::optional<CTextEditor::Encoding> CTextEditor::EncodingToSave(const std::wstring& text, bool untitled) {
    bool lossy = false;
    if (m_encoding == Encoding::Ansi) ax::WideToAnsi(text, &lossy);
    if (!lossy) return m_encoding;
    if (untitled) return Encoding::Utf8;
    switch (MessageBox(this, Text(692), Text(239), MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES:
        return Encoding::Utf8;
    case IDNO:
        return Encoding::Ansi;
    default:
        return std::nullopt;
    }
}

bool CTextEditor::Write(const std::wstring& path) {
    const std::wstring shown = GetDlgItemText(kEditor);
    const std::vector<std::size_t> typedLineEnds =
        m_crLf ? TypedLineEnds(shown, m_read, m_readTypedLineEnds) : std::vector<std::size_t>{};
    std::wstring text = WithCrBefore(shown, typedLineEnds);
    if (m_nulsShown) std::replace(text.begin(), text.end(), kNulSymbol, L'\0');
    const std::optional<Encoding> encoding = EncodingToSave(text, ax::EqualsNoCase(m_path, Untitled()));
    if (!encoding) return false;
    const std::string bytes = FileBytes(text, *encoding);
    std::ofstream file(ax::ToPath(path), std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), std::streamsize(bytes.size()));
    if (file) file.close();
    if (!file) {
        ShowFileError(this, errno);
        return false;
    }
    m_encoding = *encoding;
    m_read = shown;
    m_readTypedLineEnds = typedLineEnds;
    return true;
}

void RegisterTextEditor() {
    RegisterTextEditorTool([](CArdelux40Dlg& window, const std::wstring& file) {
        CTextEditor editor(&window, file);
        editor.DoModal();
    });
}
