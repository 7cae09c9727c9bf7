// The address box's keys and mouse: the list's own keys while it is open,
// Enter, Down and Up while it is closed, choosing with the mouse, and typing.
#include "AddressCombo.h"
#include "AddressComboBrowser.h"
#include "CompletionPopup.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {
constexpr int kLastRow = 24;

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}
} // namespace

bool TCustomAddressCombo::eventFilter(QObject *watched, QEvent *event)
{
    const bool fromList = watched == view() || watched == view()->viewport();
    if (event->type() == QEvent::ShortcutOverride && fromList) {
        // The list's own container would take these as shortcuts, choose the
        // highlighted entry and close; they are the box's keys.
        auto *key = static_cast<QKeyEvent *>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        if (isEnter(key) || key->key() == Qt::Key_Escape || key->key() == Qt::Key_F4 ||
            (alt && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up))) {
            key->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && (watched == lineEdit() || fromList)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handleKey(key))
            return true;
        // With the list open the keys come to it: what types goes to the edit field.
        if (fromList && !key->text().isEmpty() && key->text().at(0).isPrint()) {
            lineEdit()->event(event);
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick && (watched == lineEdit() || fromList)) {
        if (OnDblClick)
            OnDblClick(this);
        if (fromList)
            listDoubleClicked();
        makeEditWritable();
        return fromList;
    }
    return QComboBox::eventFilter(watched, event);
}

void TCustomAddressCombo::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QComboBox::keyPressEvent(event);
}

bool TCustomAddressCombo::handleKey(QKeyEvent *event)
{
    // The owner sees every key first, as pressed.
    if (OnKeyDown)
        OnKeyDown(this, event);
    if (m_completion->handleKey(event))
        return true;
    return ListOpen() ? handleKeyListOpen(event) : handleKeyListClosed(event);
}

bool TCustomAddressCombo::handleKeyListOpen(QKeyEvent *event)
{
    const bool alt = event->modifiers() & Qt::AltModifier;
    const int highlighted = view()->currentIndex().isValid() ? view()->currentIndex().row() : -1;
    if (isEnter(event)) {
        enterInOpenList();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        hidePopup();
        makeEditWritable();
        return true;
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (alt) {
            hidePopup();
            makeEditWritable();
        } else if (event->key() == Qt::Key_Down && highlighted < kLastRow && highlighted + 1 < count()) {
            highlight(highlighted + 1);
        } else if (event->key() == Qt::Key_Up && highlighted > 0) {
            highlight(highlighted - 1);
        }
        return true;
    default:
        return false;
    }
}

bool TCustomAddressCombo::handleKeyListClosed(QKeyEvent *event)
{
    if (isEnter(event)) {
        enterInClosedList();
        return true;
    }
    switch (event->key()) {
    case Qt::Key_Down:
        lineEdit()->setReadOnly(true);
        lineEdit()->deselect();
        showPopup();
        return true;
    case Qt::Key_Up:
    // The combo would step through the list with these and report each
    // step as a choice: the owner would go to every address passed.
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

void TCustomAddressCombo::highlight(int row)
{
    view()->setCurrentIndex(model()->index(row, modelColumn()));
    m_highlightedIcon = IconIndexFor(itemText(row), true);
    // The list shows the highlighted entry in the edit field, without
    // choosing it.
    lineEdit()->setText(itemText(row));
    lineEdit()->deselect();
    showHighlightedIcon();
}

void TCustomAddressCombo::enterInOpenList()
{
    const int highlighted = view()->currentIndex().isValid() ? view()->currentIndex().row() : -1;
    if (highlighted < 0) {
        // Nothing highlighted: Enter means the text as it stands.
        hidePopup();
        makeEditWritable();
        enterInClosedList();
        return;
    }
    const QString text = itemText(highlighted);
    {
        const QSignalBlocker quiet(this);
        removeItem(highlighted);
        insertItem(0, text);
        hidePopup();
        setCurrentIndex(0);
        setEditText(itemText(0));
    }
    makeEditWritable();
    CommitEntry();
    SetSiteHint();
    if (OnUrlSelected)
        OnUrlSelected(this, currentText());
    if (AutoNavigateOnEnterKey && m_browser)
        m_browser->navigate(currentText());
    showHighlightedIcon();
}

void TCustomAddressCombo::enterInClosedList()
{
    if (currentText().isEmpty())
        return;
    CommitEntry();
    if (OnUrlSelected)
        OnUrlSelected(this, currentText());
    if (AutoNavigateOnEnterKey && m_browser)
        m_browser->navigate(currentText());
    SetSiteHint();
}

void TCustomAddressCombo::listChosen(int index)
{
    m_highlightedIcon = IconIndexFor(itemText(index), true);
    // Only the list (a click in it) chooses: keys that would are the box's own.
    if (OnClick)
        OnClick(this);
    showHighlightedIcon();
    if (OnUrlSelected)
        OnUrlSelected(this, currentText());
    makeEditWritable();
}

void TCustomAddressCombo::listDoubleClicked()
{
    showHighlightedIcon();
    CommitEntry();
    if (AutoNavigateOnDblClk && m_browser)
        m_browser->navigate(currentText());
    SetSiteHint();
    FaviconStep();
}

void TCustomAddressCombo::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (OnDblClick)
        OnDblClick(this);
    makeEditWritable();
    QComboBox::mouseDoubleClickEvent(event);
}

void TCustomAddressCombo::makeEditWritable()
{
    lineEdit()->setReadOnly(false);
    lineEdit()->selectAll();
}

void TCustomAddressCombo::showHighlightedIcon()
{
    m_shownIcon = m_highlightedIcon;
    update(QRect(4, 3, AddressComboLook::kIconSize, AddressComboLook::kIconSize));
}

void TCustomAddressCombo::textTyped(const QString &text)
{
    if (ListOpen())
        hidePopup();
    showIconOf(text);
    const bool grew =
        text.size() > m_lastTyped.size() && text.startsWith(m_lastTyped) && lineEdit()->cursorPosition() == text.size();
    m_lastTyped = text;
    m_completion->typed(text, grew);
}

void TCustomAddressCombo::chooseCompletion(const QString &url)
{
    setEditText(url);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    handleKey(&enter);
}
