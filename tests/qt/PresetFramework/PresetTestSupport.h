#pragma once
// Shared pieces of the preset tests: the product's parameter tree built by hand, a main
// window that hands it out, and file helpers. Every test program run keeps the per-user
// store and data folders in a temporary home (set up before the first test).

#include "Settings.h"
#include "VLPluginMainWndBase.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace VL {
class GenericPreset;
}

namespace VL::Test {

struct TreeDisposer {
    void operator()(Settings* tree) const;
};
using TreePtr = std::unique_ptr<Settings, TreeDisposer>;

/// The product's tree at its declared defaults: "Generator" (0) with "Balance x",
/// "Balance y", "Bending" and two "Curve" groups (both id 0), "Rendering" (1) and
/// "Working area" (2), with the ids, types and defaults of the product.
TreePtr makeProductTree();

/// The group under `id` at `index` among those with the id; null when absent.
Settings* group(Settings& root, int id, int index = 0);
/// The own parameter's value as a double (ints and bools converted); NaN when absent.
double valueOf(const Settings& node, const char* name);
/// The own colour parameter as "(r,g,b,a)"; empty when absent.
std::string colorOf(const Settings& node, const char* name);
/// Sets an own double parameter (fails the test when it is missing).
void setDouble(Settings& node, const char* name, double value);

/// A main window whose panels edit `tree`.
class TestMainWnd : public VLPluginMainWndBase {
public:
    explicit TestMainWnd(Settings* tree = nullptr)
        : VLPluginMainWndBase(VLPluginMainWndParams(QSize(1280, 826), QStringLiteral("Ondrix")))
        , m_tree(tree)
    {
    }
    Settings* getSettings() const override { return m_tree; }

private:
    Settings* m_tree;
};

/// The preset's document, written to memory (fails the test when it cannot be written).
QByteArray savedBytes(GenericPreset& preset);
/// `GenericPreset::load` from the bytes in memory.
bool loadBytes(GenericPreset& preset, QByteArray bytes);

QByteArray readAll(const QString& path);
/// Writes the bytes, replacing the file; fails the test when it cannot.
void writeAll(const QString& path, const QByteArray& bytes);
/// The temporary home of this run.
QString testHome();
/// Ends a death test's child at once with `code`, without the static teardown that would run
/// under its live QApplication, after removing the temporary home the child's own start made.
[[noreturn]] void exitDeathTestChild(int code);

} // namespace VL::Test
