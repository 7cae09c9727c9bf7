#include "PageCommands.h"

#include "IdlePages.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "host/BrowserUtilities.h"
#include "host/ClearingActions.h"
#include "host/DocumentProperties.h"
#include "host/EngineCommands.h"
#include "host/EngineError.h"
#include "host/PagePrinting.h"
#include "platform/DefaultBrowser.h"
#include "platform/HostDisplay.h"
#include "platform/Messages.h"
#include "platform/SitePermissions.h"
#include "platform/UserStore.h"
#include "widgets/FindBar.h"
#include "widgets/InternetOptionsDialog.h"
#include "widgets/PropertiesDialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEngineFindTextResult>

using namespace EngineCommand;

namespace {
constexpr qint64 kMiB = 1024 * 1024;

const QString kViewSource = QStringLiteral("view-source:");

QString navigatingSoundKey(const QString &value)
{
    return StoreKeys::NavigatingSound + QLatin1Char('/') + value;
}

PropertiesDialog::Rows propertyRows(const DocumentProperties &p)
{
    const QString size = p.size < 0 ? QObject::tr("Unknown") : QObject::tr("%1 bytes").arg(QLocale().toString(p.size));
    QString connection = QObject::tr("Not encrypted");
    if (p.secure)
        connection = QObject::tr("Encrypted (HTTPS)");
    else if (p.protocol == QLatin1String("file"))
        connection = QObject::tr("Local file");
    return {{QObject::tr("Title:"), p.title},
            {QObject::tr("Address:"), HostDisplay::displayAddress(p.address)},
            {QObject::tr("Type:"), p.type},
            {QObject::tr("Size:"), size},
            {QObject::tr("Protocol:"), p.protocol},
            {QObject::tr("Connection:"), connection},
            {QObject::tr("Modified:"), p.lastModified}};
}

} // namespace

PageCommands::PageCommands(const Controls &controls, Pages &pages, QObject *parent)
    : QObject(parent)
    , m_window(controls.window)
    , m_addressBox(controls.addressBox)
    , m_clearing(controls.clearing)
    , m_pages(pages)
    , m_findBar(new FindBar(controls.window))
{
    if (controls.findBarLayout)
        controls.findBarLayout->insertWidget(controls.findBarIndex, m_findBar);
    connect(m_findBar, &FindBar::findRequested, this, &PageCommands::find);
    connect(m_findBar, &FindBar::closed, this, &PageCommands::endFind);
    connectActions(controls);

    // The proxy the user chose in Internet Options holds from the start.
    const QString proxy = UserStore::user().readString(StoreKeys::InternetSettings, StoreKeys::ProxyServer);
    if (!proxy.isEmpty())
        BrowserUtilities::ApplyProxy(proxy);
}

PageCommands::~PageCommands() = default;

void PageCommands::connectActions(const Controls &c)
{
    const auto on = [this](const QList<QAction *> &actions, auto command) {
        for (QAction *action : actions)
            connect(action, &QAction::triggered, this, Messages::guarded(m_window, command));
    };
    on(c.zoom50, [this] { Zoom(QStringLiteral("0.5")); });
    on(c.zoom100, [this] { Zoom(QStringLiteral("1")); });
    on(c.zoom200, [this] { Zoom(QStringLiteral("2")); });
    for (QAction *action : c.textSizes)
        connect(action, &QAction::triggered, this, Messages::guarded(m_window, [this, action] {
                    bool tagged = false;
                    const int tag = action->data().toInt(&tagged);
                    if (tagged)
                        TextSize(tag);
                }));
    on(c.print, [this] { Print(); });
    on(c.printPreview, [this] { PrintPreview(); });
    on(c.pageSetup, [this] { PageSetup(); });
    on(c.properties, [this] { Properties(); });
    on(c.viewSource, [this] { ExecBrowserCommand(ViewSource); });
    on(c.internetOptions, [this] { ExecBrowserCommand(InternetOptions); });
    on(c.find, [this] { ExecBrowserCommand(Find); });
    on(c.cut, [this] { Cut(); });
    on(c.copy, [this] { Copy(); });
    on(c.paste, [this] { Paste(); });
    on(c.selectAll, [this] { SelectAll(); });
    on(c.del, [this] { Delete(); });
    on(c.undo, [this] { Undo(); });
}

QPrinter &PageCommands::printer()
{
    // Made on first use: asking the print system for its printers is not
    // worth a slower start.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

bool PageCommands::hasDocument(const TBrowserHost *engine) const
{
    // An engine that was never sent anywhere has no document yet.
    return engine && !engine->LocationURL().isEmpty();
}

TBrowserHost &PageCommands::documentEngine() const
{
    TBrowserHost *engine = m_pages.ActiveEngine();
    if (!hasDocument(engine))
        throw EngineError(tr("The page shows no document."));
    return *engine;
}

void PageCommands::ExecBrowserCommand(int command)
{
    if (!hasDocument(m_pages.ActiveEngine()))
        return;
    try {
        switch (command) {
        case Find:
            showFindBar();
            break;
        case ViewSource:
            showSource();
            break;
        case InternetOptions:
            showInternetOptions();
            break;
        default:
            break;
        }
    } catch (...) {
        // The browser command group answers nothing, failures included.
    }
}

void PageCommands::Zoom(const QString &value)
{
    TBrowserHost &engine = documentEngine();
    // The value is one of a few fixed strings; quoted all the same.
    const QString script = QStringLiteral("(function (value) {"
                                          "  if (!document.body) return 'no body';"
                                          "  document.body.style.zoom = value;"
                                          "  return 'set';"
                                          "})(%1)")
                               .arg(QLatin1Char('"') + QString(value).remove(QLatin1Char('"')) + QLatin1Char('"'));
    QPointer<QWidget> window = m_window;
    engine.page()->runJavaScript(script, [window](const QVariant &answer) {
        if (answer.toString() == QLatin1String("set") || !window)
            return;
        const QString problem = answer.toString() == QLatin1String("no body") ? tr("The document has no body to zoom.")
                                                                              : tr("The document could not be zoomed.");
        // Shown once the engine's answer has been handed over.
        QMetaObject::invokeMethod(
            window, [window, problem] { Messages::error(window, problem); }, Qt::QueuedConnection);
    });
}

void PageCommands::TextSize(int tag)
{
    const int level = kTextSizeMax - tag;
    if (level < kTextSizeMin || level > kTextSizeMax)
        return;
    TBrowserHost *engine = m_pages.ActiveEngine();
    if (!engine)
        throw EngineError(tr("There is no page to size the text of."));
    engine->ExecWB(OLECMDID_ZOOM, OLECMDEXECOPT_DONTPROMPTUSER, level);
}

void PageCommands::Print()
{
    QPointer<TBrowserHost> engine = &documentEngine();
    QPrintDialog dialog(&printer(), m_window);
    if (dialog.exec() != QDialog::Accepted || !engine)
        return;
    // A PDF file is the engine's own PDF, text and all; a printer gets the
    // pages drawn.
    if (PagePrinting::writesPdfFile(printer()))
        PagePrinting::writePdf(*engine, printer().outputFileName(), printer().pageLayout());
    else
        PagePrinting::paint(*engine, printer());
}

void PageCommands::PrintPreview()
{
    QPointer<TBrowserHost> engine = &documentEngine();
    QPrintPreviewDialog preview(&printer(), m_window);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, engine](QPrinter *printer) {
        Messages::runGuarded(m_window, [&] {
            if (!engine)
                throw EngineError(tr("The page was closed."));
            PagePrinting::paint(*engine, *printer);
        });
    });
    preview.exec();
}

void PageCommands::PageSetup()
{
    try {
        QPageSetupDialog dialog(&printer(), m_window);
        dialog.exec();
    } catch (...) {
        // Page Setup shows no error.
    }
}

void PageCommands::Properties()
{
    QPointer<QWidget> window = m_window;
    DocumentProperties::read(documentEngine(), [window](const DocumentProperties &p, const QString &error) {
        if (!window)
            return;
        // A modal dialog waits for the engine's answer to be handed over.
        QMetaObject::invokeMethod(
            window,
            [window, p, error] {
                if (!error.isEmpty()) {
                    Messages::error(window, error);
                    return;
                }
                PropertiesDialog dialog(propertyRows(p), window);
                dialog.exec();
            },
            Qt::QueuedConnection);
    });
}

PageCommands::EditTarget PageCommands::editTarget() const
{
    const QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return EditTarget::None;
    // The page is asked first. Its focus is on the engine's rendering child.
    if (const TBrowserHost *engine = m_pages.ActiveEngine();
        engine && (focus == engine || engine->isAncestorOf(focus) || focus == engine->focusProxy()))
        return EditTarget::Page;
    if (m_addressBox && (focus == m_addressBox || m_addressBox->isAncestorOf(focus)))
        return EditTarget::AddressBox;
    return EditTarget::None;
}

void PageCommands::editCommand(int engineCommand, void (*boxCommand)(QLineEdit *), bool swallowEngineErrors)
{
    switch (editTarget()) {
    case EditTarget::Page:
        try {
            m_pages.ActiveEngine()->ExecWB(engineCommand, OLECMDEXECOPT_DODEFAULT);
        } catch (...) {
            if (!swallowEngineErrors)
                throw;
        }
        break;
    case EditTarget::AddressBox:
        boxCommand(m_addressBox->lineEdit());
        break;
    case EditTarget::None:
        break;
    }
}

// The document's own cut, copy and paste answer nothing, failures included;
// select all reports them.
void PageCommands::Cut()
{
    editCommand(
        OLECMDID_CUT, [](QLineEdit *box) { box->cut(); }, true);
}

void PageCommands::Copy()
{
    editCommand(
        OLECMDID_COPY, [](QLineEdit *box) { box->copy(); }, true);
}

void PageCommands::Paste()
{
    editCommand(
        OLECMDID_PASTE, [](QLineEdit *box) { box->paste(); }, true);
}

void PageCommands::SelectAll()
{
    editCommand(
        OLECMDID_SELECTALL, [](QLineEdit *box) { box->selectAll(); }, false);
}

// Delete and Undo go to whatever has the focus: the address box does its
// own, anything else is the page's.
void PageCommands::Delete()
{
    if (editTarget() == EditTarget::AddressBox) {
        m_addressBox->lineEdit()->del();
        return;
    }
    if (TBrowserHost *engine = m_pages.ActiveEngine())
        engine->ExecWB(OLECMDID_DELETE, OLECMDEXECOPT_DODEFAULT);
}

void PageCommands::Undo()
{
    if (editTarget() == EditTarget::AddressBox) {
        m_addressBox->lineEdit()->undo();
        return;
    }
    if (TBrowserHost *engine = m_pages.ActiveEngine())
        engine->ExecWB(OLECMDID_UNDO, OLECMDEXECOPT_DODEFAULT);
}

void PageCommands::showFindBar()
{
    m_findBar->open();
    if (!m_findBar->text().isEmpty())
        find(m_findBar->text(), false, m_findBar->matchCase());
}

void PageCommands::find(const QString &text, bool backward, bool matchCase)
{
    TBrowserHost *engine = m_pages.ActiveEngine();
    if (m_searched && m_searched != engine)
        m_searched->page()->findText(QString());
    if (!hasDocument(engine))
        return;
    // The engine goes on with its search when only the case changes: it
    // is ended so that a new one starts.
    if (m_searched == engine && matchCase != m_searchedMatchCase)
        engine->page()->findText(QString());
    m_searched = engine;
    m_searchedMatchCase = matchCase;
    QWebEnginePage::FindFlags flags;
    if (backward)
        flags |= QWebEnginePage::FindBackward;
    if (matchCase)
        flags |= QWebEnginePage::FindCaseSensitively;
    QPointer<FindBar> bar = m_findBar;
    engine->page()->findText(text, flags, [bar, text](const QWebEngineFindTextResult &result) {
        // An answer for words the bar no longer holds is stale.
        if (bar && bar->text() == text)
            bar->showResult(result.activeMatch(), result.numberOfMatches());
    });
}

void PageCommands::endFind()
{
    if (m_searched)
        m_searched->page()->findText(QString());
    m_searched = nullptr;
    if (TBrowserHost *engine = m_pages.ActiveEngine())
        engine->setFocus(Qt::OtherFocusReason);
}

void PageCommands::showSource()
{
    QString address = m_pages.ActiveEngine()->LocationURL();
    if (!address.startsWith(kViewSource, Qt::CaseInsensitive))
        address.prepend(kViewSource);
    m_pages.NewPage();
    m_pages.ActiveEngine()->Navigate(address);
    m_pages.PageAt(m_pages.ActiveTabIndex())->Title = address;
    m_pages.RebuildTabs();
}

void PageCommands::showInternetOptions()
{
    UserStore &store = UserStore::user();
    InternetOptionsDialog::Values values;
    values.startPage = store.readString(StoreKeys::Main, StoreKeys::StartPage, StoreKeys::DefaultStartPage);
    values.searchPage = store.readString(StoreKeys::Main, StoreKeys::SearchPage, StoreKeys::DefaultSearchPage);
    values.proxy = store.readString(StoreKeys::InternetSettings, StoreKeys::ProxyServer);
    values.navigatingSound = !store.hasKey(navigatingSoundKey(StoreKeys::SavedSound));
    values.restoreLastPages = store.readString(StoreKeys::Main, StoreKeys::RestorePagesAtStart) == QLatin1String("1");
    const IdlePages::Options idle = IdlePages::optionsFromStore(store);
    values.liveHiddenPages = idle.liveHiddenPages;
    values.memoryBudgetMiB = int(idle.memoryBudget / kMiB);

    InternetOptionsDialog dialog(values, m_window);
    // The same clearing commands as Browser Options: whatever keeps a copy
    // (the address box's list, its suggestions) forgets it too.
    if (ClearingActions *clearing = m_clearing) {
        connect(&dialog, &InternetOptionsDialog::clearCacheRequested, clearing->clearCache(), &QAction::trigger);
        connect(&dialog, &InternetOptionsDialog::clearHistoryRequested, clearing->clearHistory(), &QAction::trigger);
        connect(&dialog, &InternetOptionsDialog::clearTypedAddressesRequested, clearing->clearTypedUrls(),
                &QAction::trigger);
    }
    connect(&dialog, &InternetOptionsDialog::clearSitePermissionsRequested, &dialog,
            [] { SitePermissions(UserStore::user()).forgetAll(); });
    dialog.showDefaultBrowser(DefaultBrowser::isDefault());
    connect(&dialog, &InternetOptionsDialog::makeDefaultBrowserRequested, &dialog, [&dialog] {
        const QString problem = DefaultBrowser::makeDefault(QCoreApplication::applicationFilePath());
        if (!problem.isEmpty())
            Messages::show(&dialog, QStringLiteral("Browser Tavex could not be made the default browser: ") + problem);
        dialog.showDefaultBrowser(DefaultBrowser::isDefault());
    });
    if (dialog.exec() != QDialog::Accepted)
        return;

    const InternetOptionsDialog::Values chosen = dialog.values();
    store.writeString(StoreKeys::Main, StoreKeys::StartPage, chosen.startPage);
    store.writeString(StoreKeys::Main, StoreKeys::SearchPage, chosen.searchPage);
    if (chosen.proxy != values.proxy) {
        store.writeString(StoreKeys::InternetSettings, StoreKeys::ProxyServer, chosen.proxy);
        BrowserUtilities::ApplyProxy(chosen.proxy);
    }
    if (chosen.navigatingSound != values.navigatingSound)
        setNavigatingSound(chosen.navigatingSound);
    if (chosen.restoreLastPages != values.restoreLastPages)
        store.writeString(StoreKeys::Main, StoreKeys::RestorePagesAtStart,
                          chosen.restoreLastPages ? QStringLiteral("1") : QStringLiteral("0"));
    if (chosen.liveHiddenPages != values.liveHiddenPages || chosen.memoryBudgetMiB != values.memoryBudgetMiB) {
        store.writeStrings(StoreKeys::Main, {{StoreKeys::LiveHiddenPages, QString::number(chosen.liveHiddenPages)},
                                             {StoreKeys::MemoryBudget, QString::number(chosen.memoryBudgetMiB)}});
        emit hiddenPageLimitsChanged();
    }
}

void PageCommands::setNavigatingSound(bool on)
{
    // The sound is off while its setting is kept aside; with no sound set,
    // an empty key aside still records the choice.
    UserStore &store = UserStore::user();
    const QString current = navigatingSoundKey(StoreKeys::CurrentSound);
    const QString saved = navigatingSoundKey(StoreKeys::SavedSound);
    BrowserUtilities::SetNavigatingSound(!on);
    if (!on && !store.hasKey(saved))
        store.createKey(saved);
    if (on && store.hasKey(saved) && store.hasKey(current))
        store.deleteKey(saved);
}
