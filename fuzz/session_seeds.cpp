// Writes the session fuzzer's seed files: sessions whose pages' back/forward
// lists sit at the limits and just past them (the engine's 50 entries, a
// count far past the bytes, packed sizes at the page limit and past the
// reader's), and the engine lists themselves.
#include "host/HistoryStream.h"
#include "platform/SessionFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QUrl>
#include <QtEndian>

namespace {

// A list as the engine writes it, with count entries and the last current.
QByteArray engineList(int count, qint32 claimed)
{
    QByteArray list;
    QDataStream out(&list, QIODevice::WriteOnly);
    out << qint32(HistoryStream::kVersion) << claimed << qint32(count - 1);
    for (int i = 0; i < count; ++i) {
        const QUrl address(QStringLiteral("http://127.0.0.1/page%1#s").arg(i));
        out << address << QStringLiteral("Page %1").arg(i) << QByteArray(i % 3 ? 8 : 0, 's') << qint32(0x2000001)
            << false << QUrl() << qint32(6) << address << false << qint64(13441642264060657) << qint32(200) << QUrl();
    }
    return list;
}

// A packed list whose size in front says claimed.
QByteArray claiming(quint32 claimed)
{
    QByteArray packed = SessionFile::packHistory(engineList(1, 1));
    qToBigEndian(claimed, packed.data());
    return packed;
}

bool write(const QDir &folder, const QString &name, const QByteArray &bytes)
{
    QFile file(folder.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int most = HistoryStream::kMaxEntries;
    const QList<std::pair<QString, QByteArray>> lists = {
        {QStringLiteral("one"), engineList(1, 1)},
        {QStringLiteral("most"), engineList(most, most)},
        {QStringLiteral("past-most"), engineList(most + 1, most + 1)},
        {QStringLiteral("count-past-bytes"), engineList(2, 0x7FFFFFFF)},
    };
    bool ok = true;
    Session session;
    session.running = true;
    for (const auto &[name, list] : lists) {
        ok &= write(folder, QStringLiteral("list-%1").arg(name), list);
        session.pages.append(
            {QStringLiteral("http://127.0.0.1/%1").arg(name), {}, name, SessionFile::packHistory(list), false});
    }
    for (const quint32 claimed : {quint32(SessionFile::kMaxPageHistory), quint32(SessionFile::kMaxPageHistory + 1),
                                  quint32(SessionFile::kMaxUnpackedHistory + 1)})
        session.pages.append(
            {QStringLiteral("http://127.0.0.1/claims"), {}, QString::number(claimed), claiming(claimed), false});
    session.activePage = 1;
    ok &= write(folder, QStringLiteral("limits.session"), SessionFile::encode(session));
    // Each page alone, as a session of its own.
    for (const SessionPage &page : std::as_const(session.pages)) {
        Session one;
        one.pages = {page};
        ok &= write(folder, QStringLiteral("page-%1.session").arg(page.title), SessionFile::encode(one));
    }
    return ok ? 0 : 1;
}
