#include "DarkSheetScope.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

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

} // namespace VL::Test
