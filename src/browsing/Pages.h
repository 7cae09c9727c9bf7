#pragma once

#include "PageRecord.h"

struct SessionPage;

// What navigation and the engine event handlers need from the page list.
// The main window's page list implements it.
class Pages
{
public:
    virtual ~Pages() = default;

    virtual int PageCount() const = 0;
    virtual TMyBrowser *PageAt(int index) const = 0;
    virtual int ActiveTabIndex() const = 0;
    // Null while no tab is selected (only while the window is being made).
    virtual TBrowserHost *ActiveEngine() const = 0;
    virtual bool Closing() const = 0;

    virtual void NewPage() = 0;
    // Selects a page's tab quietly; ActivatePage then brings it to the front.
    virtual void SelectTab(int index) = 0;
    virtual void ActivatePage() = 0;
    virtual bool ClosePage(int index) = 0;
    virtual void RebuildTabs() = 0;
    virtual void UpdateCaption() = 0;
    virtual void RepaintTabs() = 0;

    // Opens a page as a session kept it, without selecting it: into the
    // window's first page while that is still blank and has never been sent
    // anywhere, else as a new page at the end. Answers its index.
    virtual int RestorePage(const SessionPage &saved) = 0;

    // The record whose engine is this host, found by its tag; null when the
    // tag is stale (the host is on its way out).
    TMyBrowser *PageOfEngine(const TBrowserHost *engine) const;
};
