#pragma once

#include "widgets/AddressComboBrowser.h"

#include <QPointer>

class TBrowserHost;

// Links an address box to the browser host whose page it names: the box's
// own options (text on load, navigating by itself, the text and hint after
// navigation, the page's icon) ask their questions through this link.
class HostAddressLink : public AddressComboBrowser
{
    Q_OBJECT

public:
    explicit HostAddressLink(TBrowserHost *host, QObject *parent = nullptr);

    QString homePage() const override;
    QString locationUrl() const override;
    QString locationName() const override;
    // A page that never finishes does not hold the box for ever.
    void waitUntilReady() override;
    void navigate(const QString &url) override;
    QIcon pageIcon() const override;

    static constexpr int kReadyPatienceMs = 30000;

private:
    QPointer<TBrowserHost> m_host;
};
