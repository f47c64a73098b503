// The bands that join the wavefront cascade, over one span: their ramps and redesign checks chunk
// by chunk, the coefficient events the redesigns become, and the jobs; and the redesign check the
// bands that run apart share.
#include "ControlRamps.h"
#include "SpanParts.h"

#include <algorithm>
#include <cmath>

namespace orvektamlo
{
namespace
{
constexpr int redesignInterval = BlockWorkspace::redesignInterval;
} // namespace

namespace
{
// The redesign checks of several bands on one sample, in phases across the bands: frequencies,
// tangents, coefficients. Each band's chain (exp, tan, divisions) is independent of the others',
// so side by side they overlap instead of queueing. A band whose only move since a design is its
// frequency (same type, slope, channel, gain and Q bits, same rate) keeps its sections' shape and
// takes design's frequency part alone: the same operations on the same values.
void redesignTogether (BandState* const* bands, const double* const* values, int count, double fs, bool* redesigned) noexcept
{
    double arguments[numBands];
    BandState* retuning[numBands];
    int numRetuning = 0;
    for (int d = 0; d < count; ++d)
    {
        auto& st = *bands[d];
        const double lf = values[d][0];
        float hz = st.cachedFrequency;
        if (st.needsRedesign || lf != st.lastLogFrequency)
        {
            hz = (float) std::exp (lf);
            st.cachedFrequency = hz;
            st.lastLogFrequency = lf;
        }

        const float g = (float) values[d][1], qf = (float) values[d][2];
        auto& last = st.lastDesigned;
        redesigned[d] = st.needsRedesign || hz != last.hz || g != last.gain || qf != last.q;
        if (! redesigned[d])
            continue;

        const auto& seen = st.lastSeen;
        if (! st.needsRedesign && fs == st.designedRate && seen.type == last.type && seen.slope == last.slope
            && seen.channel == last.channel && bitsOf (g) == bitsOf (last.gain) && bitsOf (qf) == bitsOf (last.q))
        {
            // What a design would note: all but these two are as they were.
            last.enabled = seen.enabled;
            last.hz = hz;
            arguments[numRetuning] = BandFilter::tangentArgument (hz, fs);
            retuning[numRetuning++] = &st;
            continue;
        }

        auto s = seen;
        s.hz = hz;
        s.gain = g;
        s.q = qf;
        last = s;
        st.current.design (s, fs, st.amplitude, st.shapes);
        st.needsRedesign = false;
        st.designedRate = fs;
    }

    double tangents[numBands];
    for (int r = 0; r < numRetuning; ++r)
        tangents[r] = std::tan (arguments[r]);

    for (int r = 0; r < numRetuning; ++r)
    {
        auto& st = *retuning[r];
        const int type = st.lastDesigned.type;
        const bool shelf = type == lowShelf || type == highShelf;
        st.current.retune (tangents[r], type, shelf ? st.amplitude.of (st.lastDesigned.gain) : 1.0);
    }
}
} // namespace

bool Processor::redesignIfMoved (BandState& st, double lf, double gain, double q, double fs) noexcept
{
    BandState* band = &st;
    const double v[3] { lf, gain, q };
    const double* values = v;
    bool redesigned = false;
    redesignTogether (&band, &values, 1, fs, &redesigned);
    return redesigned;
}

// A band whose whole output goes on to the next band: switched fully on, no crossfade, no
// first-order section, and filtering each channel on its own (Stereo routing; in a mono block
// Mid routing too, which there filters the one channel the same way). Its share of 1 makes the
// mix (1 - on) x + on y give y exactly (y is -0 only when 0 x is -0 too), so a run of such bands
// is one cascade of sections.
bool Processor::joinsWavefront (const BandState& st, bool mono) noexcept
{
    const bool perChannel = st.current.channel == stereo || (mono && st.current.channel == mid);
    return perChannel && ! st.current.hasOnePole && ! st.crossfadeRamp.isSmoothing() && ! st.enabledRamp.isSmoothing()
        && st.enabledRamp.getTargetValue() == 1.0;
}

namespace
{
wavefront::Coefficients coefficientsOf (const SvfSection& s) noexcept
{
    return { s.a1, s.a2, s.a3, s.m0, s.m1, s.m2 };
}

// Sections per job, as measured on the heavy set: SSE2 (sixteen registers) did best with twelve
// sections as two jobs of six, AVX2 and AVX-512 with all of them in one job.
int jobSectionLimit (SimdPath path) noexcept
{
    return path == SimdPath::sse2 ? BlockWorkspace::minJobSections : wavefront::maxSections;
}

void runJob (SimdPath path, const wavefront::Job& job) noexcept
{
    switch (path)
    {
        case SimdPath::avx512: wavefront::runAvx512 (job); break;
        case SimdPath::avx2: wavefront::runAvx2 (job); break;
        case SimdPath::sse2:
        default: wavefront::runSse2 (job); break;
    }
}
} // namespace

// Bands first to last - 1 over the span as one wavefront cascade (split into jobs of at most
// jobSectionLimit sections, each one a wavefront over the span in turn). The bands' ramps and
// redesigns run first, chunk by chunk; each redesign becomes a coefficient change that reaches
// section k of a job k steps after the chunk's first sample enters it.
void Processor::runWavefrontOverSpan (int first, int last, const Span& span, double fs, SimdPath path) noexcept
{
    int firstSection[numBands + 1] {};
    int total = 0;
    for (int b = first; b < last; ++b)
    {
        firstSection[b] = total;
        total += bandStates[b].current.numSections;
    }

    const int limit = jobSectionLimit (path);
    const int numJobs = (total + limit - 1) / limit;
    jassert (numJobs <= BlockWorkspace::maxJobs);
    const int perJob = (total + numJobs - 1) / numJobs;
    constexpr int eventsPerSection = BlockWorkspace::maxChunks - 1;

    auto& ws = workspace;
    for (int j = 0; j < numJobs; ++j)
    {
        auto& job = ws.jobs[j];
        job.numSections = std::min (perJob, total - j * perJob);
        job.events = ws.events + j * perJob * eventsPerSection;
        job.numEvents = 0;
        // A mono block runs its channel in both lanes: the right lane repeats the left one's
        // arithmetic on the same values, so both store the same bits in the same places.
        job.inL = job.outL = ws.wetL;
        job.inR = job.outR = span.mono ? ws.wetL : ws.wetR;
        job.n = span.length;
    }

    // Section k of the run is section k % perJob of job k / perJob.
    // Counted along: a division per section costs a 64-sample block more than it saves.
    int jobOf[BlockWorkspace::maxRunSections], localOf[BlockWorkspace::maxRunSections];
    for (int k = 0, j = 0, local = 0; k < total; ++k)
    {
        jobOf[k] = j;
        localOf[k] = local;
        if (++local == perJob)
        {
            local = 0;
            ++j;
        }
    }
    wavefront::Event* nextEvent[BlockWorkspace::maxJobs];
    for (int j = 0; j < numJobs; ++j)
        nextEvent[j] = ws.events + j * perJob * eventsPerSection;

    // The bands whose ramps move get a redesign check on every chunk that has one; those at rest
    // only on the first, since the further checks would see the same values (see SpanControls).
    BandState* run[numBands];
    int movingBand[numBands], restingBand[numBands];
    int moving = 0, resting = 0;
    for (int b = first; b < last; ++b)
    {
        run[b - first] = &bandStates[b];
        if (SpanControls (bandStates[b]).atRest)
            restingBand[resting++] = b;
        else
            movingBand[moving++] = b;
    }
    // Per band of the run: ln frequency, gain and Q on the chunk's first sample.
    double values[3 * numBands];
    ControlRamps ramps;
    ramps.begin (run, last - first, values);

    for (int c = 0, start = 0; start < span.length; ++c)
    {
        const int len = c == 0 ? span.firstChunkLength : std::min (redesignInterval, span.length - start);
        const bool redesignDue = c > 0 || span.firstChunkRedesigns;

        // Every band's ramps, then the redesigns side by side, then the events.
        ramps.step (len, values);
        bool redesigned[numBands] {};
        if (redesignDue)
        {
            int dueBand[numBands];
            BandState* dueState[numBands];
            const double* dueValues[numBands];
            int numDue = 0;
            auto addDue = [&] (int b) {
                dueBand[numDue] = b;
                dueValues[numDue] = values + 3 * (b - first);
                dueState[numDue++] = &bandStates[b];
            };
            for (int m = 0; m < moving; ++m)
                addDue (movingBand[m]);
            for (int r = 0; r < resting; ++r)
                addDue (restingBand[r]);
            resting = 0;
            bool done[numBands];
            redesignTogether (dueState, dueValues, numDue, fs, done);
            for (int d = 0; d < numDue; ++d)
                redesigned[dueBand[d]] = done[d];
        }

        for (int b = first; b < last; ++b)
        {
            auto& f = bandStates[b].current;
            if (c == 0)
            {
                for (int i = 0, k = firstSection[b]; i < f.numSections; ++i, ++k)
                {
                    auto& job = ws.jobs[jobOf[k]];
                    job.left[localOf[k]] = &f.state[0][i].ic1;
                    job.right[localOf[k]] = &f.state[span.mono ? 0 : 1][i].ic1;
                    job.initial[localOf[k]] = coefficientsOf (f.sections[i]);
                }
            }
            else if (redesigned[b])
            {
                for (int i = 0, k = firstSection[b]; i < f.numSections; ++i, ++k)
                {
                    auto& e = *nextEvent[jobOf[k]]++;
                    e.step = start + localOf[k];
                    e.section = localOf[k];
                    e.c = coefficientsOf (f.sections[i]);
                }
            }
        }

        start += len;
        // With every band at rest and each checked once, the rest of the span holds nothing to do.
        if (moving == 0 && redesignDue)
            break;
    }
    ramps.end();

    for (int j = 0; j < numJobs; ++j)
        ws.jobs[j].numEvents = (int) (nextEvent[j] - ws.jobs[j].events);
    for (int j = 0; j < numJobs; ++j)
        runJob (path, ws.jobs[j]);
}

} // namespace orvektamlo
