/*
 * Decides for each request whether the engine may fetch it. Local files the page may not read are
 * refused first. Media and plug-in objects are then refused by the flags setBlocked stored. A
 * main-frame request is never blocked by the switch; it only records whether it was a POST.
 */
#include "ResourceBlocker.h"

#include "LocalFileReads.h"

#include <QFileInfo>
#include <QSet>
#include <QUrl>

void ResourceBlocker::setBlocked(bool videos, bool sounds, bool objects)
{
    m_videos = videos;
    m_sounds = sounds;
    m_objects = objects;
}

bool ResourceBlocker::isSound(const QUrl &url)
{
    static const QSet<QString> kSoundTypes = {"mp3", "ogg",  "oga", "wav",  "flac", "m4a",
                                              "aac", "opus", "mid", "midi", "wma",  "weba"};
    return kSoundTypes.contains(QFileInfo(url.path()).suffix().toLower());
}

void ResourceBlocker::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // A local document loaded into the main frame itself is not checked here; only what that
    // document pulls in is.
    if (info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame && info.requestUrl().isLocalFile() &&
        !LocalFileReads::allowed(info.requestUrl(), info.resourceType(), info.firstPartyUrl())) {
        info.block(true);
        return;
    }
    switch (info.resourceType()) {
    case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        m_documentSent = info.requestMethod() == "POST";
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        // A media address ending in .mp3 follows the sound flag; any other, such as .mp4 or one
        // with no suffix, follows the video flag.
        if (isSound(info.requestUrl()) ? m_sounds : m_videos)
            info.block(true);
        break;
    case QWebEngineUrlRequestInfo::ResourceTypeObject:
    case QWebEngineUrlRequestInfo::ResourceTypePluginResource:
        if (m_objects)
            info.block(true);
        break;
    default:
        break;
    }
}
