// Parameter values and texts as careless hosts send them: out of range or not numbers at all,
// points at offsets outside the block, IDs the plug-in never listed, text no keyboard types.
// What a host reads back must be a normalised value, and the instance must play on.
#include "RawHostFixture.h"

#include <limits>

using namespace Steinberg;
using tamlohost::RawInstance;

namespace
{
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

const struct
{
    const char* what;
    double value;
} hostileValues[] {
    { "NaN", notANumber }, { "+inf", inf }, { "-inf", -inf }, { "-1", -1.0 }, { "2", 2.0 },
    { "1e30", 1.0e30 }, { "-1e30", -1.0e30 }, { "a denormal", 1.0e-310 }, { "the largest double", 1.7e308 },
};

bool isNormalised (double v) { return std::isfinite (v) && v >= 0.0 && v <= 1.0; }

std::u16string repeated (char16_t c, size_t n) { return std::u16string (n, c); }

std::u16string ascii (const char* text)
{
    std::u16string s;
    for (; *text != 0; ++text)
        s += (char16_t) *text;
    return s;
}
} // namespace

class RawParameters : public RawHostTest
{
protected:
    // One case per hostile value.
    static std::vector<Case> forEveryValue (const std::string& prefix, const std::function<void (RawInstance&, double)>& run)
    {
        std::vector<Case> cases;
        // Each case holds its own copy of run and of the value, so it still works in runCases
        // after this call has returned.
        for (const auto& v : hostileValues)
            cases.push_back ({ prefix + v.what, [run, value = v.value] (RawInstance& p) { run (p, value); } });
        return cases;
    }
};

TEST_F (RawParameters, HostileValuesThroughTheAudioThread)
{
    auto cases = forEveryValue ("every parameter at ", [] (RawInstance& p, double value) {
        p.start (48000, 512);
        tamlohost::ParameterChanges changes;
        for (const auto id : p.parameterIds())
            changes.add (id, 0, value);
        // The changes go with the first block only; the seven after it play on with whatever was
        // taken from them. peakOf gives infinity for a sample that is not finite, so one test
        // covers the whole block.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE (std::isfinite (tamlohost::peakOf (p.process (512, i == 0 ? &changes : nullptr))));
    });
    cases.push_back ({ "points off the block, many to a queue, unknown IDs", [] (RawInstance& p) {
                          p.start (48000, 512);
                          tamlohost::ParameterChanges changes;
                          const auto ids = p.parameterIds();
                          for (size_t k = 0; k < ids.size(); ++k)
                          {
                              // Even i walk through all five offsets (i = 0, 2, 4, 6, 8 take
                              // entries 0, 2, 4, 1, 3). Odd i give i - 300, as i stays below 1200:
                              // from -299 at i = 1 to 699 at i = 999, so before, inside and past
                              // the 512 samples. The points are therefore not in time order
                              // either.
                              const int32 offsets[] { -1, std::numeric_limits<int32>::min(), 512, 513,
                                                      std::numeric_limits<int32>::max() };
                              for (int i = 0; i < 1000; ++i)
                                  changes.add (ids[k], i % 2 == 0 ? offsets[(size_t) i % 5] : i % 1200 - 300, (i % 11) / 10.0);
                          }
                          // An ID the plug-in does list is skipped, so that these points stay
                          // about unknown parameters.
                          for (const Vst::ParamID unknown : { 0u, 1u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu })
                              if (std::find (ids.begin(), ids.end(), unknown) == ids.end())
                                  changes.add (unknown, 0, 0.5);
                          // Pushed by hand, since add() comes with a point. Code that reads the
                          // last point as getPointCount() - 1 would ask for index -1 here.
                          changes.queues.push_back (std::make_unique<tamlohost::ValueQueue> (ids.front())); // no points
                          for (int i = 0; i < 8; ++i)
                              EXPECT_TRUE (std::isfinite (tamlohost::peakOf (p.process (512, i == 0 ? &changes : nullptr))));
                      } });
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}

TEST_F (RawParameters, HostileValuesThroughTheController)
{
    const auto cases = forEveryValue ("every parameter set to ", [] (RawInstance& p, double value) {
        p.start (48000, 512);
        // On the second pass each parameter is set when all the others have already been given the
        // hostile value.
        for (int pass = 0; pass < 2; ++pass)
            for (const auto id : p.parameterIds())
                p.controller->setParamNormalized (id, value);
        // The SDK keeps this ID for "no parameter" (kNoParamId), so no listed parameter should
        // answer to it.
        p.controller->setParamNormalized (0xFFFFFFFFu, value);
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE (std::isfinite (tamlohost::peakOf (p.process (512))));
    });
    runCases (cases, [&] (RawInstance& p, const char* what) { expectHealthy (p, what); });
}

TEST_F (RawParameters, TextsForEveryParameter)
{
    auto p = instance();
    ASSERT_TRUE (p->ok());
    // A letter and one character of two units: 0xD83D and 0xDCA5 together are U+1F4A5. The list
    // below also has halves of such pairs standing alone.
    std::u16string pair = u"x";
    pair += (char16_t) 0xD83D;
    pair += (char16_t) 0xDCA5;
    const std::u16string texts[] {
        u"", repeated (u'9', 10000), repeated (u'x', 10000), ascii ("1e99999999"), ascii ("-1e99999999"),
        ascii ("nan"), ascii ("inf"), ascii ("-inf"), ascii ("-2147483648"), ascii ("0x7fffffff"), ascii ("   "),
        std::u16string (1, (char16_t) 0xD800), std::u16string (1, (char16_t) 0xDFFF), ascii ("5") + (char16_t) 0xD83D,
        (char16_t) 0xDC00 + ascii ("5"), pair, std::u16string (1, (char16_t) 0xFFFF), ascii ("12 dB"), ascii ("Bell"),
    };
    tamlotest::Watchdog watchdog ("the parameter texts", caseSeconds);
    for (const auto id : p->parameterIds())
    {
        SCOPED_TRACE (id);
        for (const double value : { 0.0, 0.5, 1.0, notANumber, inf, -inf, -1.0, 2.0, 1.0e30 })
        {
            Vst::String128 text;
            // No unit is zero beforehand, so a terminator found below was written by the call. A
            // call that leaves the buffer untouched fails too, also for NaN and the values out of
            // range.
            std::fill (std::begin (text), std::end (text), (Vst::TChar) 0x7777);
            p->controller->getParamStringByValue (id, value, text);
            EXPECT_NE (std::find (std::begin (text), std::end (text), 0), std::end (text)) << "text for " << value << " unterminated";
        }
        for (const auto& t : texts)
        {
            // The call takes a pointer to non-const text, so it gets a copy and the list stays the
            // same for the next parameter.
            std::u16string copy = t;
            Vst::ParamValue value = 0.25;
            // Refusing a text is fine for any of them; only a value the controller says it has
            // read must be normalised.
            if (p->controller->getParamValueByString (id, (Vst::TChar*) copy.data(), value) == kResultTrue)
                EXPECT_TRUE (isNormalised (value)) << "text of " << t.size() << " units starting "
                                                   << (int) (t.empty() ? 0 : t[0]) << " reads " << value;
        }
    }
    expectHealthy (*p, "the parameter texts");
}
