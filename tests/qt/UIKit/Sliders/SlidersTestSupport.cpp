#include "SlidersTestSupport.h"

#include "QtTestEnvironment.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QFile>
#include <QStyleFactory>

namespace VL::Test {

namespace {

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

DarkSheet::DarkSheet()
{
    QApplication::setStyle(new VantorelStyle);
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

DarkSheet::~DarkSheet()
{
    qApp->setStyleSheet(QString());
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace VL::Test
