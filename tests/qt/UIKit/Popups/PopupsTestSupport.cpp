/*
 * Registers the Qt test environment with GoogleTest during static initialisation and implements
 * the helpers the pop-up tests drive: a window counting its keys, a combo painting a gradient, and
 * an opener that runs the event loop until the pop-up shows.
 */
#include "PopupsTestSupport.h"

#include "CustomPopup.h"
#include "QtTestEnvironment.h"
#include "WindowWaits.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace VL::Test {

namespace {

    // GoogleTest takes ownership of the registered environment, so nothing here deletes it.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

KeyCountingWindow::KeyCountingWindow()
    : VLPluginMainWndBase(VLPluginMainWndParams(QSize(1024, 826), QStringLiteral("Ondrix")))
{
}

void KeyCountingWindow::keyPressEvent(QKeyEvent* event)
{
    ++keyPresses;
    VLPluginMainWndBase::keyPressEvent(event);
}

PaintedCombo::PaintedCombo(QWidget* parent, bool dropDownOnly)
    : IconComboBox(parent, dropDownOnly)
{
}

void PaintedCombo::drawIcon(QPixmap* pixmap)
{
    paintedSize = pixmap->size();
    QPainter painter(pixmap);
    QLinearGradient gradient(0, 0, pixmap->width(), 0);
    gradient.setColorAt(0, colour.darker(200));
    gradient.setColorAt(1, colour.lighter(130));
    painter.fillRect(pixmap->rect(), gradient);
}

bool openPopup(IconComboBox& combo)
{
    combo.showDropDown();
    // Visible does not yet mean exposed, so tests that grab pixels wait for exposure as well.
    return QTest::qWaitFor([&] { return combo.popup()->isVisible(); }, kHangGuardMs);
}

} // namespace VL::Test
