#pragma once
// A Morven unit keeps a data logger file as a main XML file whose TEST element names child files, one file per
// test point. The PC keeps one file: the main file with the content of its children inside its TEST element.
// Both the resource window and the data logger page make that file here.
//
// Joined file (written over the main file, byte for byte):
//   every line of the main file before the first line holding "<TEST>", trimmed, each followed by CR LF;
//   "<TEST>" CR LF; the content of each child in list order, no separator; "</TEST>" CR LF "</DATALOGGER>".
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ax::resource {

// How much of each child file goes into the join.
enum class ChildContent {
    Whole,          // as received (its receive already dropped its declaration or 40-byte header)
    FromSecondTag,  // from its second "<" on, so that its XML declaration stays out
};

// The child file names a main data logger file lists: for the TEST element of each top-level element, the
// "href" value of every element inside it, in document order. Elements without one (test points held inline,
// as in the program's own report inputs) name nothing. Nothing when the file does not parse as XML (its
// error box is shown).
std::optional<std::vector<std::wstring>> DataLoggerChildNames(const std::wstring& mainPath);

// Writes the joined file over `mainPath` from the children `names` in `childFolder`, then deletes the
// children. False, with the main file and the children untouched, when the main file or a child cannot be
// read or the joined file cannot be written. `logged` writes the collection's log lines for each step.
bool JoinDataLoggerFiles(const std::wstring& mainPath, const std::wstring& childFolder,
                         const std::vector<std::wstring>& names, ChildContent content, bool logged);

// Receives one child file: the receive command, the local file to write, its number (from 1) and the number
// of children. Answers the receive's result word ("Success" when the file arrived).
using ChildReceiver = std::function<std::wstring(const std::wstring& command, const std::wstring& target,
                                                 int number, int count)>;

// After a main data logger file `mainPath` (named `itemName` on the unit, with its 4-character extension) has
// arrived: receives every child it lists from the unit's active installation, where the kind's RootPath is
// `rootPath`, into a private folder under the data folder's Files/TEMP, and joins them into the main file;
// the folder goes afterwards, so that beside the main file only the main file changes. A main file that names
// no child stays as received. A child receive that fails leaves the main file as received. A child name that
// is no bare file name, or that is the main file's own, is refused before anything is asked of the unit.
// `beforeJoinLog`, when given, is logged between the last child and the join.
bool CollectDataLoggerChildren(const std::wstring& mainPath, const std::wstring& itemName,
                               const std::wstring& rootPath, const ChildReceiver& receive,
                               const wchar_t* beforeJoinLog = nullptr);

// Receives the main file into the local file given; answers the receive's result word.
using MainReceiver = std::function<std::wstring(const std::wstring& target)>;

struct DataLoggerReceipt {
    // The main file's receive ("Success" when it arrived); "Error" when no private folder could be made.
    std::wstring mainResult;
    // The main file, joined with every child it names, stands at its path.
    bool complete = false;
};

// Receives a main data logger file and then its children (as `CollectDataLoggerChildren` does) into a private
// folder under the data folder's Files/TEMP; only the joined file replaces the file at `path`. When the
// children or their join fail (the user's stop among them), an older file at `path` stays byte for byte;
// without one, the main file goes there as received. The private folder goes in every case.
DataLoggerReceipt ReceiveDataLoggerFile(const std::wstring& path, const std::wstring& itemName,
                                        const std::wstring& rootPath, const MainReceiver& receiveMain,
                                        const ChildReceiver& receiveChild,
                                        const wchar_t* beforeJoinLog = nullptr);

// Joins one data logger folder of an unpacked installation: its main file with the child files beside it,
// the names read from the main file's "href" lines; a main file that names none stays as it is. Logs nothing.
bool MergeDataLogFile(const std::wstring& folder, const std::wstring& mainPath);

// Joins every data logger folder <path>/<name>/<name>.xml of an installation's DATALOG folder; folders with
// a "." in their name are passed over.
void MergeDataLogFolders(const std::wstring& path);

} // namespace ax::resource
