/*
 * Tests a section that folds its content away under a header with one arrow for each state, and
 * remembers that state in the settings store. The tests give a section its content, fold it
 * through toggle(), a state key, a click or the space bar, and compare the content's hidden flag
 * with the header and the toggled signal. Content has to come first, since folding an empty
 * section emits nothing. The remembered state is written when the section is destroyed, so tests
 * that read it back first close the scope that holds the widget.
 */
#include "CollapsibleWidget.h"
#include "AutoQSettings.h"
#include "GroupPanelsTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace VL {

namespace collapsible_widget_test {

    using CollapsibleWidgetTest = VL::Test::TemporaryConfigTest;

    // Tells a stored false from nothing stored at all, which gives nullopt; a plain bool would
    // confuse the two.
    std::optional<bool> storedCollapsed(const QString& key)
    {
        AutoQSettings store;
        const QVariant value = store.value(key + QStringLiteral(" collapsed"));
        return value.isValid() ? std::optional<bool>(value.toBool()) : std::nullopt;
    }

    // Writes the same entry the section reads: the key "Curve harmonics" becomes "Curve harmonics
    // collapsed". The store is a local object, opened and closed within the call.
    void storeCollapsed(const QString& key, bool collapsed)
    {
        AutoQSettings store;
        store.setValue(key + QStringLiteral(" collapsed"), collapsed);
    }

    TEST_F(CollapsibleWidgetTest, RememberedStateIsAppliedAndWrittenBackAtDestruction)
    {
        struct Case {
            const char* key;
            std::optional<bool> stored;
            bool defaultCollapsed;
            bool collapsed;
        };
        // A stored value beats the default: "Stored open" holds false against a default of true
        // and ends up open. The default decides only where nothing is stored.
        const Case cases[] = {
            { "Curve harmonics", true, false, true },
            { "Stored open", false, true, false },
            { "Nothing stored, folded", std::nullopt, true, true },
            { "Nothing stored, open", std::nullopt, false, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.key);
            const QString key = QString::fromLatin1(c.key);
            if (c.stored)
                storeCollapsed(key, *c.stored);
            {
                // The section is built expanded, so the cases that end up collapsed really have to
                // fold it.
                CollapsibleWidget widget(QStringLiteral("Harmonics"), true, nullptr, nullptr);
                auto* content = new QLabel(QStringLiteral("content"));
                widget.setWidget(content);
                ASSERT_FALSE(content->isHidden());
                // Connected after setWidget(), so it counts only what setStateKey() emits.
                QSignalSpy toggled(&widget, &CollapsibleWidget::toggled);

                widget.setStateKey(key, c.defaultCollapsed);

                EXPECT_EQ(content->isHidden(), c.collapsed);
                // The signal comes exactly once even if nothing changes, as with "Nothing stored,
                // open", where the section was open already.
                ASSERT_EQ(toggled.count(), 1);
                EXPECT_EQ(toggled.at(0).at(0).toBool(), c.collapsed);
                // Page 0 of the stack holds the arrow of the collapsed state and page 1 that of
                // the expanded one.
                EXPECT_EQ(
                    widget.collapsibleHeader()->arrowStack()->currentIndex(), c.collapsed ? 0 : 1);
                EXPECT_EQ(widget.collapsibleHeader()->isCollapsed(), c.collapsed);
                // Something else writes meanwhile: the widget's state wins at destruction.
                storeCollapsed(key, !c.collapsed);
            }
            // Read after the scope has destroyed the widget, whose own state must have replaced
            // the opposite value written just before.
            EXPECT_EQ(storedCollapsed(key), c.collapsed);
        }
    }

    TEST_F(CollapsibleWidgetTest, FoldingChangesTheRememberedStateAndAnEmptyKeyDoesNothing)
    {
        {
            CollapsibleWidget widget(QStringLiteral("Working area"), true, nullptr, nullptr);
            widget.setWidget(new QLabel(QStringLiteral("content")));
            widget.setStateKey(QStringLiteral("Working area"), false);
            widget.toggle(true);
            EXPECT_TRUE(widget.widget()->isHidden());
            EXPECT_TRUE(widget.collapsibleHeader()->isCollapsed());

            CollapsibleWidget unnamed(QStringLiteral("Unnamed"), true, nullptr, nullptr);
            unnamed.setWidget(new QLabel(QStringLiteral("content")));
            QSignalSpy toggled(&unnamed, &CollapsibleWidget::toggled);
            // Without a key even the default of true is ignored: no signal is sent and the content
            // stays open.
            unnamed.setStateKey(QString(), true);
            EXPECT_EQ(toggled.count(), 0);
            EXPECT_FALSE(unnamed.widget()->isHidden());
        }
        EXPECT_EQ(storedCollapsed(QStringLiteral("Working area")), true);
        // The unnamed section must not have left an entry made of the suffix alone.
        EXPECT_EQ(storedCollapsed(QString()), std::nullopt);
    }

    TEST_F(CollapsibleWidgetTest, ContentFollowsTheHeaderWhetherOrNotTheWindowWasShown)
    {
        for (const bool shown : { false, true }) {
            SCOPED_TRACE(shown ? "shown" : "never shown");
            auto* widget = new CollapsibleWidget(QStringLiteral("Group"), false, nullptr, nullptr);
            std::unique_ptr<QWidget> window;
            if (shown) {
                window = VL::Test::activeWindowAround(widget);
                ASSERT_TRUE(window);
            } else {
                // A section that is never shown has no parent, so the pointer owns and deletes it
                // directly.
                window.reset(widget);
            }
            auto* content = new QLabel(QStringLiteral("content"));
            widget->setWidget(content);
            EXPECT_TRUE(content->isHidden()) << "built collapsed";
            EXPECT_TRUE(widget->collapsibleHeader()->isCollapsed());

            widget->toggle(false);
            EXPECT_FALSE(content->isHidden());
            // isHidden() reports only the widget's own flag, whereas isVisible() also needs every
            // ancestor to be shown. In the pass without a window the content is therefore neither
            // hidden nor visible.
            EXPECT_EQ(content->isVisible(), shown);
            EXPECT_FALSE(widget->collapsibleHeader()->isCollapsed());
            widget->toggle(true);
            EXPECT_TRUE(content->isHidden());
            EXPECT_TRUE(widget->collapsibleHeader()->isCollapsed());
        }
    }

    // The first content wins: a later setWidget() changes neither the widget nor the padding,
    // which stays 20 although the second call passes 5.
    TEST_F(CollapsibleWidgetTest, SetWidgetKeepsTheFirstContentAndPadsIt)
    {
        CollapsibleWidget widget(QStringLiteral("Group"), true, nullptr, nullptr);
        QSignalSpy toggled(&widget, &CollapsibleWidget::toggled);
        widget.toggle(true);
        EXPECT_EQ(toggled.count(), 0) << "nothing to fold yet";

        auto* first = new QLabel(QStringLiteral("first"));
        auto* second = new QLabel(QStringLiteral("second"));
        widget.setWidget(first, true, 20);
        widget.setWidget(second, true, 5);
        EXPECT_EQ(widget.widget(), first);
        EXPECT_EQ(first->parentWidget(), &widget);
        // The refused widget gets no parent, so the caller still owns it and has to delete it.
        EXPECT_EQ(second->parentWidget(), nullptr);
        EXPECT_EQ(widget.paddingWidth(), 20);
        EXPECT_EQ(widget.contentSpacing(), 3);
        auto* padding = widget.findChild<QFrame*>(QStringLiteral("paddingFrame"));
        ASSERT_TRUE(padding);
        EXPECT_EQ(padding->styleSheet(), QStringLiteral("QFrame { min-width: 20px; }"));
        delete second;

        CollapsibleWidget unpadded(QStringLiteral("Unpadded"), true, nullptr, nullptr);
        unpadded.setWidget(new QLabel(QStringLiteral("content")), false, 0);
        // With padding switched off the 0 passed in is not taken over: the width reads 14, and no
        // padding frame is created.
        EXPECT_EQ(unpadded.paddingWidth(), 14);
        EXPECT_FALSE(unpadded.findChild<QFrame*>(QStringLiteral("paddingFrame")));
    }

    TEST_F(CollapsibleWidgetTest, ArrowKeysAndClicksFoldUnlessTheHeaderIsDisabled)
    {
        auto* widget = new CollapsibleWidget(QStringLiteral("Group"), true, nullptr, nullptr);
        auto* content = new QLabel(QStringLiteral("content"));
        widget->setWidget(content);
        const auto window = VL::Test::activeWindowAround(widget);
        ASSERT_TRUE(window);
        CollapsibleWidgetHeader* header = widget->collapsibleHeader();
        QSignalSpy toggled(widget, &CollapsibleWidget::toggled);

        QLabel* expandedArrow = header->arrowLabel(false);
        EXPECT_EQ(expandedArrow->text(), QStringLiteral(" Group"));
        EXPECT_TRUE(expandedArrow->styleSheet().contains(QStringLiteral("down_arrow_hover.png")));
        expandedArrow->setFocus();
        // Focus arrives through the event loop once the window is active, so the test waits for it
        // before it sends the key.
        ASSERT_TRUE(QTest::qWaitFor([&] { return expandedArrow->hasFocus(); }));
        QTest::keyClick(expandedArrow, Qt::Key_Space);
        EXPECT_TRUE(content->isHidden());
        ASSERT_EQ(toggled.count(), 1);
        EXPECT_TRUE(toggled.at(0).at(0).toBool());

        // Folding switches the stack to the other arrow, so the next key has to go to that label.
        QLabel* collapsedArrow = header->arrowLabel(true);
        EXPECT_TRUE(collapsedArrow->styleSheet().contains(QStringLiteral("right_arrow.png")));
        collapsedArrow->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return collapsedArrow->hasFocus(); }));
        QTest::keyClick(collapsedArrow, Qt::Key_Space);
        EXPECT_FALSE(content->isHidden());
        ASSERT_EQ(toggled.count(), 2);
        EXPECT_FALSE(toggled.at(1).at(0).toBool());

        QTest::keyClick(expandedArrow, Qt::Key_A);
        EXPECT_FALSE(content->isHidden()) << "only the space bar folds";
        header->setEnabled(false);
        QTest::mouseClick(expandedArrow, Qt::LeftButton);
        EXPECT_FALSE(content->isHidden()) << "a disabled header ignores clicks";
        header->setEnabled(true);
        // The same click folds once the header is enabled again, which shows that the one before
        // was ignored because of the disabled header.
        QTest::mouseClick(expandedArrow, Qt::LeftButton);
        EXPECT_TRUE(content->isHidden());
    }

    TEST_F(CollapsibleWidgetTest, UnderAnApplicationSheetNothingIsStyledOrPolishedBeforeItsTime)
    {
        // Built before its window, a section takes the window's sheet once: the content is not
        // polished by its remembered state, and the arrows get their sheets as the header is
        // polished, in the ink of the sheet's dark ground rather than of the default palette.
        qApp->setStyleSheet(QStringLiteral("QWidget { background-color: rgb(40, 40, 40); }"));
        {
            QWidget window;
            auto* widget = new CollapsibleWidget(QStringLiteral("Group"), true, nullptr, &window);
            auto* content = new QLabel(QStringLiteral("content"));
            widget->setWidget(content);
            // Nothing is stored under this key, so the default applies and the section stays open;
            // applying it must not polish the content.
            widget->setStateKey(QStringLiteral("Unpolished section"), false);
            // Qt sets this attribute when a widget is polished, so it reveals a polish that came
            // too early.
            EXPECT_FALSE(content->testAttribute(Qt::WA_WState_Polished));
            EXPECT_FALSE(content->isHidden());
            CollapsibleWidgetHeader* header = widget->collapsibleHeader();
            for (const bool collapsed : { true, false })
                EXPECT_TRUE(header->arrowLabel(collapsed)->styleSheet().isEmpty()) << collapsed;

            // Polishing the window goes on to its children, which gives the header and its arrows
            // their moment without showing anything.
            window.ensurePolished();
            EXPECT_TRUE(header->arrowLabel(false)->styleSheet().contains(
                QStringLiteral("url(:/images/down_arrow.png)")));
            EXPECT_TRUE(header->arrowLabel(true)->styleSheet().contains(
                QStringLiteral("url(:/images/right_arrow.png)")));
            EXPECT_FALSE(content->isHidden());
        }
        // Cleared only after the inner scope has destroyed the window, so its widgets are not
        // restyled once more.
        qApp->setStyleSheet(QString());
    }

    // With no arrow there is no second state to switch to, so a click on a registered widget emits
    // nothing.
    TEST_F(CollapsibleWidgetTest, AHeaderWithoutArrowsIgnoresClicksAndCountsAsExpanded)
    {
        CollapsibleWidgetHeader header(nullptr);
        auto* title = new QLabel(QStringLiteral("title"), &header);
        header.registerClickWidget(title);
        // A null widget is accepted and ignored.
        header.registerClickWidget(nullptr);
        QSignalSpy activated(&header, &CollapsibleWidgetHeader::activated);
        QTest::mouseClick(title, Qt::LeftButton);
        EXPECT_EQ(activated.count(), 0);
        EXPECT_FALSE(header.isCollapsed());
        // Asks for the state the header already counts as having, so no signal may follow.
        header.toggle(false);
        EXPECT_EQ(activated.count(), 0) << "already expanded";
    }

} // namespace

} // namespace VL
