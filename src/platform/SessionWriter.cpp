/*
 * Runs each write on a one-thread pool and keeps at most one more session waiting. write replaces
 * whatever was waiting, and startNext launches it when no write is under way. ended is queued back
 * to this object's thread and starts the next write. flush drains both by waiting on the pool and
 * delivering that queued end.
 */
#include "SessionWriter.h"

#include "SessionFile.h"

#include <QCoreApplication>

SessionWriter::SessionWriter(QString path, QObject *parent)
    : QObject(parent)
    , m_path(std::move(path))
{
    m_thread.setMaxThreadCount(1);
}

SessionWriter::~SessionWriter()
{
    m_thread.waitForDone();
}

void SessionWriter::write(QByteArray encoded)
{
    m_waiting = std::move(encoded);
    m_hasWaiting = true;
    if (!m_writing)
        startNext();
}

void SessionWriter::startNext()
{
    if (!m_hasWaiting)
        return;
    m_writing = true;
    m_hasWaiting = false;
    // The waiting bytes move into the task, leaving m_waiting empty for the next write to fill.
    m_thread.start([this, path = m_path, encoded = std::exchange(m_waiting, {})] {
        QString why;
        const bool ok = SessionFile::writeEncoded(path, encoded, &why);
        QMetaObject::invokeMethod(
            this, [this, ok, why] { ended(ok, why); }, Qt::QueuedConnection);
    });
}

void SessionWriter::ended(bool ok, const QString &why)
{
    m_writing = false;
    emit finished(ok, why);
    startNext();
}

void SessionWriter::flush()
{
    while (m_writing || m_hasWaiting) {
        m_thread.waitForDone();
        // The end of the write is waiting in this thread's queue.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}
