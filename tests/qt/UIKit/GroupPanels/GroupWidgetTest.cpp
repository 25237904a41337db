/*
 * Drives group panels and their headers by clicks and calls, and checks what reaches the settings
 * nodes, the panel's timer, the signals and the screen. Typically a test builds a PanelFixture,
 * makes a DynSettingsAccessor from its panel and a node name, and hands that to a GroupWidget or a
 * bare GroupWidgetHeader. Signal spies are attached after construction, so they count only what
 * the test itself causes. Two recording classes, a window and a preset menu, log the calls they
 * receive. The layout test reads the header's row back item by item, and the last test renders two
 * groups to an image.
 */
#include "GroupWidget.h"
#include "BaseControlsDlg.h"
#include "DarkSheetScope.h"
#include "DynSettingsAccessor.h"
#include "GroupPanelsTestSupport.h"
#include "PanelPresetMenuFactory.h"
#include "PanelsTestSupport.h"
#include "Settings.h"
#include "StyledTextWidget.h"
#include "VLPluginMainWndBase.h"
#include "VantorelStyle.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <variant>

namespace VL {

namespace group_widget_test {

    using GroupWidgetTest = VL::Test::TemporaryConfigTest;
    using VL::Test::intValue;
    using VL::Test::PanelFixture;
    using VL::Test::setIntValue;

    /// A window that records the What's-This pages it is asked for.
    class WhatsThisWindow : public VLPluginMainWndBase {
    public:
        WhatsThisWindow()
            : VLPluginMainWndBase(VLPluginMainWndParams(QSize(640, 480), QStringLiteral("Ondrix")))
        {
        }
        // Trigger and page are appended in step, so the same index in both lists describes one
        // request.
        void showWhatsThisInfo(QWidget* trigger, const QString& name) override
        {
            triggers.append(trigger);
            pages.append(name);
        }
        QList<QWidget*> triggers;
        QStringList pages;
    };

    // Follows one flag both ways: a click goes through the accessor to the node and starts the
    // panel's timer, and a change made on the node comes back with updateControls().
    TEST_F(GroupWidgetTest, CheckBoxBoundThroughAPanelClearsTheFlagAndRestartsTheTimer)
    {
        PanelFixture f;
        // The accessor is bound by name to the node that the fixture also offers as f.curve, so
        // the test can check the node directly, without going through the header.
        auto* accessor = new DynSettingsAccessor(f.panel.get(), "Curve");
        auto* group = new GroupWidget(QStringLiteral("Curve"), QPixmap(), accessor, true, true,
            true, true, false, f.panel.get());
        GroupWidgetHeader* header = group->header();
        ASSERT_TRUE(header && header->checkBox());
        EXPECT_TRUE(header->checkBox()->isChecked()) << "shows the node's flag";
        EXPECT_TRUE(group->isChecked());
        // flush() tells whether a refresh was pending. The false here is the baseline that gives
        // the true after the click its meaning.
        EXPECT_FALSE(f.panel->flush()) << "the timer rests before the change";

        QSignalSpy headerChecks(header, &GroupWidgetHeader::checkStateChanged);
        QSignalSpy groupChecks(group, &GroupWidget::checkStateChanged);
        QSignalSpy updated(f.panel.get(), &BaseControlsDlg::controlsUpdated);
        header->checkBox()->click();

        EXPECT_FALSE(f.curve->isEnabled());
        EXPECT_TRUE(f.work->isEnabled());
        // An assertion that ends the test, because at(0) on an empty spy would read past its end.
        ASSERT_EQ(headerChecks.count(), 1);
        EXPECT_FALSE(headerChecks.at(0).at(0).toBool());
        ASSERT_EQ(groupChecks.count(), 1);
        EXPECT_FALSE(groupChecks.at(0).at(0).toBool());
        // flush() runs the pending refresh at once, so the test need not wait for the timer. The
        // single controlsUpdated shows that one click leads to one refresh.
        EXPECT_TRUE(f.panel->flush()) << "the change restarted the panel's timer";
        EXPECT_EQ(updated.count(), 1);

        // The node changes elsewhere: the header follows without reporting a change.
        f.curve->setEnabled(true);
        f.panel->updateControls();
        EXPECT_TRUE(header->checkBox()->isChecked());
        // Still the 1 from the click: a box set from the node must stay silent, or a refresh would
        // look like a user's change.
        EXPECT_EQ(headerChecks.count(), 1);

        // Reset goes to the accessor's node.
        setIntValue(f.curve, "Frequency", 9);
        header->resetButton()->click();
        // Frequency resets to 3. It was moved to 9 first, so a reset that does nothing would fail
        // here.
        EXPECT_EQ(intValue(f.curve, "Frequency"), 3);
    }

    /// A panel-preset menu that records the accessors it is bound to.
    class RecordingPresetMenu : public AbstractPanelPresetMenu {
    public:
        // The accessor given at creation is recorded too, so `bound` starts with one entry and
        // lists the bindings in order.
        RecordingPresetMenu(DynSettingsAccessor* accessor, QWidget* parent)
            : AbstractPanelPresetMenu(parent)
        {
            bound.append(accessor);
        }
        void setSettingsAccessor(DynSettingsAccessor* accessor) override { bound.append(accessor); }
        QList<DynSettingsAccessor*> bound;
    };

    /// Registers the recording menu for the scope.
    struct RecordingMenuScope {
        // The factory is shared by the whole program and a header asks for it while it is being
        // built. The scope must therefore be opened before the header, and must end with the test
        // so that later tests do not get recording menus.
        RecordingMenuScope()
        {
            VL_SetPanelPresetMenuFactory([](DynSettingsAccessor* accessor, QWidget* parent) {
                return new RecordingPresetMenu(accessor, parent);
            });
        }
        // An empty factory brings back the state in which a presets button has no menu.
        ~RecordingMenuScope() { VL_SetPanelPresetMenuFactory({}); }
    };

    // Compares two headers over the same accessor, one built before the factory is registered and
    // one after.
    TEST_F(GroupWidgetTest, PresetsButtonTakesItsMenuFromTheRegisteredFactory)
    {
        PanelFixture f;
        auto* curve = new DynSettingsAccessor(f.panel.get(), "Curve");
        {
            // The flag after the accessor picks the icon set and the others choose parts of the
            // header. All of those are false here and the presets button still exists, because it
            // depends on the accessor.
            GroupWidgetHeader bare(QStringLiteral("Group"), QPixmap(), curve, true, false, false,
                false, false, false, nullptr);
            ASSERT_TRUE(bare.presetsButton());
            EXPECT_FALSE(bare.presetsButton()->menu()) << "no factory, no menu";
        }
        RecordingMenuScope scope;
        GroupWidgetHeader header(QStringLiteral("Group"), QPixmap(), curve, true, false, false,
            false, false, false, nullptr);
        // The cast succeeds only for a menu made by the registered lambda, and it gives access to
        // `bound`.
        auto* menu = dynamic_cast<RecordingPresetMenu*>(header.presetsButton()->menu());
        ASSERT_TRUE(menu);
        // With the button as its parent the menu is deleted together with it.
        EXPECT_EQ(menu->parent(), header.presetsButton());
        // One entry means that the accessor went to the factory and was not set a second time
        // after creation.
        EXPECT_EQ(menu->bound, QList<DynSettingsAccessor*> { curve });
    }

    // Moves one header from curve to work, repeats the call, and then counts effects. A connection
    // left behind would change the wrong node, and one made twice would give a count of 2.
    TEST_F(GroupWidgetTest, SetAccessorKeepsOneConnectionOfEachKind)
    {
        RecordingMenuScope scope;
        PanelFixture f;
        auto* curve = new DynSettingsAccessor(f.panel.get(), "Curve");
        auto* work = new DynSettingsAccessor(f.panel.get(), "Work");
        GroupWidgetHeader header(
            QStringLiteral("Group"), QPixmap(), curve, true, true, true, true, true, true, nullptr);
        // A null accessor is ignored: the header keeps curve, and the menu's list below has no
        // entry for this call.
        header.setAccessor(nullptr);
        EXPECT_EQ(header.accessor(), curve);
        header.setAccessor(work);
        // The repeated call is the one that could double the connections; the counts of 1 further
        // down guard against that.
        header.setAccessor(work);
        EXPECT_EQ(header.accessor(), work);
        auto* menu = dynamic_cast<RecordingPresetMenu*>(header.presetsButton()->menu());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->bound, (QList<DynSettingsAccessor*> { curve, work, work }))
            << "the menu follows every accessor the header is given";

        QSignalSpy checks(&header, &GroupWidgetHeader::checkStateChanged);
        // The box is on at this point because work is enabled, so this is a real change. Setting
        // the state it already has would emit nothing.
        header.checkBox()->setChecked(false);
        EXPECT_EQ(checks.count(), 1);
        EXPECT_FALSE(f.work->isEnabled());
        EXPECT_TRUE(f.curve->isEnabled());

        // Both nodes are moved off their defaults, so the result shows which one the reset
        // touched: Size goes from 70 back to 20 while Frequency stays at 9.
        setIntValue(f.curve, "Frequency", 9);
        setIntValue(f.work, "Size", 70);
        QSignalSpy workUpdates(work, &DynSettingsAccessor::settingsUpdated);
        header.resetButton()->click();
        EXPECT_EQ(intValue(f.work, "Size"), 20);
        EXPECT_EQ(intValue(f.curve, "Frequency"), 9) << "the old accessor lost the reset button";
        EXPECT_EQ(workUpdates.count(), 1) << "one reset, one refresh";

        // The old accessor's updates no longer reach the header.
        f.curve->setEnabled(false);
        f.work->setEnabled(true);
        // The box is off and work is on now. If curve's signal still made the header read its
        // accessor, the box would turn on here already; it may do so only after the next emit.
        emit curve->settingsUpdated();
        EXPECT_FALSE(header.checkBox()->isChecked());
        emit work->settingsUpdated();
        EXPECT_TRUE(header.checkBox()->isChecked());
        // The count is still the 1 from setChecked(false) above, so turning the box on from the
        // node was silent.
        EXPECT_EQ(checks.count(), 1);
    }

    // With a null accessor there is no node to reset, no page to ask for and no preset to bind.
    // The group still passes on each of the header's signals once.
    TEST_F(GroupWidgetTest, WithoutAccessorTheButtonsOnlySignal)
    {
        auto group = std::make_unique<GroupWidget>(
            QStringLiteral("Plain"), QPixmap(), nullptr, true, true, true, true, true, nullptr);
        GroupWidgetHeader* header = group->header();
        EXPECT_FALSE(header->presetsButton());
        QSignalSpy resets(group.get(), &GroupWidget::resetButtonClicked);
        QSignalSpy infos(group.get(), &GroupWidget::whatsThisButtonClicked);
        QSignalSpy closes(group.get(), &GroupWidget::closeButtonClicked);
        QSignalSpy checks(group.get(), &GroupWidget::checkStateChanged);

        header->resetButton()->click();
        header->infoButton()->click();
        header->closeButton()->click();
        header->checkBox()->click();
        EXPECT_EQ(resets.count(), 1);
        EXPECT_EQ(infos.count(), 1);
        EXPECT_EQ(closes.count(), 1);
        ASSERT_EQ(checks.count(), 1);
        // Without a node the box starts unchecked, so the first click reports true.
        EXPECT_TRUE(checks.at(0).at(0).toBool());

        // The second argument silences the signal. Going from on to off with true leaves the count
        // at 1; going back on with false raises it to 2.
        group->setChecked(false, true);
        EXPECT_FALSE(group->isChecked());
        EXPECT_EQ(checks.count(), 1) << "silent";
        group->setChecked(true, false);
        EXPECT_EQ(checks.count(), 2);
    }

    // Repeats one click in three setups. The header's own signal comes each time, while the window
    // is asked only if an accessor is there to supply the page.
    TEST_F(GroupWidgetTest, InfoAsksTheWindowOnlyWithAnAccessorAndAWindow)
    {
        PanelFixture f;
        auto* accessor = new DynSettingsAccessor(f.panel.get(), "Curve");
        accessor->setWhatsThisPage(QStringLiteral("curve.html"));
        struct Case {
            const char* name;
            bool withAccessor;
            bool withWindow;
        };
        for (const Case c : { Case { "no window", true, false }, Case { "window", true, true },
                 Case { "no accessor", false, true } }) {
            SCOPED_TRACE(c.name);
            // Lives for one pass, so no window is left over for the next case. The header is
            // declared later and is therefore destroyed first.
            std::unique_ptr<WhatsThisWindow> window;
            if (c.withWindow)
                window = std::make_unique<WhatsThisWindow>();
            // The header has no parent and is not given the window, so it has to find the window
            // by some way other than its parent chain.
            GroupWidgetHeader header(QStringLiteral("Curve"), QPixmap(),
                c.withAccessor ? accessor : nullptr, true, false, false, false, true, false,
                nullptr);
            QSignalSpy clicked(&header, &GroupWidgetHeader::whatsThisButtonClicked);
            header.infoButton()->click();
            EXPECT_EQ(clicked.count(), 1);
            if (window) {
                const bool asked = c.withAccessor;
                // Ends the test on a wrong count, since the checks below read the first entry of
                // both lists.
                ASSERT_EQ(window->pages.size(), asked ? 1 : 0);
                if (asked) {
                    EXPECT_EQ(window->pages.at(0), QStringLiteral("curve.html"));
                    EXPECT_EQ(window->triggers.at(0), header.infoButton());
                }
            }
        }
    }

    TEST_F(GroupWidgetTest, IsCheckedWithoutABoxAndContentOnceOnly)
    {
        // This constructor makes no header. A group without a check box counts as checked and
        // setChecked(false) does not alter that, so callers can ask isChecked() without looking
        // for a box first.
        GroupWidget bare(nullptr);
        EXPECT_FALSE(bare.header());
        EXPECT_TRUE(bare.isChecked());
        bare.setChecked(false, false);
        EXPECT_TRUE(bare.isChecked());

        // Here the first flag leaves out the check box although the group has a title; the answer
        // must be the same as without a header.
        GroupWidget boxless(QStringLiteral("Boxless"), QPixmap(), nullptr, false, true, false,
            false, false, nullptr);
        EXPECT_TRUE(boxless.isChecked());
        EXPECT_EQ(boxless.widget(), boxless.contentFrame());
        auto* other = new QLabel(QStringLiteral("other"));
        // The content frame already fills the group's one place for a widget, so this call is
        // refused and the frame stays.
        boxless.setWidget(other);
        EXPECT_EQ(boxless.widget(), boxless.contentFrame());
        // The refused label was not taken over, so it still belongs to the test.
        delete other;
        // The group adds no padding of its own. The visible gaps come from the content frame's
        // layout, checked below: 12 between rows and 8 around them.
        EXPECT_EQ(boxless.paddingWidth(), 0);
        EXPECT_EQ(boxless.contentSpacing(), 0);
        EXPECT_FALSE(boxless.findChild<QFrame*>(QStringLiteral("paddingFrame")));

        auto* row = new QLabel(QStringLiteral("row"));
        // In contrast to setWidget(), this puts the label into the frame, which becomes its parent
        // and deletes it.
        boxless.addWidget(row);
        EXPECT_EQ(row->parentWidget(), boxless.contentFrame());
        const QLayout* contents = boxless.contentFrame()->layout();
        EXPECT_EQ(contents->spacing(), 12);
        EXPECT_EQ(contents->contentsMargins(), QMargins(8, 8, 8, 8));
        // One number replaces all four margins, and it changes the existing layout, so `contents`
        // can be read again.
        boxless.setContentsMargin(3);
        EXPECT_EQ(contents->contentsMargins(), QMargins(3, 3, 3, 3));
    }

    /// One item of a header's row: a spacing of that width, a stretch, or a widget.
    struct Stretch { };
    using RowItem = std::variant<int, Stretch, QWidget*>;

    // Turns the header's layout into a plain list, from left to right, that can be compared with
    // an expected row. The header must already have its layout. A nested layout counts as the
    // widget of its last item.
    std::vector<RowItem> rowItems(const QWidget& header)
    {
        std::vector<RowItem> items;
        const QLayout* row = header.layout();
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            if (QSpacerItem* spacer = item->spacerItem()) {
                // A stretch is an expanding item and a spacing a fixed one, so the direction tells
                // them apart. The width of a spacing is passed on as it is, also when negative,
                // such as -5.
                if (spacer->expandingDirections() & Qt::Horizontal)
                    items.emplace_back(Stretch {});
                else
                    items.emplace_back(spacer->sizeHint().width());
            } else if (QWidget* widget = item->widget()) {
                items.emplace_back(widget);
            } else if (QLayout* inner = item->layout()) {
                // An image button may sit in a column of its own.
                items.emplace_back(inner->itemAt(inner->count() - 1)->widget());
            }
        }
        return items;
    }

    // Pins down a full header for both icon sets, first the order and the gaps, then images, tips
    // and styles. The second loop does the same for the shortest rows.
    TEST_F(GroupWidgetTest, HeaderRowOrderSpacingsAndImages)
    {
        PanelFixture f;
        auto* accessor = new DynSettingsAccessor(f.panel.get(), "Curve");
        QPixmap icon(12, 12);
        icon.fill(Qt::red);
        for (const bool lightIcons : { true, false }) {
            SCOPED_TRACE(lightIcons ? "light icons" : "dark icons");
            GroupWidgetHeader header(QStringLiteral("Curve"), icon, accessor, lightIcons, true,
                true, true, true, true, nullptr);
            // The icon label is looked up by type; its comparison with the second item of the row
            // shows that the right label was found.
            auto* iconLabel = header.findChild<QLabel*>();
            ASSERT_TRUE(iconLabel);
            // Each gap is an entry of its own, so the 8 and the 2 after the icon are two separate
            // spacings. The negative ones pull the buttons together: -5 before reset, -3 before
            // info and -4 before close.
            const std::vector<RowItem> expected { 8, iconLabel, 8, 2, header.arrowStack(), 2,
                header.checkBox(), header.title(), Stretch {}, header.presetsButton(), -5,
                header.resetButton(), -3, header.infoButton(), -4, header.closeButton() };
            const std::vector<RowItem> actual = rowItems(header);
            ASSERT_EQ(actual.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) {
                SCOPED_TRACE(i);
                // index() is 0 for a spacing, 1 for a stretch and 2 for a widget. std::get throws
                // for the wrong kind, so values are compared only where both sides hold the same
                // one; a mismatch is then a plain failure and the loop goes on.
                EXPECT_EQ(actual[i].index(), expected[i].index());
                if (expected[i].index() == 0 && actual[i].index() == 0) {
                    EXPECT_EQ(std::get<int>(actual[i]), std::get<int>(expected[i]));
                }
                if (expected[i].index() == 2 && actual[i].index() == 2) {
                    EXPECT_EQ(std::get<QWidget*>(actual[i]), std::get<QWidget*>(expected[i]));
                }
            }
            const QString suffix
                = lightIcons ? QStringLiteral(".png") : QStringLiteral("_dark.png");
            struct Button {
                QToolButton* button;
                const char* image;
                const char* tip;
            };
            for (const Button& b :
                { Button { header.presetsButton(), "list_small", "Panel presets" },
                    Button { header.resetButton(), "reset", "Reset to defaults" },
                    Button { header.infoButton(), "info_icon_small", "Info" },
                    Button { header.closeButton(), "close", "Close" } }) {
                SCOPED_TRACE(b.image);
                // For the reset button this looks for ":/images/reset.png" with light icons and
                // ":/images/reset_dark.png" without.
                EXPECT_TRUE(b.button->styleSheet().contains(
                    QStringLiteral(":/images/") + QLatin1String(b.image) + suffix));
                EXPECT_EQ(b.button->toolTip(), QLatin1String(b.tip));
            }
            // The title goes the other way: light text belongs with the `_dark` images.
            EXPECT_EQ(header.title()->lightText, !lightIcons);
            // InstantPopup opens the menu on the first press. The style rule removes the menu
            // arrow that Qt would draw on the button while it is hovered.
            EXPECT_EQ(header.presetsButton()->popupMode(), QToolButton::InstantPopup);
            EXPECT_TRUE(header.presetsButton()->styleSheet().contains(
                QStringLiteral("QToolButton::menu-indicator:hover { image: none; }")));
            // Unlike the buttons, the arrows are checked for the same image names in both passes.
            EXPECT_TRUE(
                header.arrowLabel(true)->styleSheet().contains(QStringLiteral("arrow_expand.png")));
            EXPECT_TRUE(header.arrowLabel(false)->styleSheet().contains(
                QStringLiteral("arrow_collapse.png")));
        }

        // Without icon and arrow, 8 px open the row before the check box, or the title.
        for (const bool box : { true, false }) {
            GroupWidgetHeader header(QStringLiteral("Bare"), QPixmap(), nullptr, true, box, false,
                false, false, false, nullptr);
            const std::vector<RowItem> actual = rowItems(header);
            // The spacing, the title and one item after it make 3, and the check box makes 4. The
            // title is therefore at index 2 with a box and at index 1 without.
            ASSERT_EQ(actual.size(), box ? 4u : 3u);
            EXPECT_EQ(std::get<int>(actual[0]), 8);
            if (box) {
                EXPECT_EQ(std::get<QWidget*>(actual[1]), header.checkBox());
            }
            EXPECT_EQ(std::get<QWidget*>(actual[box ? 2 : 1]), header.title());
        }
    }

    TEST_F(GroupWidgetTest, ClickingTheTitleFoldsTheGroup)
    {
        auto* group = new GroupWidget(
            QStringLiteral("Fold"), QPixmap(), nullptr, false, true, false, false, false, nullptr);
        group->addWidget(new QLabel(QStringLiteral("row")));
        // The window's layout takes the group over, so the group lives as long as the window and
        // needs no delete.
        const auto window = VL::Test::activeWindowAround(group);
        ASSERT_TRUE(window);
        QSignalSpy toggled(group, &CollapsibleWidget::toggled);
        QTest::mouseClick(group->header()->title(), Qt::LeftButton);
        EXPECT_TRUE(group->contentFrame()->isHidden());
        EXPECT_EQ(toggled.count(), 1);
        QTest::mouseClick(group->header()->title(), Qt::LeftButton);
        // isVisible() is true only if the parents are shown as well, so unfolding can be checked
        // this way only inside a shown window.
        EXPECT_TRUE(group->contentFrame()->isVisible());
    }

    TEST_F(GroupWidgetTest, ScreenshotOfGroupHeadersUnderTheDarkSheet)
    {
        // Declared before the widgets, so the sheet is there when they are built and is removed
        // after they are gone.
        const VL::Test::DarkSheetScope dark(new VantorelStyle);
        PanelFixture f;
        auto* accessor = new DynSettingsAccessor(f.panel.get(), "Curve");
        QWidget page;
        page.setStyleSheet(QStringLiteral("QWidget#page { background: rgb(70, 72, 76); }"));
        page.setObjectName(QStringLiteral("page"));
        // A plain QWidget draws a style sheet's background with this attribute set. The rule names
        // the page by its object name, so it does not colour the groups on it.
        page.setAttribute(Qt::WA_StyledBackground);
        auto* column = new QVBoxLayout(&page);
        auto* bound = new GroupWidget(QStringLiteral("Curve harmonics"), QPixmap(), accessor, true,
            true, true, true, true, &page);
        bound->addWidget(new QLabel(QStringLiteral("Frequency")));
        auto* folded = new GroupWidget(
            QStringLiteral("Folded"), QPixmap(), nullptr, false, true, true, false, true, &page);
        folded->addWidget(new QLabel(QStringLiteral("hidden row")));
        // Folded before the page is shown, so the picture has the closed state from the start.
        folded->toggle(true);
        column->addWidget(bound);
        column->addWidget(folded);
        column->addStretch();
        page.resize(360, 200);
        page.show();
        // Being exposed is enough for a picture; the window need not be active, as no keys or
        // focus are involved.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

        const QImage shot = VL::Test::saveScreenshot(&page, QStringLiteral("group-headers.png"));

        // The sheet's header rule applies: a light top border over the header's width.
        GroupWidgetHeader* header = bound->header();
        // The middle of the header's top edge, turned into page coordinates because the picture
        // covers the page. In a header 340 px wide this is its point (170, 0).
        const QPoint top = header->mapTo(&page, QPoint(header->width() / 2, 0));
        EXPECT_EQ(QColor(shot.pixel(top)), QColor(130, 130, 130));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, header, &page));
        EXPECT_TRUE(VL::Test::textsFit(&page));
        EXPECT_FALSE(folded->contentFrame()->isVisible());
        EXPECT_TRUE(folded->header()->isCollapsed());
    }

} // namespace

} // namespace VL
