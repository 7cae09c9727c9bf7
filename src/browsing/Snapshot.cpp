/*
 * Saves the active page as a JPEG file, either the part shown on screen or the whole document,
 * from two menu actions. Each action asks for a file name through askForFile and passes the path
 * to a save method, which can also be called with a path directly. The image comes from
 * PageCapture and is written by JpegFile::write. Any error from either step goes to report, which
 * shows it in a message box and answers whether the file was written.
 */
#include "Snapshot.h"

#include "PageCapture.h"
#include "Pages.h"
#include "host/BrowserHost.h"
#include "platform/JpegFile.h"
#include "platform/Messages.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>

Snapshot::Snapshot(const Controls &controls, Pages &pages, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_pages(pages)
{
    connect(m_controls.saveSnapshot, &QAction::triggered, this,
            Messages::guarded(m_controls.window, [this] { SaveSnapshotClick(); }));
    connect(m_controls.saveFullSnapshot, &QAction::triggered, this,
            Messages::guarded(m_controls.window, [this] { SaveFullSnapshotClick(); }));
}

QString Snapshot::askForFile(const QString &title)
{
    QFileDialog dialog(m_controls.window, title, QDir::homePath(),
                       tr("Images (*.jpg)") + QStringLiteral(";;") + tr("All Files (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    // Qt's own dialog asks before overwriting, and is resizable.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.setSizeGripEnabled(true);
    // A cancelled dialog gives an empty path, which both click handlers take as nothing to save.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void Snapshot::SaveSnapshotClick()
{
    const QString path = askForFile(tr("Save Snapshot"));
    if (!path.isEmpty())
        saveSnapshotTo(path);
}

void Snapshot::SaveFullSnapshotClick()
{
    const QString path = askForFile(tr("Save Full-Page Snapshot"));
    if (!path.isEmpty())
        saveFullSnapshotTo(path);
}

QString Snapshot::generateJPEGfromBrowser(TWebBrowser *engine, const QString &file)
{
    const PageCapture::Result shot = PageCapture::visibleArea(engine);
    // A null image means the capture failed and its own error is returned; otherwise the writer's
    // answer is returned, empty when the file was written.
    return shot.image.isNull() ? shot.error : JpegFile::write(shot.image, file);
}

bool Snapshot::saveSnapshotTo(const QString &path)
{
    return report(path, generateJPEGfromBrowser(m_pages.ActiveEngine(), path));
}

bool Snapshot::saveFullSnapshotTo(const QString &path)
{
    const PageCapture::Result shot = PageCapture::wholeDocument(m_pages.ActiveEngine());
    if (!report(path, shot.image.isNull() ? shot.error : JpegFile::write(shot.image, path)))
        return false;
    // The cut is checked only after a successful write, so a failed save shows one message, not
    // two.
    if (shot.cut)
        Messages::show(m_controls.window, tr("The page is longer than %1 pixels: the snapshot %2 holds its first %1.")
                                              .arg(PageCapture::kMaxFullHeight)
                                              .arg(QDir::toNativeSeparators(path)));
    return true;
}

bool Snapshot::report(const QString &path, const QString &problem)
{
    // An empty problem means success and shows nothing; anything else is one error box naming the
    // path with the platform's separators.
    if (problem.isEmpty())
        return true;
    Messages::error(m_controls.window,
                    tr("The snapshot could not be saved as %1: %2").arg(QDir::toNativeSeparators(path), problem));
    return false;
}
