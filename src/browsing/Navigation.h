#pragma once

#include <QObject>

class EventTrace;
class Pages;
class QComboBox;
class QKeyEvent;

// Sends the active page where the address box says, and the toolbar's
// navigation commands.
class Navigation : public QObject
{
    Q_OBJECT

public:
    Navigation(Pages &pages, QComboBox *addressBox, EventTrace &trace, QObject *parent = nullptr);

    void GoToAddress();
    // The address box's own events, which run before the box's handling:
    // Enter, and an entry chosen from its list, go to the address.
    void URLsKeyDown(const QKeyEvent *event);
    void URLsClick();

    void Back();
    void Forward();
    void Stop();
    void Refresh();
    void Search();
    void NewHome();
    void NewCurrent();
    void NewFromClipboard();
    // A favorite or history entry: always in a new page.
    void OpenInNewPage(const QString &url);

    // Every page's current address into its Location, and later every page
    // with a Location back to it (around applying a style).
    void CapturePageLocations();
    void ReloadPageLocations();

signals:
    // Every address GoToAddress sends, before it is sent (for the recent list).
    void addressSent(const QString &address);

private:
    Pages &m_pages;
    QComboBox *m_addressBox;
    EventTrace &m_trace;
};
