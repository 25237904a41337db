/*
 * Applies a style and the dark sheet to the QApplication for one scope; the application must
 * outlive that scope.
 */
#include "DarkSheetScope.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace VL::Test {

DarkSheetScope::DarkSheetScope(QStyle* style)
    : m_styled(style != nullptr)
{
    if (m_styled)
        QApplication::setStyle(style);
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    // A failed open fails the test but does not stop it; an empty sheet is then set.
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly)) << "the style's resources are not registered";
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

DarkSheetScope::~DarkSheetScope()
{
    qApp->setStyleSheet(QString());
    if (m_styled)
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace VL::Test
