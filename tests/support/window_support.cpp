#include "window_support.h"

#include "core/globals.h"
#include "core/settings.h"
#include "reading/main_window.h"

namespace testing {

std::unique_ptr<frmMain> startMainWindow(const std::function<void()>& adjust)
{
    app::resetGlobals();
    app::InitGlobals();
    app::LoadSettings();
    if (adjust)
        adjust();
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    if (!w->openRecordSet())
        return nullptr;
    return w;
}

}  // namespace testing
