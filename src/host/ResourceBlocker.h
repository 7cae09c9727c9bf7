#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Blocks the kinds of resources a page's download options leave out:
// video, sound (told apart by the address's file type) and plug-in objects.
class ResourceBlocker : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setBlocked(bool videos, bool sounds, bool objects);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether an address names a sound file rather than a video.
    static bool isSound(const QUrl &url);

private:
    bool m_videos = false;
    bool m_sounds = false;
    bool m_objects = false;
};
