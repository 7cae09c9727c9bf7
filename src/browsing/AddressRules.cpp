#include "AddressRules.h"

#include "host/WebBrowser.h"
#include "platform/UserStore.h"

namespace {

const QString kSearchHostValue = QStringLiteral("Search Host");
const QString kDefaultSearchHost = QStringLiteral("duckduckgo.com");

// Blanks become "+"; the characters that would change the meaning of the
// query ("%", "&", "#", "+") are percent-encoded so the search is for what
// the user typed.
QString searchQuery(const QString &words)
{
    QString query;
    query.reserve(words.size());
    for (const QChar c : words) {
        switch (c.unicode()) {
        case ' ':
            query += QLatin1Char('+');
            break;
        case '%':
            query += QLatin1String("%25");
            break;
        case '&':
            query += QLatin1String("%26");
            break;
        case '#':
            query += QLatin1String("%23");
            break;
        case '+':
            query += QLatin1String("%2B");
            break;
        default:
            query += c;
        }
    }
    return query;
}

} // namespace

namespace AddressRules {

QString searchPrefix()
{
    const QString host = UserStore::user().readString(StoreKeys::Main, kSearchHostValue, kDefaultSearchHost);
    return QStringLiteral("http://") + host + QStringLiteral("/?q=");
}

QString withoutControls(const QString &text)
{
    QString kept = text;
    kept.removeIf([](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
    return kept;
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString addressFor(const QString &trimmedText)
{
    QString text = trimmedText;
    if (TWebBrowser::isLocalPath(text))
        return text;
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(':')))
        text = searchPrefix() + searchQuery(text);
    if (!text.contains(QLatin1Char(':')))
        text = QStringLiteral("http://") + text;
    // What follows a leading "http://" (seven characters), whatever the scheme.
    if (text.contains(QLatin1String("://")) && !text.mid(7).contains(QLatin1Char('/')))
        text += QLatin1Char('/');
    return text;
}

} // namespace AddressRules
