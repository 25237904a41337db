#pragma once
// What the preset view tests share: a view whose drag source the test names (synthetic drag
// events carry none), the synthetic drag steps, and pixel helpers.

#include "DarkSheetScope.h"
#include "GenericPresetView.h"
#include "TestScreenshots.h"
#include "VLDibDocument.h"
#include "VLDibLayer.h"
#include "VantorelStyle.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QStringList>

#include <gtest/gtest.h>

namespace VL::Test {

/// A model that records rename requests instead of running the dialog.
template <class Model> class RenameRecorder : public Model {
public:
    using Model::Model;
    bool editCurrentWithDialog(const QString& title, bool withDetails, QWidget*) override
    {
        titles << title;
        details = withDetails;
        return false;
    }
    QStringList titles;
    bool details = true;
};

/// A view of class `View` whose drags come from `source` (null: another process).
template <class View> class SourcedView : public View {
public:
    using View::View;
    QObject* source = nullptr;
    using View::pressPosition;

protected:
    QObject* dropSource(const QDropEvent*) const override { return source; }
};

/// Enters and moves over the view's viewport at `pos`; answers whether the move was accepted.
/// The modifiers under which the platform proposes `action` (move by default, as our drags).
inline Qt::KeyboardModifiers proposing(Qt::DropAction action)
{
    return action == Qt::CopyAction ? Qt::ControlModifier : Qt::ShiftModifier;
}

inline bool dragOver(GenericPresetView& view, const QMimeData& data, const QPoint& pos,
    Qt::DropAction proposed = Qt::MoveAction)
{
    QDragEnterEvent enter(
        pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, proposing(proposed));
    QCoreApplication::sendEvent(view.viewport(), &enter);
    QDragMoveEvent move(
        pos, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, proposing(proposed));
    QCoreApplication::sendEvent(view.viewport(), &move);
    return move.isAccepted();
}

/// Drops at `pos`; answers the drop action the view left on the event (IgnoreAction when
/// the event was refused).
inline Qt::DropAction dropAt(GenericPresetView& view, const QMimeData& data, const QPoint& pos,
    Qt::DropAction proposed = Qt::MoveAction)
{
    QDropEvent drop(
        QPointF(pos), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, proposing(proposed));
    QCoreApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

inline QMimeData* presetData(const QString& format, const GenericPreset* preset)
{
    auto* data = new QMimeData;
    data->setData(format, GenericPresetView::presetReference(preset));
    return data;
}

/// A one-layer document of one colour; the caller (or a preset) owns it.
inline VLDibDocument* solidDocument(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    auto* document = new VLDibDocument();
    EXPECT_TRUE(document->addLayer(
        new VLDibLayer(image, QStringLiteral("layer"), {}, 255, document), true));
    return document;
}

} // namespace VL::Test
