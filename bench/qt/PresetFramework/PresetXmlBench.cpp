// Gallery folders holding hostile documents, read as the window reads its gallery folder (the
// gallery model's folder load: every file parsed on the helper threads, then each preset made
// from its document), in a Release build.
//
// 1. BM_AttributeFlood: one gallery whose root element carries N attributes (300 000 make a
//    file of about 3.5 MB). The XML reader compares each attribute of an element with every
//    other one: N = 300 000 held the window for minutes. Goal: the folder in a few seconds at
//    most, the file skipped with its reason. Smaller N show how the time grows with N.
//    BM_AttributesAtTheLimit: the worst an accepted file can do within the limit, a gallery of
//    N KB made of elements with as many attributes as are accepted; the gallery is read.
// 2. BM_EntityExpansion: one gallery (about 600 KB at N = 200 000) whose document type declares
//    an entity of 4 000 characters, used N times (200 000 expand to 800 million characters:
//    minutes and gigabytes). Same goal.
// 3. BM_BuiltInGalleries: the 13 built-in galleries, which must all still be read, for the
//    time the checks before the DOM add to an ordinary folder.
//
// Timings on a machine shared with other work are noisy: repeat and compare.

#include "EffectModel.h"
#include "PresetXml_p.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace VL;
using Clock = std::chrono::steady_clock;

const QByteArray kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

/// A gallery with `count` attributes on its root element.
QByteArray attributeFlood(int64_t count)
{
    QByteArray bytes = kHead + "<!DOCTYPE VANTOREL_PRESET>\n<gallery version=\"1.0\" number=\"0\"";
    bytes.reserve(bytes.size() + count * 12 + 64);
    for (int64_t i = 0; i < count; ++i)
        bytes += " a" + QByteArray::number(i) + "=\"0\"";
    return bytes + ">\n<name>Flood</name>\n</gallery>\n";
}

/// A gallery of about `size` bytes holding elements with as many attributes as are accepted.
QByteArray attributesAtTheLimit(int64_t size)
{
    QByteArray element = "<x";
    for (int i = 0; i < PresetXml::kMaxAttributes; ++i)
        element += " a" + QByteArray::number(i) + "=\"0\"";
    element += "/>\n";
    return kHead + "<!DOCTYPE VANTOREL_PRESET>\n<gallery version=\"1.0\" number=\"0\">\n"
        + "<name>Limit</name>\n" + element.repeated(size / element.size()) + "</gallery>\n";
}

/// A gallery whose document type declares an entity of 4 000 characters, used `count` times
/// in its description.
QByteArray entityExpansion(int64_t count)
{
    return kHead + "<!DOCTYPE VANTOREL_PRESET [<!ENTITY e \"" + QByteArray(4000, 'x')
        + "\">]>\n<gallery version=\"1.0\" number=\"0\">\n<name>Expansion</name>\n<description>"
        + QByteArray("&e;").repeated(count) + "</description>\n</gallery>\n";
}

/// A folder holding `bytes` as its only gallery.
class GalleryFolder {
public:
    explicit GalleryFolder(const QByteArray& bytes)
    {
        QFile file(m_dir.filePath(QStringLiteral("Hostile.ffx")));
        m_written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    bool written() const { return m_written; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_written = false;
};

/// Loads `folder` through the gallery model as the window does, once per iteration; reports
/// the galleries read and the files skipped, and the first reason given for a skip.
void loadFolder(benchmark::State& state, const QString& folder, int64_t bytes)
{
    int galleries = 0;
    int skipped = 0;
    QString reason;
    double longest = 0;
    for (auto _ : state) {
        EffectModel model(nullptr);
        const Clock::time_point start = Clock::now();
        model.load(folder, false);
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        galleries = model.rowCount();
        const QStringList skips = model.takeLoadReport().skippedFiles;
        skipped = int(skips.size());
        if (!skips.isEmpty())
            reason = skips.first().section(QStringLiteral(": "), 1);
    }
    state.counters["galleries"] = galleries;
    state.counters["skipped"] = skipped;
    state.counters["longest_s"] = longest;
    state.counters["file_MB"] = double(bytes) / 1e6;
    state.SetLabel(reason.toStdString());
}

void BM_AttributeFlood(benchmark::State& state)
{
    const QByteArray bytes = attributeFlood(state.range(0));
    const GalleryFolder folder(bytes);
    if (!folder.written()) {
        state.SkipWithError("the gallery could not be written");
        return;
    }
    loadFolder(state, folder.path(), bytes.size());
}
BENCHMARK(BM_AttributeFlood)
    ->ArgName("attributes")
    ->Arg(18750)
    ->Arg(37500)
    ->Arg(75000)
    ->Arg(300000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_AttributesAtTheLimit(benchmark::State& state)
{
    const QByteArray bytes = attributesAtTheLimit(state.range(0) * 1000);
    const GalleryFolder folder(bytes);
    if (!folder.written()) {
        state.SkipWithError("the gallery could not be written");
        return;
    }
    loadFolder(state, folder.path(), bytes.size());
}
BENCHMARK(BM_AttributesAtTheLimit)
    ->ArgName("KB")
    ->Arg(875)
    ->Arg(3500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_EntityExpansion(benchmark::State& state)
{
    const QByteArray bytes = entityExpansion(state.range(0));
    const GalleryFolder folder(bytes);
    if (!folder.written()) {
        state.SkipWithError("the gallery could not be written");
        return;
    }
    loadFolder(state, folder.path(), bytes.size());
}
BENCHMARK(BM_EntityExpansion)
    ->ArgName("uses")
    ->Arg(12500)
    ->Arg(50000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void BM_BuiltInGalleries(benchmark::State& state)
{
    int64_t bytes = 0;
    for (const QFileInfo& info : QDir(QStringLiteral(VL_GALLERY_SAMPLES))
                                     .entryInfoList({ QStringLiteral("*.ffx") }, QDir::Files))
        bytes += info.size();
    loadFolder(state, QStringLiteral(VL_GALLERY_SAMPLES), bytes);
}
BENCHMARK(BM_BuiltInGalleries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
