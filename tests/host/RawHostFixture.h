#pragma once

// The module loaded bare, a fresh instance's state and output to hold others to, and the check
// every case ends with.
#include "RawHost.h"
#include "tests/support/HostileInputs.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

class RawHostTest : public testing::Test
{
protected:
    static constexpr int referenceBlocks = 8;
    static constexpr Steinberg::int32 referenceBlock = 512;
    // No case may take this long; a hang ends the program with the case's name.
    static constexpr int caseSeconds = 120;

    void SetUp() override
    {
        module = std::make_unique<tamlohost::PluginModule> (tamlohost::moduleBinaryPath());
        ASSERT_NE (module->factory(), nullptr) << module->error();
        auto fresh = instance();
        ASSERT_TRUE (fresh->ok());
        defaultState = fresh->saveState();
        ASSERT_FALSE (defaultState.empty());
        reference = play (*fresh);
    }

    void TearDown() override { module.reset(); }

    std::unique_ptr<tamlohost::RawInstance> instance()
    {
        return std::make_unique<tamlohost::RawInstance> (*module->factory());
    }

    // The usual start at 48 kHz and the reference signal, one channel after the other.
    std::vector<float> play (tamlohost::RawInstance& p)
    {
        p.start (48000.0, referenceBlock);
        p.restartSignal();
        std::vector<float> out;
        for (int b = 0; b < referenceBlocks; ++b)
        {
            const auto block = p.process (referenceBlock);
            out.insert (out.end(), block.left.begin(), block.left.end());
            out.insert (out.end(), block.right.begin(), block.right.end());
        }
        p.stop();
        return out;
    }

    // The parameter whose title this is, as the controller lists it.
    static Steinberg::Vst::ParamID idOf (tamlohost::RawInstance& p, const char* title)
    {
        for (Steinberg::int32 i = 0; i < p.controller->getParameterCount(); ++i)
        {
            Steinberg::Vst::ParameterInfo info {};
            p.controller->getParameterInfo (i, info);
            std::string text;
            for (const auto* c = info.title; *c != 0; ++c)
                text += (char) *c;
            if (text == title)
                return info.id;
        }
        ADD_FAILURE() << "no parameter titled " << title;
        return 0;
    }

    // What every case must leave: parameters the controller reports in range, a state that a
    // new instance takes and gives back unchanged, and, once the defaults are restored, the
    // same audio as a fresh instance.
    void expectHealthy (tamlohost::RawInstance& p, const std::string& what)
    {
        SCOPED_TRACE (what);
        tamlotest::Watchdog watchdog ("checking after " + what, caseSeconds);
        p.stop();
        // Back to the layout a fresh instance starts with, as a host does before it plays on.
        Steinberg::Vst::SpeakerArrangement inputs = Steinberg::Vst::SpeakerArr::kStereo, outputs = inputs;
        p.processor->setBusArrangements (&inputs, 1, &outputs, 1);
        p.activateMainBuses (true);
        for (const auto id : p.parameterIds())
        {
            const double v = p.controller->getParamNormalized (id);
            EXPECT_TRUE (std::isfinite (v) && v >= 0.0 && v <= 1.0) << "parameter " << id << " reads " << v;
        }

        const auto state = p.saveState();
        ASSERT_FALSE (state.empty());
        auto other = instance();
        EXPECT_TRUE (other->loadState (state));
        EXPECT_EQ (other->saveState(), state) << "the saved state does not survive a restore";

        ASSERT_TRUE (p.loadState (defaultState));
        const auto out = play (p);
        ASSERT_EQ (out.size(), reference.size());
        size_t firstDifference = out.size();
        for (size_t i = 0; i < out.size() && firstDifference == out.size(); ++i)
            if (! (std::abs (out[i] - reference[i]) <= 1.0e-6f))
                firstDifference = i;
        EXPECT_EQ (firstDifference, out.size()) << "plays unlike a fresh instance from sample " << firstDifference
                                                << ": " << out[std::min (firstDifference, out.size() - 1)];
    }

    struct Case
    {
        std::string what;
        std::function<void (tamlohost::RawInstance&)> run;
    };

    // Each case on an instance of its own, under the watchdog, then the check.
    void runCases (const std::vector<Case>& cases, const std::function<void (tamlohost::RawInstance&, const char*)>& check)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            auto p = instance();
            {
                tamlotest::Watchdog watchdog (c.what, caseSeconds);
                c.run (*p);
            }
            check (*p, c.what.c_str());
        }
    }

    std::unique_ptr<tamlohost::PluginModule> module;
    std::string defaultState;
    std::vector<float> reference;
};
