/*
 * Shows the model's suggestions in a frameless window under the anchor while typing stays in the
 * line edit. typed() refills the model, places the list and may fill in the rest of the best
 * address inline. handleKey() gets the keys the edit passes on and moves a selection whose address
 * replaces the edit's text, while m_typed keeps the user's own text so it can come back. A click
 * chooses a row through onChosen, and a finished history index shows an open list again.
 */
#include "CompletionPopup.h"

#include "CompletionModel.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>

// Built without a parent, so it is a top-level window; it is deleted later when the anchor is
// destroyed.
CompletionPopup::CompletionPopup(CompletionModel *model, QLineEdit *edit, QWidget *anchor)
    : QListView(nullptr)
    , m_model(model)
    , m_edit(edit)
    , m_anchor(anchor)
{
    // A window of its own that neither takes the focus nor grabs the
    // keyboard, so typing goes on in the box.
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    setSelectionMode(SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setModel(model);
    connect(anchor, &QObject::destroyed, this, &QObject::deleteLater);
    // The rows for the current text change when the index becomes ready, so an open list is placed
    // and sized again; a hidden one stays hidden.
    connect(model, &CompletionModel::indexed, this, [this] {
        if (isVisible())
            showRows();
    });
}

void CompletionPopup::typed(const QString &text, bool grew)
{
    m_typed = text;
    m_model->complete(text);
    // Shown first: the window system's answer to a new window may move the
    // focus and take the edit's selection with it.
    showRows();
    if (grew) {
        const QString completed = m_model->inlineCompletion(text);
        if (completed.size() > text.size()) {
            // The added tail is selected, so the next key typed replaces it. Example: typing "exa"
            // with a best address of "example.com" sets the text to "example.com" and selects 8
            // characters from position 3.
            m_edit->setText(completed);
            m_edit->setSelection(int(text.size()), int(completed.size() - text.size()));
        }
    }
}

void CompletionPopup::showRows()
{
    const int rows = m_model->rowCount();
    // An empty list or a hidden address box hides the popup instead of showing it.
    if (rows == 0 || !m_anchor->isVisible()) {
        hide();
        return;
    }
    // No row starts selected, so the first Down picks row 0 and the edit keeps the typed text.
    clearSelection();
    setCurrentIndex({});
    const int rowHeight = std::max(sizeHintForRow(0), 16);
    // Each row is at least 16 pixels, and the list is never more than kDefaultLimit rows tall, so
    // longer lists scroll. Example: 3 rows of 20 pixels with a 1-pixel frame give 62.
    const int height = rowHeight * std::min(rows, CompletionModel::kDefaultLimit) + 2 * frameWidth();
    const QPoint below = m_anchor->mapToGlobal(QPoint(0, m_anchor->height()));
    setGeometry(QRect(below, QSize(m_anchor->width(), height)));
    show();
    raise();
}

void CompletionPopup::select(int row)
{
    if (row < 0) {
        clearSelection();
        setCurrentIndex({});
        // Going past either end leaves the list and brings back the text as typed.
        m_edit->setText(m_typed);
        return;
    }
    const QModelIndex index = m_model->index(row);
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    m_edit->setText(index.data(CompletionModel::UrlRole).toString());
}

bool CompletionPopup::handleKey(QKeyEvent *event)
{
    if (!isVisible())
        return false;
    const int rows = m_model->rowCount();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Down:
        // Alt+Down is not used here and is left to the box.
        if (event->modifiers() & Qt::AltModifier)
            return false;
        // The selection wraps through the typed text. With 3 rows, Down goes -1, 0, 1, 2, -1, and
        // Up from -1 goes to row 2.
        select(current + 1 < rows ? current + 1 : -1);
        return true;
    case Qt::Key_Up:
        if (event->modifiers() & Qt::AltModifier)
            return false;
        select(current < 0 ? rows - 1 : current - 1);
        return true;
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Delete:
        // Delete on a history row, or with no row chosen, is left to the box so it deletes
        // characters.
        if (current < 0 || !currentIndex().data(CompletionModel::TypedRole).toBool())
            return false;
        if (onDeleteTyped)
            onDeleteTyped(currentIndex().data(CompletionModel::UrlRole).toString());
        // The list is refilled from the typed text so the removed address leaves it, and the edit
        // shows that text again.
        m_model->complete(m_typed);
        m_edit->setText(m_typed);
        showRows();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        hide();
        // Returning false lets the box act on Enter with whatever address the selection put in it.
        return false;
    default:
        return false;
    }
}

void CompletionPopup::mouseReleaseEvent(QMouseEvent *event)
{
    // The row is taken before the base class handles the release.
    const QModelIndex index = indexAt(event->position().toPoint());
    QListView::mouseReleaseEvent(event);
    if (!index.isValid())
        return;
    const QString url = index.data(CompletionModel::UrlRole).toString();
    hide();
    m_edit->setText(url);
    if (onChosen)
        onChosen(url);
}
