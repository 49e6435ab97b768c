#pragma once
// The daily log: "Log/Day.log" in the data folder, 8-bit text with CR LF line ends. Every thread writes to
// it; each record is written whole under one process-wide lock.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text of a log record, made of two kinds of words. The program's own words are string literals, written
// as they are: their line feeds and tabs shape blocks (banners, "Details of the Equipment"). Every other text
// (a reply, a name, a path, a formatted number) is outside text, written with each control character escaped
// as `LoggedName` shows it, so that nothing from outside can break a record into lines that look like the
// program's own. A text built with std::wstring's own "+" is outside text as a whole: start from a LogText
// (`LogText(L"Block\n") + name`) where the program's line feeds must stay.
class LogText {
public:
    LogText() = default;
    template <size_t N> LogText(const wchar_t (&own)[N]) { Append(std::wstring_view(own), true); }
    template <size_t N> LogText(wchar_t (&filled)[N]) = delete; // a filled buffer is not the program's words
    LogText(const std::wstring& outside) { Append(outside, false); }
    LogText(std::wstring_view outside) { Append(outside, false); }

    LogText& operator+=(const LogText& more);
    friend LogText operator+(LogText text, const LogText& more) { return text += more; }

    bool empty() const { return m_text.empty(); }
    // The words as given, before any escaping.
    const std::wstring& Raw() const { return m_text; }
    // Replaces `length` characters of the raw text from `at` by outside text (a mask).
    void Replace(size_t at, size_t length, std::wstring_view outside);
    // As the record shows it: the program's words as they are, outside text escaped.
    std::wstring Shown() const;

private:
    void Append(std::wstring_view text, bool own);

    std::wstring m_text;
    std::vector<bool> m_own; // one flag per character of m_text
};

// Appends "text<-->Www Mmm dd hh:mm:ss yyyy" and a line end. Nothing for an empty text or with logging off.
void WriteLog(const LogText& text);

// A name from the unit, a file or a script as a log line shows it: each control character escaped ("\n",
// "\r", "\t", any other as "\xNN"), so that the name keeps to its line.
std::wstring LoggedName(std::wstring_view name);

// Bytes from the unit as a record of their own, or after `lead` (the program's words that say what they are):
// every byte is kept, as outside text, so that a reply holding line ends keeps to its one line. Nothing for
// no bytes and no lead, or with logging off.
void WriteLogBytes(const void* buffer, size_t length, const LogText& lead = {});

// Called (once per run) when WriteLogBytes cannot open the log; the program shows its message box there.
void SetLogBytesFailureHandler(std::function<void()> handler);

// A secret (access code, password) that must never reach the log: every later record shows it as "****", as
// typed and in every escaping a server may echo it in (percent-encoded, "+" for a blank, HTML or XML character
// references, backslash escapes).
// Each secret is kept once, however often it is added (every detection adds its code); true when it is new.
bool AddLogSecret(const std::wstring& secret);

// The text with every form of the secret (as AddLogSecret lists them) shown as "****".
std::wstring MaskSecret(const std::wstring& text, const std::wstring& secret);
