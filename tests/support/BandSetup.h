#pragma once

// Setting up bands in tests and benchmarks directly through the parameters, outside the undo history.
#include "engine/Processor.h"

namespace tamlotest
{
inline void setParam (orvektamlo::Processor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Makes a band visible with the given settings.
inline void showBand (orvektamlo::Processor& p, int band, int type, float hz, float gain,
                      int channel = orvektamlo::stereo, float q = orvektamlo::defaultQ,
                      int slope = orvektamlo::slope12, bool enabled = true)
{
    auto id = [band] (const char* field) { return orvektamlo::Processor::bandParameterId (band, field); };
    setParam (p, id ("enabled"), enabled ? 1.0f : 0.0f);
    setParam (p, id ("type"), (float) type);
    setParam (p, id ("channel"), (float) channel);
    setParam (p, id ("hz"), hz);
    setParam (p, id ("gain"), gain);
    setParam (p, id ("q"), q);
    setParam (p, id ("slope"), (float) slope);
    p.parameters.state.setProperty (orvektamlo::Processor::visibleProperty (band), true, nullptr);
}
} // namespace tamlotest
