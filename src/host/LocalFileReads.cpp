#include "LocalFileReads.h"

#include <QFileInfo>

namespace LocalFileReads {

namespace {

bool showsOnly(QWebEngineUrlRequestInfo::ResourceType type)
{
    using R = QWebEngineUrlRequestInfo;
    switch (type) {
    case R::ResourceTypeStylesheet:
    case R::ResourceTypeScript:
    case R::ResourceTypeImage:
    case R::ResourceTypeFontResource:
    case R::ResourceTypeMedia:
    case R::ResourceTypeFavicon:
        return true;
    default:
        return false;
    }
}

// A script or style sheet is one by its name: any other file run or read as
// one would show its text to the page in the messages it fails with.
bool namedFor(const QUrl &target, QWebEngineUrlRequestInfo::ResourceType type)
{
    QString name = QFileInfo(target.path()).fileName().toLower();
    // Complete saves by Chromium-based browsers name scripts "x.js.download".
    if (name.endsWith(QLatin1String(".download")))
        name.chop(int(sizeof(".download")) - 1);
    const QString suffix = QFileInfo(name).suffix();
    switch (type) {
    case QWebEngineUrlRequestInfo::ResourceTypeScript:
        return suffix == QLatin1String("js") || suffix == QLatin1String("mjs");
    case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        return suffix == QLatin1String("css");
    default:
        return true;
    }
}

} // namespace

bool allowed(const QUrl &target, QWebEngineUrlRequestInfo::ResourceType type, const QUrl &pageUrl)
{
    if (!showsOnly(type) || !namedFor(target, type) || !pageUrl.isLocalFile() || !target.isLocalFile())
        return false;
    // Where links lead, not where they stand: a link in the folder to a file
    // elsewhere is a file elsewhere.
    const QString folder = QFileInfo(QFileInfo(pageUrl.toLocalFile()).absolutePath()).canonicalFilePath();
    const QString file = QFileInfo(target.toLocalFile()).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty())
        return false;
    return file.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

} // namespace LocalFileReads
