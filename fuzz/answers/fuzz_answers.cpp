// Feeds arbitrary bytes as the instrument's answers: a file answer received whole and in pieces (both reads
// must hold the same file), the cleaned value of a command answer, the resource window's listing answers, the
// sizes announced before a file and the monitor's measurement replies.
#include "foundation/Globals.h"
#include "link/EquipmentFileReceive.h"
#include "link/LinkText.h"
#include "monitor/MeasurementRules.h"
#include "platform/Text.h"
#include "resource/ListingAnswers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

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
    CheckMorvenSize(ax::Trim(cleaned));
    return 0;
}
