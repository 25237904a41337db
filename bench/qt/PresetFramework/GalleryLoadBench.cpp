// Loading a big gallery, offscreen, in a Release build: one file of 22,176 presets (about
// 49 MB) and its eighth, quarter and half, to show how the load grows with the file (presets of the built-in galleries repeated under names of their own) in the galleries'
// folder, read by the galleries' model as a window's first load reads it (the folder listed,
// the file parsed on a helper thread, each preset made and added). The model's teardown is
// timed apart ("teardown_ms"), outside the load.
//
// Timings on a machine shared with other work are noisy: repeat and compare.

#include "DIBCmdContext.h"
#include "EffectModel.h"
#include "GenericPreset.h"
#include "OndrixApp.h"
#include "OndrixCmdContext.h"
#include "VLPluginMainWndBase.h"
#include "VLPresetManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace VL;

constexpr int kMostPresets = 22176;

OndrixApp* g_product = nullptr;

/// A main window whose panels edit the product's settings, as the product's window does.
class BenchWindow : public VLPluginMainWndBase {
public:
    explicit BenchWindow(Settings* tree)
        : VLPluginMainWndBase(VLPluginMainWndParams(QSize(1280, 826), QStringLiteral("Ondrix")))
        , m_tree(tree)
    {
    }
    Settings* getSettings() const override { return m_tree; }

private:
    Settings* m_tree;
};

/// The "preset" elements of the built-in galleries, as written.
QList<QByteArray> builtInPresets()
{
    QList<QByteArray> presets;
    const QString folder = VLPresetManager::resourceFolder(PresetKindGallery);
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("*.ffx") }, QDir::Files)) {
        QFile file(folder + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        for (qsizetype from = bytes.indexOf("<preset "); from >= 0;
             from = bytes.indexOf("<preset ", from + 1)) {
            const qsizetype end = bytes.indexOf("</preset>", from);
            if (end < 0)
                break;
            presets.append(bytes.mid(from, end + 9 - from));
        }
    }
    return presets;
}

/// The big gallery's document: `count` presets, the built-in ones in turn, numbered in order
/// and named "<name> <n>".
QByteArray bigGallery(int count)
{
    const QList<QByteArray> presets = builtInPresets();
    QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE VANTOREL_PRESET>\n"
                       "<gallery version=\"1.0\" number=\"0\">\n    <name>Big</name>\n"
                       "    <author>Bench</author>\n    <description></description>\n";
    if (presets.isEmpty())
        return bytes + "</gallery>\n";
    static const QRegularExpression number(QStringLiteral("<preset number=\"[0-9]+\">"));
    static const QRegularExpression name(QStringLiteral("<name>([^<]*)</name>"));
    for (int i = 0; i < count; ++i) {
        QString preset = QString::fromUtf8(presets.at(i % presets.size()));
        preset.replace(number, QStringLiteral("<preset number=\"%1\">").arg(i));
        preset.replace(name, QStringLiteral("<name>\\1 %1</name>").arg(i));
        bytes += "    " + preset.toUtf8() + "\n";
    }
    return bytes + "</gallery>\n";
}

void BM_LoadBigGallery(benchmark::State& state)
{
    std::unique_ptr<OndrixCmdContext> context(g_product->createCmdContext());
    BenchWindow window(context ? context->getSettings() : nullptr);
    const QString folder = VLPresetManager::userFolder(PresetKindGallery, false);
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("Big.ffx"));
    const int count = int(state.range(0));
    const QByteArray bytes = bigGallery(count);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        state.SkipWithError("the gallery cannot be written");
        return;
    }
    file.close();
    double teardownMs = 0;
    int presets = 0;
    for (auto _ : state) {
        auto model = std::make_unique<EffectModel>(nullptr);
        model->load();
        state.PauseTiming();
        presets = model->rowCount() == 1 ? model->preset(0)->childModel()->rowCount() : -1;
        const auto start = std::chrono::steady_clock::now();
        model.reset();
        teardownMs
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                   .count();
        state.ResumeTiming();
    }
    if (presets != count)
        state.SkipWithError("the gallery did not load whole");
    state.counters["presets"] = presets;
    state.counters["MB"] = double(bytes.size()) / 1e6;
    state.counters["teardown_ms"] = teardownMs / double(state.iterations());
    // Per preset: equal along the sizes when the load is linear.
    state.counters["us_per_preset"] = benchmark::Counter(double(count) / 1e6,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_LoadBigGallery)
    ->Arg(kMostPresets / 8)
    ->Arg(kMostPresets / 4)
    ->Arg(kMostPresets / 2)
    ->Arg(kMostPresets)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

} // namespace

// The QApplication and the product's application object live in `main`, so that both are gone
// before the program's static objects are destroyed. The per-user data and configuration
// folders are temporary ones: the bench writes its gallery there.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    if (!data.isValid())
        return 1;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data.path() + QStringLiteral("/config")));
    QApplication application(argc, argv);
    OndrixApp product;
    g_product = &product;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_product = nullptr;
    return 0;
}
