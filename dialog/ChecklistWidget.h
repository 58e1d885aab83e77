#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace cs::dialog {

// The checklist of the policy's rules as the form shows it: a grid of two
// columns, each rule with a tick or a cross drawn (no glyph a font may lack)
// and its text. It only shows what it is given.
class TChecklist : public QWidget {
    Q_OBJECT
public:
    struct Line {
        QString text;
        bool met = false;
        bool operator==(const Line&) const = default;
    };
    static constexpr int kColumns = 2;
    static constexpr int kRows = 3;

    explicit TChecklist(QWidget* parent = nullptr);
    // Replaces the lines; no lines hide the checklist.
    void setLines(std::vector<Line> lines);
    [[nodiscard]] const std::vector<Line>& lines() const noexcept { return lines_; }
    // Where line i stands, and where its text goes.
    [[nodiscard]] QRect cell(int i) const;
    [[nodiscard]] QRect textRect(int i) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<Line> lines_;
};

}  // namespace cs::dialog
