#include "ProcessMemory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>

namespace ProcessMemory {

namespace {

// The parent of a process from /proc/<pid>/stat: the fourth field, counted
// after the command name, which is in parentheses and may hold anything.
qint64 parentOf(const QString &pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.read(4096);
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    bool ok = false;
    const qint64 parent = fields.size() > 1 ? fields.at(1).toLongLong(&ok) : -1;
    return ok ? parent : -1;
}

} // namespace

qint64 pss(qint64 pid)
{
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly))
        return -1;
    // "Pss:   123456 kB"; the kernel may add lines, never rename this one.
    for (const QByteArray &line : rollup.readAll().split('\n')) {
        if (!line.startsWith("Pss:"))
            continue;
        const QList<QByteArray> words = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 kib = words.value(0).toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

QList<qint64> descendants(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 child = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const qint64 parent = parentOf(entry);
        if (parent > 0)
            children[parent].append(child);
    }
    QList<qint64> found;
    QList<qint64> next{pid};
    while (!next.isEmpty()) {
        const qint64 current = next.takeLast();
        for (qint64 child : children.value(current)) {
            if (child == pid || found.contains(child))
                continue; // a pid reused while reading cannot make a loop
            found.append(child);
            next.append(child);
        }
    }
    return found;
}

qint64 treePss(qint64 pid)
{
    const qint64 own = pss(pid);
    if (own < 0)
        return -1;
    qint64 total = own;
    for (qint64 child : descendants(pid))
        total += std::max<qint64>(0, pss(child));
    return total;
}

qint64 programPss()
{
    return treePss(QCoreApplication::applicationPid());
}

} // namespace ProcessMemory
