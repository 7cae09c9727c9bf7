/*
 * Reads one ini value by opening a ProfileFile on the file and asking it.
 */
#include "IniFile.h"

#include "ProfileFile.h"

namespace IniFile {

QString readString(const QString &fileName, const QString &section, const QString &key, const QString &fallback)
{
    return ProfileFile(fileName).readString(section, key, fallback);
}

} // namespace IniFile
