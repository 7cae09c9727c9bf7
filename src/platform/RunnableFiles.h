#pragma once

#include <QString>

// Files the desktop runs, or opens with trust, when the user opens them.
namespace RunnableFiles {

// What a file of this name is, in words ("a shell script"), when its
// extension is one the desktop runs or opens with trust; empty otherwise.
// Only the last extension counts, whatever its case: "notes.desktop.txt" is
// a text file. Dots and spaces after the last extension do not hide it:
// "evil.desktop." is a desktop launcher.
QString kindOf(const QString &fileName);

// Takes every execute bit off the file at path; false when it has one left.
bool removeExecuteBits(const QString &path);

} // namespace RunnableFiles
