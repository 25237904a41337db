/*
 * Checks the embossed text that the style draws by comparing grabbed pixels with a slow
 * calculation of the same picture. Black text on white first gives the coverage of each pixel;
 * from that mask, the background and a list of shifted copies, the expected grey values follow.
 * The parameterised tests run with and without an application style sheet, and share one style
 * whose colour roles are put back after each test. Other checks count how often the cached text
 * picture is rendered and save a sample form under the dark sheet.
 */
#include "VantorelStyle.h"

#include "DarkSheetScope.h"
#include "EmbossedText.h"
#include "StyleTestSupport.h"
#include "StyledTextWidget.h"
#include "TestScreenshots.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace VL {

namespace emboss_test {

    using Test::style;

    constexpr QSize kSize(70, 24);
    const QString kText = QStringLiteral("Hx|");

    /// One embossed copy: its offset, its grey value and its alpha.
    struct Copy {
        int dx, dy, value, alpha;
    };
    // The order matters, since each copy is blended over the result of those before it. On a
    // background of 200 a pixel covered by all three goes from 200 to about 169, 142 and then 98.
    const std::vector<Copy> kDark { { 0, 1, 0, 40 }, { 2, 1, 0, 40 }, { 1, 1, 0, 80 } };
    // White copies brighten the ground: on 100, a pixel covered by both goes to about 115 and then
    // 129. On 255 they change nothing, which lets the tests read the bare text from a white
    // background.
    const std::vector<Copy> kLight { { 0, 1, 255, 25 }, { 1, 1, 255, 25 } };

    /// Black text on a grey background, antialiased in grey levels only.
    void prepare(QWidget& widget, int background)
    {
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(14);
        // Subpixel antialiasing would give red, green and blue different values, and the helpers
        // below read only red.
        font.setStyleStrategy(QFont::NoSubpixelAntialias);
        widget.setFont(font);
        QPalette palette = widget.palette();
        // Labels, buttons and input fields take their ground from different roles; setting all
        // three gives each widget the same flat grey.
        for (QPalette::ColorRole role : { QPalette::Window, QPalette::Button, QPalette::Base })
            palette.setColor(role, QColor(background, background, background));
        for (QPalette::ColorRole role :
            { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
            palette.setColor(role, Qt::black);
        widget.setPalette(palette);
        widget.setAutoFillBackground(true);
        widget.resize(kSize);
    }

    QImage grabGrey(QWidget& widget)
    {
        return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    /// The text's coverage per pixel (0..1), read from black text on white where every
    /// copy is invisible.
    std::vector<double> textMask(const QImage& image)
    {
        // One entry per pixel, row after row, so (x, y) is at y * width + x. Red 255 gives
        // coverage 0, red 0 gives 1 and red 51 gives 0.8.
        std::vector<double> mask(static_cast<size_t>(image.width() * image.height()));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                mask[static_cast<size_t>(y * image.width() + x)]
                    = 1.0 - qRed(image.pixel(x, y)) / 255.0;
        return mask;
    }

    int textPixels(const std::vector<double>& mask)
    {
        // Counts pixels more than half covered. The tests use it to make sure that text was drawn
        // at all, since an empty mask would let a blank picture pass.
        return static_cast<int>(
            std::count_if(mask.begin(), mask.end(), [](double c) { return c > 0.5; }));
    }

    /// The slow reference: copies blended over the background in drawing order, then the text.
    void expectEmbossed(const QImage& actual, const std::vector<double>& text, int background,
        const std::vector<Copy>& copies)
    {
        const int w = actual.width();
        // Copies are looked up at shifted places, so the index can fall outside the picture, for
        // instance at x - 2 in the first column. Nothing is drawn there, hence 0.
        const auto coverage = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < w && y < actual.height()
                ? text[static_cast<size_t>(y * w + x)]
                : 0.0;
        };
        int mismatches = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < w; ++x) {
                double v = background;
                // A copy shifted by (dx, dy) shows at (x, y) what the text has at (x - dx, y -
                // dy). Its strength there is its alpha times that coverage.
                for (const Copy& c : copies)
                    v += (c.value - v) * c.alpha / 255.0 * coverage(x - c.dx, y - c.dy);
                // The text itself goes on last and is black, so it only scales down what lies
                // under it.
                v *= 1.0 - coverage(x, y);
                const int got = qRed(actual.pixel(x, y));
                // Up to 4 grey levels are allowed for rounding in the painter's integer blending.
                // All mismatches are counted, but only the first five are printed, to keep the log
                // short.
                if (std::abs(got - v) > 4 && ++mismatches <= 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << got << ", expected "
                                  << v;
            }
        }
        EXPECT_EQ(mismatches, 0);
    }

    // The parameter says whether the application has a style sheet. With one, Qt wraps the style
    // in its own sheet style, and the embossing has to work through that wrapper as well. The
    // sheet used here names only tool tips, so it does not change the look of the tested widgets.
    class EmbossTest : public ::testing::TestWithParam<bool> {
    protected:
        void SetUp() override
        {
            if (GetParam())
                qApp->setStyleSheet(QStringLiteral("QToolTip { color: black; }"));
        }
        void TearDown() override
        {
            // The tests switch the shared style to light copies; without this the next test would
            // start with them.
            style().updateColorRoles(true);
            if (GetParam())
                qApp->setStyleSheet(QString());
        }
    };

    TEST_P(EmbossTest, StyledLabelsGetCopiesAndPlainLabelsNone)
    {
        QLabel reference(kText);
        prepare(reference, 255);
        const std::vector<double> text = textMask(grabGrey(reference));
        ASSERT_GT(textPixels(text), 20) << "the text was drawn";

        QLabel plain(kText);
        prepare(plain, 200);
        if (GetParam()) {
            ASSERT_NE(plain.style(), static_cast<QStyle*>(&style()))
                << "wrapped by the sheet's style";
        }
        // An empty list of copies: the expected picture is the text alone on its ground.
        expectEmbossed(grabGrey(plain), text, 200, {});

        StyledTextWidget dark(kText);
        prepare(dark, 200);
        expectEmbossed(grabGrey(dark), text, 200, kDark);

        StyledTextWidget light(kText);
        light.lightText = true;
        prepare(light, 100);
        expectEmbossed(grabGrey(light), text, 100, kLight);

        // The switch turns a label that had dark copies to light ones. The widget is the same as
        // before, so reusing its earlier picture would show up here.
        style().updateColorRoles(false);
        expectEmbossed(grabGrey(dark), text, 200, kLight);
    }

    TEST_P(EmbossTest, PushButtonsGetCopiesByName)
    {
        // On white the light copies vanish: that grab gives the button's text alone.
        QPushButton button(kText);
        // A flat button draws no frame or bevel, so its ground is as even as a label's and the
        // same calculation applies.
        button.setFlat(true);
        button.setObjectName(QStringLiteral("lightStyleWidget"));
        prepare(button, 255);
        const QImage onWhite = grabGrey(button);
        const std::vector<double> text = textMask(onWhite);
        ASSERT_GT(textPixels(text), 20);

        prepare(button, 100);
        expectEmbossed(grabGrey(button), text, 100, kLight);

        // Under a name other than the one above the button gets dark copies. The text mask stays
        // valid because text, font and size are unchanged.
        button.setObjectName(QStringLiteral("okButton"));
        prepare(button, 200);
        expectEmbossed(grabGrey(button), text, 200, kDark);

        style().updateColorRoles(false);
        prepare(button, 100);
        expectEmbossed(grabGrey(button), text, 100, kLight);
    }

    TEST_P(EmbossTest, TheCachedPictureIsDrawnAgainOnlyWhenTextSizeOrColoursChange)
    {
        StyledTextWidget label(kText);
        prepare(label, 200);
        // Reads the render counter before and after one grab. Only the difference matters, as
        // earlier tests have already raised the count.
        const auto rendersFor = [&] {
            const int before = VL_EmbossedTextRenders();
            grabGrey(label);
            return VL_EmbossedTextRenders() - before;
        };
        // An earlier test may have left the same text, size and colours in the cache, and then the
        // first paint would render nothing.
        QPixmapCache::clear();
        EXPECT_EQ(rendersFor(), 1) << "the first paint draws the picture";
        EXPECT_EQ(rendersFor(), 0) << "a second paint copies it";

        // The changes pile up on one label, so every case differs from the one before in a single
        // property and must lead to a picture not yet cached.
        const struct {
            const char* change;
            std::function<void()> apply;
        } cases[] = {
            { "text", [&] { label.setText(QStringLiteral("Hy|")); } },
            { "size", [&] { label.resize(kSize + QSize(6, 2)); } },
            { "text colour",
                [&] {
                    QPalette palette = label.palette();
                    palette.setColor(QPalette::WindowText, QColor(30, 60, 90));
                    label.setPalette(palette);
                } },
            { "light copies", [&] { label.lightText = true; } },
            { "disabled", [&] { label.setEnabled(false); } },
            { "font",
                [&] {
                    QFont font = label.font();
                    font.setPixelSize(12);
                    label.setFont(font);
                } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.change);
            c.apply();
            EXPECT_EQ(rendersFor(), 1);
            EXPECT_EQ(rendersFor(), 0);
        }

        // A label of the same text, size and colours shares the picture.
        StyledTextWidget twin(label.text());
        // The twin has to repeat all the changes made in the loop. prepare() sets its own font,
        // palette and size, so the label's values must be applied after it.
        prepare(twin, 200);
        twin.setFont(label.font());
        twin.setPalette(label.palette());
        twin.resize(label.size());
        twin.lightText = true;
        twin.setEnabled(false);
        const int before = VL_EmbossedTextRenders();
        grabGrey(twin);
        EXPECT_EQ(VL_EmbossedTextRenders(), before);
    }

    INSTANTIATE_TEST_SUITE_P(
        Sheets, EmbossTest, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
            // GoogleTest allows only letters, digits and underscores in these names, and they must
            // differ from each other.
            return info.param ? std::string("UnderAStyleSheet") : std::string("StyleAlone");
        });

    TEST(StyleScreenshotTest, SampleFormUnderTheDarkSheet)
    {
        const VL::Test::DarkSheetScope dark(nullptr);
        QWidget form;
        form.setWindowTitle(QStringLiteral("Sample form"));
        auto* layout = new QVBoxLayout(&form);
        auto* title = new StyledTextWidget(QStringLiteral("Curve settings"), &form);
        layout->addWidget(title);
        auto* group = new QGroupBox(QStringLiteral("Generator"), &form);
        auto* fields = new QFormLayout(group);
        fields->addRow(QStringLiteral("Balance"), new QSlider(Qt::Horizontal, group));
        auto* spin = new QSpinBox(group);
        spin->setValue(42);
        fields->addRow(QStringLiteral("Frequency"), spin);
        auto* combo = new QComboBox(group);
        combo->addItems({ QStringLiteral("Square"), QStringLiteral("Circle") });
        fields->addRow(QStringLiteral("Working area"), combo);
        fields->addRow(QStringLiteral("Name"), new QLineEdit(QStringLiteral("default"), group));
        auto* check = new QCheckBox(QStringLiteral("Transparent background"), group);
        check->setChecked(true);
        fields->addRow(check);
        fields->addRow(new QRadioButton(QStringLiteral("Over the original"), group));
        layout->addWidget(group);
        auto* busy = new QProgressBar(&form);
        busy->setRange(0, 100);
        busy->setValue(60);
        layout->addWidget(busy);
        auto* buttons = new QHBoxLayout;
        auto* light = new QPushButton(QStringLiteral("Cancel"), &form);
        // This name selects light copies, so the form shows them beside the OK button's dark ones.
        light->setObjectName(QStringLiteral("lightStyleWidget"));
        buttons->addStretch();
        buttons->addWidget(light);
        buttons->addWidget(new QPushButton(QStringLiteral("OK"), &form));
        layout->addLayout(buttons);
        // The height is taken from the size hint after the last row has been added, so that no row
        // is squeezed.
        form.resize(360, form.sizeHint().height());
        const QImage shot
            = VL::Test::showAndSaveScreenshot(&form, QStringLiteral("vantorel-sample-form.png"));
        // The dark sheet's window colour fills the form; every text shows whole.
        EXPECT_EQ(shot.pixelColor(2, shot.height() / 2), QColor(64, 66, 70));
        EXPECT_TRUE(VL::Test::buttonsMarked(shot, &form));
        EXPECT_TRUE(VL::Test::textsFit(&form));
        form.close();
    }

} // namespace

} // namespace VL
