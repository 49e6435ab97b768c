#pragma once
// The CSV viewer (template 348): shows a file of separated fields in a grid, one row per line and one column
// per field. It never writes a file. The fields are split at the user's list separator as the program's
// exports write them, without quoting. A file that is valid UTF-8 is read as UTF-8, any other in the code page.
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <string>
#include <string_view>
#include <vector>

class CCSVEditor : public ax::ui::Dialog {
public:
    explicit CCSVEditor(ax::ui::Window* parent = nullptr) : Dialog(348, parent) {}

    // A line holds at most this many fields; the rest of a longer line is dropped.
    static constexpr std::size_t kMaxFields = 2000;
    // The fields of one line, trimmed. Every leading separator and every separator after another stands for
    // an empty field; a trailing separator adds none, and a line ending in two separators keeps the separator
    // itself as its last field (the grid does not show it).
    static std::vector<std::string> SplitLine(std::string_view line, char separator);
    // Shows the file's lines in the grid in place of the rows and columns shown; false (and an error box, the
    // grid unchanged) when the file cannot be read.
    bool Load(const std::wstring& path, char separator);

protected:
    bool OnInitDialog() override;
    bool PreTranslateMessage(ax::ui::Message& msg) override;
    bool OnEraseBkgnd(ax::ui::DC& dc) override;
    void OnOK() override {}
    void OnCancel() override;

private:
    void OnOpen();
    void ResetColumns();

    ax::ui::CXPButton m_open, m_exit;
};
