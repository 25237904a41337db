// The upper half of `VLPresetManager`: the single model of each kind, per main window, made
// through the factories the kinds' libraries register, and the presets' part in the
// window's life (current gallery, saving on close).

#include "VLPresetManager.h"

#include "AutoQSettings.h"
#include "EffectModel.h"
#include "GenericPreset.h"
#include "GenericPresetModel.h"
#include "ModalAsker.h"
#include "PresetXml_p.h"
#include "VLPluginMainWndBase.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <array>
#include <bitset>
#include <exception>
#include <map>
#include <memory>
#include <utility>

namespace VL {

namespace {

    constexpr int kKindBits = 16;

    /// What the manager keeps for one main window (or for the time without one).
    struct WindowModels {
        std::array<QPointer<GenericPresetModel>, kKindBits> models;
        std::bitset<kKindBits> loaded;
        /// What loads found, for the next warning; whether it is on its way; whether the
        /// window already said why a user folder cannot be used.
        GenericPresetModel::LoadReport pendingReport;
        bool reportQueued = false;
        bool folderProblemTold = false;
        /// The problems told (or on their way), each told once.
        QSet<QString> problemsTold;
        /// The galleries' folder read ahead, kept until the window goes.
        std::shared_ptr<PresetXml::ParseAhead> galleriesAhead;
    };

    std::map<int, PresetModelFactory>& factories()
    {
        static std::map<int, PresetModelFactory> registered {
            { PresetKindGallery, [](QObject* parent) { return new EffectModel(parent); } },
        };
        return registered;
    }

    QHash<const QObject*, WindowModels>& windowModels()
    {
        static QHash<const QObject*, WindowModels> perWindow;
        return perWindow;
    }

    /// The state of the current main window; a window's state is dropped when it is
    /// destroyed, so the kinds count as not loaded for any later window.
    WindowModels& currentModels()
    {
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        auto& perWindow = windowModels();
        auto found = perWindow.find(window);
        if (found != perWindow.end())
            return *found;
        if (window) {
            QObject::connect(
                window, &QObject::destroyed, [window] { windowModels().remove(window); });
        }
        return *perWindow.insert(window, WindowModels());
    }

    /// Kinds with one model per window; the others (2, 8, 16, 128) belong to their presets.
    bool isSingleModelKind(int kind)
    {
        return kind > 0 && (kind & (kind - 1)) == 0 && kind < (1 << kKindBits)
            && kind != PresetKindGalleryPresets && kind != PresetKindColors
            && kind != PresetKindColorGroups && kind != PresetKindCurve;
    }

    /// Whether the model refuses to load or save now (a panel-preset menu or dialog runs).
    bool isBusy(const GenericPresetModel& model) { return model.property("busy").toBool(); }

    QString trManager(const char* text)
    {
        return QCoreApplication::translate("VLPresetManager", text);
    }

    /// Tells what the loads found in one warning: the folder that cannot be used (once per
    /// window) and the files passed over.
    void tellLoadReport(const GenericPresetModel::LoadReport& report, QWidget* parent)
    {
        QStringList paragraphs;
        if (!report.folderProblem.isEmpty()) {
            QString text = trManager("The folder \u00ab%1\u00bb cannot be used for presets: %2.")
                               .arg(report.folder, report.folderProblem);
            if (report.builtInsShown)
                text += QLatin1Char('\n')
                    + trManager("The built-in galleries are shown instead; they cannot be "
                                "changed until the folder can be used.");
            paragraphs.append(text);
        }
        if (!report.skippedFiles.isEmpty())
            paragraphs.append(
                trManager("These files could not be read and were skipped; they are left as "
                          "they are:\n%1")
                    .arg(report.skippedFiles.join(QLatin1Char('\n'))));
        if (!report.problems.isEmpty())
            paragraphs.append(trManager("Preset files met these problems:\n%1")
                                  .arg(report.problems.join(QLatin1Char('\n'))));
        if (paragraphs.isEmpty())
            return;
        ModalAsker::current().ask(QMessageBox::Warning, parent, trManager("Presets"),
            paragraphs.join(QStringLiteral("\n\n")), QMessageBox::Ok);
    }

    /// Gathers what a load found into the window's next warning, sent once the window's event
    /// loop runs: the loads made while the window is built (several kinds, below one folder)
    /// are told together, and after the window shows.
    void queueLoadReport(GenericPresetModel::LoadReport report)
    {
        WindowModels& state = currentModels();
        GenericPresetModel::LoadReport& pending = state.pendingReport;
        if (!report.folderProblem.isEmpty() && !state.folderProblemTold) {
            state.folderProblemTold = true;
            pending.folder = report.folder;
            pending.folderProblem = report.folderProblem;
        }
        pending.builtInsShown = pending.builtInsShown || report.builtInsShown;
        pending.skippedFiles += report.skippedFiles;
        for (const QString& problem : std::as_const(report.problems)) {
            if (!state.problemsTold.contains(problem)) {
                state.problemsTold.insert(problem);
                pending.problems.append(problem);
            }
        }
        if (pending.isEmpty() || state.reportQueued)
            return;
        VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
        if (!window) {
            tellLoadReport(std::exchange(pending, {}), nullptr);
            return;
        }
        state.reportQueued = true;
        QTimer::singleShot(0, window, [window] {
            const auto found = windowModels().find(window);
            if (found == windowModels().end())
                return;
            found->reportQueued = false;
            tellLoadReport(std::exchange(found->pendingReport, {}), window);
        });
    }

} // namespace

void VLPresetManager::registerModelFactory(int kind, PresetModelFactory factory)
{
    if (factory)
        factories()[kind] = std::move(factory);
    else
        factories().erase(kind);
}

GenericPresetModel* VLPresetManager::presetModel(int kind, bool create)
{
    if (!isSingleModelKind(kind))
        return nullptr;
    WindowModels& state = currentModels();
    QPointer<GenericPresetModel>& model = state.models[kindBit(kind)];
    if (model || !create)
        return model;
    const auto factory = factories().find(kind);
    if (factory == factories().end())
        return nullptr;
    model = factory->second(VLPluginMainWndBase::instance());
    return model;
}

void VLPresetManager::loadPresets(int kind)
{
    if (kind == PresetKindOther)
        kind = PresetKindGallery;
    if (!isSingleModelKind(kind))
        return;
    WindowModels& state = currentModels();
    const int bit = kindBit(kind);
    if (state.loaded.test(bit))
        return;
    GenericPresetModel* model = presetModel(kind, true);
    // A busy model refuses to load: it is asked again at the next request.
    if (!model || isBusy(*model))
        return;
    state.loaded.set(bit);
    model->load();
    queueLoadReport(model->takeLoadReport());
}

void VLPresetManager::readAhead(int kind)
{
    if (kind != PresetKindGallery || !VLPluginMainWndBase::instance())
        return;
    WindowModels& state = currentModels();
    if (state.loaded.test(kindBit(kind)) || state.galleriesAhead)
        return;
    try {
        state.galleriesAhead = GenericPresetModel::readFolderAhead(kind);
    } catch (const std::exception&) {
        // Without a read ahead the load reads the folder itself.
    }
}

void VLPresetManager::tellProblem(const QString& text)
{
    if (text.isEmpty())
        return;
    GenericPresetModel::LoadReport report;
    report.problems.append(text);
    queueLoadReport(std::move(report));
}

PresetXml::ParseAhead* VLPresetManager::readingAhead(int kind)
{
    return kind == PresetKindGallery ? currentModels().galleriesAhead.get() : nullptr;
}

namespace {

    const QString kGalleryKey = QStringLiteral("Gallery");

    /// The model's presets that are still modified, by name, each followed by its file and
    /// why it was not written when a write failed; the kind's name when the model alone is.
    QStringList stillModified(const GenericPresetModel& model)
    {
        QStringList names;
        if (!model.isModified())
            return names;
        for (int row = 0; row < model.rowCount(); ++row) {
            const GenericPreset* preset = model.preset(row);
            if (!preset || !preset->isModified())
                continue;
            names.append(preset->saveFailure().isEmpty()
                    ? preset->name()
                    : preset->name() + QStringLiteral(" \u2013 ") + preset->saveFailure());
        }
        if (names.isEmpty())
            names.append(VLPresetManager::kindName(VLPresetManager::kindOfModel(&model)));
        return names;
    }

} // namespace

void VLPresetManager::restoreCurrentGallery()
{
    GenericPresetModel* galleries = presetModel(PresetKindGallery, true);
    const QString name = AutoQSettings().value(kGalleryKey, QString()).toString();
    if (!galleries || name.isEmpty())
        return;
    const int row = galleries->indexOfName(name);
    if (row >= 0)
        galleries->setCurrent(row, true);
}

void VLPresetManager::storeCurrentGallery()
{
    GenericPresetModel* galleries = presetModel(PresetKindGallery, true);
    if (const GenericPreset* current = galleries ? galleries->currentPreset() : nullptr)
        AutoQSettings().setValue(kGalleryKey, current->name());
}

bool VLPresetManager::savePresetsOnClose()
{
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();
    // Palettes, patterns, gradients and panel presets are saved without a question.
    QList<GenericPresetModel*> saved;
    for (int bit = 0; bit < 15; ++bit) {
        GenericPresetModel* model = presetModel(1 << bit, false);
        if (!model || !model->isModified())
            continue;
        const int kind = kindOfModel(model);
        if (kind == PresetKindGallery || kind == PresetKindGalleryPresets)
            continue;
        if (isBusy(*model)) {
            // A menu or dialog of these presets is still running: the window stays open.
            qInfo("The %s presets are in use: the window stays open.",
                qUtf8Printable(kindName(kind)));
            return false;
        }
        model->save();
        saved.append(model);
    }

    GenericPresetModel* galleries = presetModel(PresetKindGallery, true);
    if (galleries && galleries->isModified()) {
        bool save = window && window->getParams().saveGalleriesAutomatically;
        if (!save) {
            const QMessageBox::StandardButton answer = ModalAsker::current().ask(
                QMessageBox::Warning, window,
                QCoreApplication::translate("VLPresetManager", "Save presets"),
                galleries->saveAllQuestion(),
                QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
            if (answer == QMessageBox::Save)
                save = true;
            else if (answer != QMessageBox::Discard)
                return false;
        }
        if (save) {
            galleries->save();
            saved.append(galleries);
        }
    }

    // A write can be refused (another file holds the name): such presets stay modified.
    QStringList unsaved;
    for (const GenericPresetModel* model : std::as_const(saved))
        unsaved += stillModified(*model);
    if (unsaved.isEmpty())
        return true;
    const QString text = QCoreApplication::translate("VLPresetManager",
        "These presets could not be saved:\n%1\n\nClose anyway and lose their changes?")
                             .arg(unsaved.join(QLatin1Char('\n')));
    return ModalAsker::current().askWithButtonTexts(QMessageBox::Warning, window,
               QCoreApplication::translate("VLPresetManager", "Save presets"), text,
               QMessageBox::Close | QMessageBox::Cancel,
               { { QMessageBox::Close,
                   QCoreApplication::translate("VLPresetManager", "Close anyway") } },
               QMessageBox::Cancel)
        == QMessageBox::Close;
}

} // namespace VL
