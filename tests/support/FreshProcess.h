#pragma once
#include "platform/core/ProcessState.h"

// The game's static fields put back before a test and again after it, so none leaks from one test
// into the next in the same process. The first member of whatever holds an engine for a test
// (GameFixture, PlayHarness), so the fields are put back before that engine is made and after it is gone.
struct FreshProcess {
    FreshProcess() { engine::ProcessState::reset(); }
    ~FreshProcess() { engine::ProcessState::reset(); }
    FreshProcess(const FreshProcess&) = delete;
    FreshProcess& operator=(const FreshProcess&) = delete;
};
