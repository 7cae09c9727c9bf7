#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

// The per-user settings store: a tree of keys, each holding named string
// values, kept in one JSON file. Key and value names compare ignoring case
// and keep the case they were created with. Key paths use "/" (or "\")
// between levels. Every change is written at once; the file on disk is always
// either the old or the new one, never a torn mix.
//
// Several programs may share the file (a second window started from the file
// manager is a second program). Each change is made under a lock file to the
// copy on disk as it is then, so what others wrote is kept: the last writer
// wins for each value or key it changed, deletes and moves included. Reads
// see the file as this program last loaded or wrote it. A change that could
// not be written is kept and tried again with the next one. A file on disk
// that can't be read is kept aside, never merged.
class UserStore
{
public:
    explicit UserStore(QString filePath);
    ~UserStore();

    // The store of the user running the program, in the config folder.
    static UserStore &user();

    QString filePath() const { return m_filePath; }
    // Set when a file on disk could not be read and was kept aside; empty otherwise.
    QString loadProblem() const { return m_loadProblem; }

    bool hasKey(const QString &path) const;
    void createKey(const QString &path);
    bool deleteKey(const QString &path); // with everything under it
    bool moveKey(const QString &from, const QString &to);
    QStringList subKeyNames(const QString &path) const;

    bool hasValue(const QString &key, const QString &name) const;
    QString readString(const QString &key, const QString &name, const QString &fallback = {}) const;
    bool writeString(const QString &key, const QString &name, const QString &value);
    bool deleteValue(const QString &key, const QString &name);
    // Several values in one change: on disk they are all there or none is.
    bool writeStrings(const QString &key, const QList<std::pair<QString, QString>> &values);
    // The key holds these values and no others, in one change.
    bool replaceValues(const QString &key, const QList<std::pair<QString, QString>> &values);
    QStringList valueNames(const QString &key) const;

private:
    struct Node;
    struct Change;
    // Unopenable: there, but this user may not read it (permissions); nothing
    // says it is damaged, so it is neither set aside nor written over.
    // NotAFile: a FIFO, device or folder in its place, left alone the same way.
    enum class FileState { Missing, Read, Unreadable, Unopenable, NotAFile };
    FileState readFile(std::unique_ptr<Node> &root) const;
    bool keepAside();
    bool change(const Change &change);
    bool change(const std::vector<Change> &changes);
    bool mergeFromDisk();
    bool write();

    QString m_filePath;
    QString m_loadProblem;
    std::unique_ptr<Node> m_root;
    std::vector<Change> m_unwritten; // made here, not yet on disk
};

// Names of the keys and values the program keeps in the store.
namespace StoreKeys {
inline const QString Main = QStringLiteral("Browser Tavex/Main");
inline const QString StartPage = QStringLiteral("Start Page");
inline const QString SearchPage = QStringLiteral("Search Page");
inline const QString DefaultStartPage = QStringLiteral("about:blank");
inline const QString DefaultSearchPage = QStringLiteral("http://duckduckgo.com/");
// "1" opens the pages of the last run at every start, not only after an unclean end.
inline const QString RestorePagesAtStart = QStringLiteral("Restore Last Pages");
// How many hidden pages stay loaded before the least recently shown are
// discarded, and the memory (MiB, "0" for no limit) the whole program may
// hold before idle hidden pages are discarded even below that number.
inline const QString LiveHiddenPages = QStringLiteral("Live Hidden Pages");
inline const QString MemoryBudget = QStringLiteral("Memory Budget");
// The largest values either may take.
constexpr int MostLiveHiddenPages = 1000;
constexpr int MostMemoryBudgetMiB = 1024 * 1024; // a terabyte
inline const QString Engine = QStringLiteral("Browser Tavex/Engine");
inline const QString EngineVersion = QStringLiteral("Version");
inline const QString TypedUrls = QStringLiteral("Browser Tavex/TypedURLs");
inline const QString UserAgentTokens = QStringLiteral("Browser Tavex/User Agent/Post Platform");
inline const QString NavigatingSound = QStringLiteral("Browser Tavex/Sounds/Navigating");
inline const QString CurrentSound = QStringLiteral(".Current");
inline const QString SavedSound = QStringLiteral("Old_Current");
inline const QString InternetSettings = QStringLiteral("Browser Tavex/Internet Settings");
inline const QString ProxyServer = QStringLiteral("Proxy Server"); // "host:port", empty for none
// Mail: the mail program to start (a name on PATH or a path) and the two web-mail pages.
inline const QString Mail = QStringLiteral("Browser Tavex/Mail");
inline const QString MailProgram = QStringLiteral("Program");
inline const QString GoogleMailPage = QStringLiteral("Google Mail Page");
inline const QString HotmailPage = QStringLiteral("Hotmail Page");
// The names the shell-request capture answers to, and the desktop's tools it hands requests to.
inline const QString ShellRequests = QStringLiteral("Browser Tavex/Shell Requests");
// One key per site (its address percent-encoded), one value per thing the
// site asked for: "Allow" or "Deny", remembered at the user's word.
inline const QString SitePermissions = QStringLiteral("Browser Tavex/Site Permissions");
} // namespace StoreKeys
