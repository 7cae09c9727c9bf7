#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class QHBoxLayout;

// A page of the program's own, laid over one page's view in place of what
// the engine would show: a heading, a few lines of text and some buttons.
// It is a widget, not a document: no script in any page can read it or press
// its buttons, and it needs no renderer to show. Texts are shown as plain
// text, so a host name or error text can never be read as markup.
// It keeps to its view's size and above the engine's own widgets; it goes
// with the view, or when its owner deletes it.
class PageCover : public QFrame
{
    Q_OBJECT

public:
    PageCover(const QString &heading, const QString &text, QWidget *view);

    QString heading() const;
    QString text() const;
    void setText(const QString &text);
    // Buttons are added left to right under the text.
    QPushButton *addButton(const QString &text);

protected:
    // The keyboard goes back to the page, not on to the next control.
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_heading = nullptr;
    QLabel *m_text = nullptr;
    QHBoxLayout *m_buttons = nullptr;
};
