#pragma once
// Stands in for the desktop's browser while it lives: the http and https addresses that
// QDesktopServices would hand to the browser are kept, in order, and nothing is opened.

#include <QList>
#include <QObject>
#include <QUrl>

namespace VL::Test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher();
    ~UrlCatcher() override;
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url);
};

} // namespace VL::Test
