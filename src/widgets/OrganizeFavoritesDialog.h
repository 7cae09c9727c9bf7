#pragma once

#include <QDialog>

class QFileSystemModel;
class QTreeView;

// "Organize Favorites": the Favorites folder as a tree, with commands to
// make a folder, rename, move into a folder and delete (to the desktop's
// trash where it has one).
class OrganizeFavoritesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OrganizeFavoritesDialog(const QString &favoritesFolder, QWidget *parent = nullptr);

    // The operations behind the buttons; each answers the new path, or an
    // empty one when nothing was done. None replaces an existing file: a
    // name that is taken gets a number.
    static QString createFolder(const QString &inFolder);
    static QString renameItem(const QString &path, const QString &newName);
    static QString moveItem(const QString &path, const QString &toFolder);
    // To the trash where the desktop has one; with allowPermanent, else deleted.
    static bool deleteItem(const QString &path, bool allowPermanent);

    QTreeView *view() const { return m_view; }

private:
    QString selectedPath() const;
    void newFolder();
    void rename();
    void move();
    void remove();

    QString m_root;
    QFileSystemModel *m_model = nullptr;
    QTreeView *m_view = nullptr;
};
