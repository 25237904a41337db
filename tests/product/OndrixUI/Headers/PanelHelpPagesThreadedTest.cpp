// The four What's-This pages of the product's panels, opened as a user opens them: the Info
// button of the curve and working-area panels' own headers, and of the headers the central
// widget puts over the generator and rendering panels. The panels run their previews'
// renders on worker threads.

#include "ControlsHeaderOX.h"

#include "Controls_OX_Curve.h"
#include "Controls_OX_Generator.h"
#include "Controls_OX_Grid.h"
#include "Controls_OX_Rendering.h"
#include "DynSettingsAccessor.h"
#include "HeadersTestSupport.h"
#include "InfoWidget.h"
#include "Settings.h"

#include <QFile>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace VL {

namespace panel_help_pages_threaded_test {

    using VL::Test::HeaderTestWindow;

    /// The Info button of a panel's own group header.
    QToolButton* ownInfoButton(QWidget* panel)
    {
        // The search covers the panel's whole subtree, so headers of nested groups come up as
        // well. Those whose infoButton() is null are passed over and the first header that has the
        // button wins.
        const QList<GroupWidgetHeader*> headers = panel->findChildren<GroupWidgetHeader*>();
        for (GroupWidgetHeader* header : headers)
            if (header->infoButton())
                return header->infoButton();
        // Null is left to the test's ASSERT_NE, which stops under the page's name in the trace
        // instead of clicking through a null pointer.
        return nullptr;
    }

    /// A product header over `panel`, as the central widget makes it.
    QToolButton* productHeaderInfoButton(BaseControlsDlg* panel, const char* node, const char* page)
    {
        // The page is named on the accessor before the header is built around it, so a header that
        // reads it in its constructor finds it already there.
        auto* accessor = new DynSettingsAccessor(panel, node);
        accessor->setWhatsThisPage(QLatin1String(page));
        auto* header
            = new ControlsHeaderOX(QStringLiteral("Header"), QPixmap(), accessor, true, panel);
        return header->infoButton();
    }

    // For each page the test builds the panel in a window of its own, clicks its info button and
    // checks two forms of the page: the text the pop-up shows and the HTML it was loaded from.
    TEST(PanelHelpPagesThreadedTest, EveryPanelsInfoButtonOpensItsPage)
    {
        // infoButton builds the panel under the given parent and returns the button to click.
        // paragraphs is the page's complete text, or empty where just a minimum is checked.
        // boldWords needs at least one entry, since the shown text is compared with its first one.
        struct Case {
            const char* page;
            std::function<QToolButton*(Settings*, QWidget*)> infoButton;
            QStringList paragraphs;
            QStringList boldWords;
        };
        const Case cases[] = {
            { "curve settings.html",
                [](Settings* root, QWidget* parent) {
                    return ownInfoButton(new Controls_OX_Curve(
                        root->getChild("Generator", 0)->getChild("Curve", 0), 1, parent));
                },
                { QStringLiteral("Contains curve settings."),
                    QStringLiteral("Adjust controls of the Harmonics group and see what curve "
                                   "looks like in the oscilloscope window."),
                    QStringLiteral("Adjust controls of the Surface options group to extend "
                                   "one-dimensional curve to 2D surface.") },
                { QStringLiteral("Contains curve settings."), QStringLiteral("Harmonics"),
                    QStringLiteral("Surface options") } },
            { "working area settings.html",
                [](Settings* root, QWidget* parent) {
                    return ownInfoButton(
                        new Controls_OX_Grid(root->getChild("Working area", 0), parent));
                },
                { QStringLiteral("Contains working area settings."),
                    QStringLiteral("Select the shape of source surface and set edge fuzziness "
                                   "value (optional), to get the best results.") },
                { QStringLiteral("Contains working area settings.") } },
            { "generator settings.html",
                [](Settings* root, QWidget* parent) {
                    return productHeaderInfoButton(
                        new Controls_OX_Generator(root->getChild("Generator", 0), parent),
                        "Generator", "generator settings.html");
                },
                {},
                { QStringLiteral("Contains generator settings."), QStringLiteral("Balance"),
                    QStringLiteral("Bending") } },
            { "rendering settings.html",
                [](Settings* root, QWidget* parent) {
                    return productHeaderInfoButton(
                        new Controls_OX_Rendering(root->getChild("Rendering", 0), parent),
                        "Rendering", "rendering settings.html");
                },
                {}, { QStringLiteral("Contains rendering settings.") } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.page);
            // The window, its settings and the panel made for it serve one case and go at the end
            // of the iteration, so no case works on the panel of the one before.
            HeaderTestWindow window;
            QToolButton* info = c.infoButton(window.getSettings(), &window);
            ASSERT_NE(info, nullptr);
            info->click();
            InfoWidget* popup = window.lastInfo();
            ASSERT_NE(popup, nullptr);
            const QString text = popup->document()->toPlainText();
            // A pop-up can appear and still hold nothing but a load error, so its text is checked
            // too and not just the pointer.
            EXPECT_FALSE(text.contains(QStringLiteral("Unable to load"))) << text.toStdString();

            // The shown plain text has lost its tags, so bold type can be checked in the source
            // alone. The page is read a second time from the resources for that.
            QFile file(QStringLiteral(":/WhatsThisInfo/") + QLatin1String(c.page));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            // Every page opens with its bold summary; the texts given are the page exactly.
            EXPECT_TRUE(text.startsWith(c.boldWords.first())) << text.toStdString();
            for (const QString& bold : c.boldWords)
                EXPECT_TRUE(html.contains(QStringLiteral("<b>") + bold + QStringLiteral("</b>")))
                    << bold.toStdString();
            // toPlainText puts a line break between paragraphs, so the list joined with line
            // breaks must equal the whole text: the curve page's three paragraphs give two breaks.
            // Without a list, one break is asked for, that is at least two lines.
            if (!c.paragraphs.isEmpty())
                EXPECT_EQ(text.trimmed(), c.paragraphs.join(QLatin1Char('\n')));
            else
                EXPECT_GE(text.trimmed().count(QLatin1Char('\n')), 1);
        }
    }

} // namespace

} // namespace VL
