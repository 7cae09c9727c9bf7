#pragma once

#include <QObject>
#include <QString>

class QThread;
class TBrowserHost;

// The in-process request channel through which a page asks the desktop to
// open a local HTML file or a folder, and the capture by which every page's
// host answers such requests itself: "open" navigates the page, "explore"
// and "find" on a folder go to the desktop's file manager or search tool.
//
// A conversation runs as the desktop's did: an initiation names an
// application and a topic (as atoms of the channel's own atom table); a
// capture whose names match acknowledges it, and then carries out the
// command it is sent. Only requests from this process and the capture's own
// thread are answered. The names, and the desktop tools requests are handed
// to, live in the per-user store.
namespace ShellRequests {

// Who makes a request.
struct Origin
{
    qint64 processId = 0;
    QThread *thread = nullptr;
};
// This process and the calling thread.
Origin here();

// The channel's atom table: names of up to 255 characters, counted
// references; 0 stands for no atom.
quint16 addAtom(const QString &name);
void deleteAtom(quint16 atom);
QString atomName(quint16 atom);

// Item identifier lists shared with a request: the handle a folder command
// names, for the process that shared it. take() hands the list over once.
quint64 shareItemIdList(const QByteArray &list, qint64 processId);
QByteArray takeItemIdList(quint64 handle, qint64 processId);

// The names the capture answers to, from the store or their defaults.
struct Names
{
    QString htmlApplication, htmlTopic;
    QString folderApplication, folderTopic;
    QString openCommand, exploreCommand, findCommand; // names, from the stored templates
};
Names names();

// Sends a request through the channel: initiates a conversation with the
// captures of this process (the host of the requesting page first) and sends
// the command to the first that acknowledges. True when it was carried out.
bool request(TBrowserHost *from, const QString &application, const QString &topic, const QString &command,
             const Origin &origin = here());

} // namespace ShellRequests

class ShellCapture : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Html, Folder };

    explicit ShellCapture(TBrowserHost *host);
    ~ShellCapture() override;

    TBrowserHost *host() const { return m_host; }

    // Whether this capture takes the conversation.
    bool initiate(const ShellRequests::Origin &origin, quint16 application, quint16 topic);
    // Carries out a command of the accepted conversation: 1 when done, 0 when
    // the command is none the capture knows or nothing could be started.
    int execute(const QString &command);

    // The kind of the last accepted conversation, for every capture.
    static Kind conversationKind();
    // True while a request is being handed to the desktop.
    static bool busy();

private:
    int executeFolder(const QString &command);
    // False when nothing could be started.
    bool handOff(const QString &tool, const QString &fallbackTool, const QString &path);

    TBrowserHost *m_host;
};
