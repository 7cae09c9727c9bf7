#pragma once

#include <QString>

// One value of an ini (profile) file, read as ProfileFile reads it; a file
// that cannot be read, or has no such key, gives the fallback.
namespace IniFile {

QString readString(const QString &fileName, const QString &section, const QString &key, const QString &fallback = {});

} // namespace IniFile
