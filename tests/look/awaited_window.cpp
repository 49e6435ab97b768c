// A look step that waits for a window which never comes up says which window it waited for, and the program
// ends at once instead of going on (or dying) without it.
//   awaited_window_look
#include "look/Session.h"

#include <cstdio>

int main() {
    if (!look::WaitUntil(look::DisplayAnswers)) return 2;
    look::AwaitedWindow("Never shown", std::chrono::seconds(2));
    std::puts("the step went on without its window");
    return 0;
}
