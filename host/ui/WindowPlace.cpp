#include "host/ui/WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace cs::host {

QRect screenRect(const QWidget& window) {
    const QRect frame = window.frameGeometry();
#if QT_CONFIG(xcb)
    // Only the X platform itself: others may offer the interface without a
    // connection behind it.
    const auto* x11 = qGuiApp != nullptr && QGuiApplication::platformName() == u"xcb"
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    xcb_connection_t* c = x11 != nullptr ? x11->connection() : nullptr;
    if (c != nullptr && window.internalWinId() != 0) {
        const auto id = static_cast<xcb_window_t>(window.internalWinId());
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
        if (geometry != nullptr) {
            const xcb_window_t root = geometry->root;
            std::free(geometry);
            xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
                c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr);
            if (at != nullptr) {
                const qreal ratio = window.devicePixelRatioF();
                const QPoint client(qRound(at->dst_x / ratio), qRound(at->dst_y / ratio));
                std::free(at);
                return {client - (window.geometry().topLeft() - frame.topLeft()), frame.size()};
            }
        }
    }
#endif
    return frame;
}

}  // namespace cs::host
