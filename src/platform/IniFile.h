#pragma once

#include <QString>

// Reading of ini (profile) files, key by key: section and key names are found
// ignoring case, the first match wins, values are read up to 2047
// characters. Text that is not valid UTF-8 is read as Windows-1252. A file
// that cannot be read, or has no such key, gives the fallback.
namespace IniFile {

constexpr int kMaxValueLength = 2047;

QString readString(const QString &fileName, const QString &section, const QString &key, const QString &fallback = {});

} // namespace IniFile
