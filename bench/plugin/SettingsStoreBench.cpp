// Closing the window with OK over a big settings file, in a Release build: the store holds
// `range(0)` MB of values of other programs' versions (lines of about 100 bytes, in one
// group), and what OK writes is written as it writes it: the window's state through a store of
// its own, the current gallery through another, then the plug-in's settings tree (a node of a
// few values and 20 children) through the tree's store. Each store opened reads the file and
// each one with changes writes it whole; the figure per MB ("s_per_MB") shows whether the
// close grows faster than the file.
//
// Timings on a machine shared with other work are noisy: repeat and compare.

#include "AutoQSettings.h"
#include "Parameter.h"
#include "Qt_VLSettings.h"
#include "VLBaseApp.h"
#include "VLCreate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using namespace VL;

/// The store's file, `megabytes` MB of other versions' values under "0.9/Junk".
QByteArray bigStore(int megabytes)
{
    QByteArray bytes = "[0.9]\n";
    const QByteArray value(80, 'v');
    for (int i = 0; bytes.size() < qsizetype(megabytes) * 1000000; ++i)
        bytes += "Junk\\key" + QByteArray::number(i) + "=" + value + "\n";
    return bytes;
}

Parameter* realParameter(double value)
{
    Parameter* p = VL_CreateParameter();
    p->setValue(value, true);
    p->setValue(value, false);
    return p;
}

void BM_CloseOverABigSettingsFile(benchmark::State& state)
{
    int argc = 1;
    char name[] = "pluginBench";
    char* argv[] = { name, nullptr };
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    const QString organization = QString::fromUtf8(appInstance()->getOrganizationName());
    const QString application = QString::fromUtf8(appInstance()->getApplicationName());
    const QString file = QSettings(QSettings::UserScope, organization, application).fileName();
    QDir().mkpath(QFileInfo(file).path());
    const QByteArray bytes = bigStore(int(state.range(0)));

    Qt_VLSettings tree;
    tree.setKey("Tree");
    bool built = true;
    for (int i = 0; i < 8; ++i)
        built = built
            && tree.addParameter(i, qPrintable(QStringLiteral("Value %1").arg(i)), realParameter(i))
                == VLE_SUCCESS;
    for (int i = 0; i < 20; ++i) {
        Settings* child = VL_CreateSettings();
        built = built && child->addParameter(0, "Frequency x", realParameter(i)) == VLE_SUCCESS
            && tree.addChild(1, "Curve", child) == VLE_SUCCESS;
    }
    if (!built) {
        state.SkipWithError("the settings tree could not be built");
        return;
    }

    for (auto _ : state) {
        state.PauseTiming();
        {
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
        }
        state.ResumeTiming();
        {
            AutoQSettings window;
            window.setValue(QStringLiteral("Window/frame"), QRect(10, 10, 800, 600));
            window.setValue(QStringLiteral("Window/maximized"), false);
            window.sync();
        }
        {
            AutoQSettings gallery;
            gallery.setValue(QStringLiteral("Galleries/current"), QStringLiteral("Mine"));
        }
        if (tree.write(true) != VLE_SUCCESS) {
            state.SkipWithError("the settings tree was not written");
            return;
        }
    }
    // Seconds per MB of the file and close.
    state.counters["s_per_MB"] = benchmark::Counter(double(state.range(0)),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_CloseOverABigSettingsFile)
    ->Arg(15)
    ->Arg(30)
    ->Arg(60)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
