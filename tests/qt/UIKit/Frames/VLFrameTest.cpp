// Frames under the dark sheet: the frame type picks the sheet's rules (as an int property),
// and a tool frame stacks its header over the tool widget with the overlap and insets.

#include "VLFrame.h"
#include "FramesTestSupport.h"
#include "HeaderFrame.h"
#include "ToolFrame.h"
#include "VantorelStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace VL {

namespace vl_frame_test {

    /// The frame shown at 200 x 100 under the current sheet, grabbed.
    QImage shownFrame(VLFrame& frame)
    {
        frame.resize(200, 100);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        return frame.grab().toImage();
    }

    TEST(VLFrameTest, StartsAsAnExpandingPanelWithoutCompanion)
    {
        VLFrame frame;
        EXPECT_EQ(frame.frameType(), VLFrame::Panel);
        EXPECT_EQ(frame.companion(), nullptr);
        EXPECT_EQ(frame.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(frame.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
        HeaderFrame header;
        EXPECT_EQ(header.frameType(), VLFrame::Header);
    }

    TEST(VLFrameTest, TheFrameTypeIsAnIntPropertyOverTheSameField)
    {
        VLFrame frame;
        const QVariant read = frame.property("frameType");
        EXPECT_EQ(read.typeId(), QMetaType::Int);
        EXPECT_EQ(read.toInt(), 3);
        ASSERT_TRUE(frame.setProperty("frameType", 2));
        EXPECT_EQ(frame.frameType(), VLFrame::Header);
        frame.setFrameType(VLFrame::Custom);
        EXPECT_EQ(frame.property("frameType").toInt(), 4);
    }

    TEST(VLFrameTest, TheTypeSelectsTheSheetsFrameRules)
    {
        // Contents margins are margin + border + padding of each rule (the status frame's
        // negative padding leaves none); only the header's contents have a fixed height.
        struct Case {
            int type;
            QMargins margins;
            int fixedContentsHeight;
        };
        const Case cases[] = {
            { VLFrame::Banner, { 6, 0, 6, 0 }, -1 },
            { VLFrame::Status, { 0, 0, 0, 0 }, -1 },
            { VLFrame::Header, { 4, 0, 4, 4 }, 26 },
            { VLFrame::Panel, { 4, 6, 4, 5 }, -1 },
            { VLFrame::Custom, { 0, 0, 0, 0 }, -1 },
        };
        const VL::Test::DarkSheetScope sheet(nullptr);
        VLFrame custom;
        custom.setFrameType(VLFrame::Custom);
        const QImage plain = shownFrame(custom);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            VLFrame frame;
            frame.setFrameType(c.type);
            const QImage shot = shownFrame(frame);
            EXPECT_EQ(frame.contentsMargins(), c.margins);
            if (c.fixedContentsHeight > 0) {
                EXPECT_EQ(frame.minimumHeight(), frame.maximumHeight());
                EXPECT_EQ(frame.contentsRect().height(), c.fixedContentsHeight);
            } else {
                EXPECT_EQ(frame.maximumHeight(), QWIDGETSIZE_MAX);
                EXPECT_EQ(frame.height(), 100);
            }
            // Every type but Custom draws its border image over the plain background.
            EXPECT_EQ(shot != plain, c.type != VLFrame::Custom);
        }
    }

    /// What the sheet made of a frame holding a button in a row, shown at 200 x 100.
    struct FrameLook {
        int frameWidth;
        QMargins margins;
        QRect button;
    };

    FrameLook shownLook(VLFrame& frame)
    {
        auto* row = new QHBoxLayout(&frame);
        row->addWidget(new QToolButton(&frame));
        frame.resize(200, 100);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        return { frame.frameWidth(), frame.contentsMargins(),
            frame.findChild<QToolButton*>()->geometry() };
    }

    TEST(VLFrameTest, ATypeSetOnABuiltFrameLooksAsIfTheFrameWereMadeWithIt)
    {
        // QFrame measures its frame while it is made, before a subclass can set the type the
        // sheet's rules go by; the look must not depend on that order. The reference is
        // polished afresh once its type is set.
        const VL::Test::DarkSheetScope sheet(nullptr);
        for (int type : { int(VLFrame::Banner), int(VLFrame::Status), int(VLFrame::Header) }) {
            SCOPED_TRACE(type);
            VLFrame reference;
            reference.setFrameType(type);
            VL_RepolishTree(&reference);
            const FrameLook expected = shownLook(reference);
            for (bool polishedFirst : { false, true }) {
                SCOPED_TRACE(polishedFirst);
                VLFrame frame;
                if (polishedFirst)
                    frame.ensurePolished();
                frame.setFrameType(type);
                const FrameLook look = shownLook(frame);
                EXPECT_EQ(look.frameWidth, expected.frameWidth);
                EXPECT_EQ(look.margins, expected.margins);
                EXPECT_EQ(look.button, expected.button);
            }
        }
    }

    TEST(VLFrameTest, AHeaderLayoutIsAFlushBoxAndAnotherLayoutRefusesButtons)
    {
        HeaderFrame header;
        QHBoxLayout* row = header.createLayout();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(header.layout(), row);
        EXPECT_EQ(row->contentsMargins(), QMargins());
        EXPECT_EQ(row->spacing(), 0);
        EXPECT_EQ(header.createLayout(), row);

        HeaderFrame gridded;
        new QGridLayout(&gridded);
        EXPECT_EQ(gridded.createLayout(), nullptr);
        EXPECT_EQ(gridded.addImageButton(
                      QStringLiteral("close.png"), QString(), QKeySequence(), false, false),
            nullptr);
        EXPECT_TRUE(gridded.findChildren<QToolButton*>().isEmpty());
    }

    TEST(VLFrameTest, AToolFrameOverlapsItsHeaderAndIndentsByTheSigns)
    {
        // Header 30 px high; the tool widget starts 7 px above the header's bottom. A negative
        // value indents the header on its side, a positive one the tool widget.
        struct Case {
            int left;
            int right;
            QRect header;
            QRect tool;
        };
        const Case cases[] = {
            { 0, 0, { 0, 0, 200, 30 }, { 0, 23, 200, 77 } },
            { -20, 0, { 20, 0, 180, 30 }, { 0, 23, 200, 77 } },
            { 10, -5, { 0, 0, 195, 30 }, { 10, 23, 190, 77 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.left << ", " << c.right);
            ToolFrame frame;
            auto* header = new QWidget(&frame);
            auto* tool = new QWidget(&frame);
            tool->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            frame.layoutFrame(c.left, c.right);
            EXPECT_EQ(frame.layout(), nullptr) << "laid out without its widgets";
            frame.setHeaderWidget(header);
            frame.setToolWidget(tool);
            frame.layoutFrame(c.left, c.right);
            ASSERT_NE(frame.layout(), nullptr);
            frame.resize(200, 100);
            frame.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
            EXPECT_EQ(header->geometry(), c.header);
            EXPECT_EQ(tool->geometry(), c.tool);
        }
    }

} // namespace

} // namespace VL
