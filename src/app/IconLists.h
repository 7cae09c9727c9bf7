#pragma once

#include <QList>
#include <QPixmap>

// The toolbar's four image lists, filled once at start-up from the icon
// library files. An icon that can't be extracted appends nothing, so the
// images after it move down by one.
struct IconLists
{
    static constexpr int kLargeSize = 24;
    static constexpr int kSmallSize = 16;
    static constexpr int kIconsPerLibrary = 101;

    QList<QPixmap> ImageList1;  // large: the toolbar's images
    QList<QPixmap> ImageList1a; // large: under the pointer
    QList<QPixmap> ImageList2;  // small: the toolbar's, the tab strip's page icon
    QList<QPixmap> ImageList2a; // small: under the pointer

    // "Scribex.icl" (both sizes) first, then "16.icl"/"16a.icl" (small),
    // then "24.icl"/"24a.icl" (large); each looked up by bare name in the
    // working folder, the program's folder and the installed data folders.
    static IconLists LoadIconLibraries();

    // Image `index` of a list, or a null pixmap when the list is shorter.
    static QPixmap image(const QList<QPixmap> &list, int index);
};
