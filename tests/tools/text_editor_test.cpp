// The text editor over real files: opening, editing, saving, the size limit, the save prompts, the clipboard
// commands and printing.
#include "ToolFixture.h"

#include "tools/TextEditor.h"
#include "ui/CommonDialogs.h"
#include "ui/UnsavedWork.h"
#include "ui/Controls.h"

#include <cstdlib>
#include <memory>

using namespace text_editor_ids;

namespace {

class TextEditorTest : public ToolTest {
protected:
    void TearDown() override {
        Finish();
        ToolTest::TearDown();
    }
    void Start(const std::wstring& path) {
        Finish();
        editor = std::make_unique<CTextEditor>(nullptr, path);
        run = drv.StartModal(*editor);
    }
    void Finish() {
        if (!run.valid()) return;
        if (!editor->IsEnded()) {
            if (editor->IsModified()) drv.AnswerNextBox(ui::IDNO);
            drv.ChooseMenu(*editor, kExit);
        }
        run.get();
    }
    bool Grayed(int command) const {
        return (editor->GetMenu()->GetMenuState(command, ui::MF_BYCOMMAND) & ui::MF_GRAYED) != 0;
    }
    ui::Edit Field() const { return editor->Item<ui::Edit>(kEditor); }
    // Whether the editor, opened on a file it refused, ended without showing.
    bool EndedUnshown() {
        if (run.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
        return run.get() == ui::IDCANCEL && !editor->IsWindowVisible();
    }
    std::wstring Untitled() const { return L"Korvan - " + Text(239); }
    std::string Contents(const std::string& name) const {
        return ax::ReadWholeFile(tmp.path() / name).value_or("<missing>");
    }

    std::unique_ptr<CTextEditor> editor;
    std::future<int> run;
};

TEST_F(TextEditorTest, OpensAFileEditsAndSavesItAsEightBitText) {
    const std::wstring path = ax::FromPath(Write("notes.txt", "first line\r\nsecond \xe9t\xe9\r\n"));
    Start(path);
    EXPECT_EQ(editor->GetWindowText(), path);
    EXPECT_EQ(Field().GetWindowText(), L"first line\r\nsecond \u00e9t\u00e9\r\n");
    EXPECT_FALSE(editor->IsModified());
    for (int command : {kUndo, kCut, kCopy, kPaste})
        EXPECT_TRUE(Grayed(command)) << command;
    EXPECT_FALSE(Grayed(kSave));
    EXPECT_NE(Log().find("Text Editor started"), std::string::npos);

    drv.Type(Field(), L"caf\u00e9\n");
    EXPECT_TRUE(editor->IsModified());
    EXPECT_FALSE(Grayed(kUndo));
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("notes.txt"), "caf\xe9\r\n"); // the line break ends as the file's lines do
    EXPECT_FALSE(editor->IsModified());

    // Escape does not close; closing a modified text asks, and Cancel keeps the editor open.
    drv.PressKey(*editor, ui::VK_ESCAPE);
    drv.Type(Field(), L"more");
    drv.AnswerNextBox(ui::IDCANCEL);
    drv.Close(*editor);
    EXPECT_FALSE(editor->IsEnded());
    ASSERT_EQ(drv.Boxes().size(), 1u);
    EXPECT_EQ(drv.Boxes()[0].text, Text(582));
    EXPECT_EQ(drv.Boxes()[0].caption, Text(239));
    EXPECT_EQ(drv.Boxes()[0].flags & 0xF, unsigned(ui::MB_YESNOCANCEL));
    drv.AnswerNextBox(ui::IDNO);
    drv.Close(*editor);
    run.get();
    EXPECT_EQ(Contents("notes.txt"), "caf\xe9\r\n");
    EXPECT_NE(Log().find("Text Editor closed"), std::string::npos);
}

TEST_F(TextEditorTest, ACrLfFileKeepsItsOwnLoneLineFeedsAndEndsTypedLinesInCrLf) {
    // A file whose first line ends in CR LF with a unit's lone LFs further on: only the line ends typed get a
    // CR.
    const std::string file = "head\r\nunit a\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast";
    struct Case {
        const char* what;
        std::wstring typed;
        std::string saved;
    } cases[] = {
        {"untouched", L"head\r\nunit a\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast", file},
        {"a line typed at the end", L"head\r\nunit a\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast\nnew",
         file + "\r\nnew"},
        {"a line typed between lone-LF lines",
         L"head\r\nunit a\nnew\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast",
         "head\r\nunit a\nnew\r\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast"},
        {"two edits apart", L"HEAD\r\nunit a\nunit b\nmid\r\nunit c\nunit B\ntail\r\nlast",
         "HEAD\r\nunit a\nunit b\nmid\r\nunit c\nunit B\ntail\r\nlast"},
        {"a line moved", L"head\r\nunit b\nunit a\nmid\r\nunit c\nunit b\ntail\r\nlast",
         file.substr(0, 6) + "unit b\nunit a\nmid\r\nunit c\nunit b\ntail\r\nlast"},
        {"a line copied", L"head\r\nunit a\nunit b\nunit b\nmid\r\nunit c\nunit b\ntail\r\nlast",
         "head\r\nunit a\nunit b\nunit b\r\nmid\r\nunit c\nunit b\ntail\r\nlast"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(ax::FromPath(Write("mixed.txt", file)));
        drv.Type(Field(), c.typed);
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents("mixed.txt"), c.saved);
        // Typed on after a save, the lines saved are the file's own.
        drv.Type(Field(), c.typed + L"\nmore");
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents("mixed.txt"), c.saved + "\r\nmore");
    }
}

TEST_F(TextEditorTest, YesToSavingGoesOnOnlyWhenTheTextWasSaved) {
    for (int command : {kNew, kOpen, kExit}) {
        SCOPED_TRACE(command);
        Start(L"");
        EXPECT_EQ(editor->GetWindowText(), Untitled());
        drv.Type(Field(), L"draft");
        // Yes, then Save As cancelled: the text stays and the command does not go on.
        drv.AnswerNextBox(ui::IDYES);
        drv.AnswerNextFileDialog(std::nullopt);
        drv.ChooseMenu(*editor, command);
        EXPECT_FALSE(editor->IsEnded());
        EXPECT_EQ(Field().GetWindowText(), L"draft");
        EXPECT_TRUE(editor->IsModified());
        ASSERT_FALSE(drv.FileDialogs().empty());
        EXPECT_FALSE(drv.FileDialogs().back().open);
        EXPECT_EQ(drv.FileDialogs().back().defaultExt, L"txt");

        // Yes, then a name: the text is saved under it and the command goes on.
        const std::string name = "saved" + std::to_string(command) + ".txt";
        drv.AnswerNextBox(ui::IDYES);
        drv.AnswerNextFileDialog(std::vector<std::wstring>{Path(name)});
        if (command == kOpen) drv.AnswerNextFileDialog(std::nullopt);
        drv.ChooseMenu(*editor, command);
        EXPECT_EQ(Contents(name), "draft");
        EXPECT_NE(Log().find("File opened : " + ax::WideToUtf8(Path(name))), std::string::npos);
        EXPECT_FALSE(editor->IsModified());
        if (command == kNew) {
            EXPECT_EQ(Field().GetWindowText(), L"");
            EXPECT_EQ(editor->GetWindowText(), Untitled());
        } else if (command == kOpen) {
            EXPECT_EQ(Field().GetWindowText(), L"draft");
            EXPECT_EQ(editor->GetWindowText(), ax::AnsiToWide(name));
            EXPECT_TRUE(Grayed(kUndo));
        } else {
            EXPECT_TRUE(editor->IsEnded());
        }
    }
}

TEST_F(TextEditorTest, AFileIsSavedInTheEncodingItWasReadIn) {
    // Valid UTF-8 holding characters beyond ASCII is read as UTF-8; any other file (the log, an instrument's
    // file, plain ASCII, broken UTF-8) in the code page. What is typed is saved in the file's own encoding.
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring shown;
        std::string saved;
    } cases[] = {
        {"utf8.txt", "Jos\xc3\xa9\n", L"Jos\u00e9\n", "Jos\xc3\xa9\nN\xc3\xba\xc3\xb1" "ez"},
        {"codepage.txt", "Jos\xe9\n", L"Jos\u00e9\n", "Jos\xe9\nN\xfa\xf1" "ez"},
        {"ascii.txt", "Jose\n", L"Jose\n", "Jose\nN\xfa\xf1" "ez"},
        {"broken.txt", "Jos\xc3\n", L"Jos\u00c3\n", "Jos\xc3\nN\xfa\xf1" "ez"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(ax::FromPath(Write(c.name, c.bytes)));
        EXPECT_EQ(Field().GetWindowText(), c.shown);
        drv.Type(Field(), c.shown + L"N\u00fa\u00f1ez");
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents(c.name), c.saved);
    }
    const std::string utf8 = (tmp.path() / "utf8.txt").string();
    EXPECT_EQ(std::system(("iconv -f UTF-8 -t UTF-8 '" + utf8 + "' >/dev/null").c_str()), 0);
}

TEST_F(TextEditorTest, AFileWithNulsOrInUtf16IsShownWholeAndSavedBackByteForByte) {
    // A UTF-16 file by its byte-order mark, kept with its byte order; a NUL (the native field takes none) as a
    // symbol that goes back as the NUL. Each file read back holds every byte it held plus the key typed.
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring shown;
    } cases[] = {
        {"nul.txt", std::string("first\0second line\n", 18), L"first\u2400second line\n"},
        {"nul_utf8.txt", std::string("Le\xc3\xb3n\0\0\n", 8), L"Le\u00f3n\u2400\u2400\n"},
        {"utf16le.txt", std::string("\xff\xfeL\0\xed\0n\0" "e\0" "a\0\r\0\n\0\0\0", 18), L"L\u00ednea\r\n\u2400"},
        {"utf16be.txt", std::string("\xfe\xff\0L\0\xed\0n\0" "e\0" "a\xd8\x3d\xde\x00", 16), L"L\u00ednea\U0001f600"},
        {"mark_only.txt", "\xff\xfe", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(ax::FromPath(Write(c.name, c.bytes)));
        EXPECT_TRUE(drv.Boxes().empty());
        EXPECT_EQ(Field().GetWindowText(), c.shown);
        drv.Type(Field(), c.shown + L"x");
        drv.ChooseMenu(*editor, kSave);
        const std::string key = c.bytes.starts_with("\xfe\xff") ? std::string("\0x", 2)
                                : c.bytes.starts_with("\xff\xfe") ? std::string("x\0", 2)
                                                                  : "x";
        EXPECT_EQ(Contents(c.name), c.bytes + key);
    }
    // iconv reads the UTF-16 files saved as the texts shown.
    for (const char* name : {"utf16le.txt", "utf16be.txt"}) {
        const std::filesystem::path file = tmp.path() / name;
        EXPECT_EQ(std::system(("iconv -f UTF-16 -t UTF-8 '" + file.string() + "' > '" + file.string() + ".utf8'").c_str()), 0);
    }
    EXPECT_EQ(Contents("utf16le.txt.utf8"), std::string("L\xc3\xadnea\r\n\0x", 10));
    EXPECT_EQ(Contents("utf16be.txt.utf8"), "L\xc3\xadnea\xf0\x9f\x98\x80x");
    // Saved under another name, the text keeps its NULs.
    Start(Path("nul.txt"));
    drv.AnswerNextFileDialog(std::vector<std::wstring>{Path("nul_copy.txt")});
    drv.ChooseMenu(*editor, kSaveAs);
    EXPECT_EQ(Contents("nul_copy.txt"), std::string("first\0second line\nx", 19));
    // New forgets them: the symbol typed into a new text is a character of its own.
    drv.ChooseMenu(*editor, kNew);
    drv.Type(Field(), L"\u2400");
    drv.AnswerNextFileDialog(std::vector<std::wstring>{Path("symbol.txt")});
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("symbol.txt"), "\xe2\x90\x80");
}

TEST_F(TextEditorTest, AFileThatCannotBeShownWholeIsRefusedAndKeptAsItIs) {
    // Half a UTF-16 unit, half a surrogate pair, a NUL beside the symbol that would show it.
    const std::string refused[] = {std::string("\xff\xfe" "a\0b", 5), std::string("\xff\xfe" "a\0\x3d\xd8" "b\0", 8),
                                   std::string("\xe2\x90\x80\0", 4)};
    for (const std::string& bytes : refused) {
        SCOPED_TRACE(::testing::PrintToString(bytes));
        // Opened with its path: the box, and no editor after it.
        const std::wstring path = ax::FromPath(Write("refused.txt", bytes));
        std::size_t boxes = drv.Boxes().size();
        Start(path);
        ASSERT_EQ(drv.Boxes().size(), boxes + 1);
        EXPECT_EQ(drv.Boxes().back().caption, Text(99));
        EXPECT_TRUE(EndedUnshown());
        EXPECT_EQ(Contents("refused.txt"), bytes);
        // Opened from another text: that text and its name stay.
        Start(ax::FromPath(Write("kept.txt", "kept")));
        drv.AnswerNextFileDialog(std::vector<std::wstring>{path});
        boxes = drv.Boxes().size();
        drv.ChooseMenu(*editor, kOpen);
        ASSERT_EQ(drv.Boxes().size(), boxes + 1);
        EXPECT_EQ(drv.Boxes().back().caption, Text(99));
        EXPECT_EQ(Field().GetWindowText(), L"kept");
        drv.Type(Field(), L"kept, x");
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents("kept.txt"), "kept, x");
        EXPECT_EQ(Contents("refused.txt"), bytes);
    }
}

TEST_F(TextEditorTest, ANewTextGoesIntoTheCodePageWhenItHoldsItElseIntoUtf8) {
    struct Case {
        const char* name;
        std::wstring typed;
        std::string saved;
    } cases[] = {
        {"cafe.txt", L"Caf\u00e9 \u20ac5", "Caf\xe9 \x80" "5"},
        {"lodz.txt", L"\u03a9mega \u0141\u00f3d\u017a", "\xce\xa9mega \xc5\x81\xc3\xb3" "d\xc5\xba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(L"");
        drv.Type(Field(), c.typed);
        drv.AnswerNextFileDialog(std::vector<std::wstring>{Path(c.name)});
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents(c.name), c.saved);
        EXPECT_TRUE(drv.Boxes().empty()) << ax::WideToUtf8(drv.Boxes().front().text);
        // Saved again, it stays in its encoding; read back, it is whole.
        drv.Type(Field(), c.typed + L"\n");
        drv.ChooseMenu(*editor, kSave);
        EXPECT_EQ(Contents(c.name), c.saved + "\n");
        EXPECT_TRUE(drv.Boxes().empty());
        Start(Path(c.name));
        EXPECT_EQ(Field().GetWindowText(), c.typed + L"\n");
    }
}

TEST_F(TextEditorTest, ACodePageFileAsksBeforeItLosesCharacters) {
    // Plain ASCII counts as the code page: the log and the instrument's files are written so.
    struct Case {
        const char* name;
        int answer;
        std::string saved; // what the file holds afterwards
        bool modified;
    } cases[] = {
        {"yes.txt", ui::IDYES, "Caf\xc3\xa9 \xce\xa9", false},
        {"no.txt", ui::IDNO, "Caf\xe9 ?", false},
        {"cancel.txt", ui::IDCANCEL, "Plan", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(ax::FromPath(Write(c.name, "Plan")));
        drv.Type(Field(), L"Caf\u00e9 \u03a9");
        const std::size_t before = drv.Boxes().size();
        drv.AnswerNextBox(c.answer);
        drv.ChooseMenu(*editor, kSave);
        const auto boxes = drv.Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back().text, Text(692));
        EXPECT_EQ(boxes.back().caption, Text(239));
        EXPECT_EQ(boxes.back().flags & 0xF, unsigned(ui::MB_YESNOCANCEL));
        EXPECT_EQ(Contents(c.name), c.saved);
        EXPECT_EQ(editor->IsModified(), c.modified);
        EXPECT_EQ(Field().GetWindowText(), L"Caf\u00e9 \u03a9");
    }
    // Saved in UTF-8 once, the file stays so without a question.
    Start(Path("yes.txt"));
    const std::size_t before = drv.Boxes().size();
    drv.Type(Field(), L"\u0141\u00f3d\u017a");
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("yes.txt"), "\xc5\x81\xc3\xb3" "d\xc5\xba");
    EXPECT_EQ(drv.Boxes().size(), before);

    // Closing with Yes to saving, then Cancel to the code page's loss: the editor stays open with its text.
    Start(ax::FromPath(Write("close.txt", "Plan")));
    drv.Type(Field(), L"\u03a9");
    drv.AnswerNextBox(ui::IDYES);
    drv.AnswerNextBox(ui::IDCANCEL);
    drv.Close(*editor);
    EXPECT_FALSE(editor->IsEnded());
    EXPECT_EQ(Contents("close.txt"), "Plan");
    EXPECT_TRUE(editor->IsModified());
}

TEST_F(TextEditorTest, TheProgramsExitAsksAboutTheTextAsTheCloseBoxDoes) {
    Start(ax::FromPath(Write("exit.txt", "Plan")));
    const auto settle = [&] {
        bool settled = false;
        drv.Run([&] { settled = ax::ui::SettleUnsavedWork(); });
        return settled;
    };
    const std::size_t before = drv.Boxes().size();
    EXPECT_TRUE(settle()); // nothing changed: nothing to ask
    EXPECT_EQ(drv.Boxes().size(), before);

    drv.Type(Field(), L"Plan 2");
    drv.AnswerNextBox(ui::IDCANCEL);
    EXPECT_FALSE(settle());
    ASSERT_EQ(drv.Boxes().size(), before + 1);
    EXPECT_EQ(drv.Boxes().back().text, Text(582));
    EXPECT_FALSE(editor->IsEnded());
    EXPECT_EQ(Field().GetWindowText(), L"Plan 2");

    drv.AnswerNextBox(ui::IDYES);
    EXPECT_TRUE(settle());
    EXPECT_EQ(Contents("exit.txt"), "Plan 2");
    EXPECT_FALSE(editor->IsModified());
}

TEST_F(TextEditorTest, AFileOverTheLimitIsRefusedAndKeptAsItIs) {
    const std::string big(CTextEditor::kMaxChars + 1, 'x');
    Start(ax::FromPath(Write("big.log", big)));
    EXPECT_EQ(Field().GetWindowText(), L"");
    ASSERT_EQ(drv.Boxes().size(), 1u);
    EXPECT_EQ(drv.Boxes()[0].text, Text(583));
    EXPECT_EQ(drv.Boxes()[0].caption, Text(99));
    EXPECT_NE(Log().find("Unable to load the file. File too big."), std::string::npos);
    // Nothing of the file is left to read or edit: no editor stands after the box.
    EXPECT_TRUE(EndedUnshown());
    EXPECT_EQ(Contents("big.log"), big);

    // Opened from another text, the file leaves an empty untitled text, which a Save does not write over it.
    Start(L"");
    drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(tmp.path() / "big.log")});
    drv.ChooseMenu(*editor, kOpen);
    ASSERT_EQ(drv.Boxes().size(), 2u);
    EXPECT_EQ(drv.Boxes()[1].text, Text(583));
    EXPECT_EQ(Field().GetWindowText(), L"");
    EXPECT_EQ(editor->GetWindowText(), Untitled());
    drv.Type(Field(), L"x");
    drv.AnswerNextFileDialog(std::nullopt);
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("big.log"), big);

    // A file at the limit is shown whole; typing past the limit is cut at it.
    std::string full;
    while (full.size() < std::size_t(CTextEditor::kMaxChars))
        full += std::string(99, 'x') + '\n';
    full.resize(std::size_t(CTextEditor::kMaxChars));
    drv.AnswerNextBox(ui::IDNO);
    drv.AnswerNextFileDialog(std::vector<std::wstring>{ax::FromPath(Write("full.txt", full))});
    drv.ChooseMenu(*editor, kOpen);
    EXPECT_EQ(Field().GetWindowText().size(), std::size_t(CTextEditor::kMaxChars));
    EXPECT_EQ(editor->GetWindowText(), L"full.txt");
    drv.Type(Field(), std::wstring(CTextEditor::kMaxChars + 10, L'y'));
    EXPECT_EQ(Field().GetWindowText().size(), std::size_t(CTextEditor::kMaxChars));
}

// A line longer than the field lays out at once is refused as a file too big, whatever ends the lines.
TEST_F(TextEditorTest, AFileWithALineOverTheLineLimitIsRefused) {
    const std::string longest(CTextEditor::kMaxLineChars, 'x');
    const struct {
        const char* name;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"at the limit", longest, true},
        {"at the limit, with a line end", longest + "\r\n", true},
        {"over it", longest + "x", false},
        {"over it after a short line", "short\n" + longest + "x\n", false},
        {"lines ended by CR", longest + "\r" + longest, true},
        {"lines ended by LF", longest + "\n" + longest + "\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t boxes = drv.Boxes().size();
        Start(ax::FromPath(Write("line.txt", c.bytes)));
        ASSERT_EQ(drv.Boxes().size(), boxes + (c.shown ? 0 : 1));
        if (c.shown) {
            EXPECT_EQ(Field().GetWindowText().size(), c.bytes.size());
            EXPECT_EQ(editor->GetWindowText(), Path("line.txt"));
        } else {
            EXPECT_EQ(drv.Boxes().back().text, Text(583));
            EXPECT_TRUE(EndedUnshown());
        }
    }
}

TEST_F(TextEditorTest, AFileThatCannotBeReadKeepsTheTextAndItsName) {
    const std::wstring path = ax::FromPath(Write("kept.txt", "kept"));
    Start(path);
    drv.AnswerNextFileDialog(std::vector<std::wstring>{Path("gone.txt")});
    drv.ChooseMenu(*editor, kOpen);
    ASSERT_EQ(drv.Boxes().size(), 1u);
    EXPECT_EQ(drv.Boxes()[0].caption, Text(99));
    EXPECT_EQ(Field().GetWindowText(), L"kept");
    EXPECT_EQ(editor->GetWindowText(), path);
    drv.Type(Field(), L"kept and changed");
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("kept.txt"), "kept and changed");
    EXPECT_EQ(Contents("gone.txt"), "<missing>");

    // Opened on a missing file (a daily log not written yet): empty, titled with the path, saved there.
    Start(Path("Day.log"));
    EXPECT_EQ(Field().GetWindowText(), L"");
    EXPECT_EQ(editor->GetWindowText(), Path("Day.log"));
    drv.Type(Field(), L"new");
    drv.ChooseMenu(*editor, kSave);
    EXPECT_EQ(Contents("Day.log"), "new");
}

TEST_F(TextEditorTest, ClipboardCommandsFollowTheSelectionAndTheClipboard) {
    Start(ax::FromPath(Write("clip.txt", "hello world")));
    Field().SetSel(0, 5);
    drv.AdvanceTime(std::chrono::milliseconds(500));
    EXPECT_FALSE(Grayed(kCut));
    EXPECT_FALSE(Grayed(kCopy));
    EXPECT_TRUE(Grayed(kPaste));
    drv.ChooseMenu(*editor, kCopy);
    EXPECT_EQ(ui::GetClipboardText(), L"hello");
    EXPECT_FALSE(Grayed(kPaste));
    EXPECT_FALSE(editor->IsModified());

    Field().SetSel(11, 11);
    drv.ChooseMenu(*editor, kPaste);
    EXPECT_EQ(Field().GetWindowText(), L"hello worldhello");
    EXPECT_TRUE(editor->IsModified());
    Field().SetSel(0, 6);
    drv.ChooseMenu(*editor, kCut);
    EXPECT_EQ(Field().GetWindowText(), L"worldhello");
    EXPECT_EQ(ui::GetClipboardText(), L"hello ");
    drv.ChooseMenu(*editor, kUndo);
    EXPECT_EQ(Field().GetWindowText(), L"hello worldhello");

    // An empty selection only grays Cut and Copy; an emptied clipboard grays Paste within half a second.
    Field().SetSel(3, 3);
    drv.ChooseMenu(*editor, kCut);
    EXPECT_EQ(Field().GetWindowText(), L"hello worldhello");
    EXPECT_TRUE(Grayed(kCut));
    EXPECT_TRUE(Grayed(kCopy));
    ui::SetClipboardText(L"");
    drv.AdvanceTime(std::chrono::milliseconds(500));
    EXPECT_TRUE(Grayed(kPaste));

    // Pasting at the limit inserts only what fits.
    drv.Type(Field(), std::wstring(CTextEditor::kMaxChars - 3, L'a'));
    ui::SetClipboardText(L"bcdefg");
    Field().SetSel(CTextEditor::kMaxChars, CTextEditor::kMaxChars);
    drv.ChooseMenu(*editor, kPaste);
    EXPECT_EQ(Field().GetWindowText(), std::wstring(CTextEditor::kMaxChars - 3, L'a') + L"bcd");
}

TEST_F(TextEditorTest, PrintsTheWholeTextPageAfterPage) {
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(200, 'z');
    const std::wstring path = ax::FromPath(Write("print.txt", text));
    Start(path);
    drv.AnswerNextPrintDialog(false);
    drv.ChooseMenu(*editor, kPrint);
    EXPECT_TRUE(drv.Printed().empty());
    EXPECT_TRUE(drv.Boxes().empty()); // a cancelled dialog says nothing

    drv.AnswerNextPrintDialog(true);
    drv.ChooseMenu(*editor, kPrint);
    ASSERT_EQ(drv.Printed().size(), 1u);
    const ui::PrintJob job = drv.Printed()[0];
    EXPECT_EQ(job.name, path);
    ASSERT_GT(job.pages.size(), 2u);
    std::wstring printed;
    for (const auto& page : job.pages) {
        EXPECT_LE(page.size(), 66u);
        for (const std::wstring& line : page) {
            EXPECT_LE(line.size(), 96u);
            printed += line + L"|";
        }
    }
    EXPECT_EQ(printed.find(L"line 149|" + std::wstring(96, L'z') + L"|" + std::wstring(96, L'z') + L"|zzzzzzzz|"),
              printed.size() - 9 - 97 - 97 - 9);
    EXPECT_EQ(printed.rfind(L"line 0|", 0), 0u);
}

// Printing that cannot happen is told, never passed over in silence.
TEST_F(TextEditorTest, NoPrinterOrARefusedJobIsToldInABox) {
    Start(ax::FromPath(Write("print.txt", "one line\n")));
    drv.OfferNoPrinterNext();
    drv.ChooseMenu(*editor, kPrint);
    drv.AnswerNextPrintDialog(true);
    drv.FailPrinting(true);
    drv.ChooseMenu(*editor, kPrint);
    EXPECT_TRUE(drv.Printed().empty());
    ASSERT_EQ(drv.Boxes().size(), 2u);
    EXPECT_EQ(drv.Boxes()[0].text, Text(690));
    EXPECT_EQ(drv.Boxes()[1].text, Text(691));
    for (const auto& box : drv.Boxes()) {
        EXPECT_EQ(box.caption, Text(99));
        EXPECT_EQ(box.flags & 0xF0, unsigned(ui::MB_ICONERROR));
    }
}

} // namespace
