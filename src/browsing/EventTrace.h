#pragma once

#include <QString>
#include <QStringList>

#include <deque>

// The hidden diagnostic log of engine events and navigation. Only the most
// recent lines are kept, so a long session does not grow it without end.
class EventTrace
{
public:
    static constexpr size_t kMaxLines = 10000;

    void append(const QString &line);
    QStringList lines() const;
    QString lastLine() const;
    size_t size() const { return m_lines.size(); }

private:
    std::deque<QString> m_lines;
};
