#pragma once
// What the keys promise on a closed drop-down list, written once as a table and kept by every backend:
// DropDownKeysTest runs the rows headless, dropdown_keys_look with real keys in a real window. A row names
// the key, the entry chosen before it and the entry chosen after; every key reaches the dialog's
// pre-translation while the list still shows its choice before, so that a page can bring the list into view
// before it changes.
#include "TestTemplates.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <atomic>
#include <string>
#include <vector>

namespace ax::ui::test::dropdown {

constexpr int kDialog = 61440, kList = 10;

struct Promise {
    int key;          // a VK_ key, or a capital letter
    const char* name; // as xdotool names it
    int before, after;
};

inline const std::vector<Promise>& Table() {
    static const std::vector<Promise> table = {
        {VK_DOWN, "Down", 1, 2}, {VK_DOWN, "Down", 3, 3}, {VK_DOWN, "Down", -1, 0},  {VK_UP, "Up", 2, 1},
        {VK_UP, "Up", 0, 0},     {VK_NEXT, "Next", 1, 3}, {VK_PRIOR, "Prior", 2, 0}, {VK_END, "End", 1, 3},
        {VK_HOME, "Home", 2, 0}, {'G', "g", 1, 1},
    };
    return table;
}

// Remembers the choice its list showed when the last key on it reached the pre-translation.
class KeysDialog : public Dialog {
public:
    KeysDialog() : Dialog(kDialog) {}

    // Before a row (ui thread).
    void Prepare(int choice) {
        Item<ComboBox>(kList).SetCurSel(choice);
        heardWith_ = kNotHeard;
    }
    int Chosen() const { return Item<ComboBox>(kList).GetCurSel(); }
    // The choice shown as the key was heard; kNotHeard when no key was.
    int HeardWith() const { return heardWith_; }
    static constexpr int kNotHeard = -2;

    // What a row failed of, given the list's choice after and the choice it showed as the key was heard.
    static std::string Broken(const Promise& p, int chosen, int heardWith) {
        std::string broken;
        if (chosen != p.after) broken += " chose " + std::to_string(chosen) + ";";
        if (heardWith == kNotHeard)
            broken += " the dialog never heard the key;";
        else if (heardWith != p.before)
            broken += " the dialog heard the key once the list had chosen " + std::to_string(heardWith) + ";";
        return broken.empty() ? ""
                              : std::string(p.name) + " from " + std::to_string(p.before) + " to " +
                                    std::to_string(p.after) + ":" + broken;
    }

    static DialogTemplate Layout() {
        DialogTemplate t = test::Template(160, 60);
        t.style |= WS_CAPTION | WS_SYSMENU;
        t.title = L"Drop-down keys";
        t.items.push_back(
            test::Item(kList, kComboBoxClass, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 10, 10, 80, 60));
        return t;
    }

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        ComboBox list = Item<ComboBox>(kList);
        for (const wchar_t* entry : {L"Alpha", L"Beta", L"Gamma", L"Delta"})
            list.AddString(entry);
        return true;
    }
    bool PreTranslateMessage(Message& msg) override {
        if (msg.message == WM_KEYDOWN && msg.target && *msg.target == GetDlgItem(kList) &&
            msg.wParam != VK_SHIFT && msg.wParam != VK_CONTROL)
            heardWith_ = Chosen();
        return Dialog::PreTranslateMessage(msg);
    }
    void OnOK() override {}
    void OnCancel() override {}

private:
    std::atomic<int> heardWith_ = kNotHeard;
};

} // namespace ax::ui::test::dropdown
