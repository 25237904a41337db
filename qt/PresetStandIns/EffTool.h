#pragma once
// Stand-in for the galleries tool of the effects panel, until the preset user interface
// provides it: an empty titled frame with the tool's signal and row selection. It has no
// galleries, so selecting a row reports nothing.

#include <QFrame>

namespace VL {

class EG_Effect;
struct VLPluginMainWndParams;

class EffTool : public QFrame {
    Q_OBJECT

public:
    EffTool(QWidget* parent, const VLPluginMainWndParams& params);

    /// Makes gallery row `row` current; without galleries there is none to select.
    void setCurrentRow(int row);

signals:
    void effectSelected(VL::EG_Effect* effect);
};

} // namespace VL
