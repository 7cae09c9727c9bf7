#pragma once

#include <QObject>

#include <memory>

class NoticeArea;
class QWebEngineNotification;

// Shows the notifications that pages the user allowed to notify send: on
// the desktop's notification service when the session has one, else as a
// notice over the pages. Without a presenter the engine drops them.
class PageNotifications : public QObject
{
    Q_OBJECT

public:
    explicit PageNotifications(NoticeArea *notices, QObject *parent = nullptr);
    ~PageNotifications() override;

    void present(std::unique_ptr<QWebEngineNotification> notification);

private:
    bool showOnDesktop(const QWebEngineNotification &notification);
    void showAsNotice(const QWebEngineNotification &notification);

    NoticeArea *m_notices;
};
