/*
 * Serves one HTTPS page on a local port with a self-signed certificate. The default constructor
 * has openssl write a key and certificate into the temporary folder. serve() then loads them,
 * routes "/" and listens. The second constructor reuses another server's files. If any step fails,
 * m_port stays 0.
 */
#include "SecureServer.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerResponse>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array. That makes the certificate or key null, so serve()
    // stops.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

SecureServer::SecureServer()
{
    const QString certificatePath = m_dir.filePath(QStringLiteral("certificate.pem"));
    const QString keyPath = m_dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1"), QStringLiteral("-keyout"), keyPath,
                   QStringLiteral("-out"), certificatePath});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return;
    serve(certificatePath, keyPath);
}

SecureServer::SecureServer(const SecureServer *sameCertificateAs)
{
    // The other server must still exist and must have made its files, since they are read here
    // from its folder.
    serve(sameCertificateAs->m_dir.filePath(QStringLiteral("certificate.pem")),
          sameCertificateAs->m_dir.filePath(QStringLiteral("key.pem")));
}

void SecureServer::serve(const QString &certificatePath, const QString &keyPath)
{
    const QSslCertificate certificate(readAll(certificatePath), QSsl::Pem);
    const QSslKey key(readAll(keyPath), QSsl::Rsa, QSsl::Pem);
    if (certificate.isNull() || key.isNull())
        return;
    m_http.sslSetup(certificate, key);
    // The handler holds its own copy of the counter pointer, so the count it raises is the one
    // pageRequests() reads.
    m_http.route("/", [requests = m_requests] {
        ++*requests;
        return QHttpServerResponse("text/html", QStringLiteral("<html><head><title>%1</title></head>"
                                                               "<body><p id=secret>Only over a trusted line</p></body>"
                                                               "</html>")
                                                    .arg(kTitle)
                                                    .toUtf8());
    });
    // With no port given, any free port is taken. A return of 0 means listening failed.
    m_port = m_http.listen(QHostAddress::LocalHost);
}

QString SecureServer::url(const QString &path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(path);
}
