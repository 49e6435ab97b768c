#include "foundation/Log.h"

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Time.h"

#include <algorithm>
#include <cwctype>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::mutex g_logLock;

std::mutex g_secretLock;
std::vector<std::wstring> g_secrets;

std::mutex g_handlerLock;
std::function<void()> g_bytesFailureHandler;
std::atomic<bool> g_bytesFailureReported{false};

constexpr std::wstring_view kMask = L"****";

// One character of a secret with the bytes a server may percent-encode it as: its UTF-8 form and, where it
// differs, its 8-bit code page form.
struct SecretChar {
    wchar_t c;
    std::vector<std::string> byteForms;
};

std::vector<SecretChar> SecretChars(std::wstring_view secret) {
    std::vector<SecretChar> chars;
    for (wchar_t c : secret) {
        SecretChar sc{c, {ax::WideToUtf8(std::wstring_view(&c, 1))}};
        bool lossy = false;
        const std::string ansi = ax::WideToAnsi(std::wstring_view(&c, 1), &lossy);
        if (!lossy && ansi != sc.byteForms[0]) sc.byteForms.push_back(ansi);
        chars.push_back(std::move(sc));
    }
    return chars;
}

// The value of the digits of `base` at `at` (at least one, at most `maxDigits`), with where they end.
bool ReadDigits(std::wstring_view text, size_t& at, int base, size_t maxDigits, unsigned long& value) {
    size_t n = 0;
    value = 0;
    for (; n < maxDigits && at + n < text.size(); ++n) {
        const wchar_t c = text[at + n];
        const int digit = base == 16 ? ax::HexDigitValue(c) : (std::iswdigit(c) ? c - L'0' : -1);
        if (digit < 0) break;
        value = std::min<unsigned long>(value * base + unsigned(digit), 0x10FFFF + 1);
    }
    at += n;
    return n > 0;
}

// Where the percent-encoded byte at `at` ends ("%XX", or "%25XX" for a "%" encoded once more), or npos.
size_t PercentByteEnd(std::wstring_view text, size_t at, unsigned char byte) {
    if (at >= text.size() || text[at] != L'%') return std::wstring_view::npos;
    for (size_t digits : {at + 1, at + 3}) {
        if (digits > at + 1 && text.substr(at + 1, 2) != L"25") break;
        if (digits + 2 > text.size()) break;
        const int high = ax::HexDigitValue(text[digits]), low = ax::HexDigitValue(text[digits + 1]);
        if (high >= 0 && low >= 0 && (high << 4 | low) == byte) return digits + 2;
    }
    return std::wstring_view::npos;
}

// Where each form of the character that starts at `at` ends: as typed, "+" for a blank, percent-encoded, as an
// HTML or XML character reference, or as a backslash escape.
std::vector<size_t> FormEnds(std::wstring_view text, size_t at, const SecretChar& sc) {
    std::vector<size_t> ends;
    if (at >= text.size()) return ends;
    const wchar_t first = text[at];
    if (first == sc.c || (sc.c == L' ' && first == L'+')) ends.push_back(at + 1);
    if (first == L'%') {
        for (const std::string& bytes : sc.byteForms) {
            size_t end = at;
            for (char byte : bytes)
                if (end != std::wstring_view::npos) end = PercentByteEnd(text, end, static_cast<unsigned char>(byte));
            if (end != std::wstring_view::npos) ends.push_back(end);
        }
    } else if (first == L'&') {
        static const std::pair<wchar_t, std::wstring_view> kNamed[] = {
            {L'&', L"&amp;"}, {L'<', L"&lt;"}, {L'>', L"&gt;"}, {L'"', L"&quot;"}, {L'\'', L"&apos;"}};
        for (const auto& [c, name] : kNamed)
            if (c == sc.c && text.substr(at, name.size()) == name) ends.push_back(at + name.size());
        if (at + 1 < text.size() && text[at + 1] == L'#') {
            const bool hex = at + 2 < text.size() && (text[at + 2] == L'x' || text[at + 2] == L'X');
            size_t end = at + (hex ? 3 : 2);
            unsigned long value = 0;
            if (ReadDigits(text, end, hex ? 16 : 10, 8, value) && end < text.size() && text[end] == L';' &&
                value == static_cast<unsigned long>(sc.c))
                ends.push_back(end + 1);
        }
    } else if (first == L'\\' && at + 1 < text.size()) {
        const wchar_t next = text[at + 1];
        if (next == sc.c) ends.push_back(at + 2);
        size_t end = at + 2;
        unsigned long value = 0;
        if ((next == L'u' || next == L'x') && ReadDigits(text, end, 16, next == L'u' ? 4 : 2, value) &&
            end == at + (next == L'u' ? 6 : 4) && value == static_cast<unsigned long>(sc.c))
            ends.push_back(end);
    }
    return ends;
}

// Where a form of the secret's characters from `i` on that starts at `at` ends, or npos.
size_t SecretEnd(std::wstring_view text, size_t at, const std::vector<SecretChar>& secret, size_t i) {
    if (i == secret.size()) return at;
    for (size_t end : FormEnds(text, at, secret[i])) {
        const size_t whole = SecretEnd(text, end, secret, i + 1);
        if (whole != std::wstring_view::npos) return whole;
    }
    return std::wstring_view::npos;
}

// The stretches [begin, end) of the text that hold a form of a secret, in order and apart.
std::vector<std::pair<size_t, size_t>> SecretStretches(std::wstring_view text,
                                                       const std::vector<std::wstring>& secrets) {
    std::vector<std::pair<size_t, size_t>> found;
    for (const std::wstring& secret : secrets) {
        if (secret.empty()) continue;
        const std::vector<SecretChar> chars = SecretChars(secret);
        for (size_t at = 0; at < text.size();) {
            const size_t end = SecretEnd(text, at, chars, 0);
            if (end == std::wstring_view::npos) {
                ++at;
                continue;
            }
            found.emplace_back(at, end);
            at = end;
        }
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<size_t, size_t>> merged;
    for (const auto& stretch : found) {
        if (!merged.empty() && stretch.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, stretch.second);
        else
            merged.push_back(stretch);
    }
    return merged;
}

template <typename Text>
Text Masked(Text text, const std::vector<std::pair<size_t, size_t>>& stretches, const Text& mask) {
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        text.replace(it->first, it->second - it->first, mask);
    return text;
}

LogText MaskSecrets(LogText text) {
    std::lock_guard<std::mutex> lock(g_secretLock);
    const auto stretches = SecretStretches(text.Raw(), g_secrets);
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it)
        text.Replace(it->first, it->second - it->first, kMask);
    return text;
}

void AppendShown(std::wstring& shown, wchar_t c) {
    if (c >= 0x20 && (c < 0x7F || c > 0x9F)) {
        shown += c;
    } else if (c == L'\n' || c == L'\r' || c == L'\t') {
        shown += c == L'\n' ? L"\\n" : c == L'\r' ? L"\\r" : L"\\t";
    } else {
        wchar_t escaped[8];
        std::swprintf(escaped, 8, L"\\x%02X", static_cast<unsigned>(c));
        shown += escaped;
    }
}

// The file is written in text mode: every LF becomes CR LF.
std::string WithCrLf(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 32 + 2);
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Writes the bytes to the end of Log/Day.log, creating the folder and the file when missing; false when the
// file cannot be opened.
bool AppendToLogFile(std::string_view bytes) {
    const std::wstring dataFolder = g_strDataFolder.Get();
    if (dataFolder.empty()) return false; // folders not set up yet: never write beside the root
    const fs::path logFolder = ax::ToPath(dataFolder) / "Log";
    std::lock_guard<std::mutex> lock(g_logLock);
    std::error_code ec;
    if (!fs::is_directory(logFolder, ec)) fs::create_directory(logFolder, ec);
    const bool exists = FileExistsInFolder(ax::FromPath(logFolder), L"Day.log");
    std::FILE* file = std::fopen((logFolder / "Day.log").c_str(), exists ? "abe" : "wbe");
    if (!file) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return true;
}

// The record of a text: its words as shown, "<-->", the time and a line end.
std::string Record(const LogText& text) {
    return WithCrLf(ax::WideToAnsi(MaskSecrets(text).Shown() + L"<-->") +
                    ax::AsctimeText(ax::LocalTimeNow()) + "\n");
}

} // namespace

void LogText::Append(std::wstring_view text, bool own) {
    m_text += text;
    m_own.insert(m_own.end(), text.size(), own);
}

LogText& LogText::operator+=(const LogText& more) {
    m_text += more.m_text;
    m_own.insert(m_own.end(), more.m_own.begin(), more.m_own.end());
    return *this;
}

void LogText::Replace(size_t at, size_t length, std::wstring_view outside) {
    m_text.replace(at, length, outside);
    const auto from = m_own.begin() + std::ptrdiff_t(at);
    m_own.insert(m_own.erase(from, from + std::ptrdiff_t(length)), outside.size(), false);
}

std::wstring LogText::Shown() const {
    std::wstring shown;
    shown.reserve(m_text.size());
    for (size_t i = 0; i < m_text.size(); ++i) {
        if (m_own[i])
            shown += m_text[i];
        else
            AppendShown(shown, m_text[i]);
    }
    return shown;
}

void WriteLog(const LogText& text) {
    if (text.empty() || !g_bLogOn) return;
    AppendToLogFile(Record(text));
}

std::wstring LoggedName(std::wstring_view name) {
    std::wstring shown;
    for (wchar_t c : name)
        AppendShown(shown, c);
    return shown;
}

void WriteLogBytes(const void* buffer, size_t length, const LogText& lead) {
    // One character per byte: the code page gives every byte one, and the escaping shows each control byte.
    const LogText text =
        lead +
        LogText(ax::AnsiToWide(std::string_view(static_cast<const char*>(buffer), buffer ? length : 0)));
    if (text.empty() || !g_bLogOn) return;
    if (AppendToLogFile(Record(text))) return;
    // A transfer thread may call this thousands of times: tell the user once, not once per block.
    if (g_bytesFailureReported.exchange(true)) return;
    std::function<void()> handler;
    {
        std::lock_guard<std::mutex> lock(g_handlerLock);
        handler = g_bytesFailureHandler;
    }
    if (handler) handler();
}

void SetLogBytesFailureHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> lock(g_handlerLock);
    g_bytesFailureHandler = std::move(handler);
}

std::wstring MaskSecret(const std::wstring& text, const std::wstring& secret) {
    return Masked(text, SecretStretches(text, {secret}), std::wstring(kMask));
}

bool AddLogSecret(const std::wstring& secret) {
    if (secret.empty()) return false;
    std::lock_guard<std::mutex> lock(g_secretLock);
    if (std::find(g_secrets.begin(), g_secrets.end(), secret) != g_secrets.end()) return false;
    g_secrets.push_back(secret);
    return true;
}
