#pragma once

#include <cstdint>

namespace orvektamlo
{

// Choice index of a band's "type" parameter.
enum FilterType : int32_t
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    lowCut = 3,
    highCut = 4
};

// Choice index of a band's "channel" parameter.
enum ChannelMode : int32_t
{
    stereo = 0,
    mid = 1,
    side = 2
};

// Choice index of a band's "slope" parameter (cut types only).
enum CutSlope : int32_t
{
    slope12 = 0,
    slope18 = 1,
    slope24 = 2,
    slope36 = 3,
    slope48 = 4
};

inline constexpr int numBands = 6;
inline constexpr float defaultQ = 0.70710677f;
inline constexpr float bandDefaultFrequencies[numBands] { 60.0f, 180.0f, 600.0f, 1800.0f, 5500.0f, 14000.0f };

inline bool isCutType (int type) noexcept { return type == lowCut || type == highCut; }

// Display names in choice order: the parameters' choices, the menus and the labels all show these.
inline constexpr int numFilterTypes = 5;
inline constexpr int numChannelModes = 3;
inline constexpr int numCutSlopes = 5;
inline constexpr const char* filterTypeNames[numFilterTypes] { "Bell", "Low Shelf", "High Shelf", "Low Cut", "High Cut" };
inline constexpr const char* channelModeNames[numChannelModes] { "Stereo", "Mid", "Side" };
inline constexpr const char* channelShortNames[numChannelModes] { "ST", "MID", "SIDE" };
inline constexpr const char* cutSlopeNames[numCutSlopes] { "12 dB/oct", "18 dB/oct", "24 dB/oct", "36 dB/oct", "48 dB/oct" };

// A slope index from outside the range shows as the nearest slope.
inline const char* cutSlopeName (int slope) noexcept
{
    return cutSlopeNames[slope < slope12 ? slope12 : (slope > slope48 ? slope48 : slope)];
}

// The snapshot of one band that the audio path, the filter design and the editor all read.
struct BandSettings
{
    bool enabled = false;
    int32_t type = bell;
    int32_t channel = stereo;
    float hz = 1000.0f;
    float gain = 0.0f;
    float q = defaultQ;
    int32_t slope = slope12;

    // Exact comparison on purpose: any change, however small, means a new design.
    bool operator== (const BandSettings& o) const noexcept
    {
        return enabled == o.enabled && type == o.type && channel == o.channel
            && hz == o.hz && gain == o.gain && q == o.q && slope == o.slope;
    }
    bool operator!= (const BandSettings& o) const noexcept { return ! (*this == o); }
};

} // namespace orvektamlo
