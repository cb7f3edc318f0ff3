#pragma once
// For the benchmarks that wait for a paint: on an X display, a window's paint has reached the
// screen only once the X server has carried out the drawing requests that the flush sent; a
// round trip to the server waits for that, since it answers requests in order. Headless there
// is nothing to wait for.

#include <QGuiApplication>

#ifdef VELATHRA_BENCH_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace bench {

inline void syncWithDisplay()
{
#ifdef VELATHRA_BENCH_XCB
    // The headless platform may answer for X11 too, without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (xcb_connection_t* connection = x11 ? x11->connection() : nullptr)
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
#endif
}

}  // namespace bench
