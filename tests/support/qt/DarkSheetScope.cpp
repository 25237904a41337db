#include "DarkSheetScope.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace VL::Test {

DarkSheetScope::DarkSheetScope(QStyle* style)
{
    QApplication::setStyle(style);
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly)) << "the style's resources are not registered";
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

DarkSheetScope::~DarkSheetScope()
{
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

bool saveDarkScreenshot(QStyle* style, QWidget* widget, const QString& path)
{
    const DarkSheetScope scope(style);
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        return false;
    return widget->grab().save(path);
}

} // namespace VL::Test
