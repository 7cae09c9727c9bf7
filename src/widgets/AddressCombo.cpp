/*
 * An editable address box for a browser window. Its list holds the addresses typed so far, newest
 * first, loaded from and saved to the user store through TypedUrls. It paints its own frame and
 * site icon, and it shows its own suggestion popup fed by that list and an optional history store.
 * CommitEntry is the path after an address is entered: it may add a protocol, may take the page's
 * address or name from the browser host, puts the text at the top of the list, saves the list and
 * decides on the favicon. The host hooks in through OnUpdateText, OnUpdateRegistry and
 * OnGetFavicon, each of which can veto its step through a bool.
 */
#include "AddressCombo.h"

#include "AddressComboBrowser.h"
#include "AddressNames.h"
#include "CompletionModel.h"
#include "CompletionPopup.h"
#include "TypedUrls.h"
#include "platform/HostDisplay.h"
#include "platform/UserStore.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QUrl>
#include <QWheelEvent>

TCustomAddressCombo::TCustomAddressCombo(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(true);
    // With NoInsert, Enter adds nothing to the list. AddTextToItems does that instead, with its
    // own duplicate check.
    setInsertPolicy(NoInsert);
    setDuplicatesEnabled(true);
    setMaxVisibleItems(8);
    resize(145, 22);
    setFrame(false);
    setLayoutDirection(Qt::LeftToRight);
    // The background for https addresses starts as the palette's tooltip colour.
    SecureSiteBG = QApplication::palette().color(QPalette::ToolTipBase);
    // The box's own change handling replaces the edit's: leaving the box
    // chooses nothing, and Enter is the box's to handle.
    disconnect(lineEdit(), &QLineEdit::editingFinished, this, nullptr);
    disconnect(lineEdit(), &QLineEdit::returnPressed, this, nullptr);
    // Suggestions are the box's own: the combo's default completer would
    // complete inline from the list as well, over the same keystrokes.
    setCompleter(nullptr);
    // Events of the edit, the list and the list's viewport go to this object's event filter first.
    lineEdit()->installEventFilter(this);
    view()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    // Row icons skip the favicon, which is the current page's and not each row's. The second
    // callback records the icon of the highlighted row.
    setItemDelegate(new AddressComboLook::ItemDelegate([this](const QString &text) { return IconIndexFor(text, true); },
                                                       [this](const AddressIcon &icon) { m_highlightedIcon = icon; },
                                                       this));
    connect(this, &QComboBox::activated, this, &TCustomAddressCombo::listChosen);
    connect(lineEdit(), &QLineEdit::textEdited, this, &TCustomAddressCombo::textTyped);
    // textChanged also fires when code sets the text, so the icon follows every change, while
    // textEdited covers typing only.
    connect(lineEdit(), &QLineEdit::textChanged, this, &TCustomAddressCombo::showIconOf);

    // The model starts without history; SetHistoryStore rebuilds it with one. Typed addresses are
    // read live from the list through Items().
    m_completionModel = new CompletionModel(nullptr, this);
    m_completionModel->setTypedUrls([this] { return Items(); });
    m_completion = new CompletionPopup(m_completionModel, lineEdit(), this);
    m_completion->onChosen = [this](const QString &url) { chooseCompletion(url); };
    m_completion->onDeleteTyped = [this](const QString &url) { RemoveTypedUrl(url); };
    ApplyThemeColors();
}

TCustomAddressCombo::~TCustomAddressCombo()
{
    delete m_completion;
}

QString TCustomAddressCombo::About() const
{
    return QStringLiteral("Address box of Browser Tavex");
}

// Records the normal background here, which UpdateSecureSiteColor restores for addresses that are
// not https. So this must run once the palette is final.
void TCustomAddressCombo::Loaded()
{
    m_normalColor = Color();
    ApplyThemeColors();
    m_loaded = true;
    // None of these may keep the window from opening.
    try {
        UpdateWindowShape();
        LoadTypedUrls();
        if (m_browser)
            TakeTextOnLoad();
    } catch (...) {
    }
}

// The popup is deleted before the model it was built on. Both are rebuilt with the same callbacks
// the constructor gives them.
void TCustomAddressCombo::SetHistoryStore(HistoryStore *history)
{
    delete m_completion;
    delete m_completionModel;
    m_completionModel = new CompletionModel(history, this);
    m_completionModel->setTypedUrls([this] { return Items(); });
    m_completion = new CompletionPopup(m_completionModel, lineEdit(), this);
    m_completion->onChosen = [this](const QString &url) { chooseCompletion(url); };
    m_completion->onDeleteTyped = [this](const QString &url) { RemoveTypedUrl(url); };
}

void TCustomAddressCombo::SetBrowserHost(AddressComboBrowser *browser)
{
    // Cuts every connection from the old host to this box, so its icon changes no longer repaint
    // the box.
    if (m_browser)
        m_browser->disconnect(this);
    m_browser = browser;
    if (m_browser)
        connect(m_browser, &AddressComboBrowser::pageIconChanged, this, [this] { showIconOf(currentText()); });
}

void TCustomAddressCombo::SetHasBorder(bool value)
{
    m_hasBorder = value;
    UpdateWindowShape();
}

void TCustomAddressCombo::SetHasDropDown(bool value)
{
    m_hasDropDown = value;
    UpdateWindowShape();
}

QColor TCustomAddressCombo::Color() const
{
    return lineEdit()->palette().color(QPalette::Base);
}

void TCustomAddressCombo::SetColor(const QColor &color)
{
    QPalette palette = lineEdit()->palette();
    palette.setColor(QPalette::Base, color);
    lineEdit()->setPalette(palette);
    update();
}

void TCustomAddressCombo::SetThemes(TThemes theme)
{
    m_theme = theme;
    ApplyThemeColors();
}

void TCustomAddressCombo::ApplyThemeColors()
{
    const AddressComboLook::ThemeColors colors = AddressComboLook::ThemeColorsFor(m_theme);
    BorderColor = colors.border;
    ArrowColor = colors.arrow;
    ButtonColor = colors.button;
    ButtonPressedColor = colors.buttonPressed;
    update();
}

// Returned in list order, so index 0 is the newest entry, because AddTextToItems inserts at the
// top.
QStringList TCustomAddressCombo::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << itemText(i);
    return items;
}

bool TCustomAddressCombo::ListOpen() const
{
    return view()->isVisible();
}

void TCustomAddressCombo::DeleteSelected()
{
    // Changes only the list in memory; the store sees the change at the next SaveTypedUrls or
    // RemoveTypedUrl.
    if (currentIndex() >= 0)
        removeItem(currentIndex());
}

QString TCustomAddressCombo::GetUrlWithProtocol(const QString &text) const
{
    return AddressNames::GetUrlWithProtocol(text, DefaultProtocol);
}

AddressIcon TCustomAddressCombo::IconIndexFor(const QString &text, bool skipFavicon) const
{
    AddressIcons::Options options;
    // The favicon is used only when all four hold: ShowFavicon is set, the caller does not skip
    // it, FaviconStep allowed it, and a host is set.
    options.useFavicon = ShowFavicon && !skipFavicon && m_faviconAllowed && m_browser;
    if (options.useFavicon)
        options.favicon = m_browser->pageIcon();
    options.useAppIcon = UseAppIcon;
    return AddressIcons::IconIndexFor(text, options);
}

void TCustomAddressCombo::showIconOf(const QString &text)
{
    m_shownIcon = IconIndexFor(text, false);
    update();
}

void TCustomAddressCombo::UpdateSecureSiteColor()
{
    if (!UseSecureSiteBGColor)
        return;
    SetColor(currentText().startsWith(QLatin1String("https")) ? SecureSiteBG : m_normalColor);
}

void TCustomAddressCombo::CommitEntry()
{
    UpdateSecureSiteColor();
    // A single cancel flag serves both steps and is never reset, so a veto in the first step also
    // keeps the second step's text out.
    bool cancel = false;
    if (AddDefaultProtocol) {
        const QString newText = GetUrlWithProtocol(currentText());
        if (OnUpdateText)
            OnUpdateText(this, currentText(), newText, cancel);
        if (!cancel)
            setEditText(newText);
    }
    if (UpdateTextAfterNav && m_browser) {
        // Waits until the host is ready, so the location it reports is the one just navigated to.
        m_browser->waitUntilReady();
        const QString newText = TextAfterNav == TTextAfterNav::anLocationUrl
                                    ? HostDisplay::displayAddress(m_browser->locationUrl())
                                    : m_browser->locationName();
        if (OnUpdateText)
            OnUpdateText(this, currentText(), newText, cancel);
        if (!cancel)
            setEditText(newText);
    }
    AddTextToItems();
    // The list is stored with the new entry, so the last address typed
    // before the program ends is kept too.
    SaveTypedUrls();
    FaviconStep();
}

void TCustomAddressCombo::AddTextToItems()
{
    const QString text = currentText();
    // An exact, case-sensitive match already listed keeps its place rather than moving to the top.
    if (findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
        return;
    // Signals are blocked so that the insert triggers no handler. The edit text is then set again
    // so the typed text stays shown.
    const QSignalBlocker quiet(this);
    insertItem(0, text);
    setEditText(text);
}

void TCustomAddressCombo::SaveTypedUrls()
{
    const QString text = currentText();
    // Saves nothing for blank text or when UpdateItemsToRegistry is off; OnUpdateRegistry can also
    // veto the save.
    if (text.trimmed().isEmpty() || !UpdateItemsToRegistry)
        return;
    bool cancel = false;
    if (OnUpdateRegistry)
        OnUpdateRegistry(this, text, cancel);
    if (cancel)
        return;
    TypedUrls::save(UserStore::user(), Items());
}

void TCustomAddressCombo::LoadTypedUrls()
{
    const QSignalBlocker quiet(this);
    // Index -1 selects no item, and the edit shows the newest address, or nothing when the store
    // holds none.
    clear();
    const QStringList urls = TypedUrls::load(UserStore::user());
    addItems(urls);
    setCurrentIndex(-1);
    setEditText(urls.isEmpty() ? QString() : urls.constFirst());
}

void TCustomAddressCombo::TypedUrlsCleared()
{
    // Empties only the list and keeps the typed text. Completion then runs again so the popup
    // drops typed entries; the store is not touched here.
    const QString text = currentText();
    const QSignalBlocker quiet(this);
    clear();
    setEditText(text);
    m_completionModel->complete(m_completionModel->text());
}

void TCustomAddressCombo::HistoryCleared()
{
    m_completionModel->reindex();
}

void TCustomAddressCombo::RemoveTypedUrl(const QString &url)
{
    const int index = findText(url, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    const QString text = currentText();
    {
        const QSignalBlocker quiet(this);
        removeItem(index);
        setEditText(text);
    }
    // Rewritten whole, so that the address does not stay behind in a value
    // past the new end.
    TypedUrls::replace(UserStore::user(), Items());
}

void TCustomAddressCombo::SetSiteHint()
{
    if (!ShowSiteToolTip || !m_browser)
        return;
    m_browser->waitUntilReady();
    setToolTip(m_browser->locationName());
}

void TCustomAddressCombo::FaviconStep()
{
    // Reset first, so every early return leaves the favicon off.
    m_faviconAllowed = false;
    if (!ShowFavicon || !m_browser)
        return;
    const QUrl url = QUrl::fromUserInput(currentText());
    if (!url.isValid() || url.host().isEmpty())
        return;
    const QString favicon = QStringLiteral("http://") + url.host() + QStringLiteral("/favicon.ico");
    bool cancel = false;
    if (OnGetFavicon)
        OnGetFavicon(this, favicon, currentText(), cancel);
    m_faviconAllowed = !cancel;
    showIconOf(currentText());
}

void TCustomAddressCombo::TakeTextOnLoad()
{
    // tlIELastVisited keeps what LoadTypedUrls just put in the edit, the newest typed address,
    // because Loaded loads the list first. The host must be set, which Loaded checks.
    switch (TextOnLoad) {
    case TTextOnLoad::tlIEHomePage:
        setEditText(m_browser->homePage());
        break;
    case TTextOnLoad::tlBlank:
        setEditText(QStringLiteral("About:Blank"));
        break;
    case TTextOnLoad::tlUserDefine:
        setEditText(TextOnShow);
        break;
    case TTextOnLoad::tlIELastVisited:
        break;
    }
    if (AutoNavigateOnLoad)
        m_browser->navigate(currentText());
}

void TCustomAddressCombo::PositionEdit()
{
    lineEdit()->setGeometry(AddressComboLook::EditRect(size()));
}

void TCustomAddressCombo::UpdateWindowShape()
{
    if (!parentWidget())
        return;
    // The strip is the scroll-bar width plus the frame width, given to WindowShape when there is
    // no drop-down.
    const int strip = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) +
                      style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    if (m_hasDropDown) {
        // With a drop-down the whole rectangle is shown.
        clearMask();
        return;
    }
    repaint();
    setMask(AddressComboLook::WindowShape(rect(), false, strip));
}

void TCustomAddressCombo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Color());
    AddressComboLook::Frame frame;
    frame.client = rect();
    frame.background = Color();
    frame.colors = {BorderColor, ArrowColor, ButtonColor, ButtonPressedColor};
    frame.listOpen = ListOpen();
    frame.buttonWidth = style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, this);
    AddressComboLook::PaintFrame(painter, frame);
    if (!m_shownIcon.icon.isNull())
        m_shownIcon.icon.paint(&painter,
                               QRect(IconLeft, IconTop, AddressComboLook::kIconSize, AddressComboLook::kIconSize));
    // Placing the edit again on every paint keeps it inside the frame after popups and resizes.
    PositionEdit();
}

void TCustomAddressCombo::resizeEvent(QResizeEvent *event)
{
    QComboBox::resizeEvent(event);
    PositionEdit();
    UpdateWindowShape();
}

void TCustomAddressCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    update();
}

void TCustomAddressCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    // The popup stays while the mouse is over it, so a click on a suggestion still lands.
    if (!m_completion->underMouse())
        m_completion->hide();
    update();
}

void TCustomAddressCombo::wheelEvent(QWheelEvent *event)
{
    // Turning the wheel over the box is no choice of an address.
    event->ignore();
}

void TCustomAddressCombo::showPopup()
{
    // Hides the suggestion popup so it and the list never show at the same time.
    m_completion->hide();
    QComboBox::showPopup();
    PositionEdit();
    update();
}

void TCustomAddressCombo::hidePopup()
{
    QComboBox::hidePopup();
    PositionEdit();
    update();
}
