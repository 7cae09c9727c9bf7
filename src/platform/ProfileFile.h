#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// A profile ("ini") file read and written key by key: sections and keys are
// found ignoring case (the first of duplicates wins), a write replaces the
// value in place or adds the key at the end of its section, and a new
// section goes at the end of the file. Values are read up to 2047
// characters; integers in decimal or, after "0x", hexadecimal; booleans are
// written "1"/"0" and any other integer than 0 reads as true. Lines may end
// in LF, CR LF or CR; text that is not valid UTF-8 is read as Windows-1252.
//
// Every write rewrites the file through a temporary file and a rename, so
// the file on disk is always whole: the old one or the new one.
//
// What is written reads back exactly as written, or is refused: a section,
// key or value holding a line break or another control character, a key
// that would read as a comment, a section or another key, and a value
// longer than the reader takes are refused with a RefusedWrite, and the
// file is left as it was. A value with blanks at either end, or in quotes,
// is written in double quotes, which the reader removes.
class ProfileFile
{
public:
    static constexpr int kMaxValueLength = 2047;

    // A write that did not reach the disk: "Unable to write to <file>".
    class WriteError : public std::runtime_error
    {
    public:
        explicit WriteError(const QString &fileName);
    };

    // A section, key or value that cannot be written so that it reads back:
    // "Refused to write <section>/<key> to <file>: <reason>".
    class RefusedWrite : public std::invalid_argument
    {
    public:
        RefusedWrite(const QString &fileName, const QString &section, const QString &key, const QString &reason);
    };

    explicit ProfileFile(const QString &fileName);

    QString fileName() const { return m_fileName; }
    bool existed() const { return m_existed; }
    // Why a file that is there was not read (not a file, unopenable, too
    // large); empty when it was read or is missing. Such a file reads as
    // empty, and one that is not a file is never written over.
    QString readProblem() const { return m_readProblem; }

    QString readString(const QString &section, const QString &key, const QString &fallback = {}) const;
    int readInteger(const QString &section, const QString &key, int fallback) const;
    bool readBool(const QString &section, const QString &key, bool fallback) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // From here on writes are kept in memory until commit(), which puts them
    // on disk in one rewrite: many values cost one file replacement, and the
    // file never holds some of them without the others.
    void holdWrites() { m_holding = true; }
    void commit();

    // Integer text as the reader takes it: decimal, or hexadecimal after "0x".
    static bool parseInteger(const QString &text, int &value);

private:
    struct Position
    {
        int sectionLine = -1; // the section's header line
        int keyLine = -1;     // the key's line, when it exists
        int lastLine = -1;    // the section's last key or header line
    };
    Position find(const QString &section, const QString &key) const;
    void checkWritable(const QString &section, const QString &key, const QString &value) const;
    void save() const;

    QString m_fileName;
    QStringList m_lines;
    QString m_readProblem;
    bool m_existed = false;
    bool m_notAFile = false;
    bool m_holding = false;
    bool m_changed = false;
};
