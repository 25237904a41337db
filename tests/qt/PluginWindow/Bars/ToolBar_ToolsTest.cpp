// The Pan and Zoom tool bar over the current window's view.

#include "ToolBar_Tools.h"

#include "PixelFormat.h"
#include "SysCompAutoPtr.h"
#include "TestScreenshots.h"
#include "VLCreate.h"
#include "VLDibDocument.h"
#include "VLDibView.h"
#include "VLGeometry.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
namespace tool_bar_tools_test {

    // The program's QApplication comes from the status frame's tests.

    /// The tools' pictures are the style's resources: the suite runs under the style.
    class ToolBar_ToolsTest : public ::testing::Test {
    protected:
        // Runs once, before the first test of the suite. A style that already is a VantorelStyle
        // stays in place, so the replacement happens at most once; QApplication takes ownership of
        // the new style.
        static void SetUpTestSuite()
        {
            if (!qobject_cast<VantorelStyle*>(QApplication::style()))
                QApplication::setStyle(new VantorelStyle);
        }
    };

    /// A window whose view shows `document` (may be null).
    class ViewWindow : public VLPluginMainWndBase {
    public:
        // The window takes the view over as its central widget, but the document stays with the
        // caller, which must keep it alive for as long as the window.
        explicit ViewWindow(VLDibDocument* document)
            : VLPluginMainWndBase(VLPluginMainWndParams(QSize(300, 200), QStringLiteral("Test")))
            , m_view(new VLDibView(document, nullptr, this, false))
        {
            setCentralWidget(m_view);
        }
        VLDibView* getView() const override { return m_view; }

    private:
        VLDibView* m_view;
    };

    // The caller owns the 60 x 40 document. It has to outlive each ViewWindow that shows it,
    // because the window is handed only the raw pointer.
    std::unique_ptr<VLDibDocument> makeDocument()
    {
        SysCompAutoPtr<PixelFormat> format(
            VL_CreatePixelFormat(VLE_DIB_MODE_RGB, 8, false, false, true));
        return std::unique_ptr<VLDibDocument>(VLDibDocument::fromDib(Size(60, 40), format));
    }

    TEST_F(ToolBar_ToolsTest, ItsActionsAreThePanAndZoomTools)
    {
        ViewWindow window(nullptr);
        ToolBar_Tools bar(Qt::Vertical, &window);
        EXPECT_EQ(bar.parent(), &window);
        EXPECT_EQ(bar.orientation(), Qt::Vertical);
        EXPECT_EQ(bar.allowedAreas(), Qt::LeftToolBarArea);
        struct Case {
            QAction* action;
            const char* text;
            Qt::Key key;
            const char* toolTip;
        };
        // The ampersand in a text marks the menu mnemonic and is part of what text() returns, so
        // it is compared too. The tool tip names the shortcut key instead.
        const Case cases[] = {
            { bar.panAction(), "&Pan Tool...", Qt::Key_A, "Pan Tool (A)" },
            { bar.zoomAction(), "&Zoom Tool...", Qt::Key_Z, "Zoom Tool (Z)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(c.action->text(), QString::fromLatin1(c.text));
            EXPECT_EQ(c.action->shortcut(), QKeySequence(c.key));
            EXPECT_EQ(c.action->toolTip(), QString::fromLatin1(c.toolTip));
            EXPECT_TRUE(c.action->isCheckable());
        }
        // Two tools and a separator.
        ASSERT_EQ(bar.actions().size(), 3);
        EXPECT_TRUE(bar.actions().at(2)->isSeparator());
    }

    TEST_F(ToolBar_ToolsTest, TheToolsFollowTheViewAndItsDocument)
    {
        struct Case {
            const char* name;
            bool document;
        };
        // Both rounds run the same steps; c.document doubles as the expected enabled state of both
        // tools and the expected checked state of the one just triggered.
        for (const Case& c : { Case { "without a document", false }, Case { "with one", true } }) {
            SCOPED_TRACE(c.name);
            // Declared before the window, so it is destroyed after it and the view never points at
            // a deleted document.
            std::unique_ptr<VLDibDocument> document = c.document ? makeDocument() : nullptr;
            ViewWindow window(document.get());
            // Created on the heap because the window is its parent and deletes it.
            auto* bar = new ToolBar_Tools(Qt::Vertical, &window);
            window.addToolBar(Qt::LeftToolBarArea, bar);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

            bar->zoomAction()->trigger();
            // The mode is ToolZoom in both rounds, yet the button is checked only with a document:
            // the check mark depends on the document as well as on the mode.
            EXPECT_EQ(window.getView()->mousePressMode(), VLDibView::ToolZoom);
            EXPECT_EQ(bar->zoomAction()->isEnabled(), c.document);
            EXPECT_EQ(bar->zoomAction()->isChecked(), c.document);
            EXPECT_FALSE(bar->panAction()->isChecked());

            // Without a document the tools are off: the pan tool cannot be chosen.
            bar->panAction()->trigger();
            // With a document the mode moves to ToolPan and the check mark moves along, leaving
            // zoom unchecked. Without one the mode stays ToolZoom and neither button is checked.
            EXPECT_EQ(window.getView()->mousePressMode(),
                c.document ? VLDibView::ToolPan : VLDibView::ToolZoom);
            EXPECT_EQ(bar->panAction()->isEnabled(), c.document);
            EXPECT_EQ(bar->panAction()->isChecked(), c.document);
            EXPECT_FALSE(bar->zoomAction()->isChecked());
            // At this point pan is checked and zoom is not, so the picture shows both button
            // states.
            if (c.document) {
                const QImage shot = VL::Test::saveScreenshot(bar, QStringLiteral("tool-bar.png"));
                EXPECT_TRUE(VL::Test::buttonsMarked(shot, bar, bar));
            }
        }
    }

} // namespace
} // namespace VL
