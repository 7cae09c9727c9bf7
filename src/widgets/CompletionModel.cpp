/*
 * Supplies address-box completions: matching typed addresses first, then history matches from an
 * index. The index is built once on a worker thread from the history file. catchUp then keeps it
 * current by adding visits newer than its lastVisitId. A history clear, seen as a change in
 * clearCount, or too many additions starts a fresh build. complete() recomputes the rows for a
 * text and resets the model, and inlineCompletion extends the typed text from the first row.
 */
#include "CompletionModel.h"

#include "platform/HistoryStore.h"
#include "platform/HostDisplay.h"

#include <QThread>
#include <QThreadPool>

#include <utility>

CompletionModel::CompletionModel(HistoryStore *history, QObject *parent)
    : QAbstractListModel(parent)
    , m_history(history && history->isOpen() ? history : nullptr)
{
    startIndexing();
}

CompletionModel::~CompletionModel()
{
    // Disconnecting first keeps the finished handler from running on a model being destroyed.
    // wait() blocks until the read ends.
    if (m_indexer) {
        m_indexer->disconnect(this);
        m_indexer->wait();
        delete m_indexer;
    }
}

void CompletionModel::startIndexing()
{
    if (!m_history || m_indexer)
        return;
    // The count is recorded before the read so the finished handler can tell whether a clear
    // happened meanwhile.
    m_clearCount = m_history->clearCount();
    auto built = std::make_shared<HistoryIndex>();
    const QString file = m_history->filePath();
    // The worker captures only the shared index and a copy of the path, not this. It reads the
    // file itself and touches no model state.
    m_indexer = QThread::create([built, file] {
        qint64 lastId = 0;
        built->add(HistoryStore::readVisitedPages(file, 0, lastId));
        built->lastVisitId = lastId;
    });
    connect(m_indexer, &QThread::finished, this, [this, built] {
        // The thread object is the sender of the signal being handled, so it is deleted later
        // rather than here.
        m_indexer->deleteLater();
        m_indexer = nullptr;
        if (m_clearCount != m_history->clearCount()) {
            // Cleared while it was read: read again.
            startIndexing();
            return;
        }
        // If an old index existed, it was already serving rows, so the rows are not recomputed and
        // indexed() is not emitted. Only the first build completes the current text.
        std::shared_ptr<HistoryIndex> old = std::exchange(m_index, built);
        if (old) {
            // A fresh build of an index in use answers as the old one did.
            // Freeing the old one is a large history's worth of work: not
            // on this thread either.
            QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
            return;
        }
        complete(m_text);
        emit indexed();
    });
    m_indexer->start(QThread::LowPriority);
}

void CompletionModel::reindex()
{
    // Until the new build finishes, rowsFor serves only typed addresses.
    m_index.reset();
    if (m_indexer)
        m_clearCount = ~m_history->clearCount(); // the running read is out of date
    else
        startIndexing();
    complete(m_text);
}

void CompletionModel::catchUp()
{
    if (!m_index)
        return;
    if (m_history->clearCount() != m_clearCount) {
        reindex();
        return;
    }
    if (m_history->lastVisitId() <= m_index->lastVisitId)
        return;
    qint64 lastId = 0;
    m_index->add(m_history->visitedPages(m_index->lastVisitId, lastId));
    m_index->lastVisitId = lastId;
    // Each addition costs as much as all those before it: past a few
    // thousand pages the whole index is built afresh off this thread, and
    // this one serves until then.
    if (m_index->addedKeys() > kRebuildAfterKeys)
        startIndexing();
}

// Typed addresses whose key starts with the text's key come first, up to m_limit. History matches
// follow. A match whose key equals a typed row's key only lends its title to that row.
QList<CompletionModel::Row> CompletionModel::rowsFor(const QString &text)
{
    QList<Row> rows;
    const QString key = HistoryIndex::addressKey(text);
    // Text with an empty key gets no rows.
    if (key.isEmpty())
        return rows;
    if (m_typedUrls) {
        for (const QString &url : m_typedUrls()) {
            if (rows.size() == m_limit)
                return rows;
            if (HistoryIndex::addressKey(url).startsWith(key))
                rows.append({url, {}, true, true});
        }
    }
    if (m_history)
        catchUp();
    if (!m_index)
        return rows;
    for (const HistoryIndex::Match &match : m_index->find(text, m_limit)) {
        if (rows.size() == m_limit)
            break;
        const auto same = std::find_if(rows.begin(), rows.end(), [&](const Row &row) {
            return HistoryIndex::addressKey(row.url) == match.entry->addressKey;
        });
        if (same != rows.end()) {
            same->title = match.entry->title;
            continue;
        }
        rows.append({match.entry->url, match.entry->title, false, match.byAddress});
    }
    return rows;
}

void CompletionModel::complete(const QString &text)
{
    // The rows are computed before beginResetModel, so the reset spans only the swap.
    QList<Row> rows = rowsFor(text);
    beginResetModel();
    m_text = text;
    m_rows = std::move(rows);
    endResetModel();
}

QString CompletionModel::inlineCompletion(const QString &text) const
{
    // Only a first row matched by address can extend the text.
    if (m_rows.isEmpty() || !m_rows.constFirst().byAddress || text.isEmpty())
        return text;
    QStringView url(m_rows.constFirst().url);
    // The address as typed: whole, without its scheme, without "www." too.
    QList<QStringView> forms{url};
    if (const qsizetype scheme = url.indexOf(QLatin1String("://")); scheme > 0)
        forms.append(url.mid(scheme + 3));
    if (forms.constLast().startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        forms.append(forms.constLast().mid(4));
    for (QStringView form : forms)
        if (form.startsWith(text, Qt::CaseInsensitive))
            return text + form.mid(text.size()).toString();
    return text;
}

int CompletionModel::rowCount(const QModelIndex &parent) const
{
    // The model is a flat list, so no valid parent has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CompletionModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole: {
        const QString shown = HostDisplay::displayAddress(row.url);
        // For example, "example.com  —  Example" when there is a title, or just the shown address
        // when there is none.
        return row.title.isEmpty() ? shown : shown + QStringLiteral("  \u2014  ") + row.title;
    }
    case UrlRole:
        return row.url;
    case TitleRole:
    case Qt::ToolTipRole:
        return row.title;
    case TypedRole:
        return row.typed;
    default:
        return {};
    }
}
