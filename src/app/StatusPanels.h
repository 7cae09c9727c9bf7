#pragma once

#include <QStatusBar>

#include <array>

class QLabel;

// The status bar's five panels, side by side at their own widths: 0 the
// engine's status text, 3 the page size; the others stay empty. Panels are
// placed by width alone, so a narrow window cuts the last ones off instead
// of growing to hold them.
class StatusPanels : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int kCount = 5;

    explicit StatusPanels(QWidget *parent = nullptr);

    QLabel *panel(int index) const { return m_panels[size_t(index)]; }
    QString text(int index) const;
    void setText(int index, const QString &text);
    void setPanelWidth(int index, int width);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePanels();

    QWidget *m_strip = nullptr;
    std::array<QLabel *, kCount> m_panels{};
};
