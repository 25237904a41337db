#include "PreferencesDlg.h"

#include "ImageButtons.h"
#include "ModalAsker.h"
#include "VLPluginMainWndBase.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace VL {

namespace {

    /// The picture above the text; the checked button sits on a dark gradient.
    QPushButton* pageButton(const PreferencePage& record)
    {
        auto* button = new QPushButton(record.title);
        button->setCheckable(true);
        const int iconHeight = record.icon.height();
        const int height = iconHeight + 40;
        const int paddingTop = 10;
        // The negative bottom padding stretches the contents below the button, so that the
        // centred text stands under the picture.
        const int paddingBottom = -(iconHeight / 2 + 20);
        button->setFixedHeight(height);
        // A style sheet turns a minimum height into the button's minimum through its paddings:
        // the application's rule for every push button (a minimum content height of 16 pixels)
        // would give a negative one, and a button without height. The contents' own minimum
        // makes the button's minimum its fixed height.
        button->setStyleSheet(QStringLiteral(
            "QPushButton { image: url(%1); image-position: top; padding: 0; padding-top: "
            "%2px; padding-bottom: %3px; min-height: %4px; text-align: center; background: "
            "transparent; border: none;}QPushButton:hover { background: rgba(164, 205, 255, "
            "7%); } QPushButton:checked { padding-left: 0; padding-right: 0; background: "
            "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1,stop: 0 rgb(90, 100, 120), stop: "
            "0.49 rgb(60, 70, 80)stop: 0.5 rgb(40, 50, 60)stop: 1 rgb(60, 70, 80)); }")
                                  .arg(record.iconPath)
                                  .arg(paddingTop)
                                  .arg(paddingBottom)
                                  .arg(height - paddingTop - paddingBottom));
        return button;
    }

    /// A widget whose only content is `child`, without margins.
    QWidget* container(QWidget* child)
    {
        auto* box = new QWidget;
        auto* layout = new QHBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        return box;
    }

} // namespace

QString VL_DialogButtonStyleSheet()
{
    return QStringLiteral(
        "QPushButton { background: transparent; border-color: #646464; height: 24px; }"
        "QPushButton:hover { border-color: #787878; }"
        "QPushButton:default { border-color: #486890; border-bottom-color: qlineargradient(x1: "
        "0, y1: 0, x2: 1, y2: 0, stop: 0 #608080, stop: 0.5 #70a0f0, stop: 1 #608080); }");
}

void VL_ShowPreferences(VLPluginMainWndBase* window)
{
    // The window may go while the dialog runs (its host closes it), and takes its children
    // with it: the dialog is deleted here only when it is still there.
    QPointer<PreferencesDlg> dialog = new PreferencesDlg(window);
    ModalAsker::current().run(*dialog);
    delete dialog.data();
}

PreferencesDlg::PreferencesDlg(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_pageButtons(new QButtonGroup(this))
    , m_stack(new QStackedWidget)
    , m_closeButton(nullptr)
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
          Qt::Horizontal))
{
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pageButtons->setExclusive(true);
    VLPluginMainWndBase* window = VLPluginMainWndBase::instance();

    auto* background = new QLabel;
    background->setAttribute(Qt::WA_TranslucentBackground);
    const QPixmap pane(QStringLiteral(":/images/preferences_pane.png"));
    background->setPixmap(pane);
    background->setFixedSize(pane.size());
    setFixedSize(pane.size());

    m_closeButton = VL_CreateImageToolButton(
        this, QStringLiteral("close2.png"), tr("Close"), QKeySequence(), false, false);
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::close);

    auto* title = new QLabel(window ? window->preferencesLabel() : tr("Preferences"));
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 13px;}"));
    QWidget* titleBox = container(title);
    QWidget* closeBox = container(m_closeButton);

    auto* buttonColumn = new QWidget;
    buttonColumn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* columnLayout = new QVBoxLayout(buttonColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);

    m_buttonBox->setStyleSheet(VL_DialogButtonStyleSheet());
    // The dialog ends before the pages apply their values.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &PreferencesDlg::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &PreferencesDlg::reject);

    const PreferencePageList pages = window ? window->preferencePages() : PreferencePageList();
    for (const PreferencePage& record : pages) {
        if (!record.page)
            continue;
        QPushButton* button = pageButton(record);
        columnLayout->addWidget(button);
        m_pageButtons->addButton(button, m_stack->count());
        m_stack->addWidget(record.page);
        connect(m_buttonBox, SIGNAL(accepted()), record.page, SLOT(accept()));
    }
    columnLayout->addStretch();
    connect(m_pageButtons, &QButtonGroup::idClicked, this, &PreferencesDlg::changePage);
    if (QAbstractButton* first = m_pageButtons->button(0))
        first->setChecked(true);

    auto* stackColumn = new QVBoxLayout;
    stackColumn->setContentsMargins(0, 0, 0, 0);
    stackColumn->addWidget(m_stack);
    stackColumn->addSpacing(10);
    auto* row = new QHBoxLayout;
    row->addWidget(buttonColumn);
    row->addSpacing(5);
    row->addLayout(stackColumn, 1);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setRowMinimumHeight(0, 28);
    grid->setRowMinimumHeight(3, 22);
    grid->setColumnMinimumWidth(0, 20);
    grid->setColumnMinimumWidth(4, 25);
    grid->addWidget(background, 0, 0, -1, -1, Qt::AlignCenter);
    grid->addWidget(titleBox, 0, 1, 1, -1, Qt::AlignCenter);
    grid->addWidget(closeBox, 0, 3, Qt::AlignRight);
    grid->addLayout(row, 1, 1, 1, 3, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_buttonBox, 2, 2, 1, 2, Qt::AlignRight | Qt::AlignBottom);

    // Qt 6 names a class of the VL namespace "VL--PreferencesDlg" in style sheets.
    setStyleSheet(QStringLiteral(
        "VL--PreferencesDlg QPushButton { color: #afafaf; }VL--PreferencesDlg QPushButton:hover, "
        "VL--PreferencesDlg QPushButton:checked { color: #dfdfdf; }"));
    m_buttonBox->setFocus();
}

PreferencesDlg::~PreferencesDlg() = default;

void PreferencesDlg::changePage(int index) { m_stack->setCurrentIndex(index); }

int PreferencesDlg::exec() { return QDialog::exec(); }

void PreferencesDlg::accept() { QDialog::accept(); }

void PreferencesDlg::reject() { QDialog::reject(); }

void PreferencesDlg::mousePressEvent(QMouseEvent* event)
{
    m_dragAnchor = event->position().toPoint();
    QDialog::mousePressEvent(event);
}

void PreferencesDlg::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragAnchor = QPoint(-1, -1);
    QDialog::mouseReleaseEvent(event);
}

void PreferencesDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragAnchor.x() >= 0 && m_dragAnchor.y() >= 0)
        move(event->globalPosition().toPoint() - m_dragAnchor);
    QDialog::mouseMoveEvent(event);
}

} // namespace VL
