#include "PageHistory.h"

#include <QDataStream>
#include <QIODevice>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace PageHistory {

QByteArray save(const QWebEngineView *view)
{
    QByteArray saved;
    QDataStream out(&saved, QIODevice::WriteOnly);
    out << *view->page()->history();
    return saved;
}

bool restore(QWebEngineView *view, const QByteArray &saved)
{
    if (saved.isEmpty())
        return false;
    // The engine's reader gives up on a list it does not know, but only
    // after a first look: check that the stream starts as its writer does.
    QDataStream in(saved);
    int version = 0;
    int count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || count <= 0)
        return false;
    QDataStream list(saved);
    list >> *view->page()->history();
    return list.status() == QDataStream::Ok && view->page()->history()->count() > 0;
}

} // namespace PageHistory
