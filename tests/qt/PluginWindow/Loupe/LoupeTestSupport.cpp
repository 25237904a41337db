/*
 * Registers the Qt test environment and builds the shared fixtures, a main window and a loupe over
 * a solid document.
 */
#include "LoupeTestSupport.h"

#include "QtTestEnvironment.h"
#include "VLDibDocument.h"
#include "ViewTestSupport.h"

namespace VL::Test {

namespace {

    // Static initialisation registers it ahead of RUN_ALL_TESTS; GoogleTest owns and deletes the
    // object.
    [[maybe_unused]] ::testing::Environment* const g_environment
        = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

} // namespace

TestWindow::TestWindow()
    : VLPluginMainWndBase(VLPluginMainWndParams(QSize(1024, 826), QStringLiteral("Test")))
{
}

// Members initialise in declaration order, window, document, loupe, so document is already set
// when the loupe takes its raw pointer.
LoupeOnDocument::LoupeOnDocument()
    : document(solidDocument(QSize(1000, 800), kDocumentColour))
    , loupe(std::make_unique<ImageLoupe>(document.get(), nullptr))
{
}

// The loupe goes before its document.
LoupeOnDocument::~LoupeOnDocument() { loupe.reset(); }

} // namespace VL::Test
