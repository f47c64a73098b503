#include "BandFilter.h"

#include <algorithm>
#include <cmath>

namespace orvektamlo
{
namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double divergenceLimit = 1.0e12;
constexpr double flushLimit = 1.0e-30;
// Eight decimals on purpose: the user's Q is measured against this, not against sqrt(0.5).
constexpr double qReference = 0.70710678;

bool diverged (double v) noexcept { return ! std::isfinite (v) || std::abs (v) > divergenceLimit; }
double flushed (double v) noexcept { return std::abs (v) < flushLimit ? 0.0 : v; }

int sectionCountForSlope (int slope) noexcept
{
    static constexpr int counts[] { 1, 1, 2, 3, 4 };
    return counts[std::clamp (slope, 0, 4)];
}

double sectionQ (const BandSettings& s, int i, int n) noexcept
{
    if (! isCutType (s.type))
        return s.q;

    const int slope = std::clamp ((int) s.slope, 0, 4);
    if (slope == slope12)
        return s.q;
    if (slope == slope18)
        return s.q / qReference;

    const double q = butterworthQ (i, n);
    return i == n - 1 ? q * (s.q / qReference) : q;
}

SvfSection designSection (int type, double g, double q, double gainDb) noexcept
{
    if (! std::isfinite (q))
        q = 0.1;
    double k = q > 20.0 ? 0.05 : 1.0 / std::max (q, 0.1);

    gainDb = std::isfinite (gainDb) ? std::clamp (gainDb, -48.0, 48.0) : -48.0;
    const double A = std::pow (10.0, gainDb / 40.0);
    const double A2 = A * A;

    SvfSection s;
    switch (type)
    {
        case lowShelf:
            g /= std::sqrt (A);
            s.m0 = 1.0; s.m1 = k * (A - 1.0); s.m2 = A2 - 1.0;
            break;
        case highShelf:
            g *= std::sqrt (A);
            s.m0 = A2; s.m1 = k * A * (1.0 - A); s.m2 = 1.0 - A2;
            break;
        case lowCut:
            s.m0 = 1.0; s.m1 = -k; s.m2 = -1.0;
            break;
        case highCut:
            s.m0 = 0.0; s.m1 = 0.0; s.m2 = 1.0;
            break;
        case bell:
        default:
            k /= A;
            s.m0 = 1.0; s.m1 = k * (A2 - 1.0); s.m2 = 0.0;
            break;
    }

    s.g = g;
    s.k = k;
    s.a1 = 1.0 / (1.0 + g * (g + k));
    s.a2 = g * s.a1;
    s.a3 = g * s.a2;
    return s;
}
} // namespace

double butterworthQ (int i, int n) noexcept
{
    return 1.0 / (2.0 * std::cos ((2.0 * i + 1.0) * pi / (4.0 * n)));
}

void BandFilter::design (const BandSettings& s, double fs) noexcept
{
    channel = s.channel;

    const bool cut = isCutType (s.type);
    const int slope = std::clamp ((int) s.slope, 0, 4);
    numSections = cut ? sectionCountForSlope (slope) : 1;
    hasOnePole = cut && slope == slope18;

    const double fmax = std::min (0.475 * fs, 30000.0);
    const double f = std::isfinite (s.hz) ? (double) s.hz : 10.0;
    const double fc = f > fmax ? fmax : std::max (f, 10.0);
    const double g = std::tan (pi * fc / fs);

    if (hasOnePole)
    {
        onePoleCoefficient = g / (1.0 + g);
        onePoleHighpass = s.type == lowCut;
    }

    for (int i = 0; i < numSections; ++i)
        sections[i] = designSection (s.type, g, sectionQ (s, i, numSections), (double) s.gain);
}

double BandFilter::processSample (double x, int ch) noexcept
{
    if (hasOnePole)
    {
        auto& st = onePoleState[ch];
        const double v = (x - st) * onePoleCoefficient;
        const double low = v + st;
        const double next = low + v;

        if (diverged (next))
        {
            st = 0.0;
            x = 0.0;
        }
        else
        {
            st = flushed (next);
            x = onePoleHighpass ? x - low : low;
        }
    }

    for (int i = 0; i < numSections; ++i)
    {
        const auto& c = sections[i];
        auto& st = state[ch][i];

        const double d = x - st.ic2;
        const double bp = c.a1 * st.ic1 + c.a2 * d;
        const double lp = st.ic2 + c.a2 * st.ic1 + c.a3 * d;
        const double ic1 = 2.0 * bp - st.ic1;
        const double ic2 = 2.0 * lp - st.ic2;

        if (diverged (ic1) || diverged (ic2))
        {
            st = {};
            x = 0.0;
            continue;
        }

        st.ic1 = flushed (ic1);
        st.ic2 = flushed (ic2);
        x = c.m0 * x + c.m1 * bp + c.m2 * lp;
    }

    return x;
}

void BandFilter::clearState() noexcept
{
    for (auto& channelState : state)
        for (auto& s : channelState)
            s = {};

    onePoleState[0] = onePoleState[1] = 0.0;
}

std::complex<double> BandFilter::sectionResponse (const SvfSection& s, std::complex<double> z1) noexcept
{
    const double g = s.g, k = s.k, g2 = g * g;
    const auto z2 = z1 * z1;
    const auto D = (1.0 + g * k + g2) + 2.0 * (g2 - 1.0) * z1 + (1.0 - g * k + g2) * z2;
    const auto B = g * (1.0 - z2) / D;
    const auto L = g2 * (1.0 + z1) * (1.0 + z1) / D;
    return s.m0 + s.m1 * B + s.m2 * L;
}

std::complex<double> BandFilter::onePoleResponse (std::complex<double> z1) const noexcept
{
    const double G = onePoleCoefficient;
    const auto low = G * (1.0 + z1) / (1.0 - (1.0 - 2.0 * G) * z1);
    return onePoleHighpass ? 1.0 - low : low;
}

std::complex<double> BandFilter::response (double hz, double fs) const noexcept
{
    const auto z1 = std::polar (1.0, -2.0 * pi * hz / fs);
    std::complex<double> h = hasOnePole ? onePoleResponse (z1) : 1.0;

    for (int i = 0; i < numSections; ++i)
        h *= sectionResponse (sections[i], z1);

    return h;
}

double BandFilter::magnitudeDb (double hz, double fs) const noexcept
{
    return 20.0 * std::log10 (std::max (std::abs (response (hz, fs)), 1.0e-12));
}

} // namespace orvektamlo
