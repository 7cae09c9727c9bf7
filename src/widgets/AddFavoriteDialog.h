#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// "Add to Favorites": a name (the page's title to start with) and a folder
// of the Favorites tree; OK writes an Internet shortcut there.
class AddFavoriteDialog : public QDialog
{
    Q_OBJECT

public:
    AddFavoriteDialog(const QString &url, const QString &title, QWidget *parent = nullptr);

    // The shortcut file written, once accepted; empty before or on failure.
    QString writtenFile() const { return m_written; }
    // A file name is at most 255 bytes; a favorite's name leaves room for
    // " (99999).url" after it.
    static constexpr qsizetype kMaxNameBytes = 255 - 12;

    // A file name made from a title: no path separators or control
    // characters, at most kMaxNameBytes bytes in UTF-8.
    static QString fileNameFor(const QString &title);

    void accept() override;

private:
    QString m_url;
    QLineEdit *m_name = nullptr;
    QComboBox *m_folder = nullptr;
    QString m_written;
};
