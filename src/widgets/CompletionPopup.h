#pragma once

#include <QListView>

#include <functional>

class CompletionModel;
class QKeyEvent;
class QLineEdit;

// The list of suggestions under the address box while the user types. It
// never takes the keyboard: the box hands it the keys that move in it.
class CompletionPopup : public QListView
{
    Q_OBJECT

public:
    CompletionPopup(CompletionModel *model, QLineEdit *edit, QWidget *anchor);

    CompletionModel *completionModel() const { return m_model; }

    // The user changed the text to text; grew: by typing at its end, so the
    // best match may complete it inline.
    void typed(const QString &text, bool grew);
    // Shows the rows there are under the box, or hides an empty list.
    void showRows();

    // A key typed into the box while the list is shown: Down and Up move in
    // it, Esc closes it, Delete removes a typed address. True when the key
    // is used up; Enter closes the list and is left to the box.
    bool handleKey(QKeyEvent *event);

    // A row was clicked: its address is the text, to be opened as by Enter.
    std::function<void(const QString &url)> onChosen;
    // Delete on a typed address's row.
    std::function<void(const QString &url)> onDeleteTyped;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void select(int row);

    CompletionModel *m_model;
    QLineEdit *m_edit;
    QWidget *m_anchor;
    QString m_typed; // the text as the user typed it, before any row was selected
};
