#pragma once
// What the tests of the windows share besides the core's test support: the reading window
// started as the program starts it.

#include "test_support.h"

#include <functional>
#include <memory>

class frmMain;

namespace testing {

// The reading window started as the program starts it: the program-wide variables put back,
// InitGlobals and LoadSettings, then adjust (to change a setting before the window loads), the
// window's load, shown, and its record set opened on the book in the working folder. Null when
// a step fails. Tests set frmMain::setEndProgramHook so that closing it does not end the run.
std::unique_ptr<frmMain> startMainWindow(const std::function<void()>& adjust = {});

}  // namespace testing
