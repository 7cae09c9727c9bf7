#pragma once

#include "AddressComboLook.h"
#include "AddressIcons.h"

#include <QComboBox>

#include <functional>

class AddressComboBrowser;
class CompletionModel;
class CompletionPopup;
class HistoryStore;

enum class TTextAfterNav { anLocationUrl, anLocationName };
enum class TTextOnLoad { tlIELastVisited, tlIEHomePage, tlBlank, tlUserDefine };

// The address box: an editable drop-down of the typed addresses, kept in the
// per-user store, with the icon of what its text names beside it, a flat
// frame in one of four themes, its own keys for the list, and suggestions
// from the typed addresses and the history as the user types.
//
// It navigates nothing by itself unless linked to a browser: the owner's
// OnKeyDown and OnClick run before its own handling and may rewrite the
// text it then commits.
class TCustomAddressCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TCustomAddressCombo(QWidget *parent = nullptr);
    ~TCustomAddressCombo() override;

    // After the owner has set the properties: takes the normal background,
    // applies the theme, loads the typed addresses and takes the start text.
    void Loaded();

    QString About() const;
    void SetAbout(const QString &) {}
    bool AddDefaultProtocol = true;
    bool AutoNavigateOnDblClk = false;
    bool AutoNavigateOnEnterKey = false;
    bool AutoNavigateOnLoad = false;
    QString DefaultProtocol = QStringLiteral("http://");
    int DropDownCount() const { return maxVisibleItems(); }
    void SetDropDownCount(int count) { setMaxVisibleItems(count); }
    AddressComboBrowser *BrowserHost() const { return m_browser; }
    void SetBrowserHost(AddressComboBrowser *browser);
    bool HasBorder() const { return m_hasBorder; }
    void SetHasBorder(bool value);
    bool HasDropDown() const { return m_hasDropDown; }
    void SetHasDropDown(bool value);
    QColor SecureSiteBG;
    bool ShowFavicon = false;
    bool ShowSiteToolTip = true;
    TTextAfterNav TextAfterNav = TTextAfterNav::anLocationUrl;
    TTextOnLoad TextOnLoad = TTextOnLoad::tlIEHomePage;
    QString TextOnShow;
    bool UpdateItemsToRegistry = true;
    bool UpdateTextAfterNav = false;
    bool UseAppIcon = false;
    bool UseSecureSiteBGColor = true;

    // The edit field's background.
    QColor Color() const;
    void SetColor(const QColor &color);
    TThemes Themes() const { return m_theme; }
    void SetThemes(TThemes theme);
    QColor BorderColor, ArrowColor, ButtonColor, ButtonPressedColor;
    int IconLeft = 4;
    int IconTop = 3;

    // Where suggestions come from besides the typed addresses; none: the
    // typed addresses alone.
    void SetHistoryStore(HistoryStore *history);
    CompletionPopup *completion() const { return m_completion; }

    QString Text() const { return currentText(); }
    void SetText(const QString &text) { setEditText(text); }
    QStringList Items() const;

    void DeleteSelected();
    void CommitEntry();
    void LoadTypedUrls();
    void SaveTypedUrls();
    // The typed addresses were cleared in the store: the list in memory goes too.
    void TypedUrlsCleared();
    // The history was cleared: suggestions no longer offer it.
    void HistoryCleared();
    // Removes one typed address, from the list and the store.
    void RemoveTypedUrl(const QString &url);

    QString GetUrlWithProtocol(const QString &text) const;
    AddressIcon IconIndexFor(const QString &text, bool skipFavicon) const;
    // The icon drawn beside the text.
    AddressIcon ShownIcon() const { return m_shownIcon; }
    bool ListOpen() const;
    void PositionEdit();
    void UpdateWindowShape();
    void ApplyThemeColors();

    std::function<void(TCustomAddressCombo *sender, const QString &url)> OnUrlSelected;
    std::function<void(TCustomAddressCombo *sender, const QString &oldUrl, const QString &newUrl, bool &cancel)>
        OnUpdateText;
    std::function<void(TCustomAddressCombo *sender, const QString &url, bool &cancel)> OnUpdateRegistry;
    std::function<void(TCustomAddressCombo *sender, const QString &favicon, const QString &siteUrl, bool &cancel)>
        OnGetFavicon;
    std::function<void(TCustomAddressCombo *sender, bool &cancel)> OnGetAppIcon; // never raised
    // The owner's handlers, run before the box's own.
    std::function<void(TCustomAddressCombo *sender, QKeyEvent *event)> OnKeyDown;
    std::function<void(TCustomAddressCombo *sender)> OnClick;
    std::function<void(TCustomAddressCombo *sender)> OnDblClick;

    void showPopup() override;
    void hidePopup() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    // Keys: AddressComboKeys.cpp
    bool handleKey(QKeyEvent *event);
    bool handleKeyListOpen(QKeyEvent *event);
    bool handleKeyListClosed(QKeyEvent *event);
    void enterInOpenList();
    void enterInClosedList();
    void highlight(int row);
    void listChosen(int index);
    void listDoubleClicked();
    void makeEditWritable();
    void showHighlightedIcon();
    void textTyped(const QString &text);
    void chooseCompletion(const QString &url);

    void AddTextToItems();
    void UpdateSecureSiteColor();
    void SetSiteHint();
    void FaviconStep();
    void TakeTextOnLoad();
    void showIconOf(const QString &text);

    AddressComboBrowser *m_browser = nullptr;
    CompletionModel *m_completionModel = nullptr;
    CompletionPopup *m_completion = nullptr;
    TThemes m_theme = TThemes::tmNone;
    QColor m_normalColor;
    AddressIcon m_highlightedIcon;
    AddressIcon m_shownIcon;
    QString m_lastTyped;
    bool m_hasBorder = true;
    bool m_hasDropDown = true;
    bool m_faviconAllowed = false;
    bool m_loaded = false;
};

// The address box as the main window places it.
class TAddressCombo : public TCustomAddressCombo
{
    Q_OBJECT

public:
    enum class TAutoCompleteEx { acDefault, acForceOn, acForceOff };
    enum class TAutoSuggest { asDefault, asForceOn, asForceOff };
    enum TFileOption { FileSystem = 1, UrlHistory = 2, UrlMRU = 4 };

    using TCustomAddressCombo::TCustomAddressCombo;

    TAutoCompleteEx AutoCompleteEx = TAutoCompleteEx::acDefault;
    TAutoSuggest AutoSuggest = TAutoSuggest::asDefault;
    int FileOptions = 0;
};
