#include "StatusPanels.h"

#include <QLabel>

StatusPanels::StatusPanels(QWidget *parent)
    : QStatusBar(parent)
{
    static constexpr std::array<int, kCount> kWidths = {500, 50, 50, 70, 50};
    setSizeGripEnabled(true);
    for (int i = 0; i < kCount; ++i) {
        auto *label = new QLabel(this);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setFixedWidth(kWidths[size_t(i)]);
        label->setTextFormat(Qt::PlainText);
        if (i == 1)
            label->setAlignment(Qt::AlignCenter);
        addWidget(label);
        m_panels[size_t(i)] = label;
    }
}

QString StatusPanels::text(int index) const
{
    return m_panels[size_t(index)]->text();
}

void StatusPanels::setText(int index, const QString &text)
{
    m_panels[size_t(index)]->setText(text);
}
