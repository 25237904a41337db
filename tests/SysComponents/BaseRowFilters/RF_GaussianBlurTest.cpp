/*
 * Checks the Gaussian Blur filter, whose designer turns a sigma into a graph of units: one
 * exact-kernel unit below sigma 2, three box blurs in a row from there on. The sigma reaches the
 * context through settings or setSigma, is multiplied by the scale factor and limited, and is then
 * handed to the units through proxy settings. Most tests inspect the designed graph through one
 * shared fixture. Two others render images and compare the samples, or the measured variance, with
 * what the design promises.
 */
#include "RF_GaussianBlur.h"

#include "FilterReferenceSupport_p.h"
#include "RF_GaussianKernel.h"
#include "VLHash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace VL {
namespace rf_gaussian_blur_test {

    namespace vt = VL::Test;
    using Context = RF_GaussianBlur::RFC_GaussianBlur;

    /// A Gaussian Blur context for 16-bit grey, and what its designer builds.
    struct Designed {
        // The body runs after the members below are initialised, so owner and spec exist here.
        // EXPECT is used because a fatal gtest assertion cannot be used in a constructor.
        Designed() { EXPECT_EQ(owner->setIODataSpec(spec), VLE_SUCCESS); }

        // The cast to a reference throws std::bad_cast if the factory returns a context of another
        // type, so a wrong type cannot go unnoticed.
        Context& context() const { return dynamic_cast<Context&>(*owner); }

        /// The units of the designed graph in id order: descriptor id, aperture, scale.
        struct Unit {
            int variant;
            int aperture;
            double scale;
        };
        std::vector<Unit> design()
        {
            // Clears the units of an earlier call, so that a test can change the sigma and design
            // again on the same object and get just the new chain.
            config.reset();
            const vt::DescriptorPtr designer(
                findRowFilter("Gaussian Blur")->createDescriptor(*spec));
            // The fatal assertion would need a function returning void, so a failed design is
            // recorded here and the unit list is still returned.
            EXPECT_EQ(designer->design(config, context()), VLE_SUCCESS);
            std::vector<Unit> units;
            for (const auto& entry : config.getPCUs()) {
                const RowFilterContext& c = *entry.second->getContext();
                units.push_back({ entry.second->getDescriptor()->getId(), c.getAperture(),
                    c.getScaleFactor() });
            }
            // The chain ends at the outlet.
            EXPECT_NE(config.getOutlet().getInDCU(0), nullptr);
            return units;
        }

        // Members are initialised in the order of declaration: spec is built from format, so
        // format has to stay first.
        vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        vt::SpecPtr spec = vt::makeSpec({ format }, { format });
        vt::ContextPtr owner = vt::makeContext("Gaussian Blur");
        RowFilterConfig config;
    };

    // Unit descriptors are recognised by the djb2 hash of their name, cast to int as getId returns
    // it. The names end in 16 because the fixture works on 16-bit grey; another depth would need
    // other constants.
    const int kPriv = int(djb2("RFD_GBlurPriv_16"));
    const int kBox = int(djb2("RFD_BoxBlur_16"));

    TEST(RF_GaussianBlurTest, DesignsTheExactKernelBelowTwoAndThreeBoxesFromTwo)
    {
        struct Case {
            double sigma;
            // Expected apertures in unit id order. At sigma 2.25 the rounded multiples are 2, 5
            // and 7, so the radii are 2, 3 and 2 and the apertures 5, 7 and 5.
            std::vector<int> boxes; ///< empty: one exact-kernel unit
        };
        // The apertures 2 round(s) + 1, 2 (round(2s) - round(s)) + 1, 2 (round(3s) - round(2s))
        // + 1, halves rounded away from zero.
        const Case cases[] = {
            { 0.0, {} },
            { 1.0, {} },
            { 1.99, {} },
            { 2.0, { 5, 5, 5 } },
            { 2.25, { 5, 7, 5 } },
            { 2.5, { 7, 5, 7 } },
            { 10.0, { 21, 21, 21 } },
            { 100.0, { 201, 201, 201 } },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("sigma " + std::to_string(c.sigma));
            Designed d;
            d.context().setSigma(c.sigma);
            const std::vector<Designed::Unit> units = d.design();
            if (c.boxes.empty()) {
                ASSERT_EQ(units.size(), 1u);
                EXPECT_EQ(units[0].variant, kPriv);
                // Sigma 0 has its aperture of 1 written out instead of asking the aperture
                // function about a zero sigma.
                EXPECT_EQ(units[0].aperture, c.sigma == 0.0 ? 1 : gaussApertureForSigma(c.sigma));
                continue;
            }
            // Fatal on purpose: the loop indexes boxes by unit, so a longer chain would read past
            // its end.
            ASSERT_EQ(units.size(), c.boxes.size());
            for (size_t i = 0; i < units.size(); ++i) {
                EXPECT_EQ(units[i].variant, kBox);
                EXPECT_EQ(units[i].aperture, c.boxes[i]) << "unit " << i;
            }
        }
    }

    TEST(RF_GaussianBlurTest, SigmaIsScaledOnceAndLimited)
    {
        struct Case {
            const char* name;
            double scale;
            double setting;
            // Expected result of setting times scale, limited to 0 to 100. The limit comes after
            // the scaling: 40 is within it, but 40 x 3 = 120 becomes 100.
            double sigma;
        };
        const Case cases[] = {
            { "scale 2", 2.0, 1.5, 3.0 },
            { "scale 1", 1.0, 1.5, 1.5 },
            { "negative", 1.0, -3.0, 0.0 },
            { "above the limit", 1.0, 250.0, 100.0 },
            { "scaled above the limit", 3.0, 40.0, 100.0 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Designed d;
            // The scale is set before the settings, so it is already known when the sigma is read
            // from them.
            ASSERT_EQ(d.context().setScaleFactor(c.scale), VLE_SUCCESS);
            vt::SettingsPtr settings = vt::makeSettings();
            vt::addParameter(*settings, 0, "Sigma blur", c.setting);
            ASSERT_EQ(d.context().setSettings(settings), VLE_SUCCESS);
            EXPECT_EQ(d.context().sigma(), c.sigma);
            // Every unit the designer made reads the scaled sigma.
            double proxySigma = -1;
            // The start value of -1 lies outside the range of a sigma, so a read that writes
            // nothing cannot pass for a match, not even where 0 is expected.
            d.context().getProxySettings()->getParameter("Sigma blur")->getValue(proxySigma);
            EXPECT_EQ(proxySigma, c.sigma);
        }
        // Settings without "Sigma blur" do not scale the sigma again.
        Designed d;
        ASSERT_EQ(d.context().setScaleFactor(2.0), VLE_SUCCESS);
        vt::SettingsPtr withSigma = vt::makeSettings();
        vt::addParameter(*withSigma, 0, "Sigma blur", 1.0);
        ASSERT_EQ(d.context().setSettings(withSigma), VLE_SUCCESS);
        EXPECT_EQ(d.context().sigma(), 2.0);
        vt::SettingsPtr without = vt::makeSettings();
        ASSERT_EQ(d.context().setSettings(without), VLE_SUCCESS);
        // A second scaling of the stored value would give 4.0 here.
        EXPECT_EQ(d.context().sigma(), 2.0);
        // A setting of another type keeps the sigma too.
        vt::SettingsPtr wrongType = vt::makeSettings();
        // The literal 9 is an int, unlike the doubles elsewhere, and that makes the parameter one
        // of another type. Writing 9.0 would turn this into a valid sigma of 18.
        vt::addParameter(*wrongType, 0, "Sigma blur", 9);
        ASSERT_EQ(d.context().setSettings(wrongType), VLE_SUCCESS);
        EXPECT_EQ(d.context().sigma(), 2.0);
    }

    TEST(RF_GaussianBlurTest, ScaledSigmaChoosesTheChainAndItsUnitsKeepScaleOne)
    {
        Designed d;
        ASSERT_EQ(d.context().setScaleFactor(2.0), VLE_SUCCESS);
        // setSigma applies the scale too: 1.5 x 2 = 3, which crosses the threshold of 2 and gives
        // boxes, while 1.5 unscaled would give the exact kernel.
        d.context().setSigma(1.5);
        const std::vector<Designed::Unit> units = d.design();
        ASSERT_EQ(units.size(), 3u);
        for (const Designed::Unit& u : units) {
            EXPECT_EQ(u.variant, kBox);
            // sigma 3: apertures 7, 7, 7, not scaled again.
            EXPECT_EQ(u.aperture, 7);
            EXPECT_EQ(u.scale, 1.0);
        }
        // The exact kernel keeps the parent's scale but reads the sigma unscaled.
        d.context().setSigma(0.75);
        // 0.75 x 2 = 1.5 stays below 2, so the same context now designs a single unit. Its
        // aperture must match sigma 1.5, not 3, although the unit carries scale 2.
        const std::vector<Designed::Unit> exact = d.design();
        ASSERT_EQ(exact.size(), 1u);
        EXPECT_EQ(exact[0].scale, 2.0);
        EXPECT_EQ(exact[0].aperture, gaussApertureForSigma(1.5));
    }

    TEST(RF_GaussianBlurTest, ProxySettingsHoldTheSigmaAndAnAperture)
    {
        Designed d;
        // Proxy settings do not exist until a sigma has been set, so callers have to expect null
        // before that.
        EXPECT_EQ(d.context().getProxySettings(), nullptr);
        d.context().setSigma(3.25);
        const Settings* proxy = d.context().getProxySettings();
        ASSERT_NE(proxy, nullptr);
        const Parameter* sigma = proxy->getParameter(0);
        const Parameter* aperture = proxy->getParameter(1);
        ASSERT_NE(sigma, nullptr);
        ASSERT_NE(aperture, nullptr);
        EXPECT_STREQ(sigma->getName(), "Sigma blur");
        EXPECT_STREQ(aperture->getName(), "Aperture");
        double value = 0;
        double byDefault = 0;
        sigma->getValue(value);
        // The second argument asks for the default, which stays 5.0 whatever sigma is set.
        sigma->getValue(byDefault, true);
        EXPECT_EQ(value, 3.25);
        EXPECT_EQ(byDefault, 5.0);
        int apertureValue = 0;
        aperture->getValue(apertureValue);
        // This value does not follow the sigma: 3.25 would give boxes of 7, 9 and 7, none of them
        // 5.
        EXPECT_EQ(apertureValue, 5);
    }

    TEST(RF_GaussianBlurTest, AContextWithoutSigmaDesignsACopy)
    {
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_RGB, 8);
        const vt::DibPtr source
            = vt::makeImage(*format, 7, 5, [](int x, int y, int e) { return x * 31 + y * 7 + e; });
        // Made from a sigma of 0: one exact-kernel unit of aperture 1.
        const vt::DibPtr out = vt::renderSingle("Gaussian Blur", *source, nullptr);
        ASSERT_FALSE(out.isNull());
        EXPECT_EQ(vt::compareImages(*source, *out), "");
    }

    /// The variance along x of row `y` around `centre`, weighted by the samples.
    double varianceAlongX(const DIBitmap& dib, int y, int centre)
    {
        // The caller supplies the centre, so a shifted response shows up as extra variance. The
        // row needs at least one sample above 0, or the division is 0 by 0.
        double total = 0;
        double moment = 0;
        for (int x = 0; x < dib.width(); ++x) {
            const double v = vt::element(dib, x, y, 0);
            total += v;
            moment += v * (x - centre) * (x - centre);
        }
        return moment / total;
    }

    TEST(RF_GaussianBlurTest, TheImpulseResponseHasTheRequestedSigma)
    {
        // A vertical line of full-scale samples: every row holds the horizontal response,
        // large enough that rounding does not move its variance.
        constexpr int kSize = 101;
        // The middle of 101 columns leaves 50 on either side. The widest chain, three boxes of
        // radius 10 at sigma 10, reaches 30, so the borders do not touch the response.
        constexpr int kCentre = 50;
        const vt::FormatPtr format = vt::makeFormat(VLE_DIB_MODE_GREY, 16);
        const vt::DibPtr line = vt::makeImage(
            *format, kSize, 3, [](int x, int, int) { return x == kCentre ? 32768u : 0u; });
        for (double sigma : { 0.5, 1.0, 1.9, 2.0, 3.0, 5.0, 10.0 }) {
            SCOPED_TRACE("sigma " + std::to_string(sigma));
            vt::SettingsPtr settings = vt::makeSettings();
            vt::addParameter(*settings, 0, "Sigma blur", sigma);
            const vt::DibPtr out = vt::renderSingle("Gaussian Blur", *line, settings);
            ASSERT_FALSE(out.isNull());
            // Row 1 is the middle one, but the image does not change along y, so the vertical pass
            // leaves the horizontal response as it is.
            const double measured = varianceAlongX(*out, 1, kCentre);

            // The designed kernel's own variance: the exact kernel's taps, or the sum of the
            // boxes' (A^2 - 1) / 12.
            Designed d;
            d.context().setSigma(sigma);
            double designed = 0;
            if (sigma < 2.0) {
                auto priv = vt::makeContext("Gaussian blur priv");
                auto& kernel = dynamic_cast<RF_GBlurPriv::GBlurPrivContext&>(*priv);
                kernel.applySigma(sigma);
                if (kernel.getAperture() == 3) {
                    // Projects the 3 x 3 weights onto x: the columns at -1 and +1 each hold one
                    // edge and two corners. At sigma 0.5 that is 2 x (343 + 2 x 46) / 4096, about
                    // 0.212.
                    designed = 2.0 * (kernel.edgeWeight() + 2.0 * kernel.cornerWeight()) / 4096;
                } else {
                    // The taps are stored from the centre outwards, so each counts twice and the
                    // centre adds nothing. At sigma 1 the sum is 2 x (1000 + 4 x 223) / 4096,
                    // about 0.924.
                    for (int k = 1; k <= kernel.getAperture() / 2; ++k)
                        designed += 2.0 * kernel.taps()[k] * k * k / 4096;
                }
            } else {
                // Variances add up when filters are chained. At sigma 3 three boxes of 7 give 3 x
                // 48 / 12 = 12, a sigma of about 3.46.
                for (const Designed::Unit& u : d.design())
                    designed += (double(u.aperture) * u.aperture - 1) / 12;
            }
            // The absolute part keeps the tolerance usable at small sigmas, where 2 % of the
            // variance is tiny: at sigma 0.5 it is about 0.004.
            EXPECT_NEAR(measured, designed, 0.02 * designed + 0.01);
            // Tolerance against the request: the exact kernel, cut where the Gaussian falls
            // below 3.13 % of its peak, falls short by up to 10 %; three boxes whose radii add
            // up to round(3 sigma) add about sigma to the variance, at most half a pixel to
            // sigma.
            const double measuredSigma = std::sqrt(measured);
            EXPECT_GE(measuredSigma, 0.9 * sigma);
            EXPECT_LE(measuredSigma, sigma + 0.5);
        }
    }

    TEST(RF_GaussianBlurTest, AcceptsEqualEightAndSixteenBitFormatsOnly)
    {
        RowFilter* filter = findRowFilter("Gaussian Blur");
        struct Case {
            const char* name;
            vt::FormatPtr in, out;
            bool accepted;
        };
        const Case cases[] = {
            { "RGB 8", vt::makeFormat(VLE_DIB_MODE_RGB, 8), vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                true },
            { "RGB 16", vt::makeFormat(VLE_DIB_MODE_RGB, 16), vt::makeFormat(VLE_DIB_MODE_RGB, 16),
                true },
            { "RGB 64", vt::makeFormat(VLE_DIB_MODE_RGB, 64), vt::makeFormat(VLE_DIB_MODE_RGB, 64),
                false },
            { "depths differ", vt::makeFormat(VLE_DIB_MODE_RGB, 8),
                vt::makeFormat(VLE_DIB_MODE_RGB, 16), false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const vt::SpecPtr spec = vt::makeSpec({ c.in }, { c.out });
            if (c.accepted) {
                const vt::DescriptorPtr designer(filter->createDescriptor(*spec));
                EXPECT_TRUE(designer->compound());
                // The designer has one id for both depths, unlike the units it creates, whose
                // names carry the depth.
                EXPECT_EQ(designer->getId(), int(djb2("RFD_GaussianBlur")));
                continue;
            }
            // Refusal arrives as an exception from the lookup, not as a null descriptor. It is
            // caught by hand so that its code can be compared.
            try {
                filter->createDescriptor(*spec);
                ADD_FAILURE() << "accepted";
            } catch (const VLSysException& e) {
                EXPECT_EQ(e.code, VLE_DESCRIPTOR_POOL_ERROR);
            }
        }
    }

    TEST(RF_GaussianBlurTest, DesignRefusesAContextOfAnotherFilter)
    {
        Designed d;
        const vt::ContextPtr foreign = vt::makeContext("Box Blur");
        const vt::DescriptorPtr designer(findRowFilter("Gaussian Blur")->createDescriptor(*d.spec));
        EXPECT_EQ(designer->design(d.config, *foreign), VLE_CONTEXT_REJECTED);
        // The context is refused before a unit is added, so a failed design leaves the
        // configuration empty.
        EXPECT_TRUE(d.config.getPCUs().empty());
    }

} // namespace
} // namespace VL
