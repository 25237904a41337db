#pragma once
// The collapsible group of the settings panels. Its header carries an optional icon, an
// optional arrow, an optional enable check box bound to the enabled flag of a settings node,
// a panel-presets menu button (its menu from the registered factory, PanelPresetMenuFactory.h)
// and "Reset to defaults", "Info" and "Close" buttons, all working through a
// `DynSettingsAccessor`. Without an accessor the check box changes no node, the reset button
// only signals, and there is no presets button.

#include "CollapsibleWidget.h"
#include "DynSettingsAccessor.h"

#include <QMetaObject>
#include <QPixmap>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLayout;
class QToolButton;

namespace VL {

class StyledTextWidget;

class GroupWidgetHeader : public CollapsibleWidgetHeader {
    Q_OBJECT

public:
    /// `lightIcons` false: the "_dark" button images and a light title. The accessor is not
    /// owned.
    GroupWidgetHeader(const QString& title, const QPixmap& icon, DynSettingsAccessor* accessor,
        bool lightIcons, bool hasCheckBox, bool hasArrow, bool hasReset, bool hasInfo,
        bool hasClose, QWidget* parent);
    ~GroupWidgetHeader() override;

    QString arrowImageName(bool collapsedArrow) const override;
    /// Binds the header to another accessor (null is ignored), keeping one connection of
    /// each kind.
    virtual void setAccessor(DynSettingsAccessor* accessor);
    DynSettingsAccessor* accessor() const { return m_accessor; }

    void setButtonsEnabled(bool presets, bool reset);

    StyledTextWidget* title() const { return m_title; }
    QCheckBox* checkBox() const { return m_checkBox; }
    QToolButton* presetsButton() const { return m_presetsButton; }
    QToolButton* resetButton() const { return m_resetButton; }
    QToolButton* infoButton() const { return m_infoButton; }
    QToolButton* closeButton() const { return m_closeButton; }

signals:
    void checkStateChanged(bool checked);
    void resetButtonClicked();
    void whatsThisButtonClicked();
    void closeButtonClicked();

public slots:
    /// The check box shows the enabled flag of the accessor's node.
    void updateHeader();
    /// Asks the current main window for the accessor's What's-This page, then signals.
    void showWhatsThis();
    /// Sets the accessor node's enabled flag, then emits `checkStateChanged`.
    virtual void enableSettings(bool on);

private:
    QToolButton* addImageButton(const QString& image, bool lightIcons, const QString& toolTip);

    StyledTextWidget* m_title = nullptr;
    QCheckBox* m_checkBox = nullptr;
    QToolButton* m_presetsButton = nullptr;
    QToolButton* m_resetButton = nullptr;
    QToolButton* m_infoButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    QPointer<DynSettingsAccessor> m_accessor;
    QMetaObject::Connection m_resetConnection;
    QMetaObject::Connection m_updateConnection;
};

class GroupWidget : public CollapsibleWidget {
    Q_OBJECT

public:
    GroupWidget(const QString& title, const QPixmap& icon, DynSettingsAccessor* accessor,
        bool hasCheckBox, bool hasArrow, bool hasReset, bool hasInfo, bool hasClose,
        QWidget* parent);
    /// No header.
    explicit GroupWidget(QWidget* parent);

    int paddingWidth() const override;
    int contentSpacing() const override;

    GroupWidgetHeader* header() const;
    QFrame* contentFrame() const { return m_contentFrame; }
    /// Sets the header's check box, silently or not; nothing without one.
    void setChecked(bool checked, bool silent);
    /// The check box's state; true without header or check box.
    bool isChecked() const;
    void setContentsMargin(int margin);
    void addWidget(QWidget* widget);
    void addLayout(QLayout* layout);
    void addSpacing(int spacing);

signals:
    void whatsThisButtonClicked();
    void closeButtonClicked();
    void checkStateChanged(bool checked);
    void resetButtonClicked();

private:
    void buildContent(DynSettingsAccessor* accessor, bool hasCheckBox);

    QFrame* m_contentFrame = nullptr;
};

} // namespace VL
