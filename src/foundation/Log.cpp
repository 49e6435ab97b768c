#include "foundation/Log.h"

#include "foundation/Folders.h"
#include "foundation/Globals.h"
#include "platform/Paths.h"
#include "platform/Text.h"
#include "platform/Time.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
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

std::wstring MaskSecrets(std::wstring text) {
    std::lock_guard<std::mutex> lock(g_secretLock);
    for (const std::wstring& secret : g_secrets) {
        for (size_t at = text.find(secret); at != std::wstring::npos;
             at = text.find(secret, at + kMask.size()))
            text.replace(at, secret.size(), kMask);
    }
    return text;
}

std::string MaskSecretBytes(std::string bytes) {
    std::lock_guard<std::mutex> lock(g_secretLock);
    const std::string mask = ax::WideToAnsi(kMask);
    for (const std::wstring& wideSecret : g_secrets) {
        const std::string secret = ax::WideToAnsi(wideSecret);
        for (size_t at = bytes.find(secret); at != std::string::npos;
             at = bytes.find(secret, at + mask.size()))
            bytes.replace(at, secret.size(), mask);
    }
    return bytes;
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

} // namespace

void WriteLog(const std::wstring& text) {
    if (text.empty() || !g_bLogOn) return;
    const std::string record =
        WithCrLf(ax::WideToAnsi(MaskSecrets(text) + L"<-->") + ax::AsctimeText(ax::LocalTimeNow()) + "\n");
    AppendToLogFile(record);
}

void WriteLogBytes(const void* buffer, size_t length) {
    if (!g_bLogOn) return;
    const std::string bytes =
        WithCrLf(MaskSecretBytes(std::string(static_cast<const char*>(buffer), buffer ? length : 0)));
    if (AppendToLogFile(bytes)) return;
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

bool AddLogSecret(const std::wstring& secret) {
    if (secret.empty()) return false;
    std::lock_guard<std::mutex> lock(g_secretLock);
    if (std::find(g_secrets.begin(), g_secrets.end(), secret) != g_secrets.end()) return false;
    g_secrets.push_back(secret);
    return true;
}
