#include "host/ui/WindowPlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <memory>
#include <optional>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>
#endif

namespace cs::host {

namespace {

#if QT_CONFIG(xcb)
struct FreeReply {
    void operator()(void* reply) const noexcept { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

xcb_connection_t* xConnection() {
    // Only the X platform itself: others may offer the interface without a
    // connection behind it.
    const auto* x11 = qGuiApp != nullptr && QGuiApplication::platformName() == u"xcb"
                          ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                          : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The outermost window under the root that holds `id`: the window manager's
// frame, or the window itself where nobody reparents it. Its geometry is the
// frame's, in root coordinates, whatever Qt believes.
std::optional<QRect> frameOnRoot(xcb_connection_t* c, xcb_window_t id) {
    xcb_window_t outer = id;
    for (int depth = 0; depth < 16; ++depth) {
        ReplyPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, outer), nullptr));
        if (!tree) return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_NONE) break;
        outer = tree->parent;
    }
    ReplyPtr<xcb_get_geometry_reply_t> g(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, outer), nullptr));
    if (!g) return std::nullopt;
    const int border = g->border_width;
    return QRect(g->x, g->y, g->width + 2 * border, g->height + 2 * border);
}
#endif

}  // namespace

QRect screenRect(const QWidget& window) {
#if QT_CONFIG(xcb)
    xcb_connection_t* c = xConnection();
    if (c != nullptr && window.internalWinId() != 0) {
        if (const auto frame = frameOnRoot(c, static_cast<xcb_window_t>(window.internalWinId()))) {
            const qreal ratio = window.devicePixelRatioF();
            return {QPoint(qRound(frame->x() / ratio), qRound(frame->y() / ratio)),
                    QSize(qRound(frame->width() / ratio), qRound(frame->height() / ratio))};
        }
    }
#endif
    return window.frameGeometry();
}

void moveOnScreen(QWidget& window, QPoint frameTopLeft) {
    // QWidget::move() does nothing when Qt's own (possibly stale) position
    // already reads the target; the window's handle passes it on regardless.
    QWindow* handle = window.windowHandle();
    if (window.frameGeometry().topLeft() == frameTopLeft && handle != nullptr &&
        window.isVisible()) {
        handle->setFramePosition(frameTopLeft);
    } else {
        window.move(frameTopLeft);
    }
}

}  // namespace cs::host
