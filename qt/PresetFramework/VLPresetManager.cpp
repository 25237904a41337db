/*
 * Answers questions about preset kinds from two constant tables, one looked up by kind code and
 * one by model class name. Folders last used for loading and importing are kept per kind in the
 * settings group "Paths"; when none is stored, the lookup falls back to the user folder. That
 * folder is built from a presets root which the main window supplies on first need and which then
 * stays cached. The message functions put their translated texts together and pass them to one
 * helper that asks through the ModalAsker.
 */
#include "VLPresetManager.h"

#include "AutoQSettings.h"
#include "ModalAsker.h"
#include "VLErrors.h"
#include "VLPluginMainWndBase.h"

#include <QCoreApplication>
#include <QDir>

#include <bit>

namespace VL {

namespace {

    struct KindInfo {
        int kind;
        const char* name;
        const char* folder; ///< below the presets root; null: the kind has no folder
        const char* extension;
        const char* resources;
    };

    // Kinds without an entry are "Unknown" and live in the galleries folder.
    constexpr KindInfo kKinds[] = {
        { PresetKindGallery, "Gallery", "Galleries", ".ffx", ":/presets/galleries/" },
        { PresetKindPalette, "Palette", "Palettes", ".plt", ":/presets/palettes/" },
        { PresetKindPattern, "Pattern", "Patterns", ".ptn", ":/presets/patterns/" },
        { PresetKindGradient, "Gradient", "Gradients", ".gnt", ":/presets/gradients/" },
        { PresetKindCurve, "Curve", nullptr, ".crv", ":/presets/curves/" },
        { PresetKindSettings, "Settings", "Settings", ".stt", ":/presets/settings/" },
    };
    // Kinds missing from the table still get a folder, but their extension and resource folder are
    // empty.
    constexpr KindInfo kUnknown { 0, "Unknown", "Galleries", "", "" };

    // Codes are compared whole, not bit by bit: 5, which is gallery and palette combined, matches
    // no row and answers "Unknown".
    const KindInfo& infoOf(int kind)
    {
        for (const KindInfo& info : kKinds) {
            if (info.kind == kind)
                return info;
        }
        return kUnknown;
    }

    // Model classes by kind, in the order in which they are tested. Matched by class name
    // so that a kind's model class need not be linked in for the others to be told apart.
    struct ModelKind {
        const char* className;
        int kind;
    };
    // The first match wins, and inherits is also true for base classes, so a class derived from
    // another one listed here must stand before it.
    constexpr ModelKind kModelKinds[] = {
        { "VL::EffectModel", PresetKindGallery },
        { "VL::PresetModel", PresetKindGalleryPresets },
        { "VL::PalettePresetModel", PresetKindPalette },
        { "VL::ColorPresetModel", PresetKindColors },
        { "VL::ColorGroupModel", PresetKindColorGroups },
        { "VL::PatternPresetModel", PresetKindPattern },
        { "VL::GradientPresetModel", PresetKindGradient },
        { "VL::SettingsPresetModel", PresetKindSettings },
    };

    // Returned by reference so that userFolder can have the main window fill the cached string in
    // place.
    QString& presetsRoot()
    {
        static QString root;
        return root;
    }

    // "Load" with kind 4 gives "Load palette". Kinds without a table row all share one key, "Load
    // unknown".
    QString pathsKey(const char* prefix, int kind)
    {
        return QLatin1String(prefix) + QLatin1Char(' ') + VLPresetManager::kindName(kind).toLower();
    }

    // A key never written reads as an empty string, which the callers take as nothing remembered.
    QString readPath(const QString& key)
    {
        AutoQSettings settings;
        settings.beginGroup(QStringLiteral("Paths"));
        const QString value = settings.value(key, QString()).toString();
        settings.endGroup();
        return value;
    }

    void writePath(const QString& key, const QString& folder)
    {
        // Leaves an earlier folder in place; an empty value does not erase it.
        if (folder.isEmpty())
            return;
        AutoQSettings settings;
        settings.beginGroup(QStringLiteral("Paths"));
        settings.setValue(key, folder);
        settings.endGroup();
    }

} // namespace

int VLPresetManager::kindBit(int kind)
{
    const unsigned bits = unsigned(kind);
    // countr_zero of 0 would be 32, the width of the type, so zero is answered separately. 256
    // gives 8 and 0x8000 gives 15; both 0 and 1 give 0.
    return bits == 0 ? 0 : std::countr_zero(bits);
}

// Null skips the table and ends at the same answer as an unlisted class.
int VLPresetManager::kindOfModel(const QObject* model)
{
    if (model) {
        for (const ModelKind& entry : kModelKinds) {
            if (model->inherits(entry.className))
                return entry.kind;
        }
    }
    return PresetKindOther;
}

QString VLPresetManager::kindName(int kind) { return QLatin1String(infoOf(kind).name); }

QString VLPresetManager::fileExtension(int kind) { return QLatin1String(infoOf(kind).extension); }

QString VLPresetManager::resourceFolder(int kind) { return QLatin1String(infoOf(kind).resources); }

QString VLPresetManager::userFolder(int kind, bool flag)
{
    QString& root = presetsRoot();
    // While the root is empty each call asks again, so a window that appears later is still found.
    // Once the root is known the window is not asked any more, and `flag` has no further effect.
    if (root.isEmpty()) {
        if (VLPluginMainWndBase* window = VLPluginMainWndBase::instance())
            window->presetsFolder(root, flag);
    }
    if (root.isEmpty())
        return QString();
    const char* folder = infoOf(kind).folder;
    // A null name would add nothing to the path, and curves would get a folder directly below the
    // root instead of none.
    if (!folder)
        return QString();
    return QDir::toNativeSeparators(root + QLatin1String(folder) + QLatin1Char('/'));
}

void VLPresetManager::ensureUserFolder(int kind)
{
    // An empty path means a kind without a folder or no root yet. mkpath refuses an empty name, so
    // going on would throw for a case that is no failure.
    const QString path = userFolder(kind, false);
    if (path.isEmpty())
        return;
    // mkpath also answers true when the folder already exists, so repeated calls do no harm.
    if (!QDir().mkpath(path))
        VL_Throw(VLE_UNKNOWN_EXCEPTION, "Failed to create preset directory.",
            "..\\qt\\PresetFramework\\VLPresetManager", 94);
}

QString VLPresetManager::lastLoadFolder(int kind)
{
    // A remembered folder is returned as stored, without a check that it still exists.
    const QString folder = readPath(pathsKey("Load", kind));
    return folder.isEmpty() ? userFolder(kind, false) : folder;
}

QString VLPresetManager::lastImportFolder(int kind)
{
    // Stored under a key of its own, so importing from one folder does not move the place where
    // loading starts.
    const QString folder = readPath(pathsKey("Import", kind));
    return folder.isEmpty() ? userFolder(kind, false) : folder;
}

void VLPresetManager::setLastLoadFolder(int kind, const QString& folder)
{
    writePath(pathsKey("Load", kind), folder);
}

void VLPresetManager::setLastImportFolder(int kind, const QString& folder)
{
    writePath(pathsKey("Import", kind), folder);
}

namespace {

    // This class is no QObject and has no tr of its own, so the translation context is named here.
    QString trManager(const char* text)
    {
        return QCoreApplication::translate("VLPresetManager", text);
    }

    void showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text)
    {
        // Without a main window either, the parent stays null and the box is asked without one.
        if (!parent)
            parent = VLPluginMainWndBase::instance();
        ModalAsker::current().ask(icon, parent, title, text, QMessageBox::Ok);
    }

} // namespace

void VLPresetManager::showNameInUse(QWidget* parent)
{
    showBox(QMessageBox::Information, parent, trManager("Invalid name"),
        trManager("The name you've specified is already in use.\nPlease choose another one."));
}

void VLPresetManager::showNameTooLong(QWidget* parent)
{
    showBox(QMessageBox::Information, parent, trManager("Invalid name"),
        trManager("The name you've specified is too long to be a file name.\nPlease choose a "
                  "shorter one."));
}

void VLPresetManager::showFileOpenError(const QString& path, QWidget* parent, const QString& reason)
{
    // The path is put in before the reason is appended, so a "%1" inside the reason stays as it
    // is.
    QString message = trManager("Could not open \u00ab%1\u00bb for reading.").arg(path);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    showBox(QMessageBox::Warning, parent, trManager("File open error"), message);
}

void VLPresetManager::showImportError(
    const QString& path, int kind, QWidget* parent, const QString& reason)
{
    const char* title = nullptr;
    const char* text = nullptr;
    // The switch only picks untranslated literals; translation and the path follow once below.
    // Other kinds return here, before any box is asked, so title and text are set whenever the
    // code below runs.
    switch (kind) {
    case PresetKindPalette:
        title = "Palette import error";
        text = "Could not import palette \u00ab%1\u00bb.";
        break;
    case PresetKindPattern:
        title = "Pattern import error";
        text = "Could not import pattern \u00ab%1\u00bb.";
        break;
    case PresetKindGradient:
        title = "Gradient import error";
        text = "Could not import gradient \u00ab%1\u00bb.";
        break;
    default:
        return;
    }
    QString message = trManager(text).arg(path);
    if (!reason.isEmpty())
        message += QLatin1Char('\n') + reason;
    showBox(QMessageBox::Critical, parent, trManager(title), message);
}

} // namespace VL
