#pragma once

#include <QWebEngineUrlRequestInterceptor>

// Blocks the kinds of resources a page's download options leave out:
// video, sound (told apart by the address's file type) and plug-in objects,
// and every local file the page may not read (LocalFileReads).
// It sees every request of its page, so it also tells whether the page's
// latest document was asked for with a form's data: such a document cannot
// be fetched again without sending the data again.
class ResourceBlocker : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void setBlocked(bool videos, bool sounds, bool objects);
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // The latest request for the page's document was a POST.
    bool documentSent() const { return m_documentSent; }

    // Whether an address names a sound file rather than a video.
    static bool isSound(const QUrl &url);

private:
    bool m_videos = false;
    bool m_sounds = false;
    bool m_objects = false;
    bool m_documentSent = false;
};
