#include "ProfileFile.h"

#include "CodePage.h"
#include "RegularFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

// Larger files are not profiles; they read as empty.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

// The section name of a header line, or a null string for any other line.
QString sectionOf(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return {};
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    return close > 0 ? trimmed.mid(1, close - 1).trimmed() : QString();
}

// The key of a key=value line, or a null string.
QString keyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals <= 0)
        return {};
    const QString key = line.left(equals).trimmed();
    return key.isEmpty() || key.startsWith(QLatin1Char(';')) ? QString() : key;
}

// Characters no name or value may hold: line breaks and every other control
// character, and the Unicode line and paragraph separators that some
// readers also break lines at.
bool hasControl(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

bool hasOuterBlanks(const QString &text)
{
    return !text.isEmpty() && (text.front().isSpace() || text.back().isSpace());
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

// Why a section name would not read back as written; empty when it would.
QString sectionFault(const QString &section)
{
    if (section.isEmpty())
        return QStringLiteral("the section name is empty");
    if (hasControl(section))
        return QStringLiteral("the section name holds a line break or another control character");
    if (hasOuterBlanks(section))
        return QStringLiteral("the section name begins or ends with a blank");
    if (section.contains(QLatin1Char(']')))
        return QStringLiteral("the section name holds \"]\"");
    if (!QStringView(section).isValidUtf16())
        return QStringLiteral("the section name is not valid text");
    return {};
}

QString keyFault(const QString &key)
{
    if (key.isEmpty())
        return QStringLiteral("the key is empty");
    if (hasControl(key))
        return QStringLiteral("the key holds a line break or another control character");
    if (hasOuterBlanks(key))
        return QStringLiteral("the key begins or ends with a blank");
    if (key.contains(QLatin1Char('=')))
        return QStringLiteral("the key holds \"=\"");
    if (key.startsWith(QLatin1Char(';')) || key.startsWith(QLatin1Char('[')))
        return QStringLiteral("the key begins with \"%1\"").arg(key.front());
    if (!QStringView(key).isValidUtf16())
        return QStringLiteral("the key is not valid text");
    return {};
}

QString valueFault(const QString &value)
{
    if (hasControl(value))
        return QStringLiteral("the value holds a line break or another control character");
    if (value.size() > ProfileFile::kMaxValueLength)
        return QStringLiteral("the value is longer than %1 characters").arg(ProfileFile::kMaxValueLength);
    if (!QStringView(value).isValidUtf16())
        return QStringLiteral("the value is not valid text");
    return {};
}

// The value as it goes into its line: in double quotes when the reader would
// otherwise take off its outer blanks or quotes.
QString valueText(const QString &value)
{
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    if (hasOuterBlanks(value) || quoted)
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

} // namespace

ProfileFile::RefusedWrite::RefusedWrite(const QString &fileName, const QString &section, const QString &key,
                                        const QString &reason)
    : std::invalid_argument(
          QStringLiteral("Refused to write [%1] %2 to %3: %4").arg(section, key, fileName, reason).toStdString())
{
}

ProfileFile::WriteError::WriteError(const QString &fileName)
    : std::runtime_error(QStringLiteral("Unable to write to %1").arg(fileName).toStdString())
{
}

ProfileFile::ProfileFile(const QString &fileName)
    : m_fileName(fileName)
{
    QFile file(fileName);
    const RegularFile::Opened opened = RegularFile::open(file, &m_readProblem);
    m_existed = opened != RegularFile::Opened::Missing;
    m_notAFile = opened == RegularFile::Opened::NotAFile;
    if (opened != RegularFile::Opened::Yes) {
        if (!m_existed)
            m_readProblem.clear();
        return;
    }
    if (file.size() > kMaxFileSize) {
        m_readProblem = QStringLiteral("%1 is too large for a settings file").arg(fileName);
        return;
    }
    static const QRegularExpression kLineBreak(QStringLiteral("\r\n|\r|\n"));
    m_lines = CodePage::decode(file.readAll()).split(kLineBreak);
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

ProfileFile::Position ProfileFile::find(const QString &section, const QString &key) const
{
    Position at;
    bool inside = false;
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        const QString name = sectionOf(line);
        if (!name.isNull()) {
            if (inside)
                return at; // the first section of that name ends here
            inside = name.compare(section, Qt::CaseInsensitive) == 0;
            if (inside)
                at.sectionLine = at.lastLine = i;
            continue;
        }
        if (!inside)
            continue;
        const QString lineKey = keyOf(line);
        if (lineKey.isNull())
            continue;
        at.lastLine = i;
        if (at.keyLine < 0 && lineKey.compare(key, Qt::CaseInsensitive) == 0)
            at.keyLine = i;
    }
    return at;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const Position at = find(section, key);
    if (at.keyLine < 0)
        return fallback;
    const QString &line = m_lines.at(at.keyLine);
    QString value = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.left(kMaxValueLength);
}

bool ProfileFile::parseInteger(const QString &text, int &value)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    int parsed = 0;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        parsed = int(trimmed.mid(2).toUInt(&ok, 16));
    else
        parsed = trimmed.toInt(&ok, 10);
    if (ok)
        value = parsed;
    return ok;
}

int ProfileFile::readInteger(const QString &section, const QString &key, int fallback) const
{
    int value = fallback;
    return parseInteger(readString(section, key), value) ? value : fallback;
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void ProfileFile::checkWritable(const QString &section, const QString &key, const QString &value) const
{
    for (const QString &fault : {sectionFault(section), keyFault(key), valueFault(value)})
        if (!fault.isEmpty())
            throw RefusedWrite(m_fileName, section, key, fault);
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    checkWritable(section, key, value);
    const QString line = key + QLatin1Char('=') + valueText(value);
    const Position at = find(section, key);
    if (at.keyLine >= 0) {
        m_lines[at.keyLine] = line;
    } else if (at.sectionLine >= 0) {
        m_lines.insert(at.lastLine + 1, line);
    } else {
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
    }
    m_changed = true;
    if (!m_holding)
        commit();
}

void ProfileFile::commit()
{
    m_holding = false;
    if (!m_changed)
        return;
    save();
    m_changed = false;
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void ProfileFile::save() const
{
    // What is in its place is not ours to replace.
    if (m_notAFile)
        throw WriteError(m_fileName);
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError(m_fileName);
    for (const QString &line : m_lines) {
        file.write(line.toUtf8());
        file.write("\n", 1);
    }
    if (!file.commit())
        throw WriteError(m_fileName);
}
