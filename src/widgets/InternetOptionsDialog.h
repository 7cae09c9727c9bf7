#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Internet Options: the start and search pages, the proxy, the navigating
// sound, whether the last pages open at start, how many hidden pages stay
// loaded and the memory the program may hold, and buttons that clear the cache, the history and the typed
// addresses at once. The dialog only edits values; its owner reads and
// keeps them, and does the clearing it is asked for.
class InternetOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    struct Values
    {
        QString startPage;
        QString searchPage;
        QString proxy; // "host:port", empty for none
        bool navigatingSound = true;
        bool restoreLastPages = false; // the last run's pages at every start
        int liveHiddenPages = 4;       // hidden pages kept loaded
        int memoryBudgetMiB = 0;       // 0 for no limit
    };

    explicit InternetOptionsDialog(const Values &values, QWidget *parent = nullptr);

    Values values() const;
    // Why a proxy text is no "host:port" (the port may be left out); empty
    // when it is one, or empty.
    static QString proxyProblem(const QString &proxy);

    // Keeps the dialog open, with a message, while the proxy is not valid.
    void accept() override;

    QLineEdit *startPageEdit() const { return m_startPage; }
    QLineEdit *searchPageEdit() const { return m_searchPage; }
    QLineEdit *proxyEdit() const { return m_proxy; }
    QCheckBox *navigatingSoundBox() const { return m_sound; }
    QCheckBox *restoreLastPagesBox() const { return m_restoreLastPages; }
    QSpinBox *liveHiddenPagesBox() const { return m_liveHiddenPages; }
    QSpinBox *memoryBudgetBox() const { return m_memoryBudget; }
    QPushButton *clearCacheButton() const { return m_clearCache; }
    QPushButton *clearHistoryButton() const { return m_clearHistory; }
    QPushButton *clearTypedButton() const { return m_clearTyped; }
    QPushButton *clearPermissionsButton() const { return m_clearPermissions; }
    // Whether this program is the desktop's default browser; the button
    // that makes it so is offered while it is not.
    void showDefaultBrowser(bool isDefault);
    QPushButton *makeDefaultButton() const { return m_makeDefault; }
    QString defaultBrowserText() const;

signals:
    void clearCacheRequested();
    void clearHistoryRequested();
    void clearTypedAddressesRequested();
    void clearSitePermissionsRequested();
    void makeDefaultBrowserRequested();

private:
    QLineEdit *m_startPage = nullptr;
    QLineEdit *m_searchPage = nullptr;
    QLineEdit *m_proxy = nullptr;
    QCheckBox *m_sound = nullptr;
    QCheckBox *m_restoreLastPages = nullptr;
    QSpinBox *m_liveHiddenPages = nullptr;
    QSpinBox *m_memoryBudget = nullptr;
    QPushButton *m_clearCache = nullptr;
    QPushButton *m_clearHistory = nullptr;
    QPushButton *m_clearTyped = nullptr;
    QPushButton *m_clearPermissions = nullptr;
    QLabel *m_defaultState = nullptr;
    QPushButton *m_makeDefault = nullptr;
};
