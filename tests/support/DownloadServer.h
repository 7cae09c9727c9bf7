#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QString>
#include <QTcpServer>

// A server on 127.0.0.1 with a page of links to things that download rather
// than show: "attachment" (a text file sent as an attachment), "binary" (a
// type no page shows) and "broken" (a file whose connection drops midway).
class DownloadServer
{
public:
    DownloadServer();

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
    quint16 m_port = 0;
};
