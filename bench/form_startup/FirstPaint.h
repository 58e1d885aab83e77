#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <functional>

// Calls close() once, right after the first paint of the watched window
// (or of one of its children) has been delivered.
class FirstPaint : public QObject {
public:
    FirstPaint(const char* windowName, std::function<void()> close)
        : name_(QLatin1String(windowName)), close_(std::move(close)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!done_ && e->type() == QEvent::Paint && o->isWidgetType()) {
            const QWidget* w = static_cast<QWidget*>(o)->window();
            if (w != nullptr && w->objectName() == name_) {
                done_ = true;
                QTimer::singleShot(0, close_);
            }
        }
        return false;
    }

private:
    QString name_;
    std::function<void()> close_;
    bool done_ = false;
};
