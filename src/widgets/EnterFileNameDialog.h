#pragma once

#include <QDialog>

#include <optional>

class QLineEdit;

// "Enter file name": one line of text, preset and fully selected, with OK
// and Cancel.
class EnterFileNameDialog : public QDialog
{
    Q_OBJECT

public:
    explicit EnterFileNameDialog(QWidget *parent = nullptr);

    // Shows the dialog with text preset; the entered text, or nothing when cancelled.
    std::optional<QString> ask(const QString &text);
    QLineEdit *edit() const { return m_edit; }

private:
    QLineEdit *m_edit = nullptr;
};
