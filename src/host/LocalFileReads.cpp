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

} // namespace

bool allowed(const QUrl &target, QWebEngineUrlRequestInfo::ResourceType type, const QUrl &pageUrl)
{
    if (!showsOnly(type) || !pageUrl.isLocalFile() || !target.isLocalFile())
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
