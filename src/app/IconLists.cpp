/*
 * Reads the icon library files into the four pixmap lists, forcing each image to exactly 24 or 16
 * pixels square. Libraries are found through AppFolders. A missing library yields an empty
 * IconLibrary, so its icons are simply skipped and the lists come out shorter.
 */
#include "IconLists.h"

#include "platform/AppFolders.h"
#include "platform/IconLibrary.h"

namespace {

IconLibrary library(const char *name)
{
    const QString path = AppFolders::findDataFile(QString::fromLatin1(name));
    // An empty path means the file was not found. A default IconLibrary is used then, so nothing
    // fails.
    return path.isEmpty() ? IconLibrary() : IconLibrary::load(path);
}

QPixmap fitted(const QImage &image, int size)
{
    // An image already the right size is converted as it is. Any other size is stretched without
    // keeping its aspect, so 32x24 becomes 24x24.
    if (image.width() == size && image.height() == size)
        return QPixmap::fromImage(image);
    return QPixmap::fromImage(image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

// Appends the chosen image of every icon of `name` to `list`.
void appendImages(QList<QPixmap> &list, const char *name, bool large)
{
    const IconLibrary icons = library(name);
    for (int i = 0; i < IconLists::kIconsPerLibrary; ++i)
        if (const auto icon = icons.extract(i, IconLists::kLargeSize, IconLists::kSmallSize))
            list.append(large ? fitted(icon->large, IconLists::kLargeSize)
                              : fitted(icon->small, IconLists::kSmallSize));
}

} // namespace

IconLists IconLists::LoadIconLibraries()
{
    IconLists lists;
    const IconLibrary main = library("Scribex.icl");
    for (int i = 0; i < kIconsPerLibrary; ++i) {
        if (const auto icon = main.extract(i, kLargeSize, kSmallSize)) {
            const QPixmap large = fitted(icon->large, kLargeSize);
            const QPixmap small = fitted(icon->small, kSmallSize);
            lists.ImageList1.append(large);
            lists.ImageList1a.append(large);
            lists.ImageList2.append(small);
            lists.ImageList2a.append(small);
        }
    }
    appendImages(lists.ImageList2, "16.icl", false);
    appendImages(lists.ImageList2a, "16a.icl", false);
    appendImages(lists.ImageList1, "24.icl", true);
    appendImages(lists.ImageList1a, "24a.icl", true);
    return lists;
}

QPixmap IconLists::image(const QList<QPixmap> &list, int index)
{
    // A negative or too-large index gives a null pixmap, which callers test with isNull.
    return index >= 0 && index < list.size() ? list[index] : QPixmap();
}
