#pragma once

class QWebEngineProfile;

// The browser's one named, persistent engine profile: cookies, local storage
// and visited links under the data folder, the disk cache under the cache
// folder. Every page uses it. Created on first use, owned by the application.
QWebEngineProfile *browserProfile();
