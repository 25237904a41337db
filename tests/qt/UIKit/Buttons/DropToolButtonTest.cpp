// The drop button with synthetic drag events: the format it accepts, the default move, a
// handler's own decision, the hover clean-up after a drop, and the handler's ownership.

#include "DropToolButton.h"

#include "AbstractDropHandler.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace VL {
namespace drop_tool_button_test {

    // The format each tested button is constructed with; `text/plain` plays the foreign format in
    // the refusing cases.
    const QString kFormat = QStringLiteral("application/x-ondrix-preset");

    // The caller owns the data and must keep it until the last event built on it is gone, because
    // Qt's drag events hold only a pointer to it.
    std::unique_ptr<QMimeData> mime(const QString& format)
    {
        auto data = std::make_unique<QMimeData>();
        data->setData(format, QByteArray("7"));
        return data;
    }

    /// Sets the action it is given and accepts or ignores; counts its calls and deletions.
    class RecordingHandler : public AbstractDropHandler {
    public:
        // `deletions` is written by the destructor, so the counter has to outlive the handler, and
        // with it the button that owns the handler.
        RecordingHandler(Qt::DropAction action, bool accept, int* deletions)
            : m_action(action)
            , m_accept(accept)
            , m_deletions(deletions)
        {
        }
        ~RecordingHandler() override { ++*m_deletions; }
        void handleDrop(QDropEvent* event) override
        {
            ++calls;
            event->setDropAction(m_action);
            event->setAccepted(m_accept);
        }
        int calls = 0;

    private:
        Qt::DropAction m_action;
        bool m_accept;
        int* m_deletions;
    };

    /// Counts the Leave events a button receives and whether they were spontaneous.
    class LeaveCounter : public QObject {
    public:
        int leaves = 0;
        int spontaneous = 0;
        // Returns false so that the button still handles every event itself; the filter only
        // watches.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Leave) {
                ++leaves;
                // Qt marks events from the window system as spontaneous and those sent with
                // `sendEvent` as not, which tells a real pointer leave from one made in code.
                spontaneous += event->spontaneous() ? 1 : 0;
            }
            return false;
        }
    };

    // Copied out of the event before it is destroyed, so a test can look at the decision
    // afterwards.
    struct Outcome {
        bool accepted;
        Qt::DropAction action;
    };

    // Sends one synthetic event and returns what became of it. For a drop it sends an enter first,
    // whose own result is dropped; only the event of the requested type is reported.
    Outcome sendDrag(DropToolButton& button, QEvent::Type type, const QString& format)
    {
        // Declared before `event` and therefore destroyed after it, since the event refers to this
        // data.
        const auto data = mime(format);
        const QPointF at(5, 5);
        // Both actions are offered, so a change from copy to move is one the source allows.
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        std::unique_ptr<QDropEvent> event;
        if (type == QEvent::DragEnter)
            event = std::make_unique<QDragEnterEvent>(
                at.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        else if (type == QEvent::DragMove)
            event = std::make_unique<QDragMoveEvent>(
                at.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        else {
            // Qt delivers a drop only to the widget a drag entered, as a real drag does.
            QDragEnterEvent enter(
                at.toPoint(), actions, data.get(), Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&button, &enter);
            event = std::make_unique<QDropEvent>(
                at, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
        }
        // A known start of copy and ignored. An event nobody touches comes back as { false,
        // CopyAction }, so an accepted move can only come from its handling.
        event->setDropAction(Qt::CopyAction);
        event->setAccepted(false);
        QCoreApplication::sendEvent(&button, event.get());
        // Reads only the event, which is owned here. `button` must not be used after the send: a
        // drop handler may have deleted it by then.
        return { event->isAccepted(), event->dropAction() };
    }

    TEST(DropToolButtonTest, AcceptsItsFormatAsAMoveAndRefusesOthers)
    {
        DropToolButton button(kFormat);
        EXPECT_TRUE(button.acceptDrops());
        // Makes sure the point (5, 5) that `sendDrag` uses lies inside the button.
        button.resize(24, 24);
        struct Case {
            const char* name;
            QEvent::Type type;
            QString format;
            bool accepted;
            Qt::DropAction action;
        };
        // The refused rows expect `CopyAction`, the value `sendDrag` put in, so a refusal must
        // also leave the action alone. No handler is set, so the accepted drop shows the button's
        // own default.
        const Case cases[] = {
            { "enter, own format", QEvent::DragEnter, kFormat, true, Qt::MoveAction },
            { "enter, other format", QEvent::DragEnter, QStringLiteral("text/plain"), false,
                Qt::CopyAction },
            { "move, own format", QEvent::DragMove, kFormat, true, Qt::MoveAction },
            { "move, other format", QEvent::DragMove, QStringLiteral("text/plain"), false,
                Qt::CopyAction },
            { "drop without handler", QEvent::Drop, kFormat, true, Qt::MoveAction },
            { "drop, other format", QEvent::Drop, QStringLiteral("text/plain"), false,
                Qt::CopyAction },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Outcome outcome = sendDrag(button, c.type, c.format);
            EXPECT_EQ(outcome.accepted, c.accepted);
            EXPECT_EQ(outcome.action, c.action);
        }
    }

    TEST(DropToolButtonTest, TheHandlersDecisionStands)
    {
        struct Case {
            const char* name;
            Qt::DropAction action;
            bool accept;
        };
        // Without a handler the result would be an accepted move. Each row differs from that in
        // the action, the acceptance or both, so a button that overrode its handler would fail
        // every row.
        const Case cases[] = {
            { "accepts a copy", Qt::CopyAction, true },
            { "refuses", Qt::CopyAction, false },
            { "refuses a move", Qt::MoveAction, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Declared before the button, whose destruction deletes the handler and so writes to
            // this counter.
            int deletions = 0;
            DropToolButton button(kFormat);
            auto* handler = new RecordingHandler(c.action, c.accept, &deletions);
            button.setDropHandler(handler);
            const Outcome outcome = sendDrag(button, QEvent::Drop, kFormat);
            // Exactly one call, although `sendDrag` sent an enter before the drop: entering must
            // not reach the handler.
            EXPECT_EQ(handler->calls, 1);
            EXPECT_EQ(outcome.accepted, c.accept);
            EXPECT_EQ(outcome.action, c.action);
            // Another format never reaches the handler.
            sendDrag(button, QEvent::Drop, QStringLiteral("text/plain"));
            EXPECT_EQ(handler->calls, 1);
        }
    }

    TEST(DropToolButtonTest, AButtonDeletedByItsHandlerIsNotTouchedAfterTheDrop)
    {
        // A handler asks the user in a loop of its own, in which the button's panel may go.
        class DeletingHandler : public AbstractDropHandler {
        public:
            // Keeps a reference to the test's own pointer, not a copy, so the pointer that Qt
            // clears on deletion lives outside the handler that dies with the button.
            explicit DeletingHandler(QPointer<DropToolButton>& button)
                : m_button(button)
            {
            }
            void handleDrop(QDropEvent* event) override
            {
                // The event belongs to `sendDrag` and survives the button. It is accepted first
                // because no member may be used once the button is deleted.
                event->acceptProposedAction();
                // The button owns this handler: nothing of it is used after the deletion.
                delete m_button.data();
            }

        private:
            QPointer<DropToolButton>& m_button;
        };
        // On the heap, because the handler deletes it. The `QPointer` turns null at that moment,
        // which the last check relies on.
        QPointer<DropToolButton> button = new DropToolButton(kFormat);
        button->setDropHandler(new DeletingHandler(button));
        // Without the check the drop goes on to ask the deleted button where the pointer is.
        sendDrag(*button, QEvent::Drop, kFormat);
        EXPECT_TRUE(button.isNull());
    }

    TEST(DropToolButtonTest, OwnsItsHandler)
    {
        // Setting the second handler deletes the first (1), and the end of the inner scope deletes
        // the second with the button (2). A leak would leave the count lower.
        int deletions = 0;
        {
            DropToolButton button(kFormat);
            button.setDropHandler(new RecordingHandler(Qt::MoveAction, true, &deletions));
            button.setDropHandler(new RecordingHandler(Qt::MoveAction, true, &deletions));
            EXPECT_EQ(deletions, 1);
        }
        EXPECT_EQ(deletions, 2);
    }

    TEST(DropToolButtonTest, SendsLeaveAfterADropWhenThePointerHasGone)
    {
        DropToolButton button(kFormat);
        button.setGeometry(100, 100, 24, 24);
        button.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
        LeaveCounter counter;
        button.installEventFilter(&counter);

        // (12, 12) is the middle of the 24 by 24 button. It is mapped after the window is exposed,
        // as the window system may have placed the window elsewhere than asked.
        QCursor::setPos(button.mapToGlobal(QPoint(12, 12)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QCursor::pos() == button.mapToGlobal(QPoint(12, 12)); }));
        // Reset after the pointer has settled, so that only events caused by the drop are counted.
        counter.leaves = 0;
        sendDrag(button, QEvent::Drop, kFormat);
        EXPECT_EQ(counter.leaves, 0);

        // (60, 60) is well outside the 24 by 24 button. Moving there may bring a real Leave, hence
        // the second reset below.
        QCursor::setPos(button.mapToGlobal(QPoint(60, 60)));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return QCursor::pos() == button.mapToGlobal(QPoint(60, 60)); }));
        counter.leaves = 0;
        counter.spontaneous = 0;
        sendDrag(button, QEvent::Drop, kFormat);
        EXPECT_EQ(counter.leaves, 1);
        // The one Leave was sent from code, so it is the clean-up after the drop and not a late
        // event from the window system.
        EXPECT_EQ(counter.spontaneous, 0);

        // A refused drop does nothing else.
        counter.leaves = 0;
        // The pointer is still outside, where the accepted drop gave one Leave, so the format
        // alone makes the difference here.
        sendDrag(button, QEvent::Drop, QStringLiteral("text/plain"));
        EXPECT_EQ(counter.leaves, 0);
    }

} // namespace
} // namespace VL
