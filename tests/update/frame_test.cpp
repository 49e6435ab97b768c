// What each page does with each result code of the script engine: its text, whether it returns to the main
// window, whether the main window forgets the equipment, and whether the box follows the return.
#include "UpdateFixture.h"

#include "app/PageRegistry.h"
#include "update/PageFrame.h"
#include "update/UpdatePages.h"

using ax::update::OutcomeOf;
using qsx::UpdatePage;

namespace {
// One row per code: the language text (0 none) and the flags of each page, as "l" (leave), "r" (redetect),
// "a" (box after the return) and "u" (the unknown-error log line).
struct Row {
    int code;
    int text, bootText;
    const char *automatic, *manual, *profile, *boot;
};
const Row kRows[] = {
    {9, 0, 0, "lr", "lr", "lr", "lr"},           {10, 0, 0, "lr", "lr", "lr", "lr"},
    {4, 12, 184, "lr", "lr", "lr", "lr"},        {5, 3, 3, "lr", "lr", "lr", "lr"},
    {6, 2, 2, "lr", "lr", "lr", "lr"},           {7, 1, 1, "lr", "lr", "lr", "lr"},
    {111, 10, 10, "", "", "lr", "lr"},           {112, 11, 11, "", "", "", "lr"},
    {115, 14, 14, "", "", "lr", "lr"},           {116, 15, 15, "", "", "lr", "lr"},
    {243, 142, 142, "", "", "lr", "lr"},         {280, 179, 179, "", "", "lr", "lr"},
    {283, 182, 182, "", "", "lr", "lr"},         {284, 183, 183, "", "lr", "lr", "lr"},
    {285, 184, 184, "r", "lr", "lr", "lr"},      {286, 185, 347, "r", "lr", "lr", "lru"},
    {450, 349, 349, "", "", "lr", "lr"},         {473, 63, 63, "lra", "lra", "lra", "lra"},
    {0, 347, 347, "lru", "lru", "lru", "lru"},   {2, 347, 347, "lru", "lru", "lru", "lru"},
};

std::string Flags(const ax::update::RunOutcome& o) {
    return std::string(o.leave ? "l" : "") + (o.redetect ? "r" : "") + (o.afterLeave ? "a" : "") +
           (o.unknown ? "u" : "");
}
} // namespace

TEST(ResultMessages, EveryCodeOnEveryPage) {
    for (const Row& row : kRows) {
        const std::pair<UpdatePage, const char*> pages[] = {{UpdatePage::Automatic, row.automatic},
                                                            {UpdatePage::Manual, row.manual},
                                                            {UpdatePage::Profile, row.profile},
                                                            {UpdatePage::Bootmode, row.boot}};
        for (auto [page, flags] : pages) {
            const auto outcome = OutcomeOf(page, row.code);
            EXPECT_EQ(outcome.text, page == UpdatePage::Bootmode ? row.bootText : row.text)
                << row.code << " on page " << int(page);
            EXPECT_EQ(Flags(outcome), flags) << row.code << " on page " << int(page);
        }
    }
}

// The main window's page slots make the registered update pages, hidden under their lookup titles.
class RegisteredPages : public UpdatePageTest {};

TEST_F(RegisteredPages, MainWindowSlotsHoldTheUpdatePages) {
    ax::update::RegisterUpdatePages();
    const std::pair<const wchar_t*, int> pages[] = {
        {L"Automatic", 130}, {L"Manual", 134}, {L"Profile", 319}, {L"Boot", 218}};
    for (auto [title, templateId] : pages) {
        MainWindowPage slot;
        drv.Run([&] { ASSERT_TRUE(slot.CreatePage(nullptr, title)); });
        EXPECT_EQ(slot.Page().GetTemplateId(), templateId) << ax::WideToUtf8(title);
        EXPECT_EQ(slot.GetWindowText(), title);
        EXPECT_FALSE(slot.IsWindowVisible());
        EXPECT_TRUE(ax::ui::FindWindow(title) == slot);
    }
    ClearRegisteredPages();
}
