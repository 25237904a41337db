#pragma once

#include <QListView>

namespace VL {

/// The list view a `ComboPopup` installs so that its drop-down shows a widget of its own:
/// a transparent view whose single empty item draws nothing. GUI thread only.
class ComboPopupView : public QListView {
    Q_OBJECT

public:
    explicit ComboPopupView(QWidget* parent = nullptr);
    ~ComboPopupView() override;
};

} // namespace VL
