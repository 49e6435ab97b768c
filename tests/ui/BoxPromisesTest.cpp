// The box promises of BoxPromises.h, kept headless; box_look keeps the same rows in a real window.
#include "BoxPromises.h"
#include "ui/CommonDialogs.h"
#include "ui/headless/Driver.h"

#include <future>
#include <gtest/gtest.h>

using namespace ax::ui;
using namespace ax::ui::test::boxes;

namespace {

TEST(BoxPromises, EscapeAndCloseAnswerOnlyWhereTheBoxOffersCancelOrOkAlone) {
    headless::Driver drv;
    drv.HoldBoxes(true);
    for (const BoxPromise& p : kBoxPromises) {
        SCOPED_TRACE(p.name);
        // MessageBox does not return until the box is answered, so it runs on a thread of its own
        // while this one plays the user.
        auto answer =
            std::async(std::launch::async, [&] { return MessageBox(nullptr, L"Question", L"Box", p.flags); });
        ASSERT_TRUE(drv.WaitForBox());
        EXPECT_EQ(drv.DismissBox(), p.dismissed.has_value());
        if (!p.dismissed) {
            // Still blocked after 50 ms means the refused dismissal gave no answer; the button
            // below then releases the call.
            EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
            ASSERT_TRUE(drv.AnswerBox(ButtonAnswer(p.flags)));
        }
        // Yes/No has no dismissal answer, so IDNO from the button is expected; OK/Cancel expects
        // IDCANCEL.
        EXPECT_EQ(answer.get(), p.dismissed.value_or(ButtonAnswer(p.flags)));
        EXPECT_EQ(DismissedBoxAnswer(p.flags), p.dismissed);
    }
}

} // namespace
