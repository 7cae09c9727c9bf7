/*
 * Saves a page as an Internet shortcut file somewhere in the Favorites folder tree. The
 * constructor fills the name field and lists the Favorites root plus every subfolder below it,
 * each item carrying its absolute path as data. accept() makes a file name from the typed name
 * with fileNameFor and picks a name no file has yet. It then writes the shortcut and records its
 * path only when the write succeeds.
 */
#include "AddFavoriteDialog.h"

#include "platform/Messages.h"
#include "platform/ShellNamespace.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QTextBoundaryFinder>

AddFavoriteDialog::AddFavoriteDialog(const QString &url, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_url(url)
{
    setWindowTitle(tr("Add to Favorites"));
    auto *layout = new QFormLayout(this);
    // A blank or whitespace-only title falls back to the URL.
    m_name = new QLineEdit(title.trimmed().isEmpty() ? url : title.trimmed(), this);
    m_name->setObjectName(QStringLiteral("name"));
    m_name->selectAll();
    m_folder = new QComboBox(this);
    m_folder->setObjectName(QStringLiteral("folder"));
    const QString root = ShellNamespace::favoritesFolder();
    m_folder->addItem(tr("Favorites"), root);
    // Walks every level of subfolders. They are sorted case-insensitively and shown relative to
    // the root, for example "News/Local".
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext())
        folders << it.next();
    folders.sort(Qt::CaseInsensitive);
    for (const QString &folder : folders)
        m_folder->addItem(QDir(root).relativeFilePath(folder), folder);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(tr("Name:"), m_name);
    layout->addRow(tr("Create in:"), m_folder);
    layout->addRow(buttons);
}

QString AddFavoriteDialog::fileNameFor(const QString &title)
{
    QString name;
    // Control characters and both slashes become "_", so "a/b" gives "a_b".
    for (const QChar c : title.trimmed())
        name += (c.unicode() < 32 || c == QLatin1Char('/') || c == QLatin1Char('\\')) ? QLatin1Char('_') : c;
    // Cut after the last whole character (a surrogate pair, a letter with its
    // marks) that keeps the name within its bytes.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0;
    qsizetype bytes = 0;
    // Adds up the UTF-8 size of each grapheme cluster and stops at the first that would pass the
    // limit. With 242 bytes kept and a 3-byte character next, 245 > 243, so the cut stays at 242.
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        bytes += QStringView(name).sliced(cut, next - cut).toUtf8().size();
        if (bytes > kMaxNameBytes)
            break;
        cut = next;
    }
    name.truncate(cut);
    // Falls back to "Favorite" for a name that is empty after cutting, or that is "." or "..",
    // since none of these can be a file name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("Favorite");
    // A name starting with a dot is a hidden file, which no listing shows.
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    return name;
}

void AddFavoriteDialog::accept()
{
    const QDir folder(m_folder->currentData().toString());
    const QString base = fileNameFor(m_name->text());
    // Never over another favorite: a second one of the same name gets a number.
    QString file = folder.filePath(base + QStringLiteral(".url"));
    // Tries "name.url", then "name (2).url", "name (3).url" and so on until one does not exist.
    for (int n = 2; QFileInfo::exists(file); ++n)
        file = folder.filePath(QStringLiteral("%1 (%2).url").arg(base).arg(n));
    // On failure the dialog stays open and m_written stays empty.
    if (!ShellNamespace::WriteInternetShortcut(file, m_url)) {
        Messages::error(this, tr("The favorite could not be written to %1.").arg(file));
        return;
    }
    m_written = file;
    QDialog::accept();
}
