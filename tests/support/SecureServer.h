#pragma once

#include <QHttpServer>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// An HTTPS server on 127.0.0.1 whose certificate, made at start with the
// openssl command, no authority signed. "/" is a page titled kTitle.
class SecureServer
{
public:
    SecureServer();
    // Another port of the same host with the same certificate.
    explicit SecureServer(const SecureServer *sameCertificateAs);

    // False when the certificate could not be made or the server not started.
    bool isListening() const { return m_port != 0; }
    QString url(const QString &path = QStringLiteral("/")) const;
    // How many requests reached the page: none while the certificate is refused.
    int pageRequests() const { return *m_requests; }

    static inline const QString kTitle = QStringLiteral("Secure Page");

private:
    void serve(const QString &certificatePath, const QString &keyPath);

    QTemporaryDir m_dir;
    QHttpServer m_http;
    std::shared_ptr<int> m_requests = std::make_shared<int>(0);
    quint16 m_port = 0;
};
