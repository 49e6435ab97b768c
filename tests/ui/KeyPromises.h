#pragma once
// What the keys of a dialog promise, written once as a table and kept by every backend: KeyPromisesTest runs
// the rows headless, keys_look with real keys and pointer in a real window. The dialog has a drop-down list,
// a flat button whose press runs a dialog over it that tells with a box and ends, as the main window's Detect
// does with the Ethernet dialog, a group of two radio buttons and a check box, a document's text (multi-line,
// Return a line break), a form's multi-line field and a second flat button after it. A row names what the
// user or the program does and which control then has the keys, which radio button is ticked and how often
// the flat button was pressed.
#include "TestTemplates.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/FlatButton.h"

#include <atomic>
#include <string>
#include <vector>

namespace ax::ui::test::keys {

constexpr int kDialog = 61430, kDetection = 61431;
enum : int {
    kPorts = 10,
    kDetect = 11,
    kFirstRadio = 12,
    kSecondRadio = 13,
    kCheck = 14,
    kDocument = 15,
    kNotes = 16,
    kSend = 17
};

inline const char* NameOf(int id) {
    switch (id) {
    case kPorts:
        return "the list";
    case kDetect:
        return "the flat button";
    case kFirstRadio:
        return "the first radio button";
    case kSecondRadio:
        return "the second radio button";
    case kCheck:
        return "the check box";
    case kDocument:
        return "the document's text";
    case kNotes:
        return "the form's multi-line field";
    case kSend:
        return "the second flat button";
    default:
        return "none";
    }
}

// One thing the user or the program does.
struct Step {
    enum Kind { Key, Click, AnswerBox, Focus } kind;
    int key = 0;        // Key: a VK_ key
    int id = 0;         // Click: the control clicked with the pointer; Focus: the control the program focuses
    bool shift = false; // Key: held down with Shift
};
inline Step Press(int key) {
    return {Step::Key, key};
}
inline Step ShiftPress(int key) {
    return {Step::Key, key, 0, true};
}
inline Step ClickOn(int id) {
    return {Step::Click, 0, id};
}
// The box the flat button asked with, answered with Return.
inline Step AnswerBox() {
    return {Step::AnswerBox};
}
inline Step FocusOn(int id) {
    return {Step::Focus, 0, id};
}

struct Promise {
    const char* what;
    std::vector<Step> steps;
    int focused;     // the control with the keys after
    int ticked;      // the radio button ticked after
    int presses = 0; // how often the flat button was pressed
};

inline const std::vector<Promise>& Table() {
    static const std::vector<Promise> table = {
        {"Space after the box of the flat button presses it again",
         {ClickOn(kDetect), AnswerBox(), Press(VK_SPACE), AnswerBox()},
         kDetect,
         kFirstRadio,
         2},
        {"Tab after the box of the flat button goes on from it",
         {ClickOn(kDetect), AnswerBox(), Press(VK_TAB)},
         kFirstRadio,
         kFirstRadio,
         1},
        {"Tab stops once on a group of radio buttons, at the ticked one",
         {FocusOn(kDetect), Press(VK_TAB), Press(VK_TAB)},
         kCheck,
         kFirstRadio},
        {"Shift+Tab stops once on a group of radio buttons, at the ticked one",
         {FocusOn(kCheck), ShiftPress(VK_TAB), ShiftPress(VK_TAB)},
         kDetect,
         kFirstRadio},
        {"Down ticks the next radio button of the group and gives it the keys",
         {FocusOn(kFirstRadio), Press(VK_DOWN)},
         kSecondRadio,
         kSecondRadio},
        {"Up ticks the radio button before",
         {FocusOn(kFirstRadio), Press(VK_DOWN), Press(VK_UP)},
         kFirstRadio,
         kFirstRadio},
        {"Tab stops at the ticked radio button the arrows chose",
         {FocusOn(kFirstRadio), Press(VK_DOWN), ShiftPress(VK_TAB), Press(VK_TAB)},
         kSecondRadio,
         kSecondRadio},
        {"Tab in a document's text is a character there",
         {FocusOn(kDocument), Press(VK_TAB)},
         kDocument,
         kFirstRadio},
        {"Tab from a form's multi-line field goes on to the next control in the template's order",
         {FocusOn(kNotes), Press(VK_TAB)},
         kSend,
         kFirstRadio},
        {"Shift+Tab from the flat button after a multi-line field goes back to it",
         {FocusOn(kSend), ShiftPress(VK_TAB)},
         kNotes,
         kFirstRadio},
    };
    return table;
}

// Run modally over the window: tells what it found with a box as it comes up, and ends once that is answered.
class DetectionDialog : public Dialog {
public:
    DetectionDialog() : Dialog(kDetection) {}
    static DialogTemplate Layout() {
        DialogTemplate t = test::Template(120, 40);
        t.style |= WS_CAPTION;
        t.title = L"Detecting";
        return t;
    }

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        HandleMessage(WM_USER + 1, [this](WPARAM, LPARAM) {
            ui::MessageBox(this, L"Detected", L"Detection", MB_OK | MB_ICONINFORMATION);
            EndDialog(IDOK);
            return LRESULT(0);
        });
        PostMessage(WM_USER + 1);
        return true;
    }
};

// Counts the presses of its flat button, each running the dialog above.
class KeyDialog : public Dialog {
public:
    KeyDialog() : Dialog(kDialog) {}

    // Back to the state every row starts from: the first radio button ticked, no press counted (ui thread).
    void Prepare() {
        Item<Button>(kFirstRadio).SetCheck(1);
        Item<Button>(kSecondRadio).SetCheck(0);
        presses_ = 0;
    }
    int Presses() const { return presses_; }
    // The control that has the keys; 0 when none of the dialog's.
    int Focused() const {
        for (int id : {kPorts, kDetect, kFirstRadio, kSecondRadio, kCheck, kDocument, kNotes, kSend})
            if (GetDlgItem(id).HasFocus()) return id;
        return 0;
    }
    int Ticked() const {
        for (int id : {kFirstRadio, kSecondRadio})
            if (Item<Button>(id).GetCheck()) return id;
        return 0;
    }

    // What a promise failed of, given the dialog's state after; empty when it was kept.
    static std::string Broken(const Promise& p, int focused, int ticked, int presses) {
        std::string broken;
        if (focused != p.focused) broken += std::string(" the keys are with ") + NameOf(focused) + ";";
        if (ticked != p.ticked) broken += std::string(" ticked is ") + NameOf(ticked) + ";";
        if (presses != p.presses) broken += " the flat button was pressed " + std::to_string(presses) + " times;";
        return broken.empty() ? "" : std::string(p.what) + ":" + broken;
    }

    static DialogTemplate Layout() {
        DialogTemplate t = test::Template(200, 160);
        t.style |= WS_CAPTION | WS_SYSMENU;
        t.title = L"Key promises";
        t.items.push_back(test::Item(kPorts, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10,
                                     80, 60));
        t.items.push_back(test::Item(kDetect, kButtonClass, BS_OWNERDRAW | WS_TABSTOP, 100, 10, 60, 16, L"Detect"));
        t.items.push_back(test::Item(kFirstRadio, kButtonClass, BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 10, 40,
                                     80, 12, L"First"));
        t.items.push_back(
            test::Item(kSecondRadio, kButtonClass, BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 56, 80, 12, L"Second"));
        t.items.push_back(
            test::Item(kCheck, kButtonClass, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, 10, 80, 80, 12, L"Check"));
        t.items.push_back(
            test::Item(kDocument, kEditClass, ES_MULTILINE | ES_WANTRETURN | WS_TABSTOP, 10, 100, 80, 30));
        t.items.push_back(test::Item(kNotes, kEditClass, ES_MULTILINE | WS_TABSTOP, 100, 100, 80, 30));
        t.items.push_back(
            test::Item(kSend, kButtonClass, BS_OWNERDRAW | WS_TABSTOP, 100, 136, 60, 16, L"Send"));
        return t;
    }

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        ComboBox ports = Item<ComboBox>(kPorts);
        for (const wchar_t* port : {L"USB/RS232", L"Ethernet"})
            ports.AddString(port);
        ports.SetCurSel(0);
        SubclassDlgItem(kDetect, detect_);
        SubclassDlgItem(kSend, send_);
        HandleCommand(kDetect, [this] {
            ++presses_;
            DetectionDialog().DoModal();
        });
        Prepare();
        return true;
    }
    // Neither Return nor Escape closes it, as the program's pages.
    void OnOK() override {}
    void OnCancel() override {}

private:
    CXPButton detect_, send_;
    std::atomic<int> presses_ = 0;
};

} // namespace ax::ui::test::keys
