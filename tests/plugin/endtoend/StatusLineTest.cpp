// The window's status line names the host's document as the user has it, its colour model and
// depth, though the plug-in renders a CMYK document in RGB at 16 bits. The stand-in host runs
// the built library in process, in the QApplication of this program's window tests.

#include "LoadedPluginTest_p.h"
#include "OXHost.h"
#include "WindowAnswerer.h"

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace status_line_test {

using StatusLineTest = StoreClearedPluginTest;

TEST_F(StatusLineTest, NamesTheDocumentsOwnColourModelAndDepth)
{
    struct Case {
        const char* name;
        OXHostMode mode;
        int depth;
        bool transparency;
        const char* expected;
    };
    const Case cases[] = {
        { "RGB, 8 bits", OXHostMode::Rgb, 8, false, "64 x 40 x 8-bit/channel RGB image  (0.1 MP)" },
        { "CMYK, 8 bits", OXHostMode::Cmyk, 8, false,
            "64 x 40 x 8-bit/channel CMYK image  (0.1 MP)" },
        { "CMYK, 16 bits", OXHostMode::Cmyk, 16, false,
            "64 x 40 x 16-bit/channel CMYK image  (0.1 MP)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString shown;
        VL::Test::WindowAnswerer answer("VL::VLPluginMainWnd", "reject", [&](QWidget& window) {
            // The library has its own copies of the window's classes: the label is a QLabel.
            auto* info = window.findChild<QLabel*>(QStringLiteral("infoLabel"));
            ASSERT_NE(info, nullptr);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !info->text().isEmpty(); }, 20000));
            shown = info->text();
        });
        host().setDocument(OXHostDocument(c.mode, c.depth, 64, 40, c.transparency));
        EXPECT_EQ(host().runMenu(), OX_RESULT_USER_CANCELLED);
        EXPECT_EQ(answer.answered(), 1);
        EXPECT_EQ(shown.trimmed().toStdString(), c.expected);
    }
}

} // namespace
