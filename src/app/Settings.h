#pragma once

#include <QObject>
#include <QString>

class EnterFileNameDialog;
class FileCommands;
class Navigation;
class QMainWindow;
class ProfileFile;
class RecentList;
class TBrowserHost;
class WindowModes;
struct MainMenu;
struct WindowState;

// The settings file ("browser.ini" beside the program) and the named styles
// (a style name + ".style" beside it): the window's bounds, modes and view
// toggles, the recent list and the download options' check marks.
class Settings : public QObject
{
    Q_OBJECT

public:
    enum class Mode { SettingsFile, StyleFile };

    struct Controls
    {
        QMainWindow *window = nullptr;
        const MainMenu *menu = nullptr;
        WindowModes *modes = nullptr;
        RecentList *recent = nullptr;
        Navigation *navigation = nullptr;
        FileCommands *files = nullptr;
    };

    Settings(const Controls &controls, WindowState &state, QObject *parent = nullptr);

    QString CurrentStyleName = QStringLiteral("Untitled");
    bool WordWrap = true; // the hidden "Word Wrap" check mark, kept in the files

    static QString fileFor(const QString &name, Mode mode);

    void LoadSettings(const QString &name, Mode mode);
    // Why the settings file was not read at start, for the window to tell;
    // empty when it was read or is not there.
    QString loadProblem() const { return m_loadProblem; }
    // Throws ProfileFile::WriteError when the file cannot be written.
    void SaveSettings(const QString &name, Mode mode);
    void RebuildStylesMenu();

    // The "Style" menu's commands.
    void LoadStyle(const QString &caption);
    void SaveCurrentStyle();
    void OrganizeStyles();
    void Reset();
    void BackgroundColor(TBrowserHost *engine);

    EnterFileNameDialog *enterFileNameDialog() const { return m_form2; }

private:
    void applyBounds(ProfileFile &file);

    Controls m_controls;
    WindowState &m_state;
    EnterFileNameDialog *m_form2 = nullptr;
    QString m_loadProblem;
};
