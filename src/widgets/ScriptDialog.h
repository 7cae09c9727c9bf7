#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;

// A page's own alert, confirm or prompt, laid over that page's view only:
// the other pages, the tabs and the window's commands stay in reach, and
// closing the page ends it. A widget of the program's, not a document: the
// page cannot read or press it. The site and message are plain text, cut to a
// bounded length, so a page cannot make them pass for something else.
class ScriptDialog : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Alert, Confirm, Prompt };

    // The most characters of a page's message shown.
    static constexpr int kMaxMessage = 1000;

    // site: who asks, as the user should read it (empty for a local page).
    ScriptDialog(Kind kind, const QString &site, const QString &message, const QString &value, QWidget *view);

    // Adds the choice of answering this page's later dialogs unseen.
    void offerToStop();
    bool offersToStop() const;
    bool stopAsked() const;

    Kind kind() const { return m_kind; }
    QString message() const;
    QString value() const;
    bool isAnswered() const { return m_answered; }
    bool accepted() const { return m_accepted; }

public slots:
    // OK (accept) or Cancel; an alert's only answer is accepting it.
    void answer(bool accept);

signals:
    void answered(bool accepted);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Kind m_kind;
    QLabel *m_message = nullptr;
    QLineEdit *m_value = nullptr;
    QCheckBox *m_stop = nullptr;
    QWidget *m_box = nullptr;
    bool m_answered = false;
    bool m_accepted = false;
};
