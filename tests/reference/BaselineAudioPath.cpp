/*
 * Computes the equaliser's block routine with its own filter states and ramps, reading only the
 * settings from a Processor. process() sets the ramp targets once per block, then cuts the block
 * into chunks of at most 16 samples that end on redesign boundaries. Each chunk passes through the
 * bands in series, every band rewriting the wet signal, while the dry input is kept for gain match
 * and bypass. The last stage mixes both and writes the output. prepareToPlay() has to come first,
 * because it sets the sample rate and the ramp lengths.
 */
#include "BaselineAudioPath.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace tamlobaseline
{
using namespace orvektamlo;

namespace
{
constexpr double sampleLimit = 1.0e6;
constexpr double sqrtHalf = 0.7071067811865476;
// In samples; also the capacity of a Chunk, since a chunk never crosses a redesign boundary.
constexpr int redesignInterval = 16;
constexpr double divergenceLimit = 1.0e12;
constexpr double flushLimit = 1.0e-30;

// Written as a negated comparison so that NaN counts as diverged: every comparison with NaN is
// false, and a plain "greater than" would let it through.
bool diverged (double v) noexcept { return ! (std::abs (v) <= divergenceLimit); }
// Brings a decaying state to exact zero instead of letting it shrink into denormal numbers.
double flushed (double v) noexcept { return std::abs (v) < flushLimit ? 0.0 : v; }

double sanitisedSample (double v) noexcept
{
    // NaN and infinities become silence, while finite values are clamped: 5.0e6 becomes 1.0e6.
    return std::isfinite (v) ? juce::jlimit (-sampleLimit, sampleLimit, v) : 0.0;
}

double outputGainFactor (float raw) noexcept
{
    // Limited to 18 dB either way, with 0 dB for a value that is not finite. 6 dB gives a factor
    // of about 1.995.
    const double o = std::isfinite (raw) ? juce::jlimit (-18.0, 18.0, (double) raw) : 0.0;
    return std::pow (10.0, o / 20.0);
}

// Frequency glides on a logarithmic scale, so halfway from 100 to 400 Hz is 200 Hz. The logarithm
// is taken in single precision and then widened; a double logarithm would change the output's last
// bits.
double logFrequency (float hz) noexcept { return (double) std::log (hz); }

// ---- The band filter's per-sample arithmetic.

double runOnePole (BandFilter& f, double x, int ch) noexcept
{
    auto& st = f.onePoleState[ch];
    // From a zero state, x = 1 and a coefficient of 0.25 give v = 0.25, a lowpass output of 0.25,
    // a highpass output of 0.75 and a next state of 0.5.
    const double v = (x - st) * f.onePoleCoefficient;
    const double low = v + st;
    const double next = low + v;
    if (diverged (next))
    {
        // A state that has blown up would spoil every later sample, so it restarts from zero and
        // this sample is silent.
        st = 0.0;
        return 0.0;
    }
    st = flushed (next);
    return f.onePoleHighpass ? x - low : low;
}

// The optional one-pole comes first, then the sections in series, each fed with the output of the
// one before.
double processSample (BandFilter& f, double x, int ch) noexcept
{
    if (f.hasOnePole)
        x = runOnePole (f, x, ch);

    for (int i = 0; i < f.numSections; ++i)
    {
        const auto& c = f.sections[i];
        auto& st = f.state[ch][i];
        // ic1 and ic2 are the section's two memories. bp and lp are computed from them and the
        // input, and m0, m1 and m2 mix input, bp and lp into the response: weights of 0, 0, 1
        // would give lp alone.
        const double d = x - st.ic2;
        const double bp = c.a1 * st.ic1 + c.a2 * d;
        const double lp = st.ic2 + c.a2 * st.ic1 + c.a3 * d;
        const double ic1 = 2.0 * bp - st.ic1;
        const double ic2 = 2.0 * lp - st.ic2;
        // Either state going bad clears both, and the next section gets zero as its input.
        if (diverged (ic1) | diverged (ic2))
        {
            st = {};
            x = 0.0;
        }
        else
        {
            st.ic1 = flushed (ic1);
            st.ic2 = flushed (ic2);
            x = c.m0 * x + c.m1 * bp + c.m2 * lp;
        }
    }
    return x;
}

// The same arithmetic as one section in processSample(), in the same order of operations, for two
// channels at once: left in the low lane, right in the high one. A change to one has to be made in
// the other.
__m128d runSectionStereo (const SvfSection& c, __m128d x, __m128d& ic1, __m128d& ic2) noexcept
{
    // Clears the sign bit, which gives the absolute value.
    const __m128d absMask = _mm_castsi128_pd (_mm_set1_epi64x (0x7fffffffffffffffLL));
    const __m128d limit = _mm_set1_pd (divergenceLimit);
    const __m128d tiny = _mm_set1_pd (flushLimit);
    const __m128d two = _mm_set1_pd (2.0);
    const __m128d a1 = _mm_set1_pd (c.a1), a2 = _mm_set1_pd (c.a2), a3 = _mm_set1_pd (c.a3);

    const __m128d d = _mm_sub_pd (x, ic2);
    const __m128d bp = _mm_add_pd (_mm_mul_pd (a1, ic1), _mm_mul_pd (a2, d));
    const __m128d lp = _mm_add_pd (_mm_add_pd (ic2, _mm_mul_pd (a2, ic1)), _mm_mul_pd (a3, d));
    const __m128d n1 = _mm_sub_pd (_mm_mul_pd (two, bp), ic1);
    const __m128d n2 = _mm_sub_pd (_mm_mul_pd (two, lp), ic2);

    const __m128d abs1 = _mm_and_pd (n1, absMask), abs2 = _mm_and_pd (n2, absMask);
    // All ones in a lane whose new states are both within the limit, zero otherwise. The
    // comparison is false for NaN, and one channel diverging leaves the other alone.
    const __m128d ok = _mm_and_pd (_mm_cmple_pd (abs1, limit), _mm_cmple_pd (abs2, limit));
    // Masking replaces the branches: a state becomes zero if its lane diverged or if it is below
    // the flush limit.
    ic1 = _mm_and_pd (n1, _mm_and_pd (ok, _mm_cmpnlt_pd (abs1, tiny)));
    ic2 = _mm_and_pd (n2, _mm_and_pd (ok, _mm_cmpnlt_pd (abs2, tiny)));

    const __m128d y = _mm_add_pd (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (c.m0), x), _mm_mul_pd (_mm_set1_pd (c.m1), bp)),
                                  _mm_mul_pd (_mm_set1_pd (c.m2), lp));
    return _mm_and_pd (y, ok);
}

void loadStereoState (const BandFilter& f, int i, __m128d& ic1, __m128d& ic2) noexcept
{
    // _mm_set_pd takes the high lane first, hence channel 1 before channel 0.
    ic1 = _mm_set_pd (f.state[1][i].ic1, f.state[0][i].ic1);
    ic2 = _mm_set_pd (f.state[1][i].ic2, f.state[0][i].ic2);
}

void storeStereoState (BandFilter& f, int i, __m128d ic1, __m128d ic2) noexcept
{
    _mm_storel_pd (&f.state[0][i].ic1, ic1);
    _mm_storeh_pd (&f.state[1][i].ic1, ic1);
    _mm_storel_pd (&f.state[0][i].ic2, ic2);
    _mm_storeh_pd (&f.state[1][i].ic2, ic2);
}

// Loads and stores the states around every sample, so it can be mixed freely with the other
// per-sample functions.
void processStereoSample (BandFilter& f, double& left, double& right) noexcept
{
    if (f.hasOnePole)
    {
        left = runOnePole (f, left, 0);
        right = runOnePole (f, right, 1);
    }

    __m128d x = _mm_set_pd (right, left);
    for (int i = 0; i < f.numSections; ++i)
    {
        __m128d ic1, ic2;
        loadStereoState (f, i, ic1, ic2);
        x = runSectionStereo (f.sections[i], x, ic1, ic2);
        storeStereoState (f, i, ic1, ic2);
    }
    _mm_storel_pd (&left, x);
    _mm_storeh_pd (&right, x);
}

// Keeps the section states in local variables for the whole run and writes them back once at the
// end; until then the states in f are out of date. The section count is a template argument so
// that the inner loop has a fixed length.
template <int numSections>
void runStereoRun (BandFilter& f, const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
    constexpr auto count = (std::size_t) numSections;
    __m128d ic1[count], ic2[count];
    for (int i = 0; i < numSections; ++i)
        loadStereoState (f, i, ic1[i], ic2[i]);

    for (int j = 0; j < n; ++j)
    {
        double l = inL[j], r = inR[j];
        // The one-pole stays scalar and updates its state in f directly.
        if (f.hasOnePole)
        {
            l = runOnePole (f, l, 0);
            r = runOnePole (f, r, 1);
        }
        __m128d x = _mm_set_pd (r, l);
        for (int i = 0; i < numSections; ++i)
            x = runSectionStereo (f.sections[i], x, ic1[i], ic2[i]);
        _mm_storel_pd (outL + j, x);
        _mm_storeh_pd (outR + j, x);
    }

    for (int i = 0; i < numSections; ++i)
        storeStereoState (f, i, ic1[i], ic2[i]);
}

void processStereoRun (BandFilter& f, const double* inL, const double* inR, double* outL, double* outR, int n) noexcept
{
    switch (f.numSections)
    {
        case 1: runStereoRun<1> (f, inL, inR, outL, outR, n); break;
        case 2: runStereoRun<2> (f, inL, inR, outL, outR, n); break;
        case 3: runStereoRun<3> (f, inL, inR, outL, outR, n); break;
        default: runStereoRun<4> (f, inL, inR, outL, outR, n); break;
    }
}

void clearState (BandFilter& f) noexcept
{
    for (auto& channelState : f.state)
        for (auto& s : channelState)
            s = {};
    f.onePoleState[0] = f.onePoleState[1] = 0.0;
}

struct Pair
{
    double l, r;
};

// Gives one band's output for one sample, according to the band's channel mode.
Pair route (BandFilter& f, Pair x, bool mono) noexcept
{
    if (mono)
    {
        // A mono signal has no side part, so a side band passes it unchanged; the other modes
        // filter it as channel 0.
        if (f.channel == side)
            return x;
        return { processSample (f, x.l, 0), 0.0 };
    }

    if (f.channel == stereo)
    {
        processStereoSample (f, x.l, x.r);
        return x;
    }

    // Only the change the filter makes to mid or side is added back, which leaves the other part
    // as it was. With left 1, right 0 and a mid filter that halves, u is 0.7071, d is -0.25 and
    // the result is 0.75 and -0.25: the difference is still 1.
    const double u = (f.channel == mid ? x.l + x.r : x.l - x.r) * sqrtHalf;
    const double d = (processSample (f, u, 0) - u) * sqrtHalf;
    return f.channel == mid ? Pair { x.l + d, x.r + d } : Pair { x.l + d, x.r - d };
}
} // namespace

// ---- The block routine.

BaselineAudioPath::BaselineAudioPath (const Processor& p)
    : source (p),
      outputRaw (p.parameters.getRawParameterValue ("output")),
      bypassRaw (p.parameters.getRawParameterValue ("bypass")),
      analyzerRaw (p.parameters.getRawParameterValue ("analyzer")),
      gainMatchRaw (p.parameters.getRawParameterValue ("gainMatch"))
{
}

void BaselineAudioPath::prepareToPlay (double sampleRate)
{
    fs = sampleRate;
    // Ramp lengths in samples: at 48 kHz 720 for frequency, gain, Q and output gain, and 480 for
    // the on/off, crossfade and bypass ramps.
    const int longLength = (int) std::floor (0.015 * sampleRate);
    const int shortLength = (int) std::floor (0.01 * sampleRate);

    for (auto& st : bandStates)
    {
        st.logFrequencyRamp.reset (longLength);
        st.gainRamp.reset (longLength);
        st.qRamp.reset (longLength);
        st.enabledRamp.reset (shortLength);
        st.crossfadeRamp.reset (shortLength);
    }
    outputGainRamp.reset (longLength);
    wetRamp.reset (shortLength);

    // Per-sample decay factors for time constants of 0.8 and 1.2 seconds; at 48 kHz the first is
    // exp(-1/38400).
    gainMatchPowerCoefficient = std::exp (-1.0 / (0.8 * sampleRate));
    gainMatchGainCoefficient = std::exp (-1.0 / (1.2 * sampleRate));
    reset();
}

void BaselineAudioPath::reset()
{
    for (auto& st : bandStates)
    {
        clearState (st.current);
        clearState (st.previous);
        // Makes the next block jump to the settings it finds instead of gliding there from old
        // ones.
        st.needsInit = true;
        st.needsRedesign = true;
    }

    redesignCounter = 0;
    gainMatchInputPower = gainMatchOutputPower = 0.0;
    gainMatchGain = gainMatchTarget = 1.0;
    gainMatchCounter = 0;

    // Both ramps start at rest on the current parameters, so playback does not begin with a fade.
    outputGainRamp.setCurrentAndTargetValue (outputGainFactor (outputRaw->load()));
    wetRamp.setCurrentAndTargetValue (bypassRaw->load() > 0.5f ? 0.0 : 1.0);
}

void BaselineAudioPath::startBlockForBand (BandState& st, int band) noexcept
{
    auto s = source.getBandSettings (band);

    if (st.needsInit)
    {
        st.logFrequencyRamp.setCurrentAndTargetValue (logFrequency (s.hz));
        st.gainRamp.setCurrentAndTargetValue (s.gain);
        st.qRamp.setCurrentAndTargetValue (s.q);
        st.enabledRamp.setCurrentAndTargetValue (s.enabled ? 1.0 : 0.0);
        // At 1.0 only the current filter is heard; the previous one plays no part until a change.
        st.crossfadeRamp.setCurrentAndTargetValue (1.0);
        st.current.design (s, fs);
        st.needsInit = false;
    }
    else
    {
        // Type, channel and slope are held until a running crossfade ends, because a second change
        // would replace the fading filter halfway and make a jump. lastSeen keeps the old values,
        // so the first block after the fade notices the waiting change.
        if (st.crossfadeRamp.isSmoothing())
        {
            s.type = st.lastSeen.type;
            s.channel = st.lastSeen.channel;
            s.slope = st.lastSeen.slope;
        }

        // The slope counts only for cut types; changing it on another type starts no crossfade.
        const bool changed = s.type != st.lastSeen.type || s.channel != st.lastSeen.channel
                          || (isCutType (s.type) && s.slope != st.lastSeen.slope);
        if (changed)
        {
            // The copy takes the filter's state along, so the outgoing sound continues without a
            // break. It has to be made before the current filter is cleared and designed anew.
            st.previous = st.current;
            clearState (st.current);
            st.current.design (s, fs);
            // The design above uses the target settings; this flag has the next due chunk repeat
            // it with the values the ramps have reached.
            st.needsRedesign = true;
            // Jumps to 0 first, so the fade runs from the previous filter alone to the new one
            // alone.
            st.crossfadeRamp.setCurrentAndTargetValue (0.0);
            st.crossfadeRamp.setTargetValue (1.0);
        }
    }

    st.lastSeen = s;
    st.logFrequencyRamp.setTargetValue (logFrequency (s.hz));
    st.gainRamp.setTargetValue (s.gain);
    st.qRamp.setTargetValue (s.q);
    st.enabledRamp.setTargetValue (s.enabled ? 1.0 : 0.0);
}

void BaselineAudioPath::redesignIfMoved (BandState& st, double lf, double gain, double q) noexcept
{
    // The exponential is computed only when the ramp has moved; otherwise the last frequency is
    // used again.
    float hz = st.cachedFrequency;
    if (st.needsRedesign || lf != st.lastLogFrequency)
    {
        hz = (float) std::exp (lf);
        st.cachedFrequency = hz;
        st.lastLogFrequency = lf;
    }

    auto s = st.lastSeen;
    s.hz = hz;
    s.gain = (float) gain;
    s.q = (float) q;

    // Compares the values after rounding to float, so a ramp step too small to change the float
    // costs no redesign. Type, channel and slope need no test here, because their change sets
    // needsRedesign.
    if (st.needsRedesign || s.hz != st.lastDesigned.hz || s.gain != st.lastDesigned.gain || s.q != st.lastDesigned.q)
    {
        st.current.design (s, fs);
        st.lastDesigned = s;
        st.needsRedesign = false;
    }
}

double BaselineAudioPath::gainMatchFactor (double L, double R, double xL, double xR, bool mono, bool on) noexcept
{
    // Off and settled, so there is nothing to measure. The exact comparison can succeed because
    // the branch for switching off sets the gain to exactly 1.0 once it is close.
    if (! on && gainMatchGain == 1.0)
        return 1.0;

    const double inPower = mono ? L * L : (L * L + R * R) * 0.5;
    const double outPower = mono ? xL * xL : (xL * xL + xR * xR) * 0.5;
    const double a = gainMatchPowerCoefficient;
    // Running averages of the power before and after the bands; each sample moves them a small
    // step towards the new value.
    gainMatchInputPower = a * gainMatchInputPower + (1.0 - a) * inPower;
    gainMatchOutputPower = a * gainMatchOutputPower + (1.0 - a) * outPower;

    const double b = gainMatchGainCoefficient;
    if (on)
    {
        // Renewed once in 16 samples. The lower bounds keep near silence from driving the ratio,
        // and the last target then stands. An input power of 0.02 against 0.01 gives a gain of
        // about 1.414; the limits are 0.5 and 2.
        if (gainMatchCounter == 1 && gainMatchInputPower > 1.0e-8 && gainMatchOutputPower > 1.0e-10)
            gainMatchTarget = juce::jlimit (0.5, 2.0, std::sqrt (gainMatchInputPower / gainMatchOutputPower));
        gainMatchGain = b * gainMatchGain + (1.0 - b) * gainMatchTarget;
    }
    else
    {
        gainMatchTarget = 1.0;
        // Glides back to 1 after being switched off. Clearing the powers once it arrives makes the
        // next use measure afresh.
        gainMatchGain = b * gainMatchGain + (1.0 - b);
        if (std::abs (gainMatchGain - 1.0) <= 1.0e-7)
        {
            gainMatchGain = 1.0;
            gainMatchInputPower = gainMatchOutputPower = 0.0;
        }
    }
    return gainMatchGain;
}

// Work space for one chunk. dry stays as read and wet is each band's input and then its result. y
// holds the band's filtered signal, and onShare and fade its weights per sample.
struct BaselineAudioPath::Chunk
{
    static constexpr int capacity = redesignInterval;
    double dryL[capacity], dryR[capacity], wetL[capacity], wetR[capacity];
    double yL[capacity], yR[capacity], onShare[capacity], fade[capacity];
    int length = 0;
    bool mono = false;
};

void BaselineAudioPath::runBandOverChunk (BandState& st, Chunk& c, bool redesignDue) noexcept
{
    const int len = c.length;
    // The values at the chunk's first sample are the ones a due redesign uses.
    const double lf = st.logFrequencyRamp.getNextValue();
    const double gain = st.gainRamp.getNextValue();
    const double q = st.qRamp.getNextValue();
    if (redesignDue)
        redesignIfMoved (st, lf, gain, q);

    for (auto* ramp : { &st.logFrequencyRamp, &st.gainRamp, &st.qRamp })
    {
        if (ramp->isSmoothing())
        {
            // Advances the ramp by the remaining len - 1 samples, so a glide takes the same time
            // however the blocks are cut. Single steps add up the same rounding as a per-sample
            // loop.
            auto local = *ramp;
            for (int j = 1; j < len; ++j)
                local.getNextValue();
            *ramp = local;
        }
    }

    bool fading = false;
    if (st.enabledRamp.isSmoothing() || st.crossfadeRamp.isSmoothing())
    {
        for (int j = 0; j < len; ++j)
        {
            c.onShare[j] = st.enabledRamp.getNextValue();
            c.fade[j] = st.crossfadeRamp.getNextValue();
            fading = fading || c.fade[j] < 1.0;
        }
    }
    else
    {
        // Both ramps are at rest, so one value holds for the whole chunk.
        const double on = st.enabledRamp.getNextValue(), h = st.crossfadeRamp.getNextValue();
        std::fill (c.onShare, c.onShare + len, on);
        std::fill (c.fade, c.fade + len, h);
        fading = h < 1.0;
    }

    // Only stereo bands can use the run with both channels side by side; mono input and mid or
    // side bands go sample by sample.
    if (! c.mono && st.current.channel == stereo)
    {
        processStereoRun (st.current, c.wetL, c.wetR, c.yL, c.yR, len);
    }
    else
    {
        for (int j = 0; j < len; ++j)
        {
            const Pair y = route (st.current, { c.wetL[j], c.wetR[j] }, c.mono);
            c.yL[j] = y.l;
            c.yR[j] = y.r;
        }
    }

    if (fading)
    {
        for (int j = 0; j < len; ++j)
        {
            const double h = c.fade[j];
            if (h < 1.0)
            {
                // Reads wet, which still holds the band's input because the new filter wrote to y.
                // With h = 0.25 the result is three quarters previous and one quarter new.
                const Pair p = route (st.previous, { c.wetL[j], c.wetR[j] }, c.mono);
                c.yL[j] = (1.0 - h) * p.l + h * c.yL[j];
                c.yR[j] = (1.0 - h) * p.r + h * c.yR[j];
            }
        }
    }

    for (int j = 0; j < len; ++j)
    {
        // A band that is off has still been filtered, so its states are up to date when it fades
        // in. Writing to wet hands the result to the next band, so this has to come last.
        const double on = c.onShare[j];
        c.wetL[j] = (1.0 - on) * c.wetL[j] + on * c.yL[j];
        c.wetR[j] = (1.0 - on) * c.wetR[j] + on * c.yR[j];
    }
}

void BaselineAudioPath::writeChunkOutput (const Chunk& c, float* left, float* right, bool gainMatchOn, bool push) noexcept
{
    for (int j = 0; j < c.length; ++j)
    {
        const double L = c.dryL[j], R = c.dryR[j];
        const double gO = outputGainRamp.getNextValue();
        const double w = wetRamp.getNextValue();
        // Measured before the output gain is applied, so gain match does not cancel the user's
        // output setting.
        const double e = gainMatchFactor (L, R, c.wetL[j], c.wetR[j], c.mono, gainMatchOn);

        // w is 1 in normal use and 0 in bypass, where only the dry input remains.
        const double outL = L * (1.0 - w) + c.wetL[j] * gO * e * w;
        const double outR = R * (1.0 - w) + c.wetR[j] * gO * e * w;
        gainMatchCounter = (gainMatchCounter + 1) % 16;

        left[j] = (float) sanitisedSample (outL);
        if (! c.mono)
            right[j] = (float) sanitisedSample (outR);

        if (push)
        {
            AnalyzerFrame frame;
            // Takes the mixed output before sanitising; mono fills both slots with the same value.
            frame.values[2] = (float) outL;
            frame.values[3] = (float) (c.mono ? outL : outR);
            analyzerFifo.push (frame);
        }
    }
}

void BaselineAudioPath::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int nch = buffer.getNumChannels();
    if (nch < 1)
        return;

    const bool push = analyzerActive && analyzerRaw->load() > 0.5f;
    const bool gainMatchOn = gainMatchRaw->load() > 0.5f;

    for (int b = 0; b < numBands; ++b)
        startBlockForBand (bandStates[b], b);

    outputGainRamp.setTargetValue (outputGainFactor (outputRaw->load()));
    // The host's flag and the parameter each bypass on their own. The bands keep running
    // meanwhile, so coming back does not start from cold filters.
    wetRamp.setTargetValue (bypassed || bypassRaw->load() > 0.5f ? 0.0 : 1.0);

    Chunk c;
    c.mono = nch < 2;
    float* left = buffer.getWritePointer (0);
    float* right = c.mono ? nullptr : buffer.getWritePointer (1);
    const int n = buffer.getNumSamples();

    for (int start = 0; start < n; start += c.length)
    {
        // Ends at the next redesign boundary or at the end of the block. From counter 0, 100
        // samples give six chunks of 16 and one of 4, and the next block starts with up to 12.
        // Redesigns thus stay 16 samples apart whatever the host's block size.
        c.length = std::min (redesignInterval - redesignCounter, n - start);
        const bool redesignDue = redesignCounter == 0;

        for (int j = 0; j < c.length; ++j)
        {
            // Cleaned before the bands see it, so a NaN from the host does not enter the filter
            // states.
            c.dryL[j] = c.wetL[j] = sanitisedSample ((double) left[start + j]);
            c.dryR[j] = c.wetR[j] = c.mono ? 0.0 : sanitisedSample ((double) right[start + j]);
        }

        for (auto& st : bandStates)
            runBandOverChunk (st, c, redesignDue);

        redesignCounter = (redesignCounter + c.length) % redesignInterval;
        writeChunkOutput (c, left + start, c.mono ? nullptr : right + start, gainMatchOn, push);
    }
}
} // namespace tamlobaseline
