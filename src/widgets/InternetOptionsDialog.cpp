#include "InternetOptionsDialog.h"

#include "platform/Messages.h"
#include "platform/UserStore.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

InternetOptionsDialog::InternetOptionsDialog(const Values &values, QWidget *parent)
    : QDialog(parent)
    , m_startPage(new QLineEdit(values.startPage, this))
    , m_searchPage(new QLineEdit(values.searchPage, this))
    , m_proxy(new QLineEdit(values.proxy, this))
    , m_sound(new QCheckBox(tr("Play a sound when navigating"), this))
    , m_restoreLastPages(new QCheckBox(tr("&Restore the last pages at start"), this))
    , m_liveHiddenPages(new QSpinBox(this))
    , m_memoryBudget(new QSpinBox(this))
    , m_clearCache(new QPushButton(tr("Clear &Cache"), this))
    , m_clearHistory(new QPushButton(tr("Clear &History"), this))
    , m_clearTyped(new QPushButton(tr("Clear &Typed Addresses"), this))
    , m_clearPermissions(new QPushButton(tr("Clear Site &Permissions"), this))
{
    setWindowTitle(tr("Internet Options"));
    m_proxy->setPlaceholderText(tr("host:port, empty for a direct connection"));
    m_sound->setChecked(values.navigatingSound);
    m_restoreLastPages->setChecked(values.restoreLastPages);
    m_liveHiddenPages->setRange(0, StoreKeys::MostLiveHiddenPages);
    m_liveHiddenPages->setValue(values.liveHiddenPages);
    m_liveHiddenPages->setToolTip(tr("Hidden pages beyond this number are unloaded, least recently shown first, "
                                     "once they have been hidden for a while; they reload when selected"));
    m_memoryBudget->setRange(0, StoreKeys::MostMemoryBudgetMiB);
    m_memoryBudget->setSingleStep(64);
    m_memoryBudget->setSuffix(tr(" MiB"));
    m_memoryBudget->setSpecialValueText(tr("No limit"));
    m_memoryBudget->setValue(values.memoryBudgetMiB);
    m_memoryBudget->setToolTip(tr("While the program holds more memory than this, hidden pages are unloaded even "
                                  "below the number above"));

    auto *form = new QFormLayout;
    form->addRow(tr("&Start page:"), m_startPage);
    form->addRow(tr("S&earch page:"), m_searchPage);
    form->addRow(tr("&Proxy server:"), m_proxy);
    form->addRow(QString(), m_sound);
    form->addRow(QString(), m_restoreLastPages);
    form->addRow(tr("Hidden pages &kept loaded:"), m_liveHiddenPages);
    form->addRow(tr("Memory &budget:"), m_memoryBudget);

    auto *clearing = new QGroupBox(tr("Browsing data (cleared at once)"), this);
    auto *clearRow = new QHBoxLayout(clearing);
    clearRow->addWidget(m_clearCache);
    clearRow->addWidget(m_clearHistory);
    clearRow->addWidget(m_clearTyped);
    clearRow->addWidget(m_clearPermissions);
    m_clearPermissions->setToolTip(tr("Forget every site's remembered answer to a permission request"));
    for (QPushButton *button : {m_clearCache, m_clearHistory, m_clearTyped, m_clearPermissions})
        button->setAutoDefault(false);
    connect(m_clearCache, &QPushButton::clicked, this, &InternetOptionsDialog::clearCacheRequested);
    connect(m_clearHistory, &QPushButton::clicked, this, &InternetOptionsDialog::clearHistoryRequested);
    connect(m_clearTyped, &QPushButton::clicked, this, &InternetOptionsDialog::clearTypedAddressesRequested);
    connect(m_clearPermissions, &QPushButton::clicked, this, &InternetOptionsDialog::clearSitePermissionsRequested);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *defaultBrowser = new QGroupBox(tr("Default browser"), this);
    m_defaultState = new QLabel(defaultBrowser);
    m_makeDefault = new QPushButton(tr("&Make Default"), defaultBrowser);
    auto *defaultRow = new QHBoxLayout(defaultBrowser);
    defaultRow->addWidget(m_defaultState, 1);
    defaultRow->addWidget(m_makeDefault);
    connect(m_makeDefault, &QPushButton::clicked, this, &InternetOptionsDialog::makeDefaultBrowserRequested);
    showDefaultBrowser(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(clearing);
    layout->addWidget(defaultBrowser);
    layout->addWidget(buttons);
}

InternetOptionsDialog::Values InternetOptionsDialog::values() const
{
    return {m_startPage->text().trimmed(), m_searchPage->text().trimmed(),  m_proxy->text().trimmed(),
            m_sound->isChecked(),          m_restoreLastPages->isChecked(), m_liveHiddenPages->value(),
            m_memoryBudget->value()};
}

QString InternetOptionsDialog::proxyProblem(const QString &proxy)
{
    const QString text = proxy.trimmed();
    if (text.isEmpty())
        return {};
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString host = colon < 0 ? text : text.left(colon);
    bool numeric = true;
    const int port = colon < 0 ? 80 : text.mid(colon + 1).toInt(&numeric);
    const bool bracketed = host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')); // IPv6
    const bool hostOk = !host.isEmpty() && !host.contains(QLatin1Char(' ')) && !host.contains(QLatin1Char('/')) &&
                        (bracketed || !host.contains(QLatin1Char(':')));
    if (!hostOk || !numeric || port < 1 || port > 65535)
        return tr("\"%1\" is not a proxy server. Write it as host:port, for example proxy.example.org:8080.").arg(text);
    return {};
}

void InternetOptionsDialog::accept()
{
    if (const QString problem = proxyProblem(m_proxy->text()); !problem.isEmpty()) {
        Messages::error(this, problem);
        m_proxy->setFocus();
        return;
    }
    QDialog::accept();
}

void InternetOptionsDialog::showDefaultBrowser(bool isDefault)
{
    m_defaultState->setText(isDefault ? tr("Browser Tavex is your default web browser.")
                                      : tr("Browser Tavex is not your default web browser."));
    m_makeDefault->setEnabled(!isDefault);
}

QString InternetOptionsDialog::defaultBrowserText() const
{
    return m_defaultState->text();
}
