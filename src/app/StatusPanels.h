#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// The status bar's five fixed panels: 0 the engine's status text, 3 the page
// size; the others stay empty.
class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kCount = 5;

    explicit StatusPanels(QWidget *parent = nullptr);

    QLabel *panel(int index) const { return m_panels[size_t(index)]; }
    QString text(int index) const;
    void setText(int index, const QString &text);

private:
    std::array<QLabel *, kCount> m_panels{};
};
