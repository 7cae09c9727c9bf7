/*
 * Implements DownloadServer with three local listeners. The QHttpServer serves the links page and
 * the two good downloads. m_broken, a bare QTcpServer, answers with headers promising 1,000,000
 * bytes, sends 1,000 and aborts. m_slow collects each request itself and hands it to sendSlowly,
 * which streams a generated file on a timer and honours open-ended Range requests. Per-connection
 * state lives in lambda captures and socket children, while m_slowRanges, m_dropped and m_breaking
 * are shared by all connections.
 */
#include "DownloadServer.h"

#include <QTest>

#include <QHttpServerResponse>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace {

// This is both the size of each write and the most unsent data a socket may hold before a tick is
// skipped.
constexpr qint64 kChunk = 32 * 1024;

// Sends one slow file on one connection: the headers, then a chunk at a
// time while the reader keeps up.
void sendSlowly(QTcpSocket *socket, const QByteArray &request, bool drop, QStringList *ranges)
{
    const QStringList lines = QString::fromLatin1(request).split(QStringLiteral("\r\n"));
    // The request target is joined to the placeholder host "h" only so QUrl can parse its query.
    const QUrl url(QStringLiteral("http://h") + lines.value(0).section(QLatin1Char(' '), 1, 1));
    const QUrlQuery query(url);
    const QString name = query.queryItemValue(QStringLiteral("name"));
    const qint64 size = query.queryItemValue(QStringLiteral("bytes")).toLongLong();
    const qint64 dropAfter = drop ? query.queryItemValue(QStringLiteral("drop")).toLongLong() : -1;
    qint64 from = 0;
    QString range;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("range:"), Qt::CaseInsensitive)) {
            range = line.mid(6).trimmed();
            // Only the open-ended form bytes=N- is understood; any other Range leaves from at 0
            // and gets a full 200 reply, and from is capped at size.
            const auto match = QRegularExpression(QStringLiteral("bytes=(\\d+)-")).match(range);
            if (match.hasMatch())
                from = std::min(match.captured(1).toLongLong(), size);
        }
    }
    *ranges << range;
    // With size 100000 and Range bytes=40000-, the reply is 206 with Content-Length 60000 and
    // Content-Range bytes 40000-99999/100000.
    QByteArray head = from > 0 ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
    // The ETag depends only on size and Last-Modified is fixed, so every request for the same file
    // sees the same validators.
    head += "Content-Type: application/octet-stream\r\n"
            "Content-Disposition: attachment; filename=\"" +
            name.toUtf8() +
            "\"\r\n"
            "Accept-Ranges: bytes\r\n"
            "ETag: \"tavex-" +
            QByteArray::number(size) +
            "\"\r\n"
            "Last-Modified: Mon, 01 Jan 2024 00:00:00 GMT\r\n"
            "Connection: close\r\n"
            "Content-Length: " +
            QByteArray::number(size - from) + "\r\n";
    if (from > 0)
        head += "Content-Range: bytes " + QByteArray::number(from) + '-' + QByteArray::number(size - 1) + '/' +
                QByteArray::number(size) + "\r\n";
    socket->write(head + "\r\n");

    const QByteArray bytes = DownloadServer::slowBytes(size);
    auto *timer = new QTimer(socket);
    // sent starts at from, so only the requested tail goes out; the timer is a child of the socket
    // and is deleted with it.
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, bytes, from, dropAfter, sent = from]() mutable {
        if (socket->bytesToWrite() > kChunk) // the reader has stopped reading for now
            return;
        qint64 chunk = std::min(kChunk, qint64(bytes.size()) - sent);
        // A dropAfter below from makes chunk negative, so nothing is written and the abort follows
        // at once; from 40000 with dropAfter 30000 is such a case.
        if (dropAfter >= 0)
            chunk = std::min(chunk, dropAfter - sent);
        if (chunk > 0) {
            socket->write(bytes.mid(sent, chunk));
            sent += chunk;
        }
        if (dropAfter >= 0 && sent >= dropAfter) {
            timer->stop();
            socket->flush();
            // The delay lets the flushed bytes leave before abort, which discards anything still
            // queued.
            QTimer::singleShot(100, socket, [socket] { socket->abort(); });
        } else if (sent >= bytes.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(25);
}

} // namespace

DownloadServer::DownloadServer()
{
    // The broken listener starts first because the page embeds its port in the broken link.
    m_broken.listen(QHostAddress::LocalHost);
    const QString broken = QStringLiteral("http://127.0.0.1:%1/broken.bin").arg(m_broken.serverPort());
    m_http.route("/page", [broken] {
        return QHttpServerResponse("text/html", QStringLiteral("<html><head><title>Downloads</title></head><body>"
                                                               "<a id='attachment' href='/report.txt'>report</a> "
                                                               "<a id='binary' href='/data.bin'>data</a> "
                                                               "<a id='broken' href='%1'>broken</a></body></html>")
                                                    .arg(broken)
                                                    .toUtf8());
    });
    m_http.route("/report.txt", [] {
        QHttpServerResponse response("text/plain", attachmentBytes());
        response.setHeader("Content-Disposition", "attachment; filename=\"report.txt\"");
        return response;
    });
    m_http.route("/data.bin", [] { return QHttpServerResponse("application/x-tavex-data", binaryBytes()); });
    m_port = m_http.listen(QHostAddress::LocalHost);

    QObject::connect(&m_broken, &QTcpServer::newConnection, &m_broken, [this] {
        while (QTcpSocket *socket = m_broken.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                // Each arrival of data gets the same short reply, and the abort 200 ms later ends
                // the transfer far below the promised length.
                socket->readAll();
                socket->write("HTTP/1.1 200 OK\r\n"
                              "Content-Type: application/octet-stream\r\n"
                              "Content-Disposition: attachment; filename=\"broken.bin\"\r\n"
                              "Content-Length: 1000000\r\n\r\n");
                socket->write(QByteArray(1000, 'b'));
                socket->flush();
                QTimer::singleShot(200, socket, [socket] { socket->abort(); });
            });
        }
    });

    m_slow.listen(QHostAddress::LocalHost);
    QObject::connect(&m_slow, &QTcpServer::newConnection, &m_slow, [this] {
        while (QTcpSocket *socket = m_slow.nextPendingConnection()) {
            // Parenting the socket to m_slow lets the destructor find and delete connections still
            // open.
            socket->setParent(&m_slow);
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // request gathers the header across reads; once it is complete, later data is drained
            // and ignored, so each connection is answered once.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request = QByteArray()]() mutable {
                if (request.contains("\r\n\r\n"))
                    return socket->readAll(), void();
                request += socket->readAll();
                if (!request.contains("\r\n\r\n"))
                    return;
                const QString address = QString::fromLatin1(request.left(request.indexOf("\r\n")));
                // Only request lines with drop= break off: the first time each address is seen, or
                // every time while m_breaking is set.
                const bool drop =
                    address.contains(QLatin1String("drop=")) && (m_breaking || !m_dropped.contains(address));
                if (drop)
                    m_dropped << address;
                sendSlowly(socket, request, drop, &m_slowRanges);
            });
        }
    });
}

DownloadServer::~DownloadServer()
{
    // The connections still open go before the lists they write to.
    for (QTcpSocket *socket : m_slow.findChildren<QTcpSocket *>())
        delete socket;
}

QString DownloadServer::slowUrl(const QString &name, qint64 bytes, qint64 dropAfter) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("name"), name);
    query.addQueryItem(QStringLiteral("bytes"), QString::number(bytes));
    // A negative dropAfter adds no drop item, so that file always finishes.
    if (dropAfter >= 0)
        query.addQueryItem(QStringLiteral("drop"), QString::number(dropAfter));
    return QStringLiteral("http://127.0.0.1:%1/slow?%2").arg(m_slow.serverPort()).arg(query.toString());
}

QByteArray DownloadServer::slowBytes(qint64 bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    // Each byte mixes its position mod 253 with the 4096-byte block it lies in; byte 5000 is 193
    // XOR 1, which is 192.
    for (qint64 i = 0; i < bytes; ++i)
        data[i] = char((i % 253) ^ (i >> 12));
    return data;
}

QString DownloadServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
}

QString DownloadServer::pageUrl() const
{
    return url(QStringLiteral("/page"));
}

QByteArray DownloadServer::attachmentBytes()
{
    return QByteArrayLiteral("the report's text\n");
}

QByteArray DownloadServer::binaryBytes()
{
    QByteArray bytes;
    // 4096 bytes count 0 to 250 and start over.
    for (int i = 0; i < 4096; ++i)
        bytes += char(i % 251);
    return bytes;
}

void DownloadServer::addDownloadRows()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QByteArray>("bytes");
    // Only the two good downloads get rows; the broken link has none.
    QTest::newRow("attachment") << "attachment"
                                << "report.txt" << attachmentBytes();
    QTest::newRow("type no page shows") << "binary"
                                        << "data.bin" << binaryBytes();
}
