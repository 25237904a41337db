/*
 * Checks how a Parameter keeps a typed value and a separate default, and how it turns them into
 * text and back. Tests get their objects from newParameter, set a slot through an overload of
 * setValue, and observe the result through getValue, isEqual or textOf, which wraps toString. Most
 * reading tests set a value first, because fromString parses into the type the parameter already
 * holds. Larger tests walk tables of cases, with the label traced on failure. State outside a
 * single parameter matters in three places: the application's last error, the thread's numeric
 * locale, and the pool that hands out returned parameters.
 */
#include "VLBaseParameter.h"

#include "SysCompAutoPtr.h"
#include "VLBaseApp.h"
#include "VLCreate.h"
#include "VLMemAlloc.h"

#include <gtest/gtest.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <locale.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace VL {
namespace vl_base_parameter_test {

    using ParameterPtr = SysCompAutoPtr<Parameter>;

    // Returns an owning pointer, so the parameter is released when the test's variable goes out of
    // scope. With a null name setName is not called and the parameter stays unnamed. EXPECT is
    // used because the ASSERT macros return without a value and cannot stand in a function that
    // returns one; on a failed creation the failure is recorded and the caller gets an empty
    // pointer.
    ParameterPtr newParameter(const char* name = nullptr)
    {
        Parameter* p = VL_CreateParameter();
        EXPECT_NE(p, nullptr);
        if (p && name)
            p->setName(name);
        return ParameterPtr(p);
    }

    // The outcome of one toString call. isNull is kept apart from text because a successful call
    // may deliver no buffer at all, which an empty string alone would not show.
    struct Text {
        VLE_ERROR_CODE rc;
        bool isNull;
        std::string text;
    };

    // Calls toString with a recognisable non-null pointer, so the caller can tell "set to null"
    // from "left alone": with an unnamed parameter the pointer stays 1 and isNull is false. The
    // buffer is read and released only on success with a non-null pointer, since after a failure
    // the pointer may still be the marker.
    Text textOf(const Parameter& p)
    {
        char* raw = reinterpret_cast<char*>(1); // must be replaced or left alone, never read
        const VLE_ERROR_CODE rc = p.toString(raw);
        Text result { rc, raw == nullptr, {} };
        if (rc == VLE_SUCCESS && raw) {
            result.text = raw;
            delete[] raw;
        }
        return result;
    }

    /// A component without a clone: a parameter can only refer to it (type 15).
    class RefComponent : public SysComponent {
    public:
        VLE_SYS_COMPONENT id() const override { return VLC_DIB_STATISTICS; }
        VLE_ERROR_CODE toString(char*& text) const override
        {
            // Four bytes hold the three letters and the terminating zero, which memcpy takes over
            // from the literal. The buffer comes from new[] to match the delete[] with which
            // textOf releases text from toString.
            text = new char[4];
            std::memcpy(text, "ref", 4);
            return VLE_SUCCESS;
        }
    };

    // ---- text form -------------------------------------------------------------------------

    struct TextCase {
        const char* label;
        const char* name;
        std::function<void(Parameter&)> set; ///< the value written
        std::function<void(Parameter&)> setOther; ///< same type, another value
        // The exact text, name and value joined by " = ". It serves both as the expected output of
        // toString and as the input of fromString.
        const char* text;
    };

    // One row for each value type that has a plain text form; components are tested separately.
    // Several numbers only fit their own type: -9000000000 needs more than 32 bits, 4000000000
    // exceeds a signed 32-bit int, and 18446744073709551615 is the largest unsigned 64-bit number.
    // A new row needs a setOther whose text differs from text, or the test stops at its own check.
    const TextCase kTextCases[] = {
        { "int", "Count", [](Parameter& p) { p.setValue(-7); }, [](Parameter& p) { p.setValue(1); },
            "Count = -7" },
        { "int64", "Big", [](Parameter& p) { p.setValue(-9000000000LL); },
            [](Parameter& p) { p.setValue(1LL); }, "Big = -9000000000" },
        { "uint", "U", [](Parameter& p) { p.setValue(4000000000u); },
            [](Parameter& p) { p.setValue(1u); }, "U = 4000000000" },
        { "uint64", "U64", [](Parameter& p) { p.setValue(18446744073709551615ULL); },
            [](Parameter& p) { p.setValue(1ULL); }, "U64 = 18446744073709551615" },
        { "float", "F", [](Parameter& p) { p.setValue(0.5f); },
            [](Parameter& p) { p.setValue(1.0f); }, "F = 0.5" },
        { "double", "Balance x", [](Parameter& p) { p.setValue(0.76); },
            [](Parameter& p) { p.setValue(1.0); }, "Balance x = 0.76" },
        { "double integral", "Scale", [](Parameter& p) { p.setValue(2.0); },
            [](Parameter& p) { p.setValue(1.0); }, "Scale = 2" },
        { "bool", "Colorize background", [](Parameter& p) { p.setValue(true); },
            [](Parameter& p) { p.setValue(false); }, "Colorize background = 1" },
        { "string", "Title", [](Parameter& p) { p.setValue("hello world"); },
            [](Parameter& p) { p.setValue("x"); }, "Title = hello world" },
        { "size", "S",
            [](Parameter& p) {
                p.setValue(VLS_SIZE { 3, 4 });
            },
            [](Parameter& p) {
                p.setValue(VLS_SIZE { 0, 0 });
            },
            "S = (3,4)" },
        { "point", "P",
            [](Parameter& p) {
                p.setValue(VLS_POINT { -1, 2 });
            },
            [](Parameter& p) {
                p.setValue(VLS_POINT { 0, 0 });
            },
            "P = (-1,2)" },
        { "real point", "R",
            [](Parameter& p) {
                p.setValue(VLS_RPOINT { 0.5, -1.25 });
            },
            [](Parameter& p) {
                p.setValue(VLS_RPOINT { 0, 0 });
            },
            "R = (0.5,-1.25)" },
        { "rect", "Area",
            [](Parameter& p) {
                p.setValue(VLS_RECT { 1, 2, 3, 4 });
            },
            [](Parameter& p) {
                p.setValue(VLS_RECT { 0, 0, 0, 0 });
            },
            "Area = (1,2,3,4)" },
        { "colour", "Curve color",
            [](Parameter& p) {
                p.setValue(TRgbQuad<unsigned int> { 255, 179, 2, 255 });
            },
            [](Parameter& p) {
                p.setValue(TRgbQuad<unsigned int> { 0, 0, 0, 0 });
            },
            "Curve color = (255,179,2,255)" },
        { "real colour", "Back",
            [](Parameter& p) {
                p.setValue(TRgbQuad<double> { 1, 0.5, 0.25, 0 });
            },
            [](Parameter& p) {
                p.setValue(TRgbQuad<double> { 0, 0, 0, 1 });
            },
            "Back = (1,0.5,0.25,0)" },
    };

    // Each row goes through two parameters: the first proves the written text, the second reads
    // that text and must end up equal to the first. setOther gives the second one its type,
    // without which fromString would have nothing to parse into.
    TEST(VLBaseParameterTest, WritesAndReadsTheTextFormOfEveryType)
    {
        for (const TextCase& c : kTextCases) {
            SCOPED_TRACE(c.label);
            ParameterPtr written = newParameter(c.name);
            c.set(*written);
            const Text out = textOf(*written);
            ASSERT_EQ(out.rc, VLE_SUCCESS);
            EXPECT_EQ(out.text, c.text);

            ParameterPtr read = newParameter(c.name);
            c.setOther(*read);
            // Makes sure the reader starts from a different value; otherwise a fromString that did
            // nothing would still pass the checks below.
            ASSERT_NE(textOf(*read).text, c.text);
            EXPECT_EQ(read->fromString(c.text), VLE_SUCCESS);
            EXPECT_EQ(textOf(*read).text, c.text);
            EXPECT_TRUE(read->isEqual(*written));
        }
    }

    // Tells three incomplete states apart. Without a name both directions answer VLE_NOT_READY;
    // with a name but no value, writing answers VLE_NOT_IMPLEMENTED and sets the pointer to null;
    // an empty string is a real value, so writing succeeds, yet delivers null instead of a buffer.
    TEST(VLBaseParameterTest, TextFormOfMissingNameOrValue)
    {
        ParameterPtr p = newParameter();
        p->setValue(3);
        // Calls toString directly because textOf reports only whether the pointer is null, not
        // whether it still has its old value.
        char* text = reinterpret_cast<char*>(1);
        EXPECT_EQ(p->toString(text), VLE_NOT_READY);
        EXPECT_EQ(text, reinterpret_cast<char*>(1)); // untouched without a name
        EXPECT_EQ(p->fromString("X = 1"), VLE_NOT_READY);

        ParameterPtr unset = newParameter("X");
        const Text out = textOf(*unset);
        EXPECT_EQ(out.rc, VLE_NOT_IMPLEMENTED);
        EXPECT_TRUE(out.isNull);
        // The name matches here, but a parameter without a value has no type to tell how "1"
        // should be parsed, so the text is refused.
        EXPECT_EQ(unset->fromString("X = 1"), VLE_BAD_ARGUMENT);

        ParameterPtr empty = newParameter("Name");
        empty->setValue("");
        EXPECT_EQ(empty->getType(), VLPT_STRING);
        const Text none = textOf(*empty);
        EXPECT_EQ(none.rc, VLE_SUCCESS);
        EXPECT_TRUE(none.isNull);
    }

    // Goes well past the length of ordinary parameter texts. The rectangle's text has 132
    // characters (80 for the name, 3 for the separator, 49 for the bracketed numbers) and the
    // string's text has 283 (80 + 3 + 200), so a cut at a shorter fixed length would show.
    TEST(VLBaseParameterTest, LongNamesAndValuesAreWrittenWholeAndReadBack)
    {
        // The last error belongs to the application object shared by the tests, so it is compared
        // with its state on entry rather than with a fixed code.
        const VLE_ERROR_CODE lastError = appInstance()->Sys_GetLastError();
        const std::string name(80, 'n');
        const std::string value(200, 'v');
        ParameterPtr p = newParameter(name.c_str());
        p->setValue(VLS_RECT { -2000000000, -2000000000, -2000000000, -2000000000 });
        const std::string rect = name + " = (-2000000000,-2000000000,-2000000000,-2000000000)";
        EXPECT_EQ(textOf(*p).text, rect);
        // Keeps the rectangle type but clears the numbers, so that the values read below can only
        // come from the text.
        p->setValue(VLS_RECT { 0, 0, 0, 0 });
        EXPECT_EQ(p->fromString(rect.c_str()), VLE_SUCCESS);
        VLS_RECT r {};
        p->getValue(r);
        EXPECT_EQ(r.left, -2000000000);
        EXPECT_EQ(r.bottom, -2000000000);

        p->setValue(value.c_str());
        EXPECT_EQ(textOf(*p).text, name + " = " + value);
        EXPECT_EQ(appInstance()->Sys_GetLastError(), lastError); // no allocation failure
    }

    // Requires exact equality, not closeness. Going through float would fail: 0.1 as a float
    // widens to about 0.10000000149. The values have at most five significant digits, so a text
    // with six digits loses nothing; a value with more digits would not suit this table.
    TEST(VLBaseParameterTest, ReadsRealsBackInDoublePrecision)
    {
        const double values[] = { 0.1, 0.76, -1234.5, 1e-5, 3.0e10 };
        for (double v : values) {
            SCOPED_TRACE(v);
            ParameterPtr p = newParameter("X");
            p->setValue(v);
            const std::string text = textOf(*p).text;
            // Overwrites the value but keeps the double type, so fromString still knows how to
            // parse and a read without effect would leave 0.
            p->setValue(0.0);
            ASSERT_EQ(p->fromString(text.c_str()), VLE_SUCCESS);
            double back = 0.0;
            p->getValue(back);
            EXPECT_EQ(back, v);
        }
        ParameterPtr point = newParameter("P");
        point->setValue(VLS_RPOINT { 0, 0 });
        ASSERT_EQ(point->fromString("P = (0.1,0.3)"), VLE_SUCCESS);
        VLS_RPOINT rp {};
        point->getValue(rp);
        EXPECT_EQ(rp.x, 0.1);
        EXPECT_EQ(rp.y, 0.3);
    }

    /// A numeric locale whose decimal separator is a comma, or null when this machine has
    /// none: an installed one, else one compiled into a temporary folder when the locale
    /// sources are there.
    locale_t decimalCommaLocale()
    {
        // Only the numeric category is taken from the named locale. The first one installed wins,
        // and the caller owns the result and has to release it with freelocale.
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8" }) {
            if (locale_t l = newlocale(LC_NUMERIC_MASK, name, locale_t(0)))
                return l;
        }
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/vlLocaleXXXXXX";
        if (!mkdtemp(folder))
            return locale_t(0);
        const std::string dir = folder;
        const std::string command
            = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        locale_t made = locale_t(0);
        if (std::system(command.c_str()) == 0) {
            // Read while the variable is set; the locale keeps its data once made.
#if defined(__SANITIZE_ADDRESS__)
            // The C library keeps the search path it read from the variable for good.
            __lsan::ScopedDisabler keptByTheCLibrary;
#endif
            // The variable is process-wide, so it is set just around the one newlocale call that
            // needs it and then removed.
            setenv("LOCPATH", dir.c_str(), 1);
            made = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", locale_t(0));
            unsetenv("LOCPATH");
        }
        // Runs whether or not localedef succeeded, so the temporary folder is cleared away in both
        // cases.
        std::system(("rm -rf " + dir).c_str());
        return made;
    }

    // Does its writing and reading while the comma locale is active, stores the outcomes in
    // locals, and checks them only after the old locale is back. An ASSERT that returned early in
    // between would leave the comma locale set for the tests that follow on this thread.
    TEST(VLBaseParameterTest, RealsUseADecimalPointWhateverTheLocale)
    {
        const locale_t comma = decimalCommaLocale();
        ASSERT_NE(comma, locale_t(0))
            << "no locale with a decimal comma: install one (de_DE.UTF-8), or the locale "
               "sources (Debian package locales) so that the test can compile one";
        // uselocale changes the locale of the calling thread only and returns the one in force
        // before, which must be kept for the way back.
        const locale_t previous = uselocale(comma);
        // Proves that the locale really took effect: printf has to write 0.5 as "0,5". Without
        // this check the test would also pass under a locale with a decimal point and prove
        // nothing.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%g", 0.5);
        const bool isComma = std::string(probe) == "0,5";

        ParameterPtr scalar = newParameter("Balance x");
        scalar->setValue(0.76);
        const Text written = textOf(*scalar);
        scalar->setValue(0.0);
        const VLE_ERROR_CODE read = scalar->fromString("Balance x = 0.25");
        double value = 0.0;
        scalar->getValue(value);

        ParameterPtr point = newParameter("P");
        point->setValue(VLS_RPOINT { 0, 0 });
        // The comma separates the fields here, so a decimal comma would be ambiguous: 0.5 and
        // -1.25 would come out as "(0,5,-1,25)", which looks like four numbers.
        const VLE_ERROR_CODE readPoint = point->fromString("P = (0.5,-1.25)");
        VLS_RPOINT rp {};
        point->getValue(rp);
        ParameterPtr colour = newParameter("C");
        colour->setValue(TRgbQuad<double> { 0.5, 0.25, 1, 0.125 });
        const Text colourText = textOf(*colour);
        ParameterPtr single = newParameter("F");
        single->setValue(1.5f);
        const Text floatText = textOf(*single);

        // The order matters: the thread has to leave the comma locale before it is freed, because
        // freeing a locale still in use is undefined behaviour.
        uselocale(previous);
        freelocale(comma);
        ASSERT_TRUE(isComma) << "the probe locale writes " << probe;
        EXPECT_EQ(written.text, "Balance x = 0.76");
        EXPECT_EQ(read, VLE_SUCCESS);
        EXPECT_EQ(value, 0.25);
        EXPECT_EQ(readPoint, VLE_SUCCESS);
        EXPECT_EQ(rp.x, 0.5);
        EXPECT_EQ(rp.y, -1.25);
        EXPECT_EQ(colourText.text, "C = (0.5,0.25,1,0.125)");
        EXPECT_EQ(floatText.text, "F = 1.5");
    }

    struct ReadCase {
        const char* label;
        const char* text;
        VLE_ERROR_CODE rc;
        // The value held after reading. Each case starts at 5, so a 5 here means that the text was
        // refused and the old value kept.
        int expected;
    };

    // The name is matched without regard to case, but as a whole, so "Counter" is not taken for
    // "Count". The separator must be blank, equals sign, blank; further blanks are accepted as
    // part of the value's leading space. Refused text, including a null pointer, answers
    // VLE_BAD_ARGUMENT and changes nothing.
    TEST(VLBaseParameterTest, ReadingRejectsDamagedTextAndKeepsTheValue)
    {
        const ReadCase cases[] = {
            { "name ignores case", "count = 3", VLE_SUCCESS, 3 },
            { "leading blanks in value", "Count =   12", VLE_SUCCESS, 12 },
            { "not a number", "Count = abc", VLE_BAD_ARGUMENT, 5 },
            { "no separator", "Count=3", VLE_BAD_ARGUMENT, 5 },
            { "separator without blanks after", "Count =3", VLE_BAD_ARGUMENT, 5 },
            { "other name", "Counter = 3", VLE_BAD_ARGUMENT, 5 },
            { "empty", "", VLE_BAD_ARGUMENT, 5 },
            { "null", nullptr, VLE_BAD_ARGUMENT, 5 },
            { "nothing after separator", "Count = ", VLE_BAD_ARGUMENT, 5 },
        };
        for (const ReadCase& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr p = newParameter("Count");
            p->setValue(5);
            EXPECT_EQ(p->fromString(c.text), c.rc);
            // Starts at -1, which no case expects, so a getter that wrote nothing would be
            // noticed.
            int v = -1;
            p->getValue(v);
            EXPECT_EQ(v, c.expected);
        }

        ParameterPtr point = newParameter("P");
        point->setValue(VLS_POINT { 1, 2 });
        // One number where two are needed. The 5 parses well, but must not reach x before the
        // whole text has been accepted; otherwise the point would end up as (5,2).
        EXPECT_EQ(point->fromString("P = (5)"), VLE_BAD_ARGUMENT);
        VLS_POINT pt {};
        point->getValue(pt);
        EXPECT_EQ(pt.x, 1);
        EXPECT_EQ(pt.y, 2);

        ParameterPtr colour = newParameter("C");
        colour->setValue(TRgbQuad<unsigned int> { 1, 2, 3, 4 });
        // The same rule for colours: three channels out of four leave the old colour complete.
        EXPECT_EQ(colour->fromString("C = (9,9,9)"), VLE_BAD_ARGUMENT);
        EXPECT_EQ(textOf(*colour).text, "C = (1,2,3,4)");
    }

    // Numbers at the edge of a type are read, numbers one step beyond are refused and the old
    // value stays. The outcome is compared as text, so that one table can serve scalars, points,
    // rectangles and colours alike.
    TEST(VLBaseParameterTest, ReadingRefusesNumbersOutsideTheirType)
    {
        struct Case {
            const char* label;
            std::function<void(Parameter&)> set; ///< the value before reading
            const char* read;
            VLE_ERROR_CODE rc;
            const char* after; ///< the text form after reading
        };
        const auto int5 = [](Parameter& p) { p.setValue(5); };
        const auto uint5 = [](Parameter& p) { p.setValue(5u); };
        const auto point = [](Parameter& p) { p.setValue(VLS_POINT { 1, 2 }); };
        // Several rows would slip through a plain conversion. 4294967296 is 2^32 and becomes 0
        // when cut to 32 bits, which would turn the bool false. The C functions for unsigned
        // numbers accept "-1" and wrap it to the largest value, so the sign has to be looked for;
        // "N =  -1" has an extra blank, so looking at the first character alone is not enough.
        const Case cases[] = {
            { "int, largest", int5, "N = 2147483647", VLE_SUCCESS, "N = 2147483647" },
            { "int, smallest", int5, "N = -2147483648", VLE_SUCCESS, "N = -2147483648" },
            { "int, one beyond", int5, "N = 2147483648", VLE_BAD_ARGUMENT, "N = 5" },
            { "int, far beyond", int5, "N = 99999999999", VLE_BAD_ARGUMENT, "N = 5" },
            { "bool beyond int", [](Parameter& p) { p.setValue(true); }, "N = 4294967296",
                VLE_BAD_ARGUMENT, "N = 1" },
            { "unsigned, largest", uint5, "N = 4294967295", VLE_SUCCESS, "N = 4294967295" },
            { "unsigned, one beyond", uint5, "N = 4294967296", VLE_BAD_ARGUMENT, "N = 5" },
            { "unsigned, negative", uint5, "N = -1", VLE_BAD_ARGUMENT, "N = 5" },
            { "int64 beyond", [](Parameter& p) { p.setValue(5LL); }, "N = 9223372036854775808",
                VLE_BAD_ARGUMENT, "N = 5" },
            { "uint64 beyond", [](Parameter& p) { p.setValue(5ULL); }, "N = 18446744073709551616",
                VLE_BAD_ARGUMENT, "N = 5" },
            { "uint64 negative", [](Parameter& p) { p.setValue(5ULL); }, "N =  -1",
                VLE_BAD_ARGUMENT, "N = 5" },
            { "point, second beyond", point, "N = (3,2147483648)", VLE_BAD_ARGUMENT, "N = (1,2)" },
            { "point, blanks before numbers", point, "N = ( -3, 4)", VLE_SUCCESS, "N = (-3,4)" },
            { "rect beyond",
                [](Parameter& p) {
                    // The first three numbers of the text are in range and only the last, one
                    // below the smallest int, is not. The rectangle must still keep 1,2,3,4 rather
                    // than take the three zeros.
                    p.setValue(VLS_RECT { 1, 2, 3, 4 });
                },
                "N = (0,0,0,-2147483649)", VLE_BAD_ARGUMENT, "N = (1,2,3,4)" },
            { "colour channel beyond",
                [](Parameter& p) {
                    p.setValue(TRgbQuad<unsigned int> { 1, 2, 3, 4 });
                },
                "N = (0,0,4294967296,0)", VLE_BAD_ARGUMENT, "N = (1,2,3,4)" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr p = newParameter("N");
            c.set(*p);
            EXPECT_EQ(p->fromString(c.read), c.rc);
            EXPECT_EQ(textOf(*p).text, c.after);
        }
    }

    // Reading distinguishes three outcomes: a usable number is stored, a value that is not finite
    // is replaced by the default and counts as success, and malformed or out-of-range integer text
    // is refused with the old value kept.
    TEST(VLBaseParameterTest, AStoredValueThatIsNotFiniteTakesTheDefault)
    {
        // Value and default set apart, so that a read that keeps the value shows.
        struct Case {
            const char* label;
            std::function<void(Parameter&)> set; ///< value and default before reading
            const char* read;
            VLE_ERROR_CODE rc;
            const char* after; ///< the text form after reading
        };
        const auto real = [](Parameter& p) {
            p.setValue(5.0);
            p.setValue(2.2, true);
        };
        const auto whole = [](Parameter& p) {
            p.setValue(5);
            p.setValue(7, true);
        };
        // The default has 64 in the third channel to show that it is taken as a whole. For
        // "(0,nan,0,0)" the result is (0,0,64,0); replacing only the bad channel would give
        // (0,0,0,0).
        const auto colour = [](Parameter& p) {
            p.setValue(TRgbQuad<unsigned int> { 1, 2, 3, 4 });
            p.setValue(TRgbQuad<unsigned int> { 0, 0, 64, 0 }, true);
        };
        const auto single = [](Parameter& p) {
            p.setValue(5.0f);
            p.setValue(0.5f, true);
        };
        // How an overflow is treated depends on the type. 1e999 does not fit a double, becomes
        // infinite and so takes the default. 1e308 is finite: a double stores it, a float is held
        // at its largest value 3.40282e+38, and an int refuses it. The last row shows that a
        // default must exist for the replacement; without one even nan is refused and 5 stays.
        const Case cases[] = {
            { "real nan", real, "N = nan", VLE_SUCCESS, "N = 2.2" },
            { "real inf", real, "N = inf", VLE_SUCCESS, "N = 2.2" },
            { "real -inf", real, "N = -inf", VLE_SUCCESS, "N = 2.2" },
            { "real beyond double", real, "N = 1e999", VLE_SUCCESS, "N = 2.2" },
            { "real 1e308 is a number", real, "N = 1e308", VLE_SUCCESS, "N = 1e+308" },
            { "real -1e308 is a number", real, "N = -1e308", VLE_SUCCESS, "N = -1e+308" },
            { "real malformed", real, "N = abc", VLE_BAD_ARGUMENT, "N = 5" },
            { "int nan", whole, "N = nan", VLE_SUCCESS, "N = 7" },
            { "int -inf", whole, "N = -inf", VLE_SUCCESS, "N = 7" },
            { "int written as a real beyond it", whole, "N = 1e308", VLE_BAD_ARGUMENT, "N = 5" },
            { "int written as a real below it", whole, "N = -1e308", VLE_BAD_ARGUMENT, "N = 5" },
            { "int far beyond", whole, "N = 99999999999999", VLE_BAD_ARGUMENT, "N = 5" },
            { "int malformed", whole, "N = seven", VLE_BAD_ARGUMENT, "N = 5" },
            { "colour channel nan", colour, "N = (0,nan,0,0)", VLE_SUCCESS, "N = (0,0,64,0)" },
            { "colour channel inf", colour, "N = (0,0,0,inf)", VLE_SUCCESS, "N = (0,0,64,0)" },
            { "colour channel far beyond", colour, "N = (0,0,99999999999999,0)", VLE_BAD_ARGUMENT,
                "N = (1,2,3,4)" },
            { "float nan", single, "N = nan", VLE_SUCCESS, "N = 0.5" },
            { "float 1e308 held at the largest float", single, "N = 1e308", VLE_SUCCESS,
                "N = 3.40282e+38" },
            { "float -1e308", single, "N = -1e308", VLE_SUCCESS, "N = -3.40282e+38" },
            { "real point",
                [](Parameter& p) {
                    p.setValue(VLS_RPOINT { 1, 2 });
                    // A point is replaced as a unit: "(3,nan)" gives (0.5,0.25), not (3,0.25).
                    p.setValue(VLS_RPOINT { 0.5, 0.25 }, true);
                },
                "N = (3,nan)", VLE_SUCCESS, "N = (0.5,0.25)" },
            { "real colour",
                [](Parameter& p) {
                    p.setValue(TRgbQuad<double> { 1, 1, 1, 1 });
                    p.setValue(TRgbQuad<double> { 0, 0, 0.5, 1 }, true);
                },
                "N = (0.5,-inf,0,1)", VLE_SUCCESS, "N = (0,0,0.5,1)" },
            { "without a default of its type the value stays",
                [](Parameter& p) { p.setValue(5.0); }, "N = nan", VLE_BAD_ARGUMENT, "N = 5" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr p = newParameter("N");
            c.set(*p);
            EXPECT_EQ(p->fromString(c.read), c.rc);
            EXPECT_EQ(textOf(*p).text, c.after);
        }
    }

    TEST(VLBaseParameterTest, ARealThatIsNotFiniteIsWrittenAsItsDefault)
    {
        // However a value that is not finite got in (set by code), its text form carries none;
        // without a finite default there is no text form at all.
        struct Case {
            const char* label;
            double value;
            // Empty means that the default slot is never set, which is a different case from a
            // default that is set but infinite. Both end without a text form.
            std::optional<double> defaultValue;
            VLE_ERROR_CODE rc;
            const char* text;
        };
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        const Case cases[] = {
            { "nan", nan, 2.2, VLE_SUCCESS, "N = 2.2" },
            { "inf", inf, 2.2, VLE_SUCCESS, "N = 2.2" },
            { "-inf", -inf, 2.2, VLE_SUCCESS, "N = 2.2" },
            { "finite", 1e308, 2.2, VLE_SUCCESS, "N = 1e+308" },
            { "no default", nan, std::nullopt, VLE_BAD_ARGUMENT, "" },
            { "a default that is not finite either", nan, inf, VLE_BAD_ARGUMENT, "" },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr p = newParameter("N");
            p->setValue(c.value);
            if (c.defaultValue)
                p->setValue(*c.defaultValue, true);
            const Text written = textOf(*p);
            EXPECT_EQ(written.rc, c.rc);
            // textOf leaves text empty after a failure, which is why the failing rows expect an
            // empty string.
            EXPECT_EQ(written.text, c.text);
            if (written.rc != VLE_SUCCESS)
                continue;
            // Read back, the text gives a finite value.
            ParameterPtr back = newParameter("N");
            // Gives the fresh parameter the double type before it reads the text.
            back->setValue(0.0);
            ASSERT_EQ(back->fromString(written.text.c_str()), VLE_SUCCESS);
            double v = 0;
            back->getValue(v);
            EXPECT_TRUE(std::isfinite(v)) << v;
        }

        ParameterPtr colour = newParameter("C");
        // One bad channel is enough to write the whole default: the first channel comes out as 0
        // and not as its own finite 0.5.
        colour->setValue(TRgbQuad<double> { 0.5, nan, 0, 1 });
        colour->setValue(TRgbQuad<double> { 0, 0, 0.5, 1 }, true);
        EXPECT_EQ(textOf(*colour).text, "C = (0,0,0.5,1)");
    }

    // A bool is read as a number and anything but 0 counts as true, so 7 is accepted but written
    // back as 1.
    TEST(VLBaseParameterTest, ReadingBoolsAndStrings)
    {
        ParameterPtr flag = newParameter("Flag");
        flag->setValue(false);
        ASSERT_EQ(flag->fromString("Flag = 7"), VLE_SUCCESS);
        bool b = false;
        flag->getValue(b);
        EXPECT_TRUE(b);
        EXPECT_EQ(textOf(*flag).text, "Flag = 1");
        ASSERT_EQ(flag->fromString("Flag = 0"), VLE_SUCCESS);
        flag->getValue(b);
        EXPECT_FALSE(b);

        ParameterPtr name = newParameter("Name");
        name->setValue("x");
        // Only the first " = " separates name and value; a later one belongs to the string.
        ASSERT_EQ(name->fromString("Name = a = b"), VLE_SUCCESS);
        const char* s = nullptr;
        name->getValue(s);
        ASSERT_NE(s, nullptr);
        EXPECT_STREQ(s, "a = b");
        // Unlike a number, a string may be empty: nothing after the separator is a valid text that
        // clears the string. The type stays VLPT_STRING while the getter delivers null.
        ASSERT_EQ(name->fromString("Name = "), VLE_SUCCESS);
        s = "unchanged";
        name->getValue(s);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(name->getType(), VLPT_STRING);
    }

    // A component that can be cloned is held as the parameter's own copy, one that cannot is held
    // as a bare reference. This decides the type reported, whether text can be read into it, and
    // whether changes reach the original.
    TEST(VLBaseParameterTest, ComponentValues)
    {
        ParameterPtr inner(VL_MakeParameter(3)); // clonable: it has a value and a default
        inner->setName("Inner");
        ParameterPtr owner = newParameter("Outer");
        owner->setValue(static_cast<SysComponent*>(inner));
        EXPECT_EQ(owner->getType(), VLPT_COMPONENT);
        SysComponent* held = nullptr;
        owner->getValue(held);
        ASSERT_NE(held, nullptr);
        EXPECT_NE(held, static_cast<SysComponent*>(inner)); // an owned clone
        // The texts nest: the owner writes its name and separator, then the text of the component
        // it holds, "Inner = 3". Reading works the same way round, handing "Inner = 9" to the held
        // clone, so the original inner still says 3 afterwards.
        EXPECT_EQ(textOf(*owner).text, "Outer = Inner = 3");
        EXPECT_EQ(owner->fromString("Outer = Inner = 9"), VLE_SUCCESS);
        EXPECT_EQ(textOf(*owner).text, "Outer = Inner = 9");
        EXPECT_EQ(textOf(*inner).text, "Inner = 3");

        // Setting the held clone again must clone it before letting it go.
        owner->setValue(held);
        EXPECT_EQ(textOf(*owner).text, "Outer = Inner = 9");

        // Declared before the parameter that refers to it, so it is destroyed after it and the
        // stored pointer stays valid for the parameter's whole life.
        RefComponent ref;
        ParameterPtr refs = newParameter("Ref");
        refs->setValue(&ref);
        EXPECT_EQ(refs->getType(), VLPT_COMPONENT_REF);
        SysComponent* got = nullptr;
        refs->getValue(got);
        EXPECT_EQ(got, &ref);
        EXPECT_EQ(textOf(*refs).text, "Ref = ref");
        // Text cannot be read into a component that is merely referred to, even though it can be
        // written.
        EXPECT_EQ(refs->fromString("Ref = x"), VLE_BAD_ARGUMENT);

        // The cast picks the component overload, since a bare nullptr would also fit the string
        // ones. A null component empties the slot and leaves no type behind.
        refs->setValue(static_cast<SysComponent*>(nullptr));
        EXPECT_EQ(refs->getType(), VLPT_NONE);
    }

    // ---- typed access ----------------------------------------------------------------------

    TEST(VLBaseParameterTest, GettersWriteOnlyTheirOwnTypeAndSlotsAreIndependent)
    {
        // The two slots carry their own types, here a double as value and an int as default. A
        // getter writes only if its type is exactly that of the slot asked for: a double slot does
        // not fill a float, nor an int slot a long long. Callers therefore have to initialise
        // their variable, as the -1 markers do here.
        ParameterPtr p = newParameter("X");
        p->setValue(2.5);
        p->setValue(7, true);
        EXPECT_EQ(p->getType(), VLPT_DOUBLE);

        int i = -1;
        p->getValue(i);
        EXPECT_EQ(i, -1);
        p->getValue(i, true);
        EXPECT_EQ(i, 7);
        double d = -1.0;
        p->getValue(d, true);
        EXPECT_EQ(d, -1.0);
        p->getValue(d);
        EXPECT_EQ(d, 2.5);
        float f = -1.0f;
        p->getValue(f);
        EXPECT_EQ(f, -1.0f);
        long long ll = -1;
        p->getValue(ll, true);
        EXPECT_EQ(ll, -1);
        // A marker that is only compared and never followed. It would also reveal a getter that
        // writes null on a type mismatch.
        SysComponent* c = reinterpret_cast<SysComponent*>(1);
        p->getValue(c);
        EXPECT_EQ(c, reinterpret_cast<SysComponent*>(1));

        p->setValue("text", true);
        p->getValue(d);
        EXPECT_EQ(d, 2.5); // the value slot was not touched
        // The two string getters differ in ownership: through char* the caller receives a fresh
        // copy and must release it with delete[], through const char* it sees the buffer that the
        // parameter keeps.
        char* copy = nullptr;
        p->getValue(copy, true);
        ASSERT_NE(copy, nullptr);
        EXPECT_STREQ(copy, "text");
        const char* stored = nullptr;
        p->getValue(stored, true);
        EXPECT_NE(copy, stored);
        delete[] copy;
    }

    // The overload decides ownership: const char* text is copied, while a char* buffer is taken
    // over. Changing the source after the first call proves the copy; the equal pointers further
    // down prove the takeover.
    TEST(VLBaseParameterTest, StringsAreCopiedOrAdopted)
    {
        ParameterPtr p = newParameter("S");
        std::string source = "abc";
        p->setValue(source.c_str());
        source[0] = 'X';
        const char* stored = nullptr;
        p->getValue(stored);
        EXPECT_STREQ(stored, "abc");

        // Setting the slot's own text again must copy it before freeing it.
        p->setValue(stored);
        // The pointer has to be fetched again, because setting the text may have replaced the
        // buffer it pointed to.
        p->getValue(stored);
        EXPECT_STREQ(stored, "abc");

        // The parameter will release this buffer itself, so it is allocated with VL_MemAlloc and
        // the test must not free it.
        char* buffer = VL_MemAlloc<char>(4);
        ASSERT_NE(buffer, nullptr);
        std::memcpy(buffer, "own", 4);
        p->setValue(buffer);
        p->getValue(stored);
        EXPECT_EQ(stored, buffer);
        // Releasing the old buffer before storing the new one would destroy the text here, as both
        // are the same block.
        p->setValue(buffer); // adopting the held buffer again keeps it
        p->getValue(stored);
        EXPECT_STREQ(stored, "own");

        // An adopted empty buffer is an empty string like any other: no text, no buffer.
        char* empty = VL_MemAlloc<char>(1);
        ASSERT_NE(empty, nullptr);
        empty[0] = '\0';
        p->setValue(empty);
        EXPECT_EQ(p->getType(), VLPT_STRING);
        stored = "unchanged";
        p->getValue(stored);
        EXPECT_EQ(stored, nullptr);
        EXPECT_TRUE(textOf(*p).isNull);
        ParameterPtr copied = newParameter("S");
        copied->setValue("");
        EXPECT_TRUE(p->isEqual(*copied));
        // The parameter frees the adopted buffer: the leak checker would report it otherwise.
    }

    // A new name that differs only in case counts as the same name and is ignored, and so is null.
    // Only a really different name replaces the stored spelling.
    TEST(VLBaseParameterTest, SetNameKeepsTheSpellingOfACaseOnlyChange)
    {
        ParameterPtr p = newParameter("Scale");
        p->setName("SCALE");
        EXPECT_STREQ(p->getName(), "Scale");
        p->setName(nullptr);
        EXPECT_STREQ(p->getName(), "Scale");
        p->setName("Size");
        EXPECT_STREQ(p->getName(), "Size");
    }

    // ---- comparison ------------------------------------------------------------------------

    struct RealCase {
        const char* label;
        double a;
        double b;
        bool equal;
    };

    // Reals are equal when they fall on the same step of the tolerance, not when they are close.
    // With 1e-6, 1.0000001 and 1.0000004 are equal at a distance of 3e-7, while 1.0000004 and
    // 1.0000006 differ at only 2e-7. The large rows guard against rounding into a narrow integer:
    // 4294.967296 gives the quotient 2^32, which cut to 32 bits would equal 0.
    TEST(VLBaseParameterTest, RealsCompareQuantisedByTheTolerance)
    {
        // Quotients by 1e-6, rounded half away from zero, worked by hand.
        const RealCase cases[] = {
            { "1000000.1 and 1000000.4 round alike", 1.0000001, 1.0000004, true },
            { "1000000.4 and 1000000.6 round apart", 1.0000004, 1.0000006, false },
            { "negative: -1000000.4 and -1000000.6", -1.0000004, -1.0000006, false },
            { "0.5 rounds away from zero to 1", 5e-7, 1e-6, true },
            { "-0.5 rounds away from zero to -1", -5e-7, -1e-6, true },
            { "0.49 rounds to 0", 4.9e-7, 0.0, true },
            { "+0.5 and -0.5 differ", 5e-7, -5e-7, false },
            { "beyond 32 bits: 3e9 and 3e9 + 0.1", 3000.0, 3000.0000001, true },
            { "beyond 32 bits: 3e9 and 3e9 + 2", 3000.0, 3000.000002, false },
            { "quotients 2^32 apart", 0.0, 4294.967296, false },
            { "beyond 64 bits, equal", 1e300, 1e300, true },
            { "beyond 64 bits, different", 1e300, 2e300, false },
        };
        for (const RealCase& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr a = newParameter("X");
            ParameterPtr b = newParameter("X");
            a->setValue(c.a);
            b->setValue(c.b);
            EXPECT_EQ(a->isEqual(*b), c.equal);
            EXPECT_EQ(b->isEqual(*a), c.equal);
        }

        ParameterPtr coarse = newParameter("X");
        ParameterPtr other = newParameter("X");
        // Only this side gets the coarse tolerance. The other keeps 1e-6, under which the
        // quotients are about 1040000 and 960000, so the two directions of the comparison
        // disagree.
        coarse->setTolerance(0.1);
        coarse->setValue(1.04f);
        other->setValue(0.96f);
        EXPECT_TRUE(coarse->isEqual(*other)); // 10.4 and 9.6 both round to 10
        EXPECT_FALSE(other->isEqual(*coarse)); // the caller's tolerance decides
    }

    TEST(VLBaseParameterTest, EqualityByType)
    {
        // Generic arguments let the static type pick the setValue overload, so the same helper
        // covers each type. Component pointers need a cast to SysComponent* at the call to reach
        // the right one.
        auto pair = [](auto a, auto b, const char* nameB = "X") {
            ParameterPtr pa = newParameter("X");
            ParameterPtr pb = newParameter(nameB);
            pa->setValue(a);
            pb->setValue(b);
            return pa->isEqual(*pb);
        };
        using U4 = TRgbQuad<unsigned int>;
        using D4 = TRgbQuad<double>;
        // The fourth channel takes no part in the comparison of colours, neither here (4 against
        // 200) nor for real colours below (0 against 1). Real channels do use the tolerance:
        // 0.5000001 gives 500000.1 and rounds to 500000 like 0.5.
        EXPECT_TRUE(pair(U4 { 1, 2, 3, 4 }, U4 { 1, 2, 3, 200 }));
        EXPECT_FALSE(pair(U4 { 1, 2, 3, 4 }, U4 { 1, 2, 4, 4 }));
        EXPECT_TRUE(pair(D4 { 0.5, 0.5, 0.5, 0 }, D4 { 0.5000001, 0.5, 0.5, 1 }));
        EXPECT_FALSE(pair(D4 { 0.5, 0.5, 0.5, 0 }, D4 { 0.5, 0.5, 0.501, 0 }));
        EXPECT_TRUE(pair("Hello", "hELLO"));
        EXPECT_FALSE(pair("Hello", ""));
        EXPECT_TRUE(pair("", ""));
        EXPECT_FALSE(pair(3, 3, "x")); // names compare case-sensitively
        EXPECT_FALSE(pair(3, 3.0));
        EXPECT_TRUE(pair(VLS_RPOINT { 0.1, 0.2 }, VLS_RPOINT { 0.1, 0.2 }));
        // Real points are compared more strictly than single reals: 0.2 and 0.2000001 would both
        // round to 200000 steps of 1e-6, yet the points differ.
        EXPECT_FALSE(pair(VLS_RPOINT { 0.1, 0.2 }, VLS_RPOINT { 0.1, 0.2000001 }));
        EXPECT_TRUE(pair(VLS_RECT { 1, 2, 3, 4 }, VLS_RECT { 1, 2, 3, 4 }));
        EXPECT_FALSE(pair(VLS_RECT { 1, 2, 3, 4 }, VLS_RECT { 1, 2, 3, 5 }));
        EXPECT_FALSE(pair(true, false));

        RefComponent ref;
        RefComponent another;
        // References are equal only if they point to the same object; two separate components of
        // one class are not.
        EXPECT_TRUE(pair(static_cast<SysComponent*>(&ref), static_cast<SysComponent*>(&ref)));
        EXPECT_FALSE(pair(static_cast<SysComponent*>(&ref), static_cast<SysComponent*>(&another)));

        ParameterPtr inner(VL_MakeParameter(1));
        inner->setName("Inner");
        ParameterPtr owner = newParameter("Owner");
        owner->setValue(static_cast<SysComponent*>(inner));
        // The default is set as well because clone returns null unless both slots are filled.
        owner->setValue(static_cast<SysComponent*>(inner), true);
        ParameterPtr twin(owner->clone());
        ASSERT_FALSE(twin.isNull());
        EXPECT_FALSE(owner->isEqual(*owner)); // owned components never compare equal
        EXPECT_FALSE(owner->isEqual(*twin));
    }

    // ---- clone, copy, defaults -------------------------------------------------------------

    TEST(VLBaseParameterTest, CloneCopiesNameToleranceValueAndDefault)
    {
        ParameterPtr p = newParameter("Label");
        p->setId(12);
        p->setTolerance(0.5);
        p->setValue("current");
        p->setValue("initial", true);
        ParameterPtr twin(p->clone());
        ASSERT_FALSE(twin.isNull());
        EXPECT_STREQ(twin->getName(), "Label");
        EXPECT_EQ(twin->getId(), -1);
        const char* value = nullptr;
        const char* def = nullptr;
        const char* original = nullptr;
        twin->getValue(value);
        twin->getValue(def, true);
        p->getValue(original);
        EXPECT_STREQ(value, "current");
        EXPECT_STREQ(def, "initial");
        EXPECT_NE(value, original); // its own copy

        ParameterPtr reals = newParameter("R");
        reals->setTolerance(0.5);
        reals->setValue(1.2);
        reals->setValue(1.0, true);
        ParameterPtr realTwin(reals->clone());
        // Keeps the usual tolerance of 1e-6, which does not matter since the clone is the one
        // asked. Had the clone lost its 0.5, then 1.2 and 1.1 would count as different.
        ParameterPtr probe = newParameter("R");
        probe->setValue(1.1);
        EXPECT_TRUE(realTwin->isEqual(*probe)); // 2.4 and 2.2 both round to 2 with 0.5

        ParameterPtr noDefault = newParameter("N");
        noDefault->setValue(1);
        EXPECT_EQ(noDefault->clone(), nullptr);
        ParameterPtr noValue = newParameter("N");
        noValue->setValue(1, true);
        EXPECT_EQ(noValue->clone(), nullptr);
    }

    TEST(VLBaseParameterTest, CopyTakesEverythingButTheId)
    {
        // The source holds a point as value and a string as default, so the copy has to treat each
        // slot by its own type. The target starts with another name, id and type to show which of
        // them are replaced.
        ParameterPtr source = newParameter("Speed");
        source->setTolerance(0.25);
        source->setValue(VLS_POINT { 3, 4 });
        source->setValue("fallback", true);
        ParameterPtr target = newParameter("Other");
        target->setId(9);
        target->setValue(1);
        // copy returns the target itself, not a new object.
        EXPECT_EQ(&target->copy(*source), static_cast<Parameter*>(target));
        EXPECT_STREQ(target->getName(), "Speed");
        EXPECT_EQ(target->getId(), 9);
        EXPECT_EQ(target->getType(), VLPT_POINT);
        EXPECT_EQ(textOf(*target).text, "Speed = (3,4)");
        const char* def = nullptr;
        const char* sourceDef = nullptr;
        target->getValue(def, true);
        source->getValue(sourceDef, true);
        EXPECT_STREQ(def, "fallback");
        EXPECT_NE(def, sourceDef);

        target->copy(*target); // copying itself keeps everything
        EXPECT_EQ(textOf(*target).text, "Speed = (3,4)");
    }

    // The default replaces the value only if both have the same type; otherwise nothing happens,
    // so an int of 4 is not turned into the double 2.0.
    TEST(VLBaseParameterTest, ResetToDefaultNeedsTheSameType)
    {
        ParameterPtr mixed = newParameter("M");
        mixed->setValue(4);
        mixed->setValue(2.0, true);
        mixed->resetToDefault();
        int i = 0;
        mixed->getValue(i);
        EXPECT_EQ(i, 4);

        ParameterPtr text = newParameter("T");
        text->setValue("now");
        text->setValue("default", true);
        text->resetToDefault();
        // Changes the default after the reset. The value must still read "default", which shows
        // that the reset copied the text and does not share the buffer of the default slot.
        text->setValue("changed", true);
        const char* s = nullptr;
        text->getValue(s);
        EXPECT_STREQ(s, "default");
    }

    TEST(VLBaseParameterTest, MakeParameterSetsValueAndDefault)
    {
        struct Case {
            const char* label;
            // Builds the parameter when the case runs; the loop takes ownership of the returned
            // pointer.
            std::function<Parameter*()> make;
            VLE_PARAMETER_TYPE type;
            const char* value;
            const char* def;
        };
        const Case cases[] = {
            { "int", [] { return VL_MakeParameter(3, 1); }, VLPT_INT, "P = 3", "P = 1" },
            { "double", [] { return VL_MakeParameter(2.0); }, VLPT_DOUBLE, "P = 2", "P = 2" },
            { "bool", [] { return VL_MakeParameter(true, false); }, VLPT_BOOL, "P = 1", "P = 0" },
            { "colour",
                [] {
                    // The two-argument TRgba form spreads its first number over three channels and
                    // uses the second as the fourth, so (7, 255) appears as (7,7,7,255).
                    return VL_MakeParameter(
                        TRgba<unsigned int>(255, 179, 2, 255), TRgba<unsigned int>(7, 255));
                },
                VLPT_COLOR, "P = (255,179,2,255)", "P = (7,7,7,255)" },
            { "real colour",
                [] {
                    return VL_MakeParameter(TRgbQuad<double> { 1, 0, 0.5, 1 });
                },
                VLPT_RCOLOR, "P = (1,0,0.5,1)", "P = (1,0,0.5,1)" },
            { "real point",
                [] {
                    return VL_MakeParameter(VLS_RPOINT { 0.5, 2 }, VLS_RPOINT {});
                },
                VLPT_RPOINT, "P = (0.5,2)", "P = (0,0)" },
        };
        // The default is checked through resetToDefault, because toString shows only the value.
        // Where a row passes a single argument, it serves as value and default alike. The name has
        // to be set first, since these parameters come without one and would have no text form.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.label);
            ParameterPtr p(c.make());
            ASSERT_FALSE(p.isNull());
            EXPECT_STREQ(p->getName(), "");
            EXPECT_EQ(p->getType(), c.type);
            p->setName("P");
            EXPECT_EQ(textOf(*p).text, c.value);
            p->resetToDefault();
            EXPECT_EQ(textOf(*p).text, c.def);
        }
    }

    TEST(VLBaseParameterTest, AGivenBackParameterComesBackNew)
    {
        // Held as a raw pointer because the test returns it by hand below. After that, p serves
        // only as an address to compare with.
        Parameter* p = VL_CreateParameter();
        ASSERT_NE(p, nullptr);
        p->setName("Old");
        p->setId(4);
        p->setTolerance(10.0);
        p->setValue(1.0);
        p->setValue("x", true);
        VL_DisposeComponent(p);

        // Must directly follow the disposal: another parameter created in between would take the
        // returned object, and the address check would fail.
        ParameterPtr again = newParameter();
        ASSERT_EQ(static_cast<Parameter*>(again), p); // the pool hands out the last returned
        EXPECT_STREQ(again->getName(), "");
        EXPECT_EQ(again->getType(), VLPT_NONE);
        EXPECT_EQ(again->getId(), -1);
        const char* s = nullptr;
        again->getValue(s, true);
        EXPECT_EQ(s, nullptr);
        again->setName("X");
        // The quotients by 1e-6 are 1000000.4 and 1000000.6, which round apart. With the old
        // tolerance of 10 both would be about 0.1, round to 0 and compare equal.
        again->setValue(1.0000004);
        ParameterPtr other = newParameter("X");
        other->setValue(1.0000006);
        EXPECT_FALSE(again->isEqual(*other)); // the tolerance is 1e-6 again
    }

} // namespace
} // namespace VL
