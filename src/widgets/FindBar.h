#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

// A bar for searching the text of a page: the words, next and previous,
// match case, and how many matches there are. It only asks; whoever owns
// it searches and reports back with showResult().
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QWidget *parent = nullptr);

    // Shows the bar with its words selected, ready for typing.
    void open();
    QString text() const;
    bool matchCase() const;

    // activeMatch counts from 1; 0 matches shows that there are none.
    void showResult(int activeMatch, int numberOfMatches);
    QString resultText() const;

    QLineEdit *edit() const { return m_edit; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }

signals:
    // Search for text: forward from the current match, or backward.
    void findRequested(const QString &text, bool backward, bool matchCase);
    // The bar was closed: highlighting should go.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void request(bool backward);
    void close();

    QLineEdit *m_edit = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QLabel *m_result = nullptr;
};
