#pragma once

#include <QString>
#include <QStringView>

// A folder request as the desktop sends it to the program that shows
// folders, in one line:
//   [Name("path",:handle[:processId],show)]
// the command's name, the folder's path in double quotes, a reference to a
// shared item identifier list (a handle, and the process that shared it),
// and how the window is to be shown. Parsing never looks past the text it is
// given and accepts any text: what is missing reads as empty or zero.
struct FolderCommand
{
    QString name;       // after the first "[", before the first "(" that follows it
    QString path;       // between the first two double quotes; empty without two
    quint64 handle = 0; // 0 when there is none or it is no number
    qint64 processId = 0;
    int showCommand = 1; // one digit; 1 (normal) when there is none

    static FolderCommand parse(QStringView text);
    // A command template's name: the text after its first "[" up to its first "(".
    static QString nameOfTemplate(QStringView text);
};
