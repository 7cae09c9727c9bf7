/*
 * Imitates the desktop's request conversation inside the process. One channel, under a single
 * mutex, holds a case-insensitive atom table, the live captures, item identifier lists shared by
 * handle, and the current conversation's kind and busy flag. request() offers atoms for an
 * application and a topic to the calling thread's captures, the requesting host's first, and sends
 * the command to the first that accepts. initiate() records the kind that execute() later reads to
 * either navigate or run a folder command.
 */
#include "ShellCapture.h"

#include "BrowserHost.h"
#include "FolderCommand.h"
#include "platform/ShellNamespace.h"
#include "platform/UserStore.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <map>
#include <vector>

namespace {

constexpr int kMaxAtomLength = 255;
constexpr quint16 kFirstAtom = 0xC000;

struct Atom
{
    QString name;
    int references = 0;
};

// Every field here is read and written only while mutex is held.
struct Channel
{
    QMutex mutex;
    std::map<quint16, Atom> atoms;
    std::vector<ShellCapture *> captures;
    std::map<quint64, std::pair<qint64, QByteArray>> shared; // handle: process, list
    quint64 nextHandle = 1;
    ShellCapture::Kind kind = ShellCapture::Kind::Folder;
    bool busy = false;
};

Channel &channel()
{
    static Channel instance;
    return instance;
}

// Reads one value of the ShellRequests section of the user store, with fallback given as its
// default.
QString stored(const QString &name, const QString &fallback)
{
    return UserStore::user().readString(StoreKeys::ShellRequests, name, fallback);
}

// The first of these programs found on PATH; empty when none is.
QString firstOnPath(std::initializer_list<const char *> programs)
{
    for (const char *program : programs) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

} // namespace

namespace ShellRequests {

Origin here()
{
    return {QCoreApplication::applicationPid(), QThread::currentThread()};
}

// Names differing only in case share one atom: adding "Folders" then "FOLDERS" returns the same
// atom with a count of 2. An empty name, one over 255 characters, or a full table gives 0.
quint16 addAtom(const QString &name)
{
    if (name.isEmpty() || name.size() > kMaxAtomLength)
        return 0;
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    for (auto &[atom, entry] : c.atoms) {
        if (entry.name.compare(name, Qt::CaseInsensitive) == 0) {
            ++entry.references;
            return atom;
        }
    }
    // The counter is 32 bits wide so the loop can pass 0xFFFF and end; a 16-bit one would wrap to
    // 0 and never stop.
    for (quint32 atom = kFirstAtom; atom <= 0xFFFF; ++atom) {
        if (!c.atoms.count(quint16(atom))) {
            c.atoms[quint16(atom)] = {name, 1};
            return quint16(atom);
        }
    }
    return 0;
}

void deleteAtom(quint16 atom)
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    const auto found = c.atoms.find(atom);
    // Each delete undoes one add; the name goes when its count reaches zero, and an unknown atom,
    // 0 included, is ignored.
    if (found != c.atoms.end() && --found->second.references <= 0)
        c.atoms.erase(found);
}

QString atomName(quint16 atom)
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    const auto found = c.atoms.find(atom);
    return found == c.atoms.end() ? QString() : found->second.name;
}

quint64 shareItemIdList(const QByteArray &list, qint64 processId)
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    const quint64 handle = c.nextHandle++;
    c.shared[handle] = {processId, list};
    return handle;
}

// Only the process that shared the list may take it, and taking removes it. A second take of the
// same handle, or one by another process, returns an empty list.
QByteArray takeItemIdList(quint64 handle, qint64 processId)
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    const auto found = c.shared.find(handle);
    if (found == c.shared.end() || found->second.first != processId)
        return {};
    const QByteArray list = found->second.second;
    c.shared.erase(found);
    return list;
}

Names names()
{
    Names n;
    n.htmlApplication = stored(QStringLiteral("HTML Application"), QStringLiteral("BrowserTavex"));
    n.htmlTopic = stored(QStringLiteral("HTML Topic"), QStringLiteral("WWW_OpenURL"));
    n.folderApplication = stored(QStringLiteral("Folder Application"), QStringLiteral("Folders"));
    n.folderTopic = stored(QStringLiteral("Folder Topic"), QStringLiteral("AppProperties"));
    // The stored templates are reduced to their command names, which executeFolder compares with
    // the parsed command's name.
    n.openCommand = FolderCommand::nameOfTemplate(
        stored(QStringLiteral("Open Command"), QStringLiteral("[ViewFolder(\"%l\", %I, %S)]")));
    n.exploreCommand = FolderCommand::nameOfTemplate(
        stored(QStringLiteral("Explore Command"), QStringLiteral("[ExploreFolder(\"%l\", %I, %S)]")));
    n.findCommand = FolderCommand::nameOfTemplate(
        stored(QStringLiteral("Find Command"), QStringLiteral("[FindFolder(\"%l\", %I)]")));
    return n;
}

bool request(TBrowserHost *from, const QString &application, const QString &topic, const QString &command,
             const Origin &origin)
{
    std::vector<ShellCapture *> captures;
    {
        // Only captures of the calling thread can be talked to: one elsewhere
        // could be going away while it is asked.
        Channel &c = channel();
        QMutexLocker lock(&c.mutex);
        for (ShellCapture *capture : c.captures)
            if (capture->thread() == QThread::currentThread())
                captures.push_back(capture);
    }
    // The requesting page's own host is asked first.
    std::stable_partition(captures.begin(), captures.end(),
                          [from](const ShellCapture *capture) { return capture->host() == from; });
    // Both atoms are held only through the initiations. A refused name gives atom 0, which no
    // capture accepts.
    const quint16 applicationAtom = addAtom(application);
    const quint16 topicAtom = addAtom(topic);
    ShellCapture *partner = nullptr;
    for (ShellCapture *capture : captures) {
        if (capture->initiate(origin, applicationAtom, topicAtom)) {
            partner = capture;
            break;
        }
    }
    deleteAtom(applicationAtom);
    deleteAtom(topicAtom);
    // Without an accepting capture nothing runs; a capture that accepts but does not know the
    // command makes the request fail.
    return partner && partner->execute(command) == 1;
}

} // namespace ShellRequests

ShellCapture::ShellCapture(TBrowserHost *host)
    : QObject(host)
    , m_host(host)
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    c.captures.push_back(this);
}

ShellCapture::~ShellCapture()
{
    Channel &c = channel();
    QMutexLocker lock(&c.mutex);
    std::erase(c.captures, this);
}

ShellCapture::Kind ShellCapture::conversationKind()
{
    QMutexLocker lock(&channel().mutex);
    return channel().kind;
}

bool ShellCapture::busy()
{
    QMutexLocker lock(&channel().mutex);
    return channel().busy;
}

bool ShellCapture::initiate(const ShellRequests::Origin &origin, quint16 application, quint16 topic)
{
    // Only the program's own pages, on the thread this capture lives on.
    if (origin.processId != QCoreApplication::applicationPid() || origin.thread != thread() ||
        QThread::currentThread() != thread())
        return false;
    // Refused while handOff() is starting a desktop tool, or when the host's EnableDDE is off.
    if (busy() || !m_host->DisableErrors.EnableDDE)
        return false;
    const QString applicationName = ShellRequests::atomName(application);
    const ShellRequests::Names n = ShellRequests::names();
    // The application name alone decides the kind: anything but the HTML name is taken as a folder
    // conversation, and the topic is checked only below.
    const bool html = applicationName == n.htmlApplication;
    {
        QMutexLocker lock(&channel().mutex);
        // The shared kind is set before the names are compared, so an initiation this capture then
        // refuses still changes it.
        channel().kind = html ? Kind::Html : Kind::Folder;
    }
    const quint16 wantedApplication = ShellRequests::addAtom(html ? n.htmlApplication : n.folderApplication);
    const quint16 wantedTopic = ShellRequests::addAtom(html ? n.htmlTopic : n.folderTopic);
    // Atoms are equal exactly when the names match ignoring case, so "folders" with topic
    // "appproperties" is accepted under the defaults. A 0 from a refused stored name fails.
    const bool accepted = wantedApplication && wantedTopic && wantedApplication == application && wantedTopic == topic;
    ShellRequests::deleteAtom(wantedApplication);
    ShellRequests::deleteAtom(wantedTopic);
    return accepted;
}

// In an HTML conversation the command is the address, optionally quoted: a quoted address followed
// by more text yields just the address, and with no closing quote only the opening one is dropped.
int ShellCapture::execute(const QString &command)
{
    if (conversationKind() == Kind::Folder)
        return executeFolder(command);
    QString url = command;
    if (url.startsWith(QLatin1Char('"'))) {
        const qsizetype close = url.indexOf(QLatin1Char('"'), 1);
        url = close < 0 ? url.mid(1) : url.mid(1, close - 1);
    }
    // The request may come from inside the engine's own navigation: the page
    // goes there once control is back in the event loop.
    QMetaObject::invokeMethod(
        m_host,
        [host = m_host, url] {
            try {
                host->NavigateUrl(url);
            } catch (const std::exception &e) {
                qWarning("Cannot open %s: %s", qPrintable(url), e.what());
            }
        },
        Qt::QueuedConnection);
    // 1 means the navigation was queued; if it then fails, only a warning is left.
    return 1;
}

int ShellCapture::executeFolder(const QString &command)
{
    const FolderCommand parsed = FolderCommand::parse(command);
    const ShellRequests::Names n = ShellRequests::names();
    enum { None, Open, Explore, Find } kind = None;
    if (!parsed.name.isEmpty()) {
        if (parsed.name == n.openCommand)
            kind = Open;
        else if (parsed.name == n.exploreCommand)
            kind = Explore;
        else if (parsed.name == n.findCommand)
            kind = Find;
    }
    if (kind == None)
        return 0;
    // A nonzero handle hands over its list, so a shared list serves one command. A handle shared
    // by another process gives nothing.
    const QByteArray list =
        parsed.handle ? ShellRequests::takeItemIdList(parsed.handle, parsed.processId) : QByteArray();
    const QString path = parsed.path.isEmpty() ? ShellNamespace::ParsingNameOfList(list) : parsed.path;
    switch (kind) {
    case Open:
        // Open needs a written path or a list; a list that parses to no path still navigates by
        // its item identifiers.
        if (parsed.path.isEmpty() && list.isEmpty())
            return 0;
        QMetaObject::invokeMethod(
            m_host,
            [host = m_host, path = parsed.path, list] {
                try {
                    if (!path.isEmpty())
                        host->NavigateUrl(path);
                    else
                        host->NavigateItemIdList(list);
                } catch (const std::exception &e) {
                    qWarning("Cannot open the folder: %s", e.what());
                }
            },
            Qt::QueuedConnection);
        break;
    case Explore:
        return handOff(stored(QStringLiteral("File Manager"), {}), {}, path) ? 1 : 0;
    case Find:
        // A stored search tool wins; otherwise the first of these found on PATH is used, and with
        // none the path opens through the desktop.
        return handOff(stored(QStringLiteral("Search Tool"), {}),
                       firstOnPath({"catfish", "fsearch", "kfind", "gnome-search-tool", "searchmonkey"}), path)
                   ? 1
                   : 0;
    case None:
        break;
    }
    return 1;
}

bool ShellCapture::handOff(const QString &tool, const QString &fallbackTool, const QString &path)
{
    if (path.isEmpty())
        return false;
    {
        QMutexLocker lock(&channel().mutex);
        channel().busy = true;
    }
    // The desktop's own requests while it is being asked are not taken as the page's.
    const QString program = tool.isEmpty() ? fallbackTool : tool;
    // A tool name PATH does not resolve, such as a stored tool that is not installed, falls back
    // to QDesktopServices instead of failing.
    const QString executable = program.isEmpty() ? QString() : QStandardPaths::findExecutable(program);
    const bool started = executable.isEmpty() ? QDesktopServices::openUrl(QUrl::fromLocalFile(path))
                                              : QProcess::startDetached(executable, {path});
    QMutexLocker lock(&channel().mutex);
    channel().busy = false;
    return started;
}
