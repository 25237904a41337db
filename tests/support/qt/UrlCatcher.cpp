/*
 * Registers the object as web address handler for its lifetime and appends what arrives to a list.
 */
#include "UrlCatcher.h"

#include <QDesktopServices>

namespace VL::Test {

namespace {

    const char* const kSchemes[] = { "http", "https" };

} // namespace

UrlCatcher::UrlCatcher()
{
    // Qt finds the slot by this name at run time.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlCatcher::~UrlCatcher()
{
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void UrlCatcher::open(const QUrl& url) { urls.append(url); }

} // namespace VL::Test
