/*
 * Carries out the commands of the channel plan page: loading, saving, receiving and sending plans,
 * and writing or reading plan-set scripts. List row i and table entry i belong together
 * throughout. Incoming plans are first read into separate records, and PlacePlans then moves them
 * into the table and asks about clashes. Outgoing plans take the opposite path: a record is made
 * into bytes and read back, the user hears what would be lost, and then the bytes are written or
 * sent. Member fields carry the reason for a refusal, a declined question or an invalid schema
 * from the helpers to the code that shows messages.
 */
#include "plantransfer/PlanCommands.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/EquipmentDetails.h"
#include "foundation/Globals.h"
#include "foundation/Log.h"
#include "foundation/XmlDocument.h"
#include "link/EquipmentCommandsTelnet.h"
#include "link/ResourceLink.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "plans/CanFormat.h"
#include "plans/IniPlanReader.h"
#include "plans/PlanReport.h"
#include "plans/SchemaReader.h"
#include "plans/XmlPlanReader.h"
#include "plans/XmlPlanWriter.h"
#include "plantransfer/PlanTransfer.h"
#include "plantransfer/ReceivePlans.h"
#include "resource/ResourceWindow.h"
#include "script/QsxInterpreter.h"
#include "ui/CommonDialogs.h"

namespace plantx {

using plans::BoxIcon;
using plans::LanguageText;
using plans::ShowMessage;

namespace {

constexpr int kMaxPlans = plans::ChannelPlanTable::kMaxPlans;
// More lines would make a box taller than the screen.
constexpr size_t kMaxQuestionLines = 30;
const wchar_t kRule[] = L"#----------------------------------------------";

// Any band other than "TER" gets the satellite schema.
std::wstring SchemaPath(const std::wstring& band) {
    return g_strProgramFolder.Get() +
           (band == L"TER" ? L"/schema/base_channels_TER.xsd" : L"/schema/base_channels_SAT.xsd");
}

// The plan's root element in a parsed XML plan file.
bool HasRootElement(const XmlTreeNode& top, const std::wstring& rootTag) {
    // The parsed top node may be the root element itself or hold it as a child; the first
    // comparison ignores case.
    return ax::EqualsNoCase(top.GetName(), rootTag) || !top.GetChildNodeByName(rootTag.c_str()).IsEmpty();
}

// Why a name was refused, for a box: the text and the name in quotes.
std::wstring NameRefusal(int text, const std::wstring& name) {
    return LanguageText(text) + L" \"" + name + L"\"";
}

// The plan names of a plan-set script: each becomes part of a script line and the name of a file beside the
// script, so a line feed would add a command line and a separator would point into another folder. The first
// name refused, or nothing.
std::optional<std::wstring> RefusedScriptName(const std::vector<PlanRow>& rows) {
    for (const PlanRow& row : rows)
        if (!ax::IsBareFileName(row.Name)) {
            WriteLog(L"Channel Plan name refused for the plan set : " + LoggedName(row.Name));
            return row.Name;
        }
    return std::nullopt;
}

// The script's lines as the ANSI bytes of a file: each line ended by a line feed but the last.
bool WriteScript(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (size_t i = 0; i < lines.size(); ++i)
        text += lines[i] + (i + 1 < lines.size() ? L"\n" : L"");
    if (!ax::ReplaceFile(ax::ToPath(path), ax::WideToAnsi(text))) {
        WriteLog(L"Error in creating File Pointer");
        return false;
    }
    WriteLog(L"QSX file created successfully : " + path);
    return true;
}

// Reverses WriteScript: ANSI bytes become wide lines. A file that cannot be read gives no lines,
// just like an empty one, so callers check for the file beforehand.
std::vector<std::wstring> ScriptLines(const std::wstring& path) {
    std::vector<std::wstring> lines;
    std::optional<std::string> bytes = ax::ReadWholeFile(ax::ToPath(path));
    if (!bytes) return lines;
    std::istringstream in(*bytes);
    for (std::string line; std::getline(in, line);) {
        // Scripts with carriage return and line feed give the same lines as those with a line feed
        // alone; otherwise the carriage return would become part of the last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(ax::AnsiToWide(line));
    }
    return lines;
}

// A plan line of a plan-set script: its keyword and the plan file it names (folder and file name).
struct ScriptPlanLine {
    std::wstring Keyword, Folder, FileName;
};

// Gives nothing for a line that names no plan (a comment, another command, a single word), so
// callers simply skip it. A file name without a folder is looked for in the script's own folder.
std::optional<ScriptPlanLine> PlanLineOf(const std::wstring& line, const std::wstring& folder) {
    size_t blank = line.find(L' ');
    if (blank == std::wstring::npos) return std::nullopt;
    std::wstring keyword = line.substr(0, blank), rest = line.substr(blank);
    if (keyword == L"SENDRESOURCE") {
        // Everything from the last dot on is cut off, which removes both the extension and the
        // type code after it, and the remaining blanks go too: "SENDRESOURCE UK1.CAN X" gives
        // "UK1", then "UK1.CAN".
        std::wstring name = rest.substr(0, rest.rfind(L'.'));
        std::erase(name, L' ');
        return ScriptPlanLine{keyword, folder, name + L".CAN"};
    }
    if (keyword != L"SENDBOOTRES") return std::nullopt;
    std::vector<std::wstring> pieces;
    std::wistringstream words(rest);
    for (std::wstring piece; words >> piece;)
        pieces.push_back(piece);
    // The first word is the folder on the unit and the second the file on this side; a line with
    // fewer words names no file.
    if (pieces.size() < 2) return std::nullopt;
    std::wstring file = pieces[1];
    // Scripts may use backslashes; with one kind of separator the search for the last folder below
    // is enough.
    std::replace(file.begin(), file.end(), L'\\', L'/');
    std::wstring checkFolder = folder;
    size_t slash = file.rfind(L'/');
    if (slash != std::wstring::npos) {
        // The file's folder is taken relative to the script's: a script in "/sets/uk" naming
        // "..\xml\A.XML" gives the folder "/sets/xml" and the file "A.XML".
        checkFolder = ax::FromPath((ax::ToPath(folder) / ax::ToPath(file.substr(0, slash))).lexically_normal());
        file = file.substr(slash + 1);
        WriteLog(LogText(L"checkPath :") + checkFolder + L"/\nFilename :" + file);
    }
    return ScriptPlanLine{keyword, checkFolder, file};
}

std::wstring FolderOf(const std::wstring& path) {
    return ax::FromPath(ax::ToPath(path).parent_path());
}

// The file of a plan line as it lies in its folder (names compare without regard to case).
std::optional<std::wstring> FoundFile(const ScriptPlanLine& line) {
    if (!CQsxScript::FileExistsInFolder(line.Folder, line.FileName)) return std::nullopt;
    // The spelling on disk may differ from the script's in case, and a file system that heeds case
    // opens only the real one. If the search finds no spelling, the script's own is used.
    auto found = ax::FindFileNoCase(ax::ToPath(line.Folder), ax::ToPath(line.FileName).wstring());
    return found ? ax::FromPath(*found) : line.Folder + L"/" + line.FileName;
}

void ShowMissingFile(const ScriptPlanLine& line, const wchar_t* logText) {
    if (line.Keyword == L"SENDRESOURCE") {
        // PlanLineOf always ends this kind of name with ".CAN", so four characters can be cut
        // without a length check.
        std::wstring name = line.FileName.substr(0, line.FileName.size() - 4);
        ShowMessage(name + LanguageText(256) + L" " + line.Folder, BoxIcon::Information);
        WriteLog(LoggedName(name) + L".CAN file not found in " + line.Folder);
    } else {
        ShowMessage(line.FileName + L" " + LanguageText(91), BoxIcon::Information);
        WriteLog(LoggedName(line.FileName) + logText + line.Folder);
    }
}

std::wstring Today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    wchar_t text[32];
    // The C library counts months from 0 and years from 1900, hence the two additions; the result
    // is day-month-year.
    std::swprintf(text, 32, L"%02d-%02d-%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

} // namespace

// Takes a list row apart by position: "(TER)UK1(PROT)" gives the band "TER", the name "UK1" and
// Protected true. The layout has to match what the page puts into its list, since the send
// commands and the scripts take their plan names from here.
PlanRow ParsePlanRow(const std::wstring& row) {
    PlanRow out;
    // Ten characters are the two five-character brackets, as in "(TER)" and "(MOD)", with no name
    // between them. A shorter row gives an empty result.
    if (row.size() < 10) return out;
    out.Band = row.substr(1, 3);
    // Searching just the last six characters keeps a plan whose name contains "PROT" from counting
    // as protected: "(TER)PROT(MOD)" ends in "T(MOD)".
    out.Protected = row.substr(row.size() - 6).find(L"PROT") != std::wstring::npos;
    // Five characters go at the front, and six or five at the end. "(TER)UK1(PROT)" has 14, so 14
    // - 5 - 6 = 3 remain; "(TER)UK1(MOD)" has 13, so 13 - 5 - 5 = 3.
    out.Name = row.substr(5, row.size() - 5 - (row.ends_with(L"(PROT)") ? 6 : 5));
    std::erase(out.Name, L'(');
    return out;
}

int PlanCommands::PlanCount() {
    return m_page.PlanList().GetItemCount();
}

std::vector<PlanRow> PlanCommands::PlanRows() {
    std::vector<PlanRow> rows;
    for (int i = 0; i < PlanCount(); ++i)
        rows.push_back(ParsePlanRow(m_page.PlanList().GetItemText(i, 0)));
    return rows;
}

// Works the global flag out afresh from all listed plans, so saving one plan does not hide unsaved
// changes in another. Call it after a Modified field or the list's content has changed.
void PlanCommands::SetPlanModifiedFlag() {
    bool modified = false;
    for (int i = 0; i < PlanCount(); ++i)
        modified = modified || m_page.Table()[i].Modified != 0;
    g_bPlanModified = modified;
}

// wrongFormat is set whether or not the read succeeds and tells a file without the expected root
// element from a plan that merely failed to read. Callers look at it before the return value,
// because the two cases are handled differently.
bool PlanCommands::LoadXmlPlan(const std::wstring& path, plans::ChannelPlanRecord& plan, bool& wrongFormat) {
    const std::wstring rootTag = LoadChannelPlanResource().RootTag;
    XmlTreeNode top = XmlTreeNode::OpenFile(path, nullptr);
    wrongFormat = !HasRootElement(top, rootTag);
    return plans::ReadXmlPlanDocument(top, path, plan, rootTag);
}

// Moves the read plans into the table and returns one entry per plan, in the order given: the row
// it went to, or -1 when the listed plan was kept. One question covers all clashes, and its answer
// applies to each of them. No limit is checked here, so the listed and the new plans together must
// fit into the table.
std::vector<int> PlanCommands::PlacePlans(std::vector<plans::ChannelPlanRecord> read) {
    // A plan meets a listed plan, or one read before it, of its band and identity on the unit.
    const int count = PlanCount();
    std::vector<std::wstring> met;
    for (size_t k = 0; k < read.size(); ++k) {
        // This pass changes nothing; it only collects names for the question. Plans of the same
        // batch are compared by their name on the unit, because two names that differ here may be
        // one there.
        bool clash = m_page.Table().FindPlan(count, read[k].Band, read[k].PlanName) >= 0;
        for (size_t j = 0; j < k && !clash; ++j)
            clash = read[j].Band == read[k].Band &&
                    plans::UnitPlanName(read[j].PlanName) == plans::UnitPlanName(read[k].PlanName);
        if (clash) met.push_back(plans::ListedPlanText(read[k].PlanName, read[k].Band));
    }
    std::wstring names;
    // The first 30 clashes are named, the next one adds "..." and the rest add nothing, so 40
    // clashes give 31 lines.
    for (size_t n = 0; n < met.size(); ++n)
        names += n == kMaxQuestionLines ? L"...\n" : n > kMaxQuestionLines ? L"" : met[n] + L"\n";
    const bool replace = !met.empty() && plans::AskYesNo(names + L"\n" + LanguageText(629));
    std::vector<int> rows;
    for (plans::ChannelPlanRecord& plan : read) {
        // Looked up again on each turn, as the list grows meanwhile: the second of two equal plans
        // in a batch finds the first one already listed and replaces it or is left out.
        const int listed = m_page.Table().FindPlan(PlanCount(), plan.Band, plan.PlanName);
        if (listed < 0) {
            // The count is the next free row. The record goes into the table before the row is
            // listed, so a listed row has its record from the start.
            const int row = PlanCount();
            m_page.Table()[row] = std::move(plan);
            m_page.AddPlanToList(row);
            rows.push_back(row);
        } else if (!replace) {
            WriteLog(L"Kept the listed Channel Plan : " + LoggedName(plan.PlanName));
            rows.push_back(-1);
        } else {
            // Logged before the move, after which the name in the moved record can no longer be
            // relied on.
            WriteLog(L"Replaced the listed Channel Plan : " + LoggedName(plan.PlanName));
            m_page.Table()[listed] = std::move(plan);
            // The row text has to follow the new record, because the name used for sending and for
            // scripts is parsed from that text.
            m_page.PlanList().SetItemText(listed, 0, plans::PlanRowText(m_page.Table()[listed]));
            m_page.ShowPlan(listed);
            rows.push_back(listed);
        }
    }
    // The plan just replaced may have been the one with unsaved changes.
    if (replace) SetPlanModifiedFlag();
    return rows;
}

// The menu bar is off while this runs, so each way out must switch it on again. The chosen files
// are all read before any is listed, which lets PlacePlans ask about clashes once for the whole
// choice. A file that does not read is passed over and the next one is tried.
void PlanCommands::OnLoadOnePlan() {
    m_page.EnableMenuBar(false);
    auto refuseMore = [] {
        WriteLog(L"Cannot add more than 255 Plans");
        ShowMessage(LanguageText(294), BoxIcon::Error);
    };
    if (PlanCount() >= kMaxPlans) {
        refuseMore();
        m_page.EnableMenuBar(true);
        return;
    }
    ax::ui::FileDialog dialog(true, L"Channel Plan", L"",
                              L"Channel Plan(*.XML)|*.XML|Channel Plan(*.INI)|*.INI|Channel Plan(*.CAN)|*.CAN|",
                              m_page.PageWindow(), true);
    if (dialog.DoModal() != ax::ui::IDOK) {
        m_page.EnableMenuBar(true);
        WriteLog(L"User aborts load file ");
        return;
    }
    std::vector<plans::ChannelPlanRecord> read;
    std::vector<std::wstring> paths = dialog.GetPathNames();
    if (paths.size() > static_cast<size_t>(kMaxPlans)) paths.resize(kMaxPlans);
    for (const std::wstring& path : paths) {
        // The last four characters are put into upper case, so ".can" and ".CAN" load alike. A
        // path shorter than that, or with another ending, matches no reader and is passed over.
        std::wstring ext = path.size() >= 4 ? path.substr(path.size() - 4) : path;
        std::transform(ext.begin(), ext.end(), ext.begin(), ::towupper);
        WriteLog(L"Loading file:" + path);
        m_page.EnableSaveButtons(true);
        // Plans read but not yet listed count as well. One that would merely replace a listed plan
        // is also counted, since clashes are not known before PlacePlans.
        if (PlanCount() + static_cast<int>(read.size()) >= kMaxPlans) {
            refuseMore();
            break;
        }
        plans::ChannelPlanRecord plan;
        bool loaded = false;
        if (ext == L".CAN") {
            loaded = plans::ReadCanPlan(ax::ToPath(path), plan);
        } else if (ext == L".INI") {
            loaded = plans::ReadIniPlan(ax::ToPath(path), plan);
        } else if (ext == L".XML") {
            bool wrongFormat = false;
            loaded = LoadXmlPlan(path, plan, wrongFormat);
            // A file of another format ends the load at once; the plans read before it are listed.
            if (wrongFormat) {
                PlacePlans(std::move(read));
                m_page.EnableMenuBar(true);
                return;
            }
        }
        if (loaded) read.push_back(std::move(plan));
    }
    // The last row that was filled or replaced is scrolled into view. If no plan was placed it
    // stays -1, and the selection and focus are left alone.
    int lastAdded = -1;
    for (int row : PlacePlans(std::move(read)))
        if (row >= 0) lastAdded = row;
    if (lastAdded >= 0) {
        m_page.ShowSelectedPlan();
        m_page.PlanList().EnsureVisible(lastAdded);
        m_page.PlanList().SetFocus();
    }
    m_page.EnableMenuBar(true);
}

// Makes the plan's XML bytes and their read-back. Both kinds of failure return nothing;
// m_schemaInvalid, set anew by each call, tells an unusable schema, which is already logged, from
// a file that could not be made.
std::optional<plans::PlanImage> PlanCommands::XmlImage(const plans::ChannelPlanRecord& plan,
                                                       const std::wstring& band) {
    plans::SchemaReader schema(SchemaPath(band));
    m_schemaInvalid = schema.Description.empty();
    if (m_schemaInvalid) {
        WriteLog(L"Invalid Schema file....");
        return std::nullopt;
    }
    // The root's "name" comes from CurrentPlanName, not from the record, so callers set that
    // member before they call.
    plans::XmlPlanWriteContext context{schema, CurrentPlanName, LoadChannelPlanResource().RootTag};
    return plans::XmlPlanImage(plan, context);
}

// Asks for a name and format, brings the name into shape and leaves the writing to SaveOnePlan.
// The dialog comes up again just for a name with a blank in it; the other exits end the command.
void PlanCommands::OnSaveOnePlan() {
    const int row = m_page.ShownPlan();
    if (row < 0 || m_page.ShownChannelCount() == 0) {
        ShowMessage(LanguageText(275), BoxIcon::Information);
        return;
    }
    const bool binaryFirst = plans::CurrentEquipment().E_FileFormat == L"BINARY";
    const std::wstring filter = binaryFirst
                                    ? L"TV Taliska Channel Plan(*.CAN)|*.CAN|MORVEN Channel Plan(*.XML)|*.XML||"
                                    : L"MORVEN Channel Plan(*.XML)|*.XML|TV Taliska Channel Plan(*.CAN)|*.CAN||";
    for (;;) {
        ax::ui::FileDialog dialog(false, L"", g_strOsName.Get() == L"WINXP" ? m_page.ShownPlanName() : L"",
                                  filter, nullptr);
        if (dialog.DoModal() != ax::ui::IDOK) return;
        std::filesystem::path path = ax::ToPath(dialog.GetPathName());
        std::wstring fileName = ax::Trim(ax::FromPath(path.filename()));
        // The filter entries in the order: XML first, CAN second.
        int format = dialog.GetFilterIndex();
        // The filter index counts from 1 in the order shown. When CAN is shown first, 1 and 2 are
        // swapped, so from here on 1 means XML and 2 means CAN whatever the order was.
        if (binaryFirst) format = format == 1 ? 2 : 1;
        const bool xml = format == 1;
        const std::wstring lower = xml ? L".xml" : L".can", upper = xml ? L".XML" : L".CAN";
        // The extension is added when the name holds it in neither lower nor upper case: "UK1"
        // becomes "UK1.XML" or "UK1.CAN". The path is rebuilt along with it, as the path is what
        // gets written.
        if (fileName.find(lower) == std::wstring::npos && fileName.find(upper) == std::wstring::npos) {
            fileName += upper;
            path = path.parent_path() / ax::ToPath(fileName);
        }
        // The name without its four-character extension, so "UK1.XML" gives "UK1". XmlImage later
        // puts it into the file.
        CurrentPlanName = fileName.substr(0, fileName.size() >= 4 ? fileName.size() - 4 : 0);
        WriteLog(LogText(L"OnBnClk_SaveOnePlan() - >fname : ") + ax::FromPath(path) + L"\nstrFilename : " +
                 fileName + L"\nstrTempname : " + CurrentPlanName);
        if (CurrentPlanName.find(L' ') != std::wstring::npos) {
            ShowMessage(LanguageText(603), BoxIcon::Information);
            continue;
        }
        if (!xml) {
            std::wstring base = ax::FromPath(path.filename());
            // A CAN plan is known by its file name, so the length check applies to that name and
            // its answer becomes the new one. The word "Abort" ends the command with nothing
            // written.
            base = plans::CheckPlanNameLength(L"FileName", base.substr(0, base.size() - 4), CurrentPlanName);
            if (base == L"Abort") return;
            path = path.parent_path() / ax::ToPath(base + L".CAN");
        }
        // The name written, whatever the save made of the name chosen, is the name asked about.
        if (!dialog.AgreedToWrite(ax::FromPath(path))) return;
        SaveOnePlan(row, path, xml);
        return;
    }
}

// Works in a fixed order: make the bytes, let the user agree to what they lose, replace the file,
// and only then clear the plan's Modified mark. A decline or a failure on the way leaves the mark
// set, so the changes still count as unsaved.
void PlanCommands::SaveOnePlan(int row, const std::filesystem::path& path, bool xml) {
    plans::ChannelPlanRecord& plan = m_page.Table()[row];
    const std::wstring band = m_page.ShownPlanBand();
    std::optional<plans::PlanImage> image;
    if (xml) {
        image = XmlImage(plan, band);
        if (!image && m_schemaInvalid) return;
    } else {
        image = plans::CanPlanImage(plan, SendInProgress, CurrentPlanName);
    }
    // Before the file is written the user hears what it will not keep, and may keep the old file.
    if (image && !plans::KeptOrUserAgrees({{plan, L"", image->Back}})) return;
    // A missing image skips the question above and ends here with the same message as a failed
    // write.
    if (!image || !ax::ReplaceFile(path, image->Bytes)) {
        ShowMessage(LanguageText(34), BoxIcon::Information);
        return;
    }
    WriteLog(L"Successfully saved the selected Plan : " + ax::FromPath(path));
    // Has to come before SetPlanModifiedFlag, which reads this field to find out whether unsaved
    // changes remain.
    plan.Modified = 0;
    SetPlanModifiedFlag();
    ShowMessage(LanguageText(33), BoxIcon::Information);
}

// Runs the receive dialog, reads the files it left and puts them in place of the page's plans. If
// none of them reads, the plans on the page stay. The files of plans that got listed are deleted
// at the end, while those that failed to read or were not listed remain on disk.
void PlanCommands::OnReceivePlans() {
    if (plans::CurrentEquipment().E_Name.empty()) {
        ShowMessage(LanguageText(59), BoxIcon::Error);
        return;
    }
    m_page.EnableSaveButtons(false);
    ReceivePlans dialog;
    dialog.EditorPlanCount = PlanCount();
    dialog.DoModal();
    m_page.ShowEquipmentText(LanguageText(167));
    const bool morven = IsMorvenFamily();
    const std::wstring rootTag = LoadChannelPlanResource().RootTag;
    std::vector<plans::ChannelPlanRecord> read;
    std::vector<std::wstring> readPaths;
    // ReceivedPaths and ReceivedNames belong together by index; the name is needed for CAN files
    // alone.
    for (size_t k = 0; k < dialog.ReceivedPaths.size(); ++k) {
        const std::wstring& path = dialog.ReceivedPaths[k];
        m_page.EnableSaveButtons(true);
        // Read aside first: the page's plans go only once a received plan has loaded.
        plans::ChannelPlanRecord plan;
        bool ok =
            morven ? plans::ReadXmlPlanFile(path, plan, rootTag) : plans::ReadCanPlan(ax::ToPath(path), plan);
        if (!ok) continue;
        // A .CAN file names its plan by its file name, which may differ from the equipment's.
        if (!morven) plan.PlanName = dialog.ReceivedNames[k];
        // Fresh from the equipment, the plan has no unsaved changes.
        plan.Modified = 0;
        read.push_back(std::move(plan));
        // Grows in step with read, so the rows PlacePlans returns can be matched with their files
        // by index.
        readPaths.push_back(path);
    }
    const bool loaded = !read.empty();
    // The list is emptied before placing, so clashes can now arise just between the received plans
    // themselves.
    if (loaded) m_page.ClearAllPlans();
    const std::vector<int> rows = PlacePlans(std::move(read));
    for (size_t k = 0; k < rows.size(); ++k) {
        // A received plan the user chose not to list stays in its file.
        if (rows[k] < 0) continue;
        // A file that cannot be deleted is left without a message, as its plan is already in the
        // table.
        std::error_code ec;
        std::filesystem::remove(ax::ToPath(readPaths[k]), ec);
    }
    if (loaded) {
        SetPlanModifiedFlag();
        m_page.ShowSelectedPlan();
    }
    m_page.ShowEquipmentText(plans::CurrentEquipment().E_Name);
}

// Looks through the first n plans and stops at the first one without channels, so the user sees
// one message however many are empty. It shows that message itself; callers just leave.
bool PlanCommands::HasEmptyPlan(int n) {
    for (int i = 0; i < n; ++i)
        if (m_page.Table()[i].ChannelNameList.empty()) {
            ShowMessage(LanguageText(295), BoxIcon::Information);
            WriteLog(L"Some of the Channel Plan is empty");
            return true;
        }
    return false;
}

// Writes a script that names the listed plans; the plan files themselves are not written here. An
// empty list or a plan without channels ends the command before the dialog opens.
void PlanCommands::OnSavePlanSet() {
    const int n = PlanCount();
    if (n == 0) {
        ShowMessage(LanguageText(302), BoxIcon::Information);
        m_page.UpdateButtonStates();
        return;
    }
    if (HasEmptyPlan(n)) {
        m_page.UpdateButtonStates();
        return;
    }
    const bool morvenFirst = plans::CurrentEquipment().E_FileFormat == L"XML";
    ax::ui::FileDialog dialog(false, L"QSX File", L"",
                              morvenFirst ? L"MORVEN Family(*.QSX)|*.QSX |Taliska Family(*.QSX)|*.QSX ||"
                                          : L"Taliska Family(*.QSX)|*.QSX |MORVEN Family(*.QSX)|*.QSX ||",
                              m_page.PageWindow());
    if (dialog.DoModal() == ax::ui::IDOK) {
        // Index 1 is the family shown first, so comparing the two flags gives the family chosen:
        // with Taliska first, index 2 makes both sides false, which are equal and mean MORVEN.
        const bool morven = (dialog.GetFilterIndex() == 1) == morvenFirst;
        const bool written = morven ? WriteMorvenPlanSetScript(dialog.GetPathName())
                                    : WritePlanSetScript(dialog.GetPathName());
        const int text = morven ? (written ? 585 : 586) : (written ? 587 : 588);
        // A refusal names its reason under the failure, so that the user need not look into the log.
        const std::wstring reason = written || m_scriptRefusal.empty() ? L"" : L"\n\n" + m_scriptRefusal;
        ShowMessage(LanguageText(text) + reason, written ? BoxIcon::Information : BoxIcon::Error);
    }
    m_page.UpdateButtonStates();
}

void PlanCommands::ReportPlanSend(bool sent) {
    // Nothing went, as the user chose.
    if (!sent && m_sendDeclined) return;
    if (sent) {
        WriteLog(L"Channel Plan sent successfully");
        ShowMessage(LanguageText(299), BoxIcon::Information);
    } else {
        WriteLog(L"Channel Plan sending failed");
        ShowMessage(SendFailureText(), BoxIcon::Error);
    }
}

// The reason is there only after a refused name. The send methods clear it when they start, so an
// old reason does not appear under a new failure.
std::wstring PlanCommands::SendFailureText() const {
    return LanguageText(300) + (m_sendRefusal.empty() ? L"" : L"\n\n" + m_sendRefusal);
}

// Checks the plan's own name and the name it gets on the unit, as shortening may have made them
// differ. On refusal it leaves the reason in m_sendRefusal for SendFailureText and returns false,
// upon which the callers give up the whole send.
bool PlanCommands::SendableName(const std::wstring& name, const std::wstring& sent) {
    if (ax::IsBareFileName(name) && ax::IsBareFileName(sent)) return true;
    WriteLog(L"Channel Plan name refused for sending : " + LoggedName(name));
    // The box quotes the name at fault: the one sent if the plan's own passes, otherwise the
    // plan's own.
    m_sendRefusal = NameRefusal(626, ax::IsBareFileName(name) ? sent : name);
    // Nothing goes out under that name: the caption no longer says it is being sent.
    ShowIdleCaption();
    return false;
}

// Returns false in every case, so a caller can store the reason and leave in one statement.
bool PlanCommands::RefuseScript(const std::wstring& reason) {
    m_scriptRefusal = reason;
    return false;
}

// Writes the script for the Taliska family, one SENDRESOURCE line per listed plan. Without a
// configured access command or with an unusable plan name nothing is written, and m_scriptRefusal
// holds the reason.
bool PlanCommands::WritePlanSetScript(const std::wstring& path) {
    m_scriptRefusal.clear();
    std::optional<std::wstring> access = ConfiguredAccessCommand(0);
    if (!access) return RefuseScript(LanguageText(621) + L" AccessCode0");
    std::vector<std::wstring> lines = {kRule,
                                       L"# ZENTRO-5 - SET OF CHANNELS",
                                       kRule,
                                       L"#-File generated by QzTools--------------------",
                                       L"LOG YES",
                                       L"ASK *?NA      #register equipment in LOG file",
                                       L"ASK *?VE      #register version in LOG file",
                                       kRule,
                                       L"SEND " + *access,
                                       kRule,
                                       kRule,
                                       L""};
    const std::vector<PlanRow> rows = PlanRows();
    if (const auto refused = RefusedScriptName(rows)) return RefuseScript(NameRefusal(620, *refused));
    // The line is the keyword, the file name and the type code, separated by blanks. PlanLineOf
    // relies on this shape when the script is loaded, as it finds the end of the name at the last
    // dot.
    for (const PlanRow& row : rows)
        lines.push_back(L"SENDRESOURCE " + row.Name + L".CAN " +
                        PlanTypeCode(row.Band == L"TER" ? L"TER" : L"SAT", row.Protected ? L"PROT" : L"MOD"));
    lines.push_back(L"");
    lines.push_back(L"#SET OF CHANNELS: END -------------------------");
    return WriteScript(path, lines);
}

// The MORVEN counterpart, with another access code and SENDBOOTRES lines. The same refusals apply,
// and they come before the file is touched.
bool PlanCommands::WriteMorvenPlanSetScript(const std::wstring& path) {
    m_scriptRefusal.clear();
    std::optional<std::wstring> access = ConfiguredAccessCommand(2);
    if (!access) return RefuseScript(LanguageText(621) + L" AccessCode2");
    // A single trailing "&" is taken off, as the command stands alone on its script line.
    if (access->ends_with(L"&")) access->pop_back();
    const ChannelPlanResource channelPlan = LoadChannelPlanResource();
    std::vector<std::wstring> lines = {kRule,
                                       L"# MORVEN - Channel plans for MORVEN series",
                                       L"# Created by AX4",
                                       L"# " + Today(),
                                       kRule,
                                       L"LOG YES",
                                       L"ASK *?NAM      #register equipment in LOG file",
                                       L"ASK *?VER      #register version in LOG file",
                                       kRule,
                                       L"SEND " + *access,
                                       kRule,
                                       L"",
                                       L"DISPLAY \"Uploading channel plans...\""};
    const std::vector<PlanRow> rows = PlanRows();
    if (const auto refused = RefusedScriptName(rows)) return RefuseScript(NameRefusal(620, *refused));
    // Rows of another band are passed over. The unit's folder comes first and the file second,
    // which is why PlanLineOf takes the second word as the file.
    for (const PlanRow& row : rows)
        if (row.Band == L"TER" || row.Band == L"SAT")
            lines.push_back(L"SENDBOOTRES " + channelPlan.UnitPath(row.Band, L"") + L" " + row.Name + L".XML");
    lines.insert(lines.end(), {L"", kRule, L"DISPLAY \"Channel plans upload completed\"", kRule});
    return WriteScript(path, lines);
}

// Only checks the script; no plan is loaded. It is true when the file exists and the plan file of
// each plan line is found, and the first one missing is shown to the user and ends the check.
bool PlanCommands::ReadPlanSetScript(const std::wstring& path) {
    WriteLog(L"Loading Plan set");
    if (!std::filesystem::is_regular_file(ax::ToPath(path))) return false;
    const std::wstring folder = FolderOf(path);
    for (const std::wstring& text : ScriptLines(path)) {
        std::optional<ScriptPlanLine> line = PlanLineOf(text, folder);
        if (line && !FoundFile(*line)) {
            ShowMissingFile(*line, L" file not found inside ");
            return false;
        }
    }
    return true;
}

void PlanCommands::OnLoadPlanSet() {
    ax::ui::FileDialog dialog(true, L"QSX File", L"", L"QSX File(*.QSX)|*.QSX||", m_page.PageWindow());
    const std::wstring path = dialog.DoModal() == ax::ui::IDOK ? dialog.GetPathName() : L"";
    // Checking all files before the first is read means that a script with a missing file leaves
    // the list untouched.
    if (!ReadPlanSetScript(path)) return;
    WriteLog(L"Loading Plan set");
    const std::wstring folder = FolderOf(path);
    const std::wstring rootTag = LoadChannelPlanResource().RootTag;
    bool result = false, loaded = false;
    int lastRow = -1;
    std::vector<plans::ChannelPlanRecord> read;
    for (const std::wstring& text : ScriptLines(path)) {
        std::optional<ScriptPlanLine> line = PlanLineOf(text, folder);
        if (!line) continue;
        std::optional<std::wstring> file = FoundFile(*line);
        // Looked up a second time, since a file may vanish after the check. Nothing has been
        // placed yet, so leaving here drops the plans read so far and keeps the list as it was.
        if (!file) {
            ShowMissingFile(*line, L" file not found in ");
            m_page.UpdateButtonStates();
            return;
        }
        // The same count as when loading single files: listed plans plus those read and still
        // waiting to be placed.
        if (PlanCount() + static_cast<int>(read.size()) >= kMaxPlans) {
            WriteLog(L"Cannot add more than 255 Plans");
            ShowMessage(LanguageText(294), BoxIcon::Error);
            // The plans read before the limit are listed.
            if (std::ranges::any_of(PlacePlans(std::move(read)), [](int row) { return row >= 0; }))
                m_page.ShowSelectedPlan();
            m_page.UpdateButtonStates();
            return;
        }
        plans::ChannelPlanRecord plan;
        if (line->Keyword == L"SENDRESOURCE") {
            WriteLog(L"Loading QSX file Plan :" + LoggedName(line->FileName));
            result = plans::ReadCanPlan(ax::ToPath(*file), plan);
        } else {
            bool wrongFormat = false;
            bool ok = LoadXmlPlan(*file, plan, wrongFormat);
            if (wrongFormat) {
                result = false;
                continue;
            }
            if (!ok) continue;
            result = true;
        }
        if (result) read.push_back(std::move(plan));
    }
    // A plan the user kept listed in place of the file's was still read right.
    for (int row : PlacePlans(std::move(read)))
        if (row >= 0) {
            // Set once at least one plan was listed or replaced one; if the user kept the listed
            // plan in every case, the selection does not move.
            loaded = true;
            lastRow = row;
        }
    if (!result) {
        ShowMessage(LanguageText(257), BoxIcon::Information);
        WriteLog(L"Wrong QSX file : " + folder);
    } else if (loaded) {
        m_page.ShowSelectedPlan();
        m_page.PlanList().EnsureVisible(lastRow);
        m_page.PlanList().SetFocus();
    }
    if (PlanCount() == 0) m_page.EnableSaveButtons(false);
    m_page.UpdateButtonStates();
}

void PlanCommands::ShowIdleCaption() {
    m_page.ShowEquipmentText(plans::CurrentEquipment().E_Name);
}

// Undoes what a send command sets up: the caption and both busy marks. It belongs on the way out
// of a send, whatever its result.
void PlanCommands::EndSend() {
    ShowIdleCaption();
    g_bPlanTransferBusy = false;
    SendInProgress = false;
}

// Sends the plan shown on the page. The busy marks go up before the channel check, so the exit for
// an empty plan has to take them down itself, while the normal way out does it through EndSend.
void PlanCommands::OnSendOnePlan() {
    if (plans::CurrentEquipment().E_Name.empty()) {
        WriteLog(L"Check the connectivity of the Equipment");
        ShowMessage(LanguageText(59), BoxIcon::Error);
        return;
    }
    const int row = m_page.ShownPlan();
    if (row < 0) {
        WriteLog(L"Please select the Channel Plan file");
        ShowMessage(LanguageText(298), BoxIcon::Information);
        return;
    }
    WriteLog(L"<-----------Sending the selected Plan from the PC---------->");
    g_bPlanTransferBusy = true;
    SendInProgress = true;
    // The name comes from the list row, the band and protection from the table record of the same
    // row.
    const std::wstring name = ParsePlanRow(m_page.PlanList().GetItemText(row, 0)).Name;
    const plans::ChannelPlanRecord& plan = m_page.Table()[row];
    if (plan.ChannelNameList.empty()) {
        WriteLog(LogText(L"Plan ") + name + L" has no channels! couldn't send anything\n");
        ShowMessage(LanguageText(296) + L" " + name + L" " + LanguageText(297), BoxIcon::Error);
        g_bPlanTransferBusy = false;
        SendInProgress = false;
        return;
    }
    if (IsMorvenFamily()) {
        m_page.ShowEquipmentText(LanguageText(104) + L" " + name + L".XML");
        ReportPlanSend(SendMorvenPlans({name}, {plan.Band}));
    } else {
        m_page.ShowEquipmentText(LanguageText(104) + L" " + name + L".CAN");
        // SendCanPlan reports a success itself, so just the failure is left to report.
        // SendMorvenPlans leaves its success to the caller, hence the different handling above.
        if (!SendCanPlan({name}, {plan.Protection}, {plan.Band})) ReportPlanSend(false);
    }
    EndSend();
    m_page.UpdateButtonStates();
}

// Sends the listed plans in list order. The names, bands and protections are collected first, and
// one plan without channels stops the whole command before a connection is opened.
void PlanCommands::SendAllPlans() {
    auto finish = [this] {
        EndSend();
        m_page.EnableControls(true);
        m_page.UpdateButtonStates();
    };
    if (plans::CurrentEquipment().E_Name.empty()) {
        WriteLog(L"<-----------Check the connectivity of the Equipment---------->");
        ShowMessage(LanguageText(59), BoxIcon::Error);
        finish();
        return;
    }
    const int n = std::min(PlanCount(), kMaxPlans);
    WriteLog(L"<-----------Sending all selected plan files---------->");
    std::vector<std::wstring> names, bands, protections;
    for (int i = 0; i < n; ++i) {
        SendInProgress = true;
        m_page.EnableControls(false);
        const plans::ChannelPlanRecord& plan = m_page.Table()[i];
        // The three lists grow together and start at row 0, so a position in them is also the
        // plan's row; the send methods rely on that when they get more than one name.
        names.push_back(ParsePlanRow(m_page.PlanList().GetItemText(i, 0)).Name);
        bands.push_back(plan.Band);
        protections.push_back(plan.Protection);
        if (plan.ChannelNameList.empty()) {
            WriteLog(LogText(L"Plan ") + names[i] + L" has no channels! couldn't send anything\n");
            ShowMessage(LanguageText(296) + L" " + names[i] + L" " + LanguageText(297), BoxIcon::Information);
            m_page.EnableControls(true);
            g_bPlanTransferBusy = false;
            SendInProgress = false;
            return;
        }
    }
    if (n == 0) {
        WriteLog(L"<-----------Please select a Channel Plan---------->");
        ShowMessage(LanguageText(298), BoxIcon::Information);
        g_bPlanTransferBusy = false;
        SendInProgress = false;
        m_page.UpdateButtonStates();
        return;
    }
    // Set when the checks are over and the transfer is about to begin; finish takes it down again.
    g_bPlanTransferBusy = true;
    m_page.PlanList().SetFocus();
    m_page.ShowPlan(0);
    if (IsMorvenFamily()) {
        m_page.ShowEquipmentText(LanguageText(104) + L" " + names.back() + L".XML");
        ReportPlanSend(SendMorvenPlans(names, bands));
    } else {
        m_page.ShowEquipmentText(LanguageText(104) + L" " + names.back() + L".CAN");
        if (SendCanPlan(names, protections, bands)) {
            WriteLog(L"<-----------Channel Plan sent successfully---------->");
            ShowMessage(LanguageText(299), BoxIcon::Information);
        } else if (!m_sendDeclined) {
            // Reached for real failures alone: a user who declined already knows that nothing
            // went.
            WriteLog(L"<-----------Channel Plan sent failed---------->");
            ShowMessage(SendFailureText(), BoxIcon::Error);
        }
    }
    finish();
}

// Sends plans as CAN files in four steps: wait for the unit to answer, make every plan into bytes,
// ask the user once about losses, then transfer one after another. The three lists run in
// parallel. Because the preparation is complete before the first transfer, a bad name or a plan
// that cannot be made stops the send while the unit is still unchanged.
bool PlanCommands::SendCanPlan(const std::vector<std::wstring>& names, const std::vector<std::wstring>& protections,
                               const std::vector<std::wstring>& bands) {
    m_sendRefusal.clear();
    m_sendDeclined = false;
    PlanTransfer transfer;
    std::wstring xon;
    // Over Ethernet the telnet port is closed and opened afresh, otherwise the transfer opens its
    // own port; in both cases the transfer object waits for the XON.
    if (UsesEthernet()) {
        CEquipmentCommands_Telnet telnet;
        telnet.ClosePort();
        telnet.OpenEquipmentPort();
        xon = transfer.WaitForXon(0);
    } else {
        transfer.OpenEquipmentPort();
        xon = transfer.WaitForXon(0);
    }
    if (xon != L"XON") {
        WriteLog(L"XON not received from the Equipment before sending Channel Plan");
        return false;
    }
    // Every plan is made into the bytes that go, and read back from them, before anything is sent.
    const size_t count = names.size();
    std::vector<OutgoingPlan> outgoing;
    for (size_t j = 0; j < count; ++j) {
        const std::wstring name = ax::Trim(names[j]);
        if (bands[j] != L"TER" && bands[j] != L"SAT") continue;
        // A single name means the plan shown on the page; with several, the position in the lists
        // is the row.
        const int index = count == 1 ? m_page.ShownPlan() : static_cast<int>(j);
        std::optional<plans::PlanImage> image;
        // Without a shown plan the name stays empty and no image is made, so the test for a
        // missing image below ends the send.
        const std::wstring sendName =
            index < 0 ? L""
                      : plans::CheckPlanNameLength(L"PlanName", plans::SentPlanName(name), CurrentPlanName);
        if (sendName == L"Abort") {
            // For a single plan this counts as done, not as a failure: the user broke off, and
            // true keeps the failure message away.
            if (count == 1) return true;
            continue;
        }
        if (index >= 0) image = plans::CanPlanImage(m_page.Table()[index], SendInProgress, sendName);
        if (!image) {
            WriteLog(L"Channel Plan sending failed : " + LoggedName(name) + L".CAN");
            return false;
        }
        if (!SendableName(name, sendName)) return false;
        // Holds all the second loop needs, so the bytes that are sent are exactly those the user
        // was asked about, even if the record were to change in between.
        outgoing.push_back(
            {index, name, bands[j], PlanTypeCode(bands[j], protections[j]), sendName, std::move(*image)});
    }
    if (!UserAgreesToSend(outgoing)) return false;
    size_t sent = 0;
    // Each plan goes through this one file, which is replaced before each transfer.
    const std::wstring temp = ax::FromPath(plans::CanSendFilePath());
    for (const OutgoingPlan& plan : outgoing) {
        if (count > 1) m_page.ShowPlan(plan.Row);
        std::error_code ec;
        // An error here needs no handling of its own: without the folder the write that follows
        // fails and is logged.
        std::filesystem::create_directories(plans::CanSendFilePath().parent_path(), ec);
        if (!ax::ReplaceFile(plans::CanSendFilePath(), plan.Image.Bytes)) {
            WriteLog(L"Channel Plan sending failed : " + LoggedName(plan.Name) + L".CAN");
            return false;
        }
        if (!transfer.SendCanFileToEquipment(plan.TypeCode, plan.SendName, temp)) return false;
        if (SendInProgress) {
            WriteLog(L"Successfully sent the Plan : " + LoggedName(plan.Name) + L".CAN");
            std::filesystem::remove(ax::ToPath(temp), ec);
        }
        if (++sent == count) {
            ReportPlanSend(true);
            return true;
        }
    }
    return false;
}

// Sends plans as XML files in the same order of steps: handshake, preparation of all plans, one
// question, transfers. A failed transfer ends the loop, and plans that went before it are not
// taken back.
bool PlanCommands::SendMorvenPlans(const std::vector<std::wstring>& names, const std::vector<std::wstring>& bands) {
    m_sendRefusal.clear();
    m_sendDeclined = false;
    std::wstring xon;
    if (UsesEthernet()) {
        CEquipmentCommands_Telnet telnet;
        telnet.ClosePort();
        telnet.OpenEquipmentPort();
        xon = telnet.WaitForXon(0);
    } else {
        ResourceLink link;
        link.ClosePort();
        link.OpenEquipmentPort();
        xon = link.WaitForXon(0);
    }
    if (xon != L"XON") {
        WriteLog(L"XON not received from the Equipment before sending Channel Plan");
        return false;
    }
    const ChannelPlanResource channelPlan = LoadChannelPlanResource();
    const size_t count = names.size();
    // Every plan is made into the bytes that go, and read back from them, before anything is sent.
    std::vector<OutgoingPlan> outgoing;
    for (size_t i = 0; i < count; ++i) {
        const std::wstring band = bands[i], name = ax::Trim(names[i]);
        // As in SendCanPlan, one name stands for the shown plan and several for the rows in order.
        const int row = count == 1 ? m_page.ShownPlan() : static_cast<int>(i);
        if (row < 0 || !SendableName(name, name)) return false;
        // Must be set before XmlImage, which writes this name into the document's root.
        CurrentPlanName = name;
        // The plan written is the row's own record.
        std::optional<plans::PlanImage> image = XmlImage(m_page.Table()[row], band);
        if (!image) {
            // An invalid schema was already logged by XmlImage.
            if (!m_schemaInvalid) WriteLog(L"Error in getting file length");
            return false;
        }
        // The type code and send name serve CAN transfers alone. With the send name left empty,
        // UserAgreesToSend shows the plan's own name.
        outgoing.push_back({row, name, band, L"", L"", std::move(*image)});
    }
    if (!UserAgreesToSend(outgoing)) return false;
    for (const OutgoingPlan& plan : outgoing) {
        if (count > 1) {
            m_page.PlanList().SetFocus();
            m_page.ShowPlan(plan.Row);
        }
        // The transfer reads from a file, so the prepared bytes go into a temporary one named
        // after the plan.
        const std::filesystem::path path =
            plans::DataFolder() / "Files" / "TEMP" / ax::ToPath(plan.Name + L".XML");
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        const bool written = ax::ReplaceFile(path, plan.Image.Bytes);
        bool sent = false;
        if (!written || plan.Image.Bytes.empty()) {
            WriteLog(L"Error in getting file length");
        } else if (plan.Band == L"TER" || plan.Band == L"SAT") {
            // SIZE announces the number of bytes in the file just written. A plan of 5000 bytes
            // gives " SIZE=5000", followed by " BLOCK=1048576" over Ethernet or " BLOCK=2048"
            // otherwise.
            const std::wstring command =
                L"*FILE NAME=" + channelPlan.UnitPath(plan.Band, plans::SentPlanName(plan.Name) + L".XML") +
                L" SIZE=" + std::to_wstring(static_cast<int32_t>(plan.Image.Bytes.size())) +
                (UsesEthernet() ? L" BLOCK=1048576" : L" BLOCK=2048");
            Resource_Update resource;
            // Raised just for the duration of the transfer and lowered before its result is looked
            // at, so a failure does not leave it set.
            g_bSendRunning = true;
            sent = resource.Morven_PCtoEQ(command, ax::FromPath(path), false);
            g_bSendRunning = false;
        }
        // Comes before the result is tested, so the temporary file goes after a failed transfer
        // too.
        std::filesystem::remove(path, ec);
        if (!sent) {
            ShowMessage(LanguageText(300), BoxIcon::Error);
            return false;
        }
    }
    return true;
}

// Puts one question for the whole send, comparing each table record with what its bytes read back
// as. The answer is kept in m_sendDeclined as well, since the send methods return false for a
// decline and for a failure, and their callers have to tell the two apart.
bool PlanCommands::UserAgreesToSend(const std::vector<OutgoingPlan>& outgoing) {
    std::vector<plans::PlanReadBack> plans;
    // The user sees the name the plan will have on the unit where one was worked out, otherwise
    // the plan's own.
    for (const OutgoingPlan& plan : outgoing)
        plans.push_back(
            {m_page.Table()[plan.Row], plan.SendName.empty() ? plan.Name : plan.SendName, plan.Image.Back});
    m_sendDeclined = !plans::KeptOrUserAgrees(plans);
    if (m_sendDeclined) {
        WriteLog(L"The user keeps the plans from the Equipment");
        ShowIdleCaption();
    }
    return !m_sendDeclined;
}

} // namespace plantx
