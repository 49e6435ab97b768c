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

// The main window's page slots make the registered update pages, hidden under their lookup titles, each with
// the customer logo in its own picture (the boot page has none).
class RegisteredPages : public UpdatePageTest {};

TEST_F(RegisteredPages, MainWindowSlotsHoldTheUpdatePages) {
    fs::create_directories(program / "Image");
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x90\0\0\0\x64", 24); // 400 x 100
    ASSERT_TRUE(ax::ReplaceFile(program / "Image" / "logo.png", png + std::string(16, '\0')));
    settings->SetClientValue(L"KorvanLogo", L"logo.png", L"Logo");
    settings->SetClientValue(L"KorvanLogo", L"True", L"Logo_Proportion");
    ax::update::RegisterUpdatePages();
    struct PageRow {
        const wchar_t* title;
        int templateId, logo;
    };
    const PageRow pages[] = {{L"Automatic", 130, 3515}, {L"Manual", 134, 1268}, {L"Profile", 319, 1268}, {L"Boot", 218, 0}};
    for (auto [title, templateId, logo] : pages) {
        MainWindowPage slot;
        drv.Run([&, title = title] { ASSERT_TRUE(slot.CreatePage(nullptr, title)); });
        EXPECT_EQ(slot.Page().GetTemplateId(), templateId) << ax::WideToUtf8(title);
        EXPECT_EQ(slot.GetWindowText(), title);
        EXPECT_FALSE(slot.IsWindowVisible());
        EXPECT_TRUE(ax::ui::FindWindow(title) == slot);
        if (logo != 0) {
            EXPECT_EQ(slot.Page().Item<ax::ui::Picture>(logo).GetImageSize(), (ax::ui::Size{140, 35}))
                << ax::WideToUtf8(title);
        }
    }
    ClearRegisteredPages();
}
