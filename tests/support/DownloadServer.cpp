#include "DownloadServer.h"

#include <QTest>

#include <QHttpServerResponse>
#include <QTcpSocket>
#include <QTimer>

DownloadServer::DownloadServer()
{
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
    for (int i = 0; i < 4096; ++i)
        bytes += char(i % 251);
    return bytes;
}

void DownloadServer::addDownloadRows()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("attachment") << "attachment"
                                << "report.txt" << attachmentBytes();
    QTest::newRow("type no page shows") << "binary"
                                        << "data.bin" << binaryBytes();
}
