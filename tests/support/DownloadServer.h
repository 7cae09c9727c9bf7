#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QString>
#include <QStringList>
#include <QTcpServer>

// A server on 127.0.0.1 with a page of links to things that download rather
// than show: "attachment" (a text file sent as an attachment), "binary" (a
// type no page shows) and "broken" (a file whose connection drops midway).
// Beside it, slowUrl() files that arrive a little at a time.
class DownloadServer
{
public:
    DownloadServer();
    ~DownloadServer();

    // A file of the given size sent as an attachment named name, about
    // 32 KiB every 25 ms, with the validators and ranges that let a broken
    // transfer go on where it stopped. With dropAfter, the first request
    // for it breaks off after that many bytes; later ones finish.
    QString slowUrl(const QString &name, qint64 bytes, qint64 dropAfter = -1) const;
    static QByteArray slowBytes(qint64 bytes);
    // While on, every request for a slow file with dropAfter breaks off
    // there (or at once when it asks for what lies beyond).
    void breakSlowTransfers(bool on) { m_breaking = on; }
    // The Range header of every request for a slow file ("" for none).
    QStringList slowRanges() const { return m_slowRanges; }

    QString pageUrl() const;
    QString url(const QString &path) const;
    // The bytes each good download holds.
    static QByteArray attachmentBytes();
    static QByteArray binaryBytes();
    // A test's data table of the good downloads: columns "link", "suggested"
    // (the file name offered) and "bytes".
    static void addDownloadRows();

private:
    QHttpServer m_http;
    QTcpServer m_broken; // speaks just enough HTTP to promise more than it sends
    QTcpServer m_slow;
    QStringList m_slowRanges;
    QStringList m_dropped; // slow addresses whose first request has broken off
    bool m_breaking = false;
    quint16 m_port = 0;
};
