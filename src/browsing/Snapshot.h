#pragma once

#include <QObject>

class Pages;
class QAction;
class QWidget;
class TWebBrowser;

// "Save Snapshot" (F12): the active page's visible area as a JPEG file, at
// exactly its size on the screen. "Save Full-Page Snapshot" (Shift+F12): the
// whole document, up to PageCapture::kMaxFullHeight pixels high. A snapshot
// that cannot be written is told in a message box, and never leaves a part
// of a file under the chosen name.
class Snapshot : public QObject
{
    Q_OBJECT

public:
    struct Controls
    {
        QWidget *window = nullptr;
        QAction *saveSnapshot = nullptr;
        QAction *saveFullSnapshot = nullptr;
    };

    Snapshot(const Controls &controls, Pages &pages, QObject *parent = nullptr);

    // Ask for the file, then save to it.
    void SaveSnapshotClick();
    void SaveFullSnapshotClick();

    // Save the active page to path without asking; true when the file was
    // written. Failures, and a cut full page, are told in a message box.
    bool saveSnapshotTo(const QString &path);
    bool saveFullSnapshotTo(const QString &path);

    // Writes what engine shows to file as a JPEG; returns why it could not,
    // or an empty string.
    static QString generateJPEGfromBrowser(TWebBrowser *engine, const QString &file);

private:
    QString askForFile(const QString &title);
    bool report(const QString &path, const QString &problem);

    Controls m_controls;
    Pages &m_pages;
};
