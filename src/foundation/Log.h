#pragma once
// The daily log: "Log/Day.log" in the data folder, 8-bit text with CR LF line ends. Every thread writes to
// it; each record is written whole under one process-wide lock.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Appends "text<-->Www Mmm dd hh:mm:ss yyyy" and a line end. Nothing for an empty text or with logging off.
void WriteLog(const std::wstring& text);

// A name from the unit, a file or a script as a log line shows it: each control character escaped ("\n",
// "\r", "\t", any other as "\xNN"), so that the name keeps to its line.
std::wstring LoggedName(std::wstring_view name);

// Appends raw bytes as they are (LF written as CR LF), no separator or time. Nothing with logging off.
void WriteLogBytes(const void* buffer, size_t length);

// Called (once per run) when WriteLogBytes cannot open the log; the program shows its message box there.
void SetLogBytesFailureHandler(std::function<void()> handler);

// A secret (access code, password) that must never reach the log: every later record shows it as "****", as
// typed and in every escaping a server may echo it in (percent-encoded, "+" for a blank, HTML or XML character
// references, backslash escapes).
// Each secret is kept once, however often it is added (every detection adds its code); true when it is new.
bool AddLogSecret(const std::wstring& secret);

// The text with every form of the secret (as AddLogSecret lists them) shown as "****".
std::wstring MaskSecret(const std::wstring& text, const std::wstring& secret);
