#pragma once

#include <QObject>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The running program's side of the per-user socket: later starts of the
// same user hand it their documents, which arrive as documentsReceived.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    explicit SingleInstance(QObject *parent = nullptr);

    // Listens at socketPath, replacing a socket that nobody answers on any
    // more (a program that crashed). False when it cannot listen, or when
    // another program answers there.
    bool listen(const QString &socketPath);
    QString socketPath() const;
    // Until ready, documents that arrive are held back: the window may not
    // exist yet, or be busy with its start.
    void setReady();

    // A start's documents, relative paths made whole against the folder it
    // was started in.
    static QStringList resolved(const QString &workingFolder, const QStringList &documents);

signals:
    void documentsReceived(const QStringList &documents);

private:
    void accept();
    void read(QLocalSocket *socket);

    QLocalServer *m_server = nullptr;
    bool m_ready = false;
    QList<QStringList> m_held;
};
