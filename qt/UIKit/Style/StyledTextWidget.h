#pragma once

#include <QLabel>

namespace VL {

/// A label whose text the framework style draws embossed: dark copies under the text, or
/// light ones when `lightText` is set or the style's shadow is switched to light.
class StyledTextWidget : public QLabel {
    Q_OBJECT
public:
    explicit StyledTextWidget(const QString& text = QString(), QWidget* parent = nullptr);

    bool lightText = false;
};

} // namespace VL
