#pragma once

#include <QObject>

class TBrowserHost;

// Watches the dialogs that open over the host's window (message boxes of
// the page, and the window's own dialogs alike) and applies the host's
// message-box options: closing them all, giving them the application's icon,
// retitling them, closing error boxes, and reporting each to OnShowDialog.
class DialogHook : public QObject
{
    Q_OBJECT

public:
    explicit DialogHook(TBrowserHost *host);
    ~DialogHook() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TBrowserHost *m_host;
};
