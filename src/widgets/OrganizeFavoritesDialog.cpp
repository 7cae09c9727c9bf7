#include "OrganizeFavoritesDialog.h"

#include "AddFavoriteDialog.h"
#include "platform/Messages.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// name, "name (2)", "name (3)" ... with the suffix kept: the first free one in folder.
QString freeName(const QDir &folder, const QString &base, const QString &suffix)
{
    QString name = base + suffix;
    for (int n = 2; QFileInfo::exists(folder.filePath(name)) || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix);
    return folder.filePath(name);
}

QString suffixOf(const QFileInfo &info)
{
    return info.isDir() || info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
}

} // namespace

OrganizeFavoritesDialog::OrganizeFavoritesDialog(const QString &favoritesFolder, QWidget *parent)
    : QDialog(parent)
    , m_root(favoritesFolder)
{
    setWindowTitle(tr("Organize Favorites"));
    resize(520, 360);
    m_model = new QFileSystemModel(this);
    m_model->setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);
    m_model->setReadOnly(true);
    m_view = new QTreeView(this);
    m_view->setModel(m_model);
    m_view->setRootIndex(m_model->setRootPath(m_root));
    for (int column = 1; column < m_model->columnCount(); ++column)
        m_view->hideColumn(column);
    m_view->header()->hide();

    auto *buttons = new QVBoxLayout;
    const auto button = [this, buttons](const QString &text, void (OrganizeFavoritesDialog::*command)()) {
        auto *b = new QPushButton(text, this);
        connect(b, &QPushButton::clicked, this, command);
        buttons->addWidget(b);
    };
    button(tr("&New Folder"), &OrganizeFavoritesDialog::newFolder);
    button(tr("&Rename..."), &OrganizeFavoritesDialog::rename);
    button(tr("&Move to Folder..."), &OrganizeFavoritesDialog::move);
    button(tr("&Delete"), &OrganizeFavoritesDialog::remove);
    buttons->addStretch();
    auto *close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->addWidget(close);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addLayout(buttons);
}

QString OrganizeFavoritesDialog::createFolder(const QString &inFolder)
{
    const QString path = freeName(QDir(inFolder), tr("New Folder"), QString());
    return QDir().mkdir(path) ? path : QString();
}

QString OrganizeFavoritesDialog::renameItem(const QString &path, const QString &newName)
{
    const QFileInfo info(path);
    const QString base = AddFavoriteDialog::fileNameFor(newName);
    const QString suffix = suffixOf(info);
    if (base + suffix == info.fileName())
        return path;
    const QString target = freeName(info.dir(), base, suffix);
    return QFile::rename(path, target) ? target : QString();
}

QString OrganizeFavoritesDialog::moveItem(const QString &path, const QString &toFolder)
{
    const QFileInfo info(path);
    const QString source = info.absoluteFilePath();
    const QString destination = QFileInfo(toFolder).absoluteFilePath();
    // Not into itself, and nowhere when it is there already.
    if (destination == info.absolutePath() || destination == source ||
        destination.startsWith(source + QLatin1Char('/')))
        return {};
    const QString suffix = suffixOf(info);
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString target = freeName(QDir(destination), base, suffix);
    return QFile::rename(source, target) ? target : QString();
}

bool OrganizeFavoritesDialog::deleteItem(const QString &path, bool allowPermanent)
{
    if (QFile::moveToTrash(path))
        return true;
    if (!allowPermanent)
        return false;
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink() ? QDir(path).removeRecursively() : QFile::remove(path);
}

QString OrganizeFavoritesDialog::selectedPath() const
{
    const QModelIndex index = m_view->currentIndex();
    return index.isValid() ? m_model->filePath(index) : QString();
}

void OrganizeFavoritesDialog::newFolder()
{
    const QString selected = selectedPath();
    const QString parent = selected.isEmpty()            ? m_root
                           : QFileInfo(selected).isDir() ? selected
                                                         : QFileInfo(selected).path();
    if (createFolder(parent).isEmpty())
        Messages::error(this, tr("No folder could be made in %1.").arg(QDir::toNativeSeparators(parent)));
}

void OrganizeFavoritesDialog::rename()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString current = info.isDir() || suffixOf(info).isEmpty() ? info.fileName() : info.completeBaseName();
    bool ok = false;
    const QString name = QInputDialog::getText(this, tr("Rename"), tr("New name:"), QLineEdit::Normal, current, &ok);
    if (ok && !name.trimmed().isEmpty() && renameItem(path, name).isEmpty())
        Messages::error(this, tr("%1 could not be renamed.").arg(current));
}

void OrganizeFavoritesDialog::move()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    QStringList folders{tr("Favorites")};
    QStringList paths{m_root};
    QDirIterator it(m_root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList found;
    while (it.hasNext())
        found << it.next();
    found.sort(Qt::CaseInsensitive);
    for (const QString &folder : found) {
        folders << QDir(m_root).relativeFilePath(folder);
        paths << folder;
    }
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, tr("Move to Folder"), tr("Folder:"), folders, 0, false, &ok);
    if (!ok)
        return;
    if (moveItem(path, paths.value(folders.indexOf(chosen))).isEmpty())
        Messages::error(this, tr("%1 could not be moved there.").arg(QFileInfo(path).fileName()));
}

void OrganizeFavoritesDialog::remove()
{
    const QString path = selectedPath();
    if (path.isEmpty())
        return;
    const QString name = QFileInfo(path).fileName();
    if (QMessageBox::question(this, tr("Delete"), tr("Delete %1?").arg(name)) != QMessageBox::Yes)
        return;
    if (deleteItem(path, false))
        return;
    if (QMessageBox::question(this, tr("Delete"), tr("%1 cannot go to the trash. Delete it for good?").arg(name)) !=
        QMessageBox::Yes)
        return;
    if (!deleteItem(path, true))
        Messages::error(this, tr("%1 could not be deleted.").arg(name));
}
