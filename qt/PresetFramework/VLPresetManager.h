#pragma once
// What the preset framework knows about the kinds of presets: codes, display names, user
// folders, file extensions and built-in resource folders, and the folders last used to
// load and import files of a kind. Process-wide, GUI thread only, no lock.
//
// User folders hang below the presets root, which is asked once from the main window and
// then kept: without a main window, and before one existed, every user folder is empty.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace VL::PresetXml {
class ParseAhead;
}

namespace VL {

class GenericPresetModel;
class GenericPresetView;

/// Makes the view of a kind over its model, showing the model's current index; null for a
/// kind without a view. The parent owns what it returns.
using PresetViewFactory
    = std::function<GenericPresetView*(int kind, GenericPresetModel* model, QWidget* parent)>;

/// Makes the single model of a kind with the given Qt parent (the current main window, or
/// null without one); the parent owns what it returns.
using PresetModelFactory = std::function<GenericPresetModel*(QObject* parent)>;

/// The kind of a preset or of a model of presets; one bit each.
enum PresetKind : int {
    PresetKindGallery = 1,
    PresetKindGalleryPresets = 2, ///< the presets inside one gallery
    PresetKindPalette = 4,
    PresetKindColors = 8, ///< the colours of one palette
    PresetKindColorGroups = 16,
    PresetKindPattern = 32,
    PresetKindGradient = 64,
    PresetKindCurve = 128,
    PresetKindSettings = 256, ///< panel presets
    PresetKindOther = 0x8000, ///< any other model
};

class VLPresetManager {
public:
    VLPresetManager() = delete;

    /// Index of the lowest set bit; 0 when none is set.
    static int kindBit(int kind);
    /// The kind of a model by its class; `PresetKindOther` for any other object and null.
    static int kindOfModel(const QObject* model);
    /// "Gallery", "Palette", "Pattern", "Gradient", "Curve", "Settings", else "Unknown".
    static QString kindName(int kind);
    /// With its dot; empty for kinds without files.
    static QString fileExtension(int kind);
    /// With its trailing slash; empty for kinds without built-in files.
    static QString resourceFolder(int kind);
    /// The kind's folder below the presets root, ending with a separator; empty for curves
    /// and while no root is known. `flag` is handed to the main window's query.
    static QString userFolder(int kind, bool flag);
    /// Creates the kind's user folder with its missing parents when it does not exist.
    /// Throws VLSysException "Failed to create preset directory." (code VLE_UNKNOWN_EXCEPTION) when
    /// it cannot.
    static void ensureUserFolder(int kind);
    /// The folder remembered for loading files of the kind, else its user folder.
    static QString lastLoadFolder(int kind);
    /// The folder remembered for importing files of the kind, else its user folder.
    static QString lastImportFolder(int kind);
    /// An empty folder is not remembered.
    static void setLastLoadFolder(int kind, const QString& folder);
    static void setLastImportFolder(int kind, const QString& folder);

    /// The standard boxes, asked through the `ModalAsker`, on `parent` or, without one, on the
    /// main window: "Invalid name" when a name is taken or too long for a file name, "File
    /// open error" for a file that cannot be read, and the import error of palettes, patterns
    /// and gradients (nothing for other kinds), followed by the reader's `reason` on a line
    /// of its own when one is given.
    static void showNameInUse(QWidget* parent);
    static void showNameTooLong(QWidget* parent);
    /// `reason` (translated), when given, follows on a line of its own.
    static void showFileOpenError(
        const QString& path, QWidget* parent, const QString& reason = QString());
    static void showImportError(
        const QString& path, int kind, QWidget* parent, const QString& reason = QString());

    /// Registers how the kind's single model is made; a later registration replaces an
    /// earlier one and an empty factory removes it. Each kind's library registers its model
    /// from an explicit registration function (`VL_RegisterPanelPresets` and its siblings),
    /// which the full main window calls. The gallery model (kind 1) is known without one.
    static void registerModelFactory(int kind, PresetModelFactory factory);
    /// The kind's single model of the current main window; with `create`, made through the
    /// kind's factory when missing, as a child of that window. Null for kinds without a
    /// model (2, 8, 16, 128 and unregistered kinds). Models are forgotten, and their kinds
    /// count as not loaded, when their window is destroyed: a later window makes its own.
    static GenericPresetModel* presetModel(int kind, bool create);
    /// Loads the kind's model from its user folder once per window (0x8000 means 1). What the
    /// load found is told in one "Presets" warning on the main window, once its event loop
    /// runs: the files passed over, and why the user folder cannot be used (said once per
    /// window, whichever kind finds it first).
    static void loadPresets(int kind);
    /// Starts reading the current window's galleries from their folder on a thread of their
    /// own, for the load `loadPresets` makes later while the window is built; nothing for the
    /// other kinds, once the galleries are loaded or while a read ahead is kept. The read
    /// ahead is kept until the window is destroyed (which waits for its thread).
    static void readAhead(int kind);
    /// The current window's read ahead of the kind's folder; null when none was started.
    static PresetXml::ParseAhead* readingAhead(int kind);

    /// Set by the views' library (`VL_RegisterPresetViews`); an empty factory removes it.
    static void registerViewFactory(PresetViewFactory factory);
    /// A new view of the kind over the kind's model (made when missing), showing the model's
    /// current index; null for curves, for kinds without a model and without a view factory.
    static GenericPresetView* createPresetView(int kind, QWidget* parent);

    /// Selects the gallery named by the per-user key "Gallery" in the gallery model (made
    /// when missing, not loaded here), with notification; nothing when no gallery has it.
    static void restoreCurrentGallery();
    /// Writes the current gallery's name to "Gallery"; nothing while there is none.
    static void storeCurrentGallery();
    /// Saves the modified presets when the main window closes; false keeps the window open.
    /// Every other kind is saved without a question; while one is busy (a panel-preset menu
    /// or dialog runs) nothing more is done and the answer is false. Modified galleries are
    /// saved when the window's record says so, else after "Save presets" (Save, Discard,
    /// Cancel). Presets still modified after that save (a write failed or was refused) are
    /// listed in a warning, with the file and why where a write failed: "Close anyway" or
    /// Cancel.
    [[nodiscard]] static bool savePresetsOnClose();
    /// Tells a failure met outside a load (a file a save or a removal could not write or
    /// delete, a value an import passed over), translated and naming the file, in the main
    /// window's "Presets" warning once its event loop runs, with what loads found; a text
    /// already told in this window is not told again. Without a main window it is asked at once.
    static void tellProblem(const QString& text);
};

} // namespace VL
