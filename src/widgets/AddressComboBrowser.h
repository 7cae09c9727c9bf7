#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

// What the address box asks of a browser linked to it.
class AddressComboBrowser : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString homePage() const = 0;
    virtual QString locationUrl() const = 0;
    virtual QString locationName() const = 0;
    // Returns once the page has finished loading, processing events meanwhile.
    virtual void waitUntilReady() = 0;
    virtual void navigate(const QString &url) = 0;
    // The page's own icon, as the engine found it; null while it has none.
    virtual QIcon pageIcon() const = 0;

signals:
    void pageIconChanged();
};
