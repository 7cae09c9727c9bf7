#pragma once

#include <QFrame>

#include <functional>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A bar over the pages that tells the user something without stopping
// them: a message, a few buttons, perhaps a check box, and a close button.
// Any button, the close button or Esc closes the bar, which then deletes
// itself; the buttons' own clicked() signals say which was chosen.
class NoticeBar : public QFrame
{
    Q_OBJECT

public:
    explicit NoticeBar(const QString &text, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Buttons are added left to right after the message.
    QPushButton *addButton(const QString &text);
    QCheckBox *addCheckBox(const QString &text);

public slots:
    // Closes the bar without a choice: dismissed(), then finished().
    void dismiss();

signals:
    // Closed by the close button, Esc or dismiss(), not by one of its buttons.
    void dismissed();
    // Closed, whichever way.
    void finished();

signals:
    // The bar is going while the keyboard was in it.
    void focusReleased();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void finish();

    QLabel *m_text = nullptr;
    QHBoxLayout *m_choices = nullptr;
    bool m_finished = false;
};

// The column of notice bars above the page area; hidden while it shows none.
// It never takes more than kMostShareOfParent percent of its parent's
// height: past that, the bars scroll.
class NoticeArea : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMostShareOfParent = 30;

    explicit NoticeArea(QWidget *parent = nullptr);

    // Shows bar at the bottom of the column; the area owns it from now on.
    void add(NoticeBar *bar);
    QList<NoticeBar *> bars() const;
    // Where the keyboard goes when a bar that had it goes: the page.
    void setFocusReturn(std::function<void()> giveFocus) { m_giveFocus = std::move(giveFocus); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A bar hidden or shown by its owner (a page's bar while another page is
    // in front) counts at once; the parent's height bounds the area's.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateVisibility();
    int mostHeight() const;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_column = nullptr;
    QVBoxLayout *m_layout = nullptr;
    std::function<void()> m_giveFocus;
};
