#include "Processor.h"
#include "SpanParts.h"
#include "SimdPath.h"
#include "SpanRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvektamlo
{
namespace
{
constexpr double sqrtHalf = 0.7071067811865476;
constexpr int redesignInterval = BlockWorkspace::redesignInterval;
constexpr int spanCapacity = BlockWorkspace::spanCapacity;

double outputGainFactor (float raw) noexcept
{
    const double o = std::isfinite (raw) ? juce::jlimit (-18.0, 18.0, (double) raw) : 0.0;
    return std::pow (10.0, o / 20.0);
}

// The same, once per new value: a power per block adds up at small host blocks.
double outputGainFactor (float raw, OutputGainMemo& memo) noexcept
{
    if (! memo.valid || bitsOf (raw) != bitsOf (memo.raw))
    {
        memo.raw = raw;
        memo.factor = outputGainFactor (raw);
        memo.valid = true;
    }
    return memo.factor;
}

// ln of the frequency taken in single precision, as the ramps have always been fed.
double logFrequency (float hz) noexcept { return (double) std::log (hz); }

// The same, once per new target: a logarithm per band and block adds up at small host blocks.
double targetLogFrequency (BandState& st, float hz) noexcept
{
    if (! st.loggedValid || ! (hz == st.loggedHz))
    {
        st.loggedHz = hz;
        st.loggedLogFrequency = logFrequency (hz);
        st.loggedValid = true;
    }
    return st.loggedLogFrequency;
}
struct Pair
{
    double l, r;
};

// One band filter applied to the working pair by its channel mode.
Pair route (BandFilter& f, Pair x, bool mono) noexcept
{
    if (mono)
    {
        if (f.channel == side)
            return x;
        return { f.processSample (x.l, 0), 0.0 };
    }

    if (f.channel == stereo)
    {
        f.processStereoSample (x.l, x.r);
        return x;
    }

    const double u = (f.channel == mid ? x.l + x.r : x.l - x.r) * sqrtHalf;
    const double d = (f.processSample (u, 0) - u) * sqrtHalf;
    return f.channel == mid ? Pair { x.l + d, x.r + d } : Pair { x.l + d, x.r - d };
}
} // namespace

void Processor::reset()
{
    for (auto& st : bandStates)
    {
        st.current.clearState();
        st.previous.clearState();
        st.needsInit = true;
        st.needsRedesign = true;
    }

    redesignCounter = 0;
    gainMatchInputPower = gainMatchOutputPower = 0.0;
    gainMatchGain = gainMatchTarget = 1.0;
    gainMatchCounter = 0;

    outputGainRamp.setCurrentAndTargetValue (outputGainFactor (outputRaw->load()));
    wetRamp.setCurrentAndTargetValue (bypassRaw->load() > 0.5f ? 0.0 : 1.0);
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

// Compared value by value in registers: gathered into an array first, the wide loads of the array
// waited for its narrow stores.
bool Processor::bandUnmoved (const BandState& st, int band) const noexcept
{
    if (! st.rawSettled || st.needsInit)
        return false;
    const auto& p = bandParameters[band];
    const uint32_t moved = (bitsOf (p.enabled->load()) ^ st.rawSeen[0]) | (bitsOf (p.type->load()) ^ st.rawSeen[1])
                         | (bitsOf (p.channel->load()) ^ st.rawSeen[2]) | (bitsOf (p.hz->load()) ^ st.rawSeen[3])
                         | (bitsOf (p.gain->load()) ^ st.rawSeen[4]) | (bitsOf (p.q->load()) ^ st.rawSeen[5])
                         | (bitsOf (p.slope->load()) ^ st.rawSeen[6]);
    return moved == 0;
}

void Processor::startBlockForBand (BandState& st, int band, double fs) noexcept
{
    const auto raw = readRawBand (band);

    auto s = sanitisedBand (raw, band);
    const auto read = s;

    if (st.needsInit)
    {
        st.logFrequencyRamp.setCurrentAndTargetValue (logFrequency (s.hz));
        st.gainRamp.setCurrentAndTargetValue (s.gain);
        st.qRamp.setCurrentAndTargetValue (s.q);
        st.enabledRamp.setCurrentAndTargetValue (s.enabled ? 1.0 : 0.0);
        st.crossfadeRamp.setCurrentAndTargetValue (1.0);
        st.current.design (s, fs);
        st.needsInit = false;
    }
    else
    {
        // A type, channel or slope change waits until the running crossfade has ended.
        if (st.crossfadeRamp.isSmoothing())
        {
            s.type = st.lastSeen.type;
            s.channel = st.lastSeen.channel;
            s.slope = st.lastSeen.slope;
        }

        const bool changed = s.type != st.lastSeen.type || s.channel != st.lastSeen.channel
                          || (isCutType (s.type) && s.slope != st.lastSeen.slope);
        if (changed)
        {
            st.previous = st.current;
            st.current.clearState();
            st.current.design (s, fs);
            st.needsRedesign = true;
            st.crossfadeRamp.setCurrentAndTargetValue (0.0);
            st.crossfadeRamp.setTargetValue (1.0);
        }
    }

    // Written field by field: a wide copy of the settings, just stored field by field on their
    // way back from getBandSettings, would wait for those stores (once per band and block).
    auto& seen = st.lastSeen;
    seen.enabled = s.enabled;
    seen.type = s.type;
    seen.channel = s.channel;
    seen.hz = s.hz;
    seen.gain = s.gain;
    seen.q = s.q;
    seen.slope = s.slope;
    st.logFrequencyRamp.setTargetValue (targetLogFrequency (st, s.hz));
    st.gainRamp.setTargetValue (s.gain);
    st.qRamp.setTargetValue (s.q);
    st.enabledRamp.setTargetValue (s.enabled ? 1.0 : 0.0);

    for (int i = 0; i < numRawBandValues; ++i)
        st.rawSeen[i] = bitsOf (raw.values[i]);
    st.rawSettled = s.type == read.type && s.channel == read.channel && s.slope == read.slope;
}

double Processor::gainMatchFactor (double L, double R, double xL, double xR, bool mono, bool on) noexcept
{
    if (! on && gainMatchGain == 1.0)
        return 1.0;

    const double inPower = mono ? L * L : (L * L + R * R) * 0.5;
    const double outPower = mono ? xL * xL : (xL * xL + xR * xR) * 0.5;
    const double a = gainMatchPowerCoefficient;
    gainMatchInputPower = a * gainMatchInputPower + (1.0 - a) * inPower;
    gainMatchOutputPower = a * gainMatchOutputPower + (1.0 - a) * outPower;

    const double b = gainMatchGainCoefficient;
    if (on)
    {
        if (gainMatchCounter == 1 && gainMatchInputPower > 1.0e-8 && gainMatchOutputPower > 1.0e-10)
            gainMatchTarget = juce::jlimit (0.5, 2.0, std::sqrt (gainMatchInputPower / gainMatchOutputPower));

        gainMatchGain = b * gainMatchGain + (1.0 - b) * gainMatchTarget;
    }
    else
    {
        gainMatchTarget = 1.0;
        gainMatchGain = b * gainMatchGain + (1.0 - b);

        // Snap home so the smoothed powers start afresh when it is switched on again.
        if (std::abs (gainMatchGain - 1.0) <= 1.0e-7)
        {
            gainMatchGain = 1.0;
            gainMatchInputPower = gainMatchOutputPower = 0.0;
        }
    }

    return gainMatchGain;
}

// A stretch of samples between two redesign checks: the working pair (in the span) and the
// per-band scratch rows.
struct Processor::Chunk
{
    static constexpr int capacity = redesignInterval;
    double* wetL = nullptr;
    double* wetR = nullptr;
    double yL[capacity], yR[capacity], onShare[capacity], fade[capacity];
    int length = 0;
    bool mono = false;
};

namespace
{
// The frequency, gain and Q ramps' values on a chunk's first sample, where its redesign check falls.
struct ChunkControls
{
    double lf, gain, q;
};

// Takes the bands' first-sample values and steps their ramps over the rest of the chunk (no
// further check falls in it; a ramp at rest stays put). All the bands' ramps step side by side.
void stepControls (BandState* const* bands, int count, int len, ChunkControls* values) noexcept
{
    LinearRamp* ramps[3 * numBands];
    for (int b = 0; b < count; ++b)
    {
        auto& st = *bands[b];
        values[b] = { st.logFrequencyRamp.getNextValue(), st.gainRamp.getNextValue(), st.qRamp.getNextValue() };
        ramps[3 * b] = &st.logFrequencyRamp;
        ramps[3 * b + 1] = &st.gainRamp;
        ramps[3 * b + 2] = &st.qRamp;
    }
    LinearRamp::skipTogether (ramps, 3 * count, len - 1);
}
} // namespace

// The frequency, gain and Q ramps over one chunk, with the redesign check on its first sample.
// Returns whether the band was redesigned.
bool Processor::advanceBandControls (BandState& st, int len, bool redesignDue, double fs) noexcept
{
    BandState* band = &st;
    ChunkControls v;
    stepControls (&band, 1, len, &v);
    return redesignDue && redesignIfMoved (st, v.lf, v.gain, v.q, fs);
}

// One band over a whole chunk. Each band depends only on its own state and on the previous
// band's output for the same sample, so running the bands chunk by chunk (or span by span) is
// the sample-by-sample order regrouped, with the same result.
void Processor::runBandOverChunk (BandState& st, Chunk& c, bool controlsDue, bool redesignDue, double fs) noexcept
{
    const int len = c.length;
    if (controlsDue)
        advanceBandControls (st, len, redesignDue, fs);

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
        const double on = st.enabledRamp.getNextValue(), h = st.crossfadeRamp.getNextValue();
        std::fill (c.onShare, c.onShare + len, on);
        std::fill (c.fade, c.fade + len, h);
        fading = h < 1.0;
    }

    if (! c.mono && st.current.channel == stereo)
    {
        st.current.processStereoRun (c.wetL, c.wetR, c.yL, c.yR, len);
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
                const Pair p = route (st.previous, { c.wetL[j], c.wetR[j] }, c.mono);
                c.yL[j] = (1.0 - h) * p.l + h * c.yL[j];
                c.yR[j] = (1.0 - h) * p.r + h * c.yR[j];
            }
        }
    }

    for (int j = 0; j < len; ++j)
    {
        const double on = c.onShare[j];
        c.wetL[j] = (1.0 - on) * c.wetL[j] + on * c.yL[j];
        c.wetR[j] = (1.0 - on) * c.wetR[j] + on * c.yR[j];
    }
}

void Processor::runBandOverSpan (BandState& st, const Span& span, double fs) noexcept
{
    Chunk c;
    c.mono = span.mono;
    SpanControls controls (st);
    span.forEachChunk ([&] (int, int start, int len, bool redesignDue) {
        c.wetL = workspace.wetL + start;
        c.wetR = workspace.wetR + start;
        c.length = len;
        runBandOverChunk (st, c, controls.due (redesignDue), redesignDue, fs);
    });
}

void Processor::readSpanInput (const float* left, const float* right, const Span& span) noexcept
{
    auto& ws = workspace;
    const auto widen = span.rows == SimdPath::avx512 ? rows::widenGuardedAvx512
                     : span.rows == SimdPath::avx2   ? rows::widenGuardedAvx2
                                                     : rows::widenGuarded;
    widen (left, ws.dryL, ws.wetL, span.length);

    if (span.mono)
    {
        std::fill (ws.dryR, ws.dryR + span.length, 0.0);
        std::fill (ws.wetR, ws.wetR + span.length, 0.0);
    }
    else
    {
        widen (right, ws.dryR, ws.wetR, span.length);
    }
}

namespace
{
// The ramp's next n values.
void fillRamp (LinearRamp& ramp, double* out, int n) noexcept
{
    if (! ramp.isSmoothing())
    {
        std::fill (out, out + n, ramp.getTargetValue());
        return;
    }

    auto local = ramp;
    for (int j = 0; j < n; ++j)
        out[j] = local.getNextValue();
    ramp = local;
}
} // namespace

// The gain-match factor per sample: serial while it is on or settling, else 1 throughout.
void Processor::fillGainMatch (const Span& span, bool gainMatchOn) noexcept
{
    auto& ws = workspace;
    if (! gainMatchOn && gainMatchGain == 1.0)
    {
        std::fill (ws.matchGain, ws.matchGain + span.length, 1.0);
        gainMatchCounter = (gainMatchCounter + span.length) % 16;
        return;
    }

    for (int j = 0; j < span.length; ++j)
    {
        ws.matchGain[j] = gainMatchFactor (ws.dryL[j], ws.dryR[j], ws.wetL[j], ws.wetR[j], span.mono, gainMatchOn);
        gainMatchCounter = (gainMatchCounter + 1) % 16;
    }
}

// Output gain, gain match and the bypass mix; then the output guards and the analyzer feed.
// The ramps and the factor come first as rows, so the mix itself runs over the span at once.
void Processor::writeSpanOutput (const Span& span, float* left, float* right, bool gainMatchOn, bool push) noexcept
{
    auto& ws = workspace;
    const int n = span.length;

    // outL and outR as the analyzer sees them, before the guards, stay in the wet rows.
    if (! outputGainRamp.isSmoothing() && ! wetRamp.isSmoothing() && ! gainMatchOn && gainMatchGain == 1.0)
    {
        // Nothing moves: the factors are the ramps' targets and a gain match factor of 1.
        const double w = wetRamp.getTargetValue(), gO = outputGainRamp.getTargetValue();
        gainMatchCounter = (gainMatchCounter + n) % 16;
        using Mix = void (*) (const double*, double*, double, double, double, float*, int) noexcept;
        const Mix mix = span.rows == SimdPath::avx512 ? static_cast<Mix> (rows::mixOutputAvx512)
                      : span.rows == SimdPath::avx2   ? static_cast<Mix> (rows::mixOutputAvx2)
                                                      : static_cast<Mix> (rows::mixOutput);
        mix (ws.dryL, ws.wetL, w, gO, 1.0, left, n);
        if (! span.mono)
            mix (ws.dryR, ws.wetR, w, gO, 1.0, right, n);
    }
    else
    {
        fillRamp (outputGainRamp, ws.outputGain, n);
        fillRamp (wetRamp, ws.wetShare, n);
        fillGainMatch (span, gainMatchOn);
        using Mix = void (*) (const double*, double*, const double*, const double*, const double*, float*, int) noexcept;
        const Mix mix = span.rows == SimdPath::avx512 ? static_cast<Mix> (rows::mixOutputAvx512)
                      : span.rows == SimdPath::avx2   ? static_cast<Mix> (rows::mixOutputAvx2)
                                                      : static_cast<Mix> (rows::mixOutput);
        mix (ws.dryL, ws.wetL, ws.wetShare, ws.outputGain, ws.matchGain, left, n);
        if (! span.mono)
            mix (ws.dryR, ws.wetR, ws.wetShare, ws.outputGain, ws.matchGain, right, n);
    }
    const double* outL = ws.wetL;
    const double* outR = ws.wetR;

    if (push)
    {
        for (int j = 0; j < n; ++j)
        {
            AnalyzerFrame frame;
            frame.values[2] = (float) outL[j];
            frame.values[3] = (float) (span.mono ? outL[j] : outR[j]);
            analyzerFifo.push (frame);
        }
    }
}

void Processor::process (juce::AudioBuffer<float>& buffer, bool bypassed) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const int nch = buffer.getNumChannels();
    if (nch < 1)
        return;

    const double fs = currentSampleRate.load();
    const bool push = analyzerActive.load() && analyzerRaw->load() > 0.5f;
    const bool gainMatchOn = gainMatchRaw->load() > 0.5f;
    const SimdPath path = activeSimdPath();

    for (int b = 0; b < numBands; ++b)
        if (! bandUnmoved (bandStates[b], b))
            startBlockForBand (bandStates[b], b, fs);

    outputGainRamp.setTargetValue (outputGainFactor (outputRaw->load(), outputGainMemo));
    wetRamp.setTargetValue (bypassed || bypassRaw->load() > 0.5f ? 0.0 : 1.0);

    const bool mono = nch < 2;
    bool inWavefront[numBands] {};
    for (int b = 0; b < numBands; ++b)
        inWavefront[b] = joinsWavefront (bandStates[b], mono);

    float* left = buffer.getWritePointer (0);
    float* right = mono ? nullptr : buffer.getWritePointer (1);
    const int n = buffer.getNumSamples();

    for (int start = 0; start < n;)
    {
        Span span;
        span.length = std::min (spanCapacity, n - start);
        span.firstChunkLength = std::min (redesignInterval - redesignCounter, span.length);
        span.firstChunkRedesigns = redesignCounter == 0;
        span.mono = mono;
        span.rows = path;

        readSpanInput (left + start, mono ? nullptr : right + start, span);

        for (int b = 0; b < numBands;)
        {
            if (! inWavefront[b])
            {
                runBandOverSpan (bandStates[b], span, fs);
                ++b;
                continue;
            }
            int last = b + 1;
            while (last < numBands && inWavefront[last])
                ++last;
            runWavefrontOverSpan (b, last, span, fs, path);
            b = last;
        }

        redesignCounter = (redesignCounter + span.length) % redesignInterval;
        writeSpanOutput (span, left + start, mono ? nullptr : right + start, gainMatchOn, push);
        start += span.length;
    }
}

} // namespace orvektamlo
