// Feeds arbitrary bytes as the instrument's answers: a file answer received whole and in pieces (both reads
// must hold the same file), the cleaned value of a command answer, the resource window's listing answers
// (the Morven "*?INSTALLATION CURRENT" answer read for the active name and for its kinds must agree), the sizes
// announced before a file and the monitor's measurement replies.
#include "FuzzCheck.h"
#include "foundation/Globals.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkText.h"
#include "monitor/MeasurementRules.h"
#include "platform/FileNames.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "resource/ListingAnswers.h"
#include "resource/ResourceStore.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

using ax::fuzz::Check;

// Hands out the answer in reads of `piece` bytes, then reports the link lost.
class Pieces : public eqlink::FileAnswerSource {
public:
    Pieces(std::string_view bytes, size_t piece) : m_rest(bytes), m_piece(piece) {}
    Status Read(std::string& bytes, size_t length) override {
        if (m_rest.empty()) return Status::Lost;
        bytes = m_rest.substr(0, std::min({m_piece, length, m_rest.size()}));
        m_rest.remove_prefix(bytes.size());
        return Status::Data;
    }

private:
    std::string_view m_rest;
    size_t m_piece;
};

eqlink::StreamEnd Receive(std::string_view bytes, size_t piece, std::string& held) {
    Pieces source(bytes, piece);
    eqlink::StreamRules rules;
    rules.length = eqlink::FileAnswerLength;
    return eqlink::ReceiveFileStream(source, rules, held);
}

void CheckFileAnswer(std::string_view bytes, size_t piece) {
    std::string whole, pieces;
    const eqlink::StreamEnd first = Receive(bytes, bytes.size() + 1, whole);
    const eqlink::StreamEnd second = Receive(bytes, piece, pieces);
    Check(first == second);
    if (first != eqlink::StreamEnd::Complete) return;
    Check(whole == pieces);
    Check(whole.size() == eqlink::FileAnswerLength(whole) + 11);
}

// A number reads as the C library reads it in the "C" locale, for the characters a number is made of and
// within the range where both keep full precision.
void CheckNumberAsLibrary(const std::wstring& text) {
    if (text.find_first_not_of(L"0123456789+-.eE \t") != std::wstring::npos || text.size() > 200) return;
    const double ours = monitor::ReadNumber(text), library = std::strtod(ax::WideToAnsi(text).c_str(), nullptr);
    if (std::fabs(library) < 1e-290 || std::fabs(library) > 1e290) return;
    Check(std::fabs(ours - library) <= 1e-9 * std::fabs(library));
}

void CheckMeasurementReplies(const std::wstring& reply) {
    monitor::IsFailedReply(reply);
    const std::wstring value = monitor::DropEcho(reply);
    CheckNumberAsLibrary(value);
    monitor::FrequencyText(value);
    monitor::LevelPosition(monitor::ReadSignedValue(value, 10).value);
    const monitor::ErrorRate rate = monitor::ReadErrorRate(value, L"NOLOCK", -1);
    Check(!rate.present || !rate.text.empty());
    const monitor::PacketErrors errors = monitor::ReadPacketErrors(value);
    Check(!errors.count.empty() && !errors.elapsed.empty());
    if (monitor::IsFrequencyValid(value) && !value.empty()) monitor::TuningCommand(value);
    const int type = monitor::SignalTypeFromReply(reply);
    Check(type >= 0 && type <= 9);
    monitor::AnalogScreenFor(reply);
}

void CheckListingAnswers(const std::wstring& answer) {
    ax::resource::ListedCount(answer);
    const ax::resource::ListedFile file = ax::resource::ReadListedFile(answer);
    Check(file.name.size() <= 16 && file.name.find_first_of(L"\r\x11") == std::wstring::npos);
    for (const auto& [key, value] : ax::resource::InstallationEntries(answer))
        Check(!key.empty() && key.find_first_of(L"= ") == std::wstring::npos && value.find(L' ') == std::wstring::npos);
    const int64_t size = ax::resource::ListedFileSize(answer);
    Check(size >= -1 && size <= eqlink::kMaxFileLength);
}

// A Morven size answer gives no size or one within what a file may hold, written in the answer.
void CheckMorvenSize(const std::wstring& answer) {
    const int64_t size = eqlink::MorvenFileSize(answer);
    Check(size >= -1 && size <= eqlink::kMaxFileLength);
    if (size >= 0) Check(answer.find(std::to_wstring(size)) != std::wstring::npos);
}

bool EndsWith(const std::wstring& text, const std::wstring& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A name the EQUIPMENT list takes stays inside the folder it is received into.
void CheckListedName(const std::wstring& name) {
    if (!ax::IsBareFileName(name)) return;
    const std::filesystem::path folder = "/received";
    Check((folder / ax::ToPath(name)).lexically_normal().parent_path() == folder);
}

// `answer` as the Morven listing reads it: cleaned and trimmed.
void CheckMorvenAnswers(const std::wstring& answer) {
    namespace res = ax::resource;
    const std::wstring active = res::ActiveInstallation(answer);
    Check(active.find(L' ') == std::wstring::npos);
    const std::vector<res::InstallationEntry> entries = res::InstallationEntries(answer);
    // An answer of one "*INSTALLATION NAME=" word, with a blank after the name, names the same installation
    // in both reads.
    const std::wstring word = L"*INSTALLATION ";
    const std::wstring name = res::Without(answer, L"*INSTALLATION NAME=");
    if (answer.rfind(L"*INSTALLATION NAME=", 0) == 0 && answer.find(word, 1) == std::wstring::npos &&
        name.find(L' ') != std::wstring::npos)
        Check(!entries.empty() && entries[0].key == L"NAME" && entries[0].value == active);
    Check(res::InstallationFileCount(answer, L"", L"") == 0);
    if (!entries.empty())
        Check(res::InstallationFileCount(answer, L"", entries[0].key) == ax::LeadingInt(entries[0].value));

    const std::wstring installation = res::InstallationValue(answer);
    for (const std::wstring& current : {active, std::wstring()}) {
        const res::InstallationRow row = res::ListedInstallation(answer, current);
        Check(row.zipped == res::ContainsNoCase(installation, L"zip"));
        Check(row.zipped
                  ? EndsWith(row.text, L".zip")
                  : EndsWith(row.text, L"(Active)") || (!current.empty() && EndsWith(row.text, L"(NoZip)")));
        CheckListedName(row.text);
    }
    ax::LeadingInt(res::DirectoryCount(answer));
    CheckListedName(res::DirectoryFileName(answer));
    CheckListedName(res::InstallationFileName(answer));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the size of the pieces (at least two bytes, so that no piece reads as a lone XON).
    const size_t piece = 2 + data[0] % 64;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    g_bRun = true;
    CheckFileAnswer(bytes, piece);

    const std::wstring cleaned = eqlink::CleanAnswer(bytes);
    Check(cleaned.find_first_of(L"\r\x11") == std::wstring::npos);
    for (int type : {0, 1}) eqlink::DropEcho(cleaned, type);
    CheckMeasurementReplies(cleaned);
    CheckListingAnswers(eqlink::FromWire(bytes));
    CheckMorvenAnswers(ax::Trim(cleaned));
    CheckMorvenSize(ax::Trim(cleaned));
    return 0;
}
