/*
 * Turns the host's option records into answers for the engine's callbacks. menuKind classifies a
 * right click, contextMenuDecision picks a menu from per-kind flags and item flags, and
 * leftOutActions and removeLeftOutItems strip the matching engine actions from a menu. Ctrl
 * shortcuts and dialog titles are decided from flag records too, with no state kept between calls.
 */
#include "HostCallbacks.h"

#include <QAction>
#include <QMenu>
#include <QWebEngineContextMenuRequest>

namespace HostCallbacks {

MenuKind menuKind(const QWebEngineContextMenuRequest &request)
{
    // Media type is tested first, so an image inside a link or an editable area is still Image;
    // after that, editing outranks a link and a link outranks selected text.
    switch (request.mediaType()) {
    case QWebEngineContextMenuRequest::MediaTypeImage:
        return Image;
    case QWebEngineContextMenuRequest::MediaTypeVideo:
    case QWebEngineContextMenuRequest::MediaTypeCanvas:
        return DynamicSourceImage;
    case QWebEngineContextMenuRequest::MediaTypePlugin:
        return Unknown;
    default:
        break;
    }
    if (request.isContentEditable())
        return Control;
    if (request.linkUrl().isValid())
        return Anchor;
    if (!request.selectedText().isEmpty())
        return SelectedText;
    return Default;
}

MenuAnswer contextMenuDecision(int kind, const TRightClickMenu &m, const TRightClickShortCuts &items)
{
    // Indexed by MenuKind's value, so its order must stay that of the enum; a kind outside 0 to 9
    // skips this test.
    const bool byKind[] = {m.DefaultMenu, m.ImageMenu,   m.ControlMenu,   m.TableMenu,    m.SelTextMenu,
                           m.AnchorMenu,  m.UnKnownMenu, m.ImgDynSrcMenu, m.ImageArtMenu, m.DebugMenu};
    if (kind >= 0 && kind < int(std::size(byKind)) && !byKind[kind])
        return MenuAnswer::None;
    if (!m.DisableAllMenus)
        return MenuAnswer::None;
    // For example, a link (kind 5) with AnchorMenu and DisableAllMenus set and only DisableBack
    // set gives Host.
    return anyItemLeftOut(items) ? MenuAnswer::Host : MenuAnswer::Engine;
}

bool anyItemLeftOut(const TRightClickShortCuts &s)
{
    // Also counts flags that leftOutActions cannot map, such as DisablePrint, so Host can be
    // answered while nothing is removed.
    return s.DisableBack || s.DisableForward || s.DisableSavePageBkg || s.DisableSetAsBkg || s.DisableCopyBkg ||
           s.DisableSetAsDesktopItem || s.DisableSelectAll || s.DisablePaste || s.DisableCreateShorcut ||
           s.DisableAddToFav || s.DisableEncoding || s.DisableRefresh || s.DisableViewSource || s.DisableProperties ||
           s.DisablePrint || s.DisableOpenInNewWindow || s.DisableOpenLink;
}

QList<QWebEnginePage::WebAction> leftOutActions(const TRightClickShortCuts &s)
{
    using A = QWebEnginePage;
    // Items the engine's menu has here; the others have no counterpart.
    const std::pair<bool, QWebEnginePage::WebAction> map[] = {
        {s.DisableBack, A::Back},
        {s.DisableForward, A::Forward},
        {s.DisableSelectAll, A::SelectAll},
        {s.DisablePaste, A::Paste},
        {s.DisableRefresh, A::Reload},
        {s.DisableViewSource, A::ViewSource},
        {s.DisableSavePageBkg, A::DownloadImageToDisk},
        {s.DisableCopyBkg, A::CopyImageToClipboard},
        {s.DisableOpenInNewWindow, A::OpenLinkInNewWindow},
        {s.DisableOpenLink, A::OpenLinkInThisWindow},
    };
    QList<QWebEnginePage::WebAction> actions;
    for (const auto &[set, action] : map)
        if (set)
            actions << action;
    return actions;
}

void removeLeftOutItems(QMenu *menu, QWebEnginePage *page, const TRightClickShortCuts &items)
{
    for (QWebEnginePage::WebAction action : leftOutActions(items))
        menu->removeAction(page->action(action));
}

bool swallowsCtrlShortcut(const TShortCuts &s, int key, bool ctrl)
{
    const std::pair<bool, int> order[] = {{s.DisableCTRL_N, Qt::Key_N},
                                          {s.DisableCTRL_P, Qt::Key_P},
                                          {s.DisableCTRL_A, Qt::Key_A},
                                          {s.DisableCTRL_C, Qt::Key_C},
                                          {s.DisableCTRL_F, Qt::Key_F}};
    // The first set flag returns at once: with DisableCTRL_P and DisableCTRL_C both set, Ctrl+C
    // gives false, since only P is tested.
    for (const auto &[set, letter] : order)
        if (set)
            return ctrl && key == letter;
    return false;
}

QString retitled(const QString &title, const TMessagesBoxes &boxes)
{
    if (!boxes.ReplaceCaption)
        return title;
    const QString caption = boxes.NewCaption.isEmpty() ? QStringLiteral("Web Browser") : boxes.NewCaption;
    QString result = title;
    // Only the first "Microsoft " (10 characters) is removed and the first "Internet Explorer"
    // (17) replaced: "Microsoft Internet Explorer" with no NewCaption becomes "Web Browser".
    const qsizetype microsoft = result.indexOf(QLatin1String("Microsoft "));
    if (microsoft >= 0)
        result.remove(microsoft, 10);
    const qsizetype explorer = result.indexOf(QLatin1String("Internet Explorer"));
    if (explorer >= 0)
        result.replace(explorer, 17, caption);
    // A title with neither name gets the caption in front: "Script Error" becomes "Web Browser:
    // Script Error".
    if (!result.contains(caption))
        result = caption + QStringLiteral(":  ") + result;
    return result;
}

bool closesDialog(const QString &title, const TMessagesBoxes &boxes, const TDisableErrors &errors)
{
    return boxes.DisableAll || (boxes.ReplaceCaption && errors.ScriptError && title.contains(QLatin1String("Error")));
}

} // namespace HostCallbacks
