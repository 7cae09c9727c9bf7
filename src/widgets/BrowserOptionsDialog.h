#pragma once

#include <QDialog>

class QAction;
class QPushButton;

// "Browser Options": buttons that clear the cache, the history and the
// typed addresses, each running the action it is given. OK is the default
// button; Esc closes.
class BrowserOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    BrowserOptionsDialog(QAction *clearCache, QAction *clearHistory, QAction *clearTypedUrls,
                         QWidget *parent = nullptr);

    QPushButton *btnClearCache = nullptr;
    QPushButton *btnClearHistory = nullptr;
    QPushButton *btnClearTypedUrls = nullptr;
    QPushButton *okButton = nullptr;
};
