#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class FindBar;
class Pages;
class QAction;
class ClearingActions;
class QComboBox;
class QLineEdit;
class QPrinter;
class QVBoxLayout;
class TBrowserHost;

// The commands that act on the document of the active page: zoom, text
// size, printing, page setup, properties, source, find, Internet options
// and the edit commands. It connects the actions it serves itself.
class PageCommands : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QWidget *window = nullptr;           // parent of the dialogs and message boxes
        QComboBox *addressBox = nullptr;     // the edit commands' other target
        ClearingActions *clearing = nullptr; // Internet Options' clearing buttons
        QVBoxLayout *findBarLayout = nullptr;
        int findBarIndex = 0; // where the find bar goes in that layout
        QList<QAction *> zoom50, zoom100, zoom200;
        QList<QAction *> textSizes; // each action's data is its tag, 0 (largest) to 4
        QList<QAction *> print, printPreview, pageSetup, properties;
        QList<QAction *> viewSource, internetOptions, find;
        QList<QAction *> cut, copy, paste, selectAll, del, undo;
    };

    // The browser command group's commands.
    enum BrowserCommand { Find = 1, ViewSource = 2, InternetOptions = 3 };

    // Where an edit command goes, by the keyboard focus.
    enum class EditTarget { Page, AddressBox, None };

    PageCommands(const Controls &controls, Pages &pages, QObject *parent = nullptr);
    ~PageCommands() override;

    // Does nothing for a page without a document; swallows every error.
    void ExecBrowserCommand(int command);

    // The document's body style zoom ("0.5", "1", "2"). The answer comes
    // back from the page later: a page without a body shows an error then.
    void Zoom(const QString &value);
    // Text size by a menu item's tag: 0 (largest) to 4 (smallest); any
    // other tag does nothing.
    void TextSize(int tag);
    void Print();
    void PrintPreview();
    void PageSetup();
    void Properties();

    EditTarget editTarget() const;
    void Cut();
    void Copy();
    void Paste();
    void SelectAll();
    void Delete();
    void Undo();

    // The printer whose setup Page Setup changes and every print uses.
    QPrinter &printer();
    FindBar *findBar() const { return m_findBar; }

signals:
    // Internet Options changed how many hidden pages stay loaded or the
    // memory budget; the new values are in the per-user store.
    void hiddenPageLimitsChanged();

private:
    // An edit command to the page's engine or to the address box, by the focus.
    void editCommand(int engineCommand, void (*boxCommand)(QLineEdit *), bool swallowEngineErrors);
    void connectActions(const Controls &controls);
    // The active engine, or an error when it shows no document.
    TBrowserHost &documentEngine() const;
    bool hasDocument(const TBrowserHost *engine) const;
    void showFindBar();
    void find(const QString &text, bool backward, bool matchCase);
    void endFind();
    void showSource();
    void showInternetOptions();
    void setNavigatingSound(bool on);

    QWidget *m_window;
    QComboBox *m_addressBox;
    ClearingActions *m_clearing;
    Pages &m_pages;
    std::unique_ptr<QPrinter> m_printer;
    FindBar *m_findBar = nullptr;
    QPointer<TBrowserHost> m_searched; // the page whose matches are highlighted
    bool m_searchedMatchCase = false;
};
