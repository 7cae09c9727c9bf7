#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInfo>

// What a page may fetch of the user's local files, beyond the documents the
// user opens: only what a local page shows of its own (images, style sheets,
// scripts, fonts, sounds and videos, its icon), only from the folder of its
// own document or below, never through a link that leads out of that
// folder, and a script or style sheet only from a file named as one. A script's own request (XMLHttpRequest, fetch), a
// frame, a worker or an object gets no local file, and a page from anywhere else gets none.
//
// The engine's own switch (LocalContentCanAccessFileUrls) cannot do this: off,
// it takes a local page's own images and styles away too; so it stays on and
// every local request of a page passes here.
namespace LocalFileReads {

// Whether the page whose document is pageUrl may fetch target, a file: URL,
// as a resource of this type.
bool allowed(const QUrl &target, QWebEngineUrlRequestInfo::ResourceType type, const QUrl &pageUrl);

} // namespace LocalFileReads
