#pragma once

#include <QByteArray>
#include <QObject>
#include <QThreadPool>

// Writes encoded sessions to their file on a thread of its own, so that
// waiting for the disk never holds up the window. One write at a time; of
// the sessions handed over while one is being written, only the newest is
// written next.
class SessionWriter : public QObject
{
    Q_OBJECT

public:
    explicit SessionWriter(QString path, QObject *parent = nullptr);
    // Waits for the write under way; what is still waiting is dropped.
    ~SessionWriter() override;

    void write(QByteArray encoded);
    // Returns once everything handed over is written, or failed.
    void flush();

signals:
    // One write ended; why says what failed.
    void finished(bool ok, const QString &why);

private:
    void startNext();
    void ended(bool ok, const QString &why);

    QString m_path;
    QThreadPool m_thread;
    QByteArray m_waiting;
    bool m_hasWaiting = false;
    bool m_writing = false;
};
