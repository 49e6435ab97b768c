// The wx backend's tests run on the toolkit's own thread under the virtual display.
#include "look/Session.h"
#include "ui/wx/WxBackend.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!look::WaitUntil(look::DisplayAnswers) || !ax::ui::wx::Start(argc, argv)) return 1;
    const int result = RUN_ALL_TESTS();
    ax::ui::wx::Stop();
    return result;
}
