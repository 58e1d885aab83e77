#pragma once

#include <QString>
#include <functional>

class QWidget;

// The on-screen keyboard package.
namespace cs::host {

// Shows an on-screen alphanumeric keyboard and returns the text typed on it;
// empty when cancelled. The arguments are those the callers pass: an initial
// text, two flags and a number.
using TecladoAlfaNumericoFn = std::function<QString(const QString& initial, bool, bool, int)>;

// A replaceable routine variable, as the package declares it; the call goes
// to whatever routine it holds at that moment. Its default is our own touch
// keyboard (showTouchKeyboard).
extern TecladoAlfaNumericoFn TecladoAlfaNumerico;

// The default: a modal window with large keys, usable with a mouse or a finger.
QString showTouchKeyboard(const QString& initial, QWidget* parent = nullptr);

}  // namespace cs::host
