/*
 * Shows help pages beside their controls, keeping one pop-up per trigger in a function-local list.
 * A call looks up the trigger's page, builds and loads one if there is none, then sizes, places
 * and shows it.
 */
#include "WhatsThisInfo.h"

#include "InfoWidget.h"
#include "PlacePopup.h"

#include <QFile>
#include <QList>
#include <QPointer>

namespace VL {

namespace {

    /// The pages opened so far, one per trigger; deleted ones drop out.
    QList<QPointer<InfoWidget>>& openedPages()
    {
        static QList<QPointer<InfoWidget>> pages;
        return pages;
    }

    QString readPage(const QString& name)
    {
        QFile file(QStringLiteral(":/WhatsThisInfo/") + name);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("Unable to load resource file: '%1'").arg(name);
        QByteArray bytes = file.readAll();
        // The text ends at the first zero byte, if there is one; the rest is dropped.
        const qsizetype end = bytes.indexOf('\0');
        if (end >= 0)
            bytes.truncate(end);
        return QString::fromLocal8Bit(bytes);
    }

} // namespace

InfoWidget* VL_ShowWhatsThisInfo(QWidget* window, QWidget* trigger, const QString& name)
{
    if (!trigger)
        return nullptr;
    QList<QPointer<InfoWidget>>& pages = openedPages();
    // Must come before the loop, which dereferences each entry without a null check.
    pages.removeAll(nullptr);
    InfoWidget* info = nullptr;
    for (const QPointer<InfoWidget>& page : pages)
        if (page->triggerWidget() == trigger)
            info = page;
    if (!info) {
        info = new InfoWidget(window);
        info->setTriggerWidget(trigger);
        // Read only for a new pop-up; a reused one keeps its first page, whatever `name` says.
        info->setText(readPage(name));
        pages.append(info);
    }
    info->resize(info->sizeHint());
    info->move(VL_PlacePopup(info, trigger, trigger->rect()));
    info->setAttribute(Qt::WA_NoMouseReplay);
    info->show();
    return info;
}

} // namespace VL
