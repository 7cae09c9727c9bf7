#pragma once

#include "widgets/LinkedBrowser.h"

class Pages;

// The page the user sees, as the browser a favorites menu adds from: the
// active page of the moment, never one that has since been closed.
class ActivePageBrowser : public LinkedBrowser
{
public:
    explicit ActivePageBrowser(Pages &pages)
        : m_pages(pages)
    {
    }

    QString locationUrl() const override;
    QString locationName() const override;
    void navigate(const QString &url) override;

private:
    Pages &m_pages;
};
