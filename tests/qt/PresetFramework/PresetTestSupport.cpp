/*
 * Builds the fixtures the preset tests share: a parameter tree made by hand, lookups of single
 * values in it, and helpers that move a preset's bytes through memory or a file. Two
 * namespace-scope objects do their work during static initialisation: the first redirects the home
 * folders, the second registers the Qt environment, in that order. The tree grows from the root
 * down and leaves in an owning pointer whose deleter hands it back to the application. Values are
 * found by name among a node's own parameters, and the parameter's type decides how each is read.
 */
#include "PresetTestSupport.h"

#include "QtTestEnvironment.h"

#include "GenericPreset.h"
#include "Parameter.h"
#include "VLBaseApp.h"
#include "VLColorTypes.h"
#include "VLCreate.h"

#include <QBuffer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VL::Test {

namespace {

    /// Points the home and the XDG folders at a temporary folder before anything asks for
    /// them, and turns on Qt's test paths as well.
    QTemporaryDir* isolateHome()
    {
        auto* home = new QTemporaryDir();
        // Going on without the folder would let the tests write into the real user's home, so the
        // run ends here.
        if (!home->isValid())
            std::abort();
        const QByteArray path = QFile::encodeName(home->path());
        qputenv("HOME", path);
        qputenv("XDG_DATA_HOME", path + "/data");
        qputenv("XDG_CONFIG_HOME", path + "/config");
        qputenv("XDG_CACHE_HOME", path + "/cache");
        QStandardPaths::setTestModeEnabled(true);
        return home;
    }

    // Defined ahead of g_qt because initialisers in one file run in order of definition. At a
    // normal exit the pointer deletes the folder.
    const std::unique_ptr<QTemporaryDir> g_home(isolateHome());

    // The test main windows are widgets: they need the application.
    ::testing::Environment* const g_qt
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

    /// Adds a filled group: a repeated group must match the first one under its id.
    void adopt(Settings& parent, int id, const char* key, Settings* node)
    {
        // A failed ASSERT returns from this helper alone; the caller runs on and has to check its
        // pointers itself.
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(parent.addChild(id, key, node), VLE_SUCCESS);
    }

    template <typename T> void add(Settings& node, int id, const char* name, T value)
    {
        Parameter* p = VL_MakeParameter<T>(value);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(node.addParameter(id, name, p), VLE_SUCCESS);
    }

    void addCurve(Settings& generator)
    {
        Settings* curve = VL_CreateSettings();
        ASSERT_NE(curve, nullptr);
        add(*curve, 0, "Frequency x", 2.2);
        add(*curve, 1, "Frequency y", 1.2);
        add(*curve, 2, "Phase x", 0.0);
        add(*curve, 3, "Phase y", 0.0);
        add(*curve, 4, "Skew", 0.0);
        add(*curve, 5, "Spread", 0.0);
        curve->getParameter("Phase x")->setTolerance(1e-4);
        curve->getParameter("Phase y")->setTolerance(1e-4);
        // Attached only when all six parameters are in, since the second curve is matched against
        // the first under id 0.
        adopt(generator, 0, "Curve", curve);
    }

    const Parameter* ownParameter(const Settings& node, const char* name)
    {
        for (const Parameter* p = node.getNextParameter(nullptr); p; p = node.getNextParameter(p)) {
            if (std::string(p->getName()) == name)
                return p;
        }
        return nullptr;
    }

} // namespace

void TreeDisposer::operator()(Settings* tree) const
{
    if (tree)
        VL_IgnoreError(
            appInstance()->dispose(tree), "a stopped application has nothing left to give back to");
}

TreePtr makeProductTree()
{
    TreePtr root(VL_CreateSettings());
    // EXPECT instead of ASSERT: the fatal form needs a function returning void.
    EXPECT_NE(root, nullptr);
    if (!root)
        return root;
    Settings* generator = VL_CreateSettings();
    Settings* rendering = VL_CreateSettings();
    Settings* area = VL_CreateSettings();
    // These three go in while still empty: each id occurs once, so there is no earlier group to
    // match.
    adopt(*root, 0, "Generator", generator);
    adopt(*root, 1, "Rendering", rendering);
    adopt(*root, 2, "Working area", area);
    if (!generator || !rendering || !area)
        return root;
    add(*generator, 0, "Balance x", 0.0);
    add(*generator, 1, "Balance y", 0.0);
    add(*generator, 2, "Bending", 1.0);
    addCurve(*generator);
    addCurve(*generator);
    add(*rendering, 2, "Scale", 1.0);
    // The literal's type picks the parameter's type: 7 makes an int, -1.0 a double, false a bool.
    add(*rendering, 3, "Intensity", 7);
    add(*rendering, 4, "Background color", TRgba<unsigned int>(0, 0, 0, 0));
    add(*rendering, 5, "Curve color", TRgba<unsigned int>(0, 0, 64, 0));
    add(*rendering, 6, "Color boost", -1.0);
    add(*rendering, 7, "Colorize background", false);
    add(*rendering, 8, "Transparent background", false);
    add(*rendering, 9, "Proportions", 0);
    add(*area, 0, "Area shape", 0);
    add(*area, 1, "Edge fuzziness", 0.0);
    return root;
}

Settings* group(Settings& root, int id, int index) { return root.getChild(id, index); }

double valueOf(const Settings& node, const char* name)
{
    const Parameter* p = ownParameter(node, name);
    // NaN equals nothing, itself included, so an EXPECT_EQ on a missing parameter fails instead of
    // passing by chance.
    if (!p)
        return std::nan("");
    switch (p->getType()) {
    case VLPT_DOUBLE: {
        double v = 0;
        p->getValue(v);
        return v;
    }
    case VLPT_INT: {
        int v = 0;
        p->getValue(v);
        return v;
    }
    case VLPT_BOOL: {
        bool v = false;
        p->getValue(v);
        return v ? 1 : 0;
    }
    default:
        return std::nan("");
    }
}

std::string colorOf(const Settings& node, const char* name)
{
    const Parameter* p = ownParameter(node, name);
    if (!p || p->getType() != VLPT_COLOR)
        return std::string();
    TRgbQuad<unsigned int> c {};
    p->getValue(c);
    // Four 32-bit numbers of at most 10 digits, five punctuation marks and the terminator need 46
    // characters.
    char text[64];
    std::snprintf(text, sizeof text, "(%u,%u,%u,%u)", c.r, c.g, c.b, c.a);
    return text;
}

void setDouble(Settings& node, const char* name, double value)
{
    auto* p = const_cast<Parameter*>(ownParameter(node, name));
    ASSERT_NE(p, nullptr) << name;
    p->setValue(value);
}

QByteArray savedBytes(GenericPreset& preset)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    EXPECT_TRUE(preset.save(&buffer));
    return bytes;
}

bool loadBytes(GenericPreset& preset, QByteArray bytes)
{
    // QBuffer needs an array it may modify, hence the parameter by value. The buffer is handed
    // over unopened.
    QBuffer buffer(&bytes);
    return preset.load(&buffer);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString testHome() { return g_home->path(); }

void exitDeathTestChild(int code)
{
    // std::_Exit runs no destructors, so g_home would leave its folder behind.
    g_home->remove();
    std::_Exit(code);
}

} // namespace VL::Test
