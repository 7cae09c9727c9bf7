#pragma once

#include <QString>

// The browser a favorites menu or a history list is linked to: the page
// "Add to Favorites" adds, and where a choice goes when no owner takes it.
class LinkedBrowser
{
public:
    virtual ~LinkedBrowser() = default;

    virtual QString locationUrl() const = 0;
    virtual QString locationName() const = 0;
    virtual void navigate(const QString &url) = 0;
};
