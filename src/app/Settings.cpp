/*
 * Reads and writes the window's settings file and named style files through ProfileFile, both kept
 * beside the program, and rebuilds the "Styles" menu from the style files found there. Loading
 * sets bounds, bars, modes and option checks through WindowModes and the menu's actions, hiding a
 * ready window for the change; saving writes the same keys plus fixed font and background entries,
 * held until one commit. The settings file alone also carries the current style name and the
 * recent list. A style load and Reset are wrapped by Navigation's CapturePageLocations and
 * ReloadPageLocations.
 */
#include "Settings.h"

#include <algorithm>

#include "FileCommands.h"
#include "MainMenu.h"
#include "MenuText.h"
#include "RecentList.h"
#include "WindowModes.h"
#include "WindowState.h"
#include "browsing/Navigation.h"
#include "host/BrowserHost.h"
#include "platform/AppFolders.h"
#include "platform/ColorText.h"
#include "platform/Messages.h"
#include "platform/ProfileFile.h"
#include "widgets/EnterFileNameDialog.h"

#include <QAction>
#include <QColorDialog>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

namespace {

const QString kForm = QStringLiteral("Form");
const QString kRecent = QStringLiteral("Recent");
const QString kToolbar = QStringLiteral("Toolbar");
const QString kSettings = QStringLiteral("Settings");
const QString kOptions = QStringLiteral("Options");
const QString kFont = QStringLiteral("Font");
const QString kBackground = QStringLiteral("Background");
// Styles are listed for this suffix in any case, but only this exact lower-case form is cut from
// the name.
const QString kStyleSuffix = QStringLiteral(".style");

QString withoutAmpersands(QString text)
{
    // Every ampersand goes: "A&B" becomes "AB".
    return text.remove(QLatin1Char('&'));
}

struct OptionCheck
{
    QString key;
    QAction *action;
    bool fallback;
};

// The six download-option check marks, with their keys and defaults.
std::vector<OptionCheck> optionChecks(const MainMenu &m)
{
    return {{QStringLiteral("LoadImages"), m.mniLoadImages, true},
            {QStringLiteral("LoadVideos"), m.mniLoadVideos, true},
            {QStringLiteral("AllowBGSounds"), m.mniAllowBGSounds, true},
            {QStringLiteral("DisableJavascript"), m.mniDisableJavascript, false},
            {QStringLiteral("DisableJava"), m.mniDisableJava, false},
            {QStringLiteral("mniDisableActiveX"), m.mniDisableActiveX, false}};
}

// A style name or recent entry the file cannot hold (a file name with a line
// break, say) is stored empty, which reads as none; every other setting is
// still saved.
void writeOrClear(ProfileFile &file, const QString &section, const QString &key, const QString &value)
{
    try {
        file.writeString(section, key, value);
    } catch (const ProfileFile::RefusedWrite &refused) {
        qWarning("%s", refused.what());
        file.writeString(section, key, QString());
    }
}

} // namespace

Settings::Settings(const Controls &controls, WindowState &state, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_state(state)
    , m_form2(new EnterFileNameDialog(controls.window))
{
}

QString Settings::fileFor(const QString &name, Mode mode)
{
    // "Default" as a settings file is "Default.ini" and as a style "Default.style".
    return AppFolders::besideProgram(name + (mode == Mode::SettingsFile ? QStringLiteral(".ini") : kStyleSuffix));
}

void Settings::applyBounds(ProfileFile &file)
{
    QRect bounds = m_controls.modes->bounds();
    // Far beyond any screen, yet far enough from the integer limits that
    // the rectangle's own arithmetic cannot overflow.
    constexpr int kFarthest = QWIDGETSIZE_MAX;
    const auto read = [&](const QString &name, int fallback) {
        // Each value is clamped: a stored 2147483647 comes back as QWIDGETSIZE_MAX; a missing key
        // keeps the current value.
        return std::clamp(file.readInteger(kForm, name, fallback), -kFarthest, kFarthest);
    };
    bounds.moveTop(read(QStringLiteral("Top"), bounds.top()));
    bounds.moveLeft(read(QStringLiteral("Left"), bounds.left()));
    // Position is set first; setWidth and setHeight keep the top-left corner where it was moved.
    bounds.setWidth(read(QStringLiteral("Width"), bounds.width()));
    bounds.setHeight(read(QStringLiteral("Height"), bounds.height()));
    // Bounds from another screen configuration are brought onto this one.
    const QRect work = m_controls.modes->workArea();
    // With a work area 1920 wide, a stored width of 2500 becomes 1928.
    if (bounds.width() > work.width() + 8)
        bounds.setWidth(work.width() + 8);
    if (bounds.height() > work.height() + 8)
        bounds.setHeight(work.height() + 8);
    // Compared with the work area's width, not its right edge: with 1920, a left of 2000 moves to
    // 0.
    if (bounds.left() > work.width())
        bounds.moveLeft(0);
    if (bounds.top() > work.height())
        bounds.moveTop(0);
    // And likewise from the other side: a window too small to use, or so far
    // left or up that none of its title bar is on the work area, is brought
    // back, so the user can always reach it with the mouse.
    constexpr int kSmallest = 200;
    bounds.setWidth(std::max(bounds.width(), kSmallest));
    bounds.setHeight(std::max(bounds.height(), kSmallest));
    // Summed in 64 bits. A left of -150 with width 300 ends at 150, short of 200, so it moves to
    // 0; a left of -100 ends at 200 and stays.
    if (qint64(bounds.left()) + bounds.width() < kSmallest)
        bounds.moveLeft(0);
    // More than 4 pixels above the top moves the window to 0.
    if (bounds.top() < -4)
        bounds.moveTop(0);
    m_controls.modes->setBounds(bounds);
}

void Settings::LoadSettings(const QString &name, Mode mode)
{
    const MainMenu &m = *m_controls.menu;
    WindowModes &modes = *m_controls.modes;
    QMainWindow *window = m_controls.window;
    // The name is set before the file is read, so a style that fails to load is still the one
    // checked in the rebuilt menu.
    if (mode == Mode::StyleFile)
        CurrentStyleName = name;
    ProfileFile file(fileFor(name, mode));
    // Nothing is taken from a file that was there but not read (not a file,
    // unreadable, too large): a style is not loaded, the settings file's
    // defaults apply.
    if (const QString problem = file.readProblem(); !problem.isEmpty()) {
        if (mode == Mode::StyleFile) {
            Messages::show(window, tr("The style \"%1\" could not be loaded (%2).").arg(name, problem));
            RebuildStylesMenu();
            return;
        }
        // Kept for later; only a warning is logged now, and loading goes on with the defaults
        // below.
        m_loadProblem =
            tr("The settings file could not be read (%1); the window starts with its defaults.").arg(problem);
        qWarning().noquote() << m_loadProblem;
    }
    // A missing or unreadable settings file gives default bounds and small icons; every other mode
    // keeps its current state.
    if (mode == Mode::SettingsFile && (!file.existed() || !file.readProblem().isEmpty())) {
        modes.setBounds(modes.defaultBounds());
        modes.SetSmallIcons(true);
        RebuildStylesMenu();
        return;
    }
    // A ready window is hidden while the modes change and shown again once they are all set.
    if (m_state.FormReady)
        window->hide();
    if (mode == Mode::SettingsFile) {
        CurrentStyleName = file.readString(kForm, QStringLiteral("StyleName"), CurrentStyleName);
        for (int i = 0; i < RecentList::kSlots; ++i) {
            // Keys run File0 to File9; an empty entry leaves its slot as it was.
            const QString entry = file.readString(kRecent, QStringLiteral("File%1").arg(i));
            if (!entry.isEmpty())
                m_controls.recent->setEntry(i, entry);
        }
    }
    // Minimized, maximized and full screen are cleared first, so the bounds apply to a normal
    // window.
    window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    modes.SetFullScreen(false);
    applyBounds(file);

    modes.SetSmallIcons(file.readBool(kToolbar, QStringLiteral("IsSmall"), false));
    WordWrap = file.readBool(kSettings, QStringLiteral("Wordwrap"), true);
    modes.SetStatusBarVisible(file.readBool(kSettings, QStringLiteral("StatusBarVisible"), true));
    modes.SetMainMenuVisible(file.readBool(kSettings, QStringLiteral("MainMenuVisible"), true));
    modes.SetToolBarVisible(file.readBool(kSettings, QStringLiteral("ToolBarVisible"), true));
    modes.SetToolWindowMode(file.readBool(kSettings, QStringLiteral("HideCaption"), false));
    // Full screen comes after applyBounds, matching SaveSettings, which stores the bounds from
    // before full screen when it was on.
    modes.SetFullScreen(file.readBool(kSettings, QStringLiteral("FullScreen"), false));
    // The default is the item's current state, so a missing key leaves it unchanged.
    modes.SetAlwaysOnTop(file.readBool(kForm, QStringLiteral("AlwaysOnTop"), m.mniAlwaysOnTop->isChecked()));
    for (const OptionCheck &option : optionChecks(m))
        option.action->setChecked(file.readBool(kOptions, option.key, option.fallback));
    if (m_state.FormReady)
        window->show();
    RebuildStylesMenu();
}

void Settings::SaveSettings(const QString &name, Mode mode)
{
    const MainMenu &m = *m_controls.menu;
    const WindowModes &modes = *m_controls.modes;
    if (mode == Mode::StyleFile)
        CurrentStyleName = name;
    ProfileFile file(fileFor(name, mode));
    // Writes are held from here until commit at the end.
    file.holdWrites();
    if (mode == Mode::SettingsFile) {
        writeOrClear(file, kForm, QStringLiteral("StyleName"), CurrentStyleName);
        // Only shown slots are written; hidden ones write no key.
        for (int i = 0; i < RecentList::kSlots; ++i)
            if (m_controls.recent->isShown(i))
                writeOrClear(file, kRecent, QStringLiteral("File%1").arg(i), m_controls.recent->entry(i));
    }
    // Full screen is recorded with the bounds it will come back to.
    const QRect bounds = modes.FullScreenOn() && modes.SavedBounds().isValid() ? modes.SavedBounds() : modes.bounds();
    file.writeInteger(kForm, QStringLiteral("Top"), bounds.top());
    file.writeInteger(kForm, QStringLiteral("Left"), bounds.left());
    file.writeInteger(kForm, QStringLiteral("Width"), bounds.width());
    file.writeInteger(kForm, QStringLiteral("Height"), bounds.height());
    file.writeBool(kForm, QStringLiteral("AlwaysOnTop"), m.mniAlwaysOnTop->isChecked());
    file.writeBool(kToolbar, QStringLiteral("IsSmall"), modes.SmallIcons());
    file.writeBool(kSettings, QStringLiteral("Wordwrap"), WordWrap);
    // Always written false; loading never reads it.
    file.writeBool(kSettings, QStringLiteral("ScrollBarVisible"), false);
    // These four come from the menu's check items, not from WindowModes.
    file.writeBool(kSettings, QStringLiteral("StatusBarVisible"), m.mniStatusbar->isChecked());
    file.writeBool(kSettings, QStringLiteral("MainMenuVisible"), m.mniViewMainMenu->isChecked());
    file.writeBool(kSettings, QStringLiteral("ToolBarVisible"), m.mniViewToolbar->isChecked());
    file.writeBool(kSettings, QStringLiteral("HideCaption"), m.mniHideCaption->isChecked());
    file.writeBool(kSettings, QStringLiteral("FullScreen"), modes.FullScreenOn());
    for (const OptionCheck &option : optionChecks(m))
        file.writeBool(kOptions, option.key, option.action->isChecked());
    // The window keeps the desktop's font; the files carry the font other
    // copies of the program were made with, which nothing here changes.
    file.writeString(kFont, QStringLiteral("Name"), QStringLiteral("MS Sans Serif"));
    file.writeInteger(kFont, QStringLiteral("Size"), 8);
    file.writeBool(kFont, QStringLiteral("IsBold"), false);
    file.writeBool(kFont, QStringLiteral("IsItalic"), false);
    file.writeBool(kFont, QStringLiteral("IsUnderline"), false);
    file.writeBool(kFont, QStringLiteral("IsStrikeout"), false);
    file.writeString(kFont, QStringLiteral("Color"), QStringLiteral("clWindowText"));
    file.writeString(kBackground, QStringLiteral("Color"), QStringLiteral("clBtnFace"));
    file.commit();
}

void Settings::RebuildStylesMenu()
{
    QMenu *menu = m_controls.menu->mniStyles;
    // clear deletes the menu's actions, and their connections go with them.
    menu->clear();
    const QDir home(AppFolders::programHome());
    bool checked = false;
    int tag = 0;
    // Unsorted, so the menu follows directory order; hidden files are listed too.
    for (const QFileInfo &info : home.entryInfoList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        if (info.suffix().compare(QLatin1String("style"), Qt::CaseInsensitive) != 0)
            continue;
        QString name = info.fileName();
        if (name.endsWith(kStyleSuffix))
            name.chop(kStyleSuffix.size());
        // A file "Dark.style" is listed as "Dark".
        QAction *item = menu->addAction(menuCaption(name));
        item->setData(name);
        // Counts the listed styles from 0 in menu order.
        item->setProperty("tag", tag++);
        item->setCheckable(true);
        // At most one item is checked: the first whose name matches the current style, ignoring
        // case.
        if (!checked && name.compare(CurrentStyleName, Qt::CaseInsensitive) == 0) {
            item->setChecked(true);
            checked = true;
        }
        // The item's data, the bare name, is passed rather than its menu caption.
        connect(item, &QAction::triggered, this, [this, item] { LoadStyle(item->data().toString()); });
    }
}

void Settings::LoadStyle(const QString &caption)
{
    // Page locations are captured before the style is applied and reloaded after it.
    m_controls.navigation->CapturePageLocations();
    // In StyleFile mode LoadSettings sets the current style name and rebuilds this menu.
    LoadSettings(withoutAmpersands(caption), Mode::StyleFile);
    m_controls.navigation->ReloadPageLocations();
}

void Settings::SaveCurrentStyle()
{
    // An empty optional saves nothing.
    if (const std::optional<QString> name = m_form2->ask(CurrentStyleName)) {
        SaveSettings(*name, Mode::StyleFile);
        // The new or overwritten style appears in the menu, checked as current.
        RebuildStylesMenu();
    }
}

void Settings::OrganizeStyles()
{
    // Opens in the program's folder with style files filtered; the chosen file is opened as an
    // address through the file commands.
    QFileDialog dialog(m_controls.window, tr("Organize Styles"), AppFolders::programHome(),
                       QStringLiteral("Notepad Tavex Styles (*.style)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_controls.files->OpenAddress(dialog.selectedFiles().constFirst());
}

void Settings::Reset()
{
    WindowModes &modes = *m_controls.modes;
    QMainWindow *window = m_controls.window;
    // Like a missing settings file but fuller: every mode returns to its default while the window
    // is hidden; option checks and the recent list are left as they are.
    m_controls.navigation->CapturePageLocations();
    window->hide();
    modes.SetFullScreen(false);
    // Full screen is off before the state is cleared, then default bounds apply to a normal
    // window.
    window->setWindowState(Qt::WindowNoState);
    modes.setBounds(modes.defaultBounds());
    modes.SetSmallIcons(true);
    WordWrap = true;
    modes.SetStatusBarVisible(true);
    modes.SetMainMenuVisible(true);
    modes.SetToolBarVisible(true);
    modes.SetToolWindowMode(false);
    modes.SetAlwaysOnTop(false);
    window->show();
    // Cleared before the rebuild, which checks the style matching this name.
    CurrentStyleName.clear();
    RebuildStylesMenu();
    m_controls.navigation->ReloadPageLocations();
}

void Settings::BackgroundColor(TBrowserHost *engine)
{
    // The script answers later; by then the page or the window may be gone, so both are guarded
    // and checked again after the modal dialog.
    QPointer<TBrowserHost> target(engine);
    QPointer<QMainWindow> window(m_controls.window);
    engine->page()->runJavaScript(QStringLiteral("document.bgColor"), [target, window](const QVariant &value) {
        if (!target || !window)
            return;
        // The page's current color, converted by ColorText, starts the dialog.
        const QColor chosen = QColorDialog::getColor(ColorText::HtmlToColor(value.toString()), window,
                                                     tr("Background Color"), QColorDialog::DontUseNativeDialog);
        // A cancelled dialog returns an invalid color, and nothing is changed.
        if (!chosen.isValid() || !target)
            return;
        const QString text = ColorText::ColorToHtml(chosen);
        // QString::arg fills both %1 markers, setting the document's and, when present, the body's
        // color.
        target->page()->runJavaScript(QStringLiteral("document.bgColor = '%1'; if (document.body) "
                                                     "document.body.bgColor = '%1';")
                                          .arg(text));
    });
}
