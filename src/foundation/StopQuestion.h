#pragma once
// The user's stop question. From the moment a page asks whether to stop its update until the answer, the work
// it would stop waits at its next step: the page's worker between its steps, the script engine between its
// lines and blocks. So once the user has asked to stop, nothing more reaches the instrument unless the answer
// lets the work go on.
#include <functional>

// Open for its lifetime: the question and what its answer changes happen inside it.
class StopQuestion {
public:
    StopQuestion();
    ~StopQuestion();
    StopQuestion(const StopQuestion&) = delete;
    StopQuestion& operator=(const StopQuestion&) = delete;
};

// A worker's step: waits while a stop question stands open, then runs `step` before another question can
// open, so that a question finds the step either done or not begun. `step` only reads and sets flags; its
// result is returned.
bool AtStopStep(const std::function<bool()>& step);

// g_bRun as the script engine reads it between its lines and blocks: once an open stop question is answered.
bool RunGoesOn();

// True while some work waits at its step for a stop question's answer.
bool HeldByStopQuestion();
