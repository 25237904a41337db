/*
 * Builds a small settings tree and a panel whose spin boxes are bound to it, and gives tests short
 * ways to read and write int parameters. The fixture's constructor fills the tree first, then
 * binds the boxes by parameter and node name, and loads the values last. Linking this code in also
 * registers the Qt environment with googletest.
 */
#include "PanelsTestSupport.h"

#include "BaseControlsDlg.h"
#include "GuiSyncUnit.h"
#include "Parameter.h"
#include "QtTestEnvironment.h"
#include "Settings.h"
#include "VLCreate.h"

#include <QSpinBox>
#include <gtest/gtest.h>

namespace VL::Test {

namespace {

    // Initialised before main runs, so the environment is registered ahead of the first test;
    // googletest takes ownership of it.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

    QSpinBox* boundSpinBox(BaseControlsDlg& panel, const char* parameter, const char* node)
    {
        auto* box = new QSpinBox(&panel);
        box->setRange(0, 1000);
        panel.addSyncUnit(new GuiSyncUnit(box, parameter), QLatin1String(node));
        return box;
    }

} // namespace

int intValue(const Settings* node, const char* name)
{
    // The -1 is what callers see if getValue writes nothing.
    int value = -1;
    node->getParameter(name)->getValue(value);
    return value;
}

void setIntValue(Settings* node, const char* name, int value)
{
    node->getParameter(name)->setValue(value);
}

SysCompAutoPtr<Settings> makeNode(const char* key, const char* parameter, int value)
{
    SysCompAutoPtr<Settings> node(VL_CreateSettings());
    node->setKey(key);
    // EXPECT rather than ASSERT, which would not compile in a function that returns a value.
    EXPECT_EQ(VLE_SUCCESS, node->addParameter(0, parameter, VL_MakeParameter(value)));
    return node;
}

PanelFixture::PanelFixture()
    : root(VL_CreateSettings())
{
    root->setKey("Panel");
    EXPECT_EQ(VLE_SUCCESS, root->addParameter(0, "Value", VL_MakeParameter(1, 0)));
    Settings* child = VL_CreateSettings();
    EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Frequency", VL_MakeParameter(5, 3)));
    EXPECT_EQ(VLE_SUCCESS, root->addChild(1, "Curve", child));
    child = VL_CreateSettings();
    EXPECT_EQ(VLE_SUCCESS, child->addParameter(0, "Size", VL_MakeParameter(40, 20)));
    EXPECT_EQ(VLE_SUCCESS, root->addChild(2, "Work", child));
    curve = root->getChild("Curve", -1);
    work = root->getChild("Work", -1);

    panel = std::make_unique<BaseControlsDlg>(root);
    valueBox = boundSpinBox(*panel, "Value", "");
    frequencyBox = boundSpinBox(*panel, "Frequency", "Curve");
    sizeBox = boundSpinBox(*panel, "Size", "Work");
    // Comes after the binding, so the boxes show 1, 5 and 40.
    panel->settingsToControls(root);
}

// The panel goes before the tree it edits.
PanelFixture::~PanelFixture() { panel.reset(); }

} // namespace VL::Test
