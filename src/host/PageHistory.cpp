/*
 * Moves a view's back/forward list between the engine and saved bytes; HistoryStream checks every
 * list before the engine reads it and cuts an oversized one down to its current entry.
 */
#include "PageHistory.h"

#include "HistoryStream.h"
#include "platform/SessionFile.h"

#include <QDataStream>
#include <QIODevice>
#include <QWebEngineHistory>
#include <QWebEngineView>

namespace PageHistory {

QByteArray save(const QWebEngineView *view, qsizetype limit)
{
    QByteArray saved;
    QDataStream out(&saved, QIODevice::WriteOnly);
    out << *view->page()->history();
    if (saved.size() <= limit)
        return saved;
    // currentEntryOnly answers empty for a list that is not whole, so that case ends in the empty
    // result.
    saved = HistoryStream::currentEntryOnly(saved);
    return saved.size() <= limit ? saved : QByteArray();
}

bool restore(QWebEngineView *view, const QByteArray &saved)
{
    if (saved.isEmpty() || !HistoryStream::check(saved))
        return false;
    QDataStream list(saved);
    list >> *view->page()->history();
    // A list that reads but leaves the engine with no entry still counts as failed.
    return list.status() == QDataStream::Ok && view->page()->history()->count() > 0;
}

QString dropDamaged(Session &session)
{
    QString first;
    for (qsizetype i = 0; i < session.pages.size(); ++i) {
        SessionPage &page = session.pages[i];
        if (page.history.isEmpty())
            continue;
        QString why;
        const QByteArray list = SessionFile::unpackHistory(page.history);
        if (list.isEmpty())
            why = QStringLiteral("it does not unpack");
        else if (HistoryStream::check(list, &why))
            continue;
        // Only the first damaged page is named, its address cut to 200 characters; every damaged
        // list is still cleared.
        if (first.isEmpty())
            first =
                QStringLiteral("the back/forward list of page %1 (%2): %3").arg(i + 1).arg(page.address.left(200), why);
        page.history.clear();
    }
    return first;
}

} // namespace PageHistory
