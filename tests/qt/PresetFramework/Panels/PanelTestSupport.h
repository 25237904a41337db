#pragma once
// What the galleries and presets panel tests share: a main window over the product's tree
// with a preview manager that records what the panels ask of it, the galleries written into
// the user's gallery folder before the panel loads them, and the drop helpers.

#include "DarkSheetScope.h"
#include "GenericPreset.h"
#include "GenericPresetView.h"
#include "PresetTestSupport.h"
#include "PresetViewFactory.h"
#include "RealTimePreviewManager.h"
#include "ScriptedAsker.h"
#include "TestScreenshots.h"
#include "VLPresetManager.h"
#include "VantorelStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QWidget>

#include <gtest/gtest.h>

namespace VL::Test {

/// Records the presets it is asked to render or to forget; renders nothing.
class RecordingPreviews : public RealTimePreviewManager {
public:
    RecordingPreviews()
        : RealTimePreviewManager(nullptr, nullptr)
    {
    }
    void updatePreset(GenericPreset* preset) override { updated << preset; }
    void unRegisterPreset(GenericPreset* preset) override { unregistered << preset; }

    QList<GenericPreset*> updated;
    QList<GenericPreset*> unregistered;
};

/// A main window whose panels edit the product's tree, with the recording preview manager.
class PanelWindow : public TestMainWnd {
public:
    explicit PanelWindow(Settings* tree)
        : TestMainWnd(tree)
    {
        resize(1000, 400);
    }
    RealTimePreviewManager* getPreviewManager() const override { return &previews; }

    mutable RecordingPreviews previews;
};

/// A gallery for the gallery folder: its name (the file's), then its presets' names.
struct GallerySpec {
    QString name;
    QStringList presets;
};

/// A window and an empty gallery folder per test; `writeGalleries` fills the folder in the
/// given order before a panel loads it.
class PanelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The galleries tool shows the preset manager's view of the galleries.
        VL_RegisterPresetViews();
        ASSERT_FALSE(m_folder.isEmpty());
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
    }

    void writeGalleries(const QList<GallerySpec>& galleries)
    {
        int number = 0;
        for (const GallerySpec& gallery : galleries) {
            QByteArray xml = "<gallery version=\"1\" number=\"" + QByteArray::number(number++)
                + "\"><name>" + gallery.name.toUtf8() + "</name><author/><description/>";
            for (const QString& preset : gallery.presets)
                xml += "<preset><name>" + preset.toUtf8() + "</name></preset>";
            xml += "</gallery>";
            writeAll(QDir(m_folder).filePath(gallery.name + ".ffx"), xml);
        }
    }

    /// The model's presets' names, one string.
    static QString namesOf(const QAbstractItemModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data(Qt::EditRole).toString();
        return names.join(QLatin1Char(','));
    }

    DarkSheetScope m_dark { new VantorelStyle };
    TreePtr m_tree = makeProductTree();
    PanelWindow m_window { m_tree.get() };
    QString m_folder = VLPresetManager::userFolder(PresetKindGallery, false);
};

/// Fills the preset info dialog's name (and accepts) once its loop runs.
inline ScriptedAsker::DialogStep typeName(const QString& name)
{
    return ScriptedAsker::runAndClose(
        [name](QDialog& dialog) {
            auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("name"));
            ASSERT_NE(field, nullptr);
            field->setText(name);
        },
        true);
}

/// A drop handler of class `Handler` that takes `source` as the drag's origin (synthetic
/// drops carry none).
template <class Handler> class SourcedHandler : public Handler {
public:
    using Handler::Handler;
    QObject* source = nullptr;

protected:
    QObject* dropSource(const QDropEvent*) const override { return source; }
};

/// Drops a reference to `preset` under `format` on `target`; answers the drop action the
/// target left on the event (IgnoreAction when it was refused).
inline Qt::DropAction dropPreset(
    QWidget& target, const QString& format, const GenericPreset* preset)
{
    QMimeData data;
    data.setData(format, GenericPresetView::presetReference(preset));
    // A drop reaches the widget that accepted the drag's entry.
    QDragEnterEvent enter(target.rect().center(), Qt::CopyAction | Qt::MoveAction, &data,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDropEvent drop(QPointF(target.rect().center()), Qt::CopyAction | Qt::MoveAction, &data,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

} // namespace VL::Test
