/*
 * Keeps engine-event lines in a deque capped at kMaxLines, dropping the oldest line once a new one
 * passes the cap.
 */
#include "EventTrace.h"

void EventTrace::append(const QString &line)
{
    m_lines.push_back(line);
    if (m_lines.size() > kMaxLines)
        m_lines.pop_front();
}

QStringList EventTrace::lines() const
{
    return QStringList(m_lines.begin(), m_lines.end());
}

QString EventTrace::lastLine() const
{
    return m_lines.empty() ? QString() : m_lines.back();
}
