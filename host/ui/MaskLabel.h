#pragma once

#include <QLabel>

#include "host/ui/UiExport.h"

namespace cs::host {

// A label for a masked password: its text stays whole (one "*" per
// character), but when it is wider than the label the label shows its end
// behind a leading ellipsis, so that the operator sees that characters are
// hidden and where typing goes.
class CS_UI_EXPORT TMaskLabel : public QLabel {
    Q_OBJECT
public:
    explicit TMaskLabel(QWidget* parent = nullptr);
    // What the label shows for its text at its present width and font.
    [[nodiscard]] QString shownText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

}  // namespace cs::host
