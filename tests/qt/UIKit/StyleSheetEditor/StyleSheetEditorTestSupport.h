#pragma once
// What the editor's tests share: the program's QApplication under the framework's style, with
// the kit's statics (and so its style sheets) alive, and a fixture that puts the style and an
// empty sheet back after each test.

#include "TestScreenshots.h"
#include <QString>

#include <gtest/gtest.h>

class QComboBox;

namespace VL::Test {


/// A resource's bytes as Latin-1 text; empty when it cannot be read.
QString resourceText(const QString& path);

/// Moves onto entry `text` with an arrow key from a neighbour, as a user does: the combo
/// emits its activation signals. The entry must exist and the combo hold two or more.
void activateEntry(QComboBox* combo, const QString& text);

class EditorTest : public ::testing::Test {
protected:
    void TearDown() override;
};

} // namespace VL::Test
