#include "FramesTestSupport.h"

#include "QtTestEnvironment.h"
#include "VantorelStyle.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

namespace VL::Test {

namespace {

    class FramesEnvironment : public QtTestEnvironment {
    protected:
        void started() override { QApplication::setStyle(new VantorelStyle); }
    };

    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new FramesEnvironment);

} // namespace

DarkSheet::DarkSheet()
{
    QFile sheet(QStringLiteral(":/qss/vantorel.qss"));
    EXPECT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
}

DarkSheet::~DarkSheet() { qApp->setStyleSheet(QString()); }

} // namespace VL::Test
