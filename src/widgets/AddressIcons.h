#pragma once

#include <QIcon>
#include <QString>

// The small icon shown beside a text in the address box and its list.
struct AddressIcon
{
    enum Kind {
        None,          // an empty text
        SpecialFolder, // key: the folder's path
        File,          // an existing file or a file:// address; key: its extension
        Folder,        // an existing folder; key: its path
        FileType,      // a document address; key: ExtensionIconKey
        Favicon,       // the page's own icon
        AppIcon,       // the program's icon
        WebPage,       // any other address
    };
    Kind kind = None;
    QString key;
    QIcon icon;

    bool operator==(const AddressIcon &other) const { return kind == other.kind && key == other.key; }
};

namespace AddressIcons {

struct Options
{
    bool useFavicon = false; // the favicon is shown, and known
    QIcon favicon;
    bool useAppIcon = false;
};

// What the text names, in this order: a special folder that exists here, an
// existing file or a file:// address (by its extension; the file is not
// opened), an existing folder, then any other text by ExtensionIconKey,
// where a web page shows the favicon, the program's icon or the page icon.
AddressIcon IconIndexFor(const QString &text, const Options &options = {});

} // namespace AddressIcons
