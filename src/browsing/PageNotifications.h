#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>

#include <memory>

class NoticeArea;
class QWebEngineNotification;

// Shows the notifications that pages the user allowed to notify send: on
// the desktop's notification service when the session has one, else as a
// notice over the pages. Without a presenter the engine drops them.
// A site shows a few at a time: one with the tag of one shown replaces it,
// beyond kMostPerSite the oldest goes, and each goes by itself after
// kShownMs; on the desktop a site gets kMostPerSite in kShownMs.
class PageNotifications : public QObject
{
    Q_OBJECT

public:
    explicit PageNotifications(NoticeArea *notices, QObject *parent = nullptr);
    ~PageNotifications() override;

    static constexpr int kMostPerSite = 3;
    static constexpr int kShownMs = 10000;
    // The most characters of a title or message shown.
    static constexpr int kMostText = 200;

    void present(std::unique_ptr<QWebEngineNotification> notification);

private:
    static bool desktopHasService();
    static void showOnDesktop(const QWebEngineNotification &notification);
    void showAsNotice(std::unique_ptr<QWebEngineNotification> notification);

    NoticeArea *m_notices;
    QElapsedTimer m_clock;
    QHash<QString, QList<qint64>> m_recent; // per site, when the desktop was last told
};
