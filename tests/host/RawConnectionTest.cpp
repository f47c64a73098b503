// The component and the controller connected through a host's proxies, which many hosts use:
// neither side can reach the other's object, so the controller names itself in a message. What
// such a host passes on is then all the component has to go by, and it may pass on messages that
// name no controller here at all: one run in another process, one since released, or none.
#include "RawHostFixture.h"

#include <cstdint>

using namespace Steinberg;
using tamlohost::HostMessage;
using tamlohost::RawInstance;
using tamlohost::Wiring;

namespace
{
// The attribute under which the controller's first message names it.
constexpr const char* controllerKey = "JuceVST3EditController";

// Memory of this process that holds no object: what an address from another process may point at.
alignas (16) std::uint64_t noObject[64] {};
} // namespace

class RawConnection : public RawHostTest
{
protected:
    // A wired instance whose controller found its processor: it lists the parameters and plays
    // as a directly connected one does.
    void expectConnected (RawInstance& p)
    {
        const auto direct = instance();
        EXPECT_FALSE (p.parameterIds().empty());
        EXPECT_EQ (p.parameterIds(), direct->parameterIds());
        EXPECT_EQ (play (p), reference);
    }

    // The value the controller of an instance, now released, named itself by.
    Steinberg::int64 releasedControllersValue()
    {
        RawInstance other (*module->factory(), Wiring::proxiesHoldingTheControllersMessages);
        Steinberg::int64 value = 0;
        EXPECT_EQ (other.toComponent.held.size(), 1u);
        if (! other.toComponent.held.empty())
            other.toComponent.held.front()->getAttributes()->getInt (controllerKey, value);
        EXPECT_NE (value, 0);
        return value;
    }
};

TEST_F (RawConnection, ThroughAHostsProxiesTheControllerFindsItsProcessor)
{
    RawInstance p (*module->factory(), Wiring::proxies);
    ASSERT_TRUE (p.ok());
    expectConnected (p);
}

TEST_F (RawConnection, AMessageHeldBackByTheHostStillConnects)
{
    RawInstance p (*module->factory(), Wiring::proxiesHoldingTheControllersMessages);
    ASSERT_TRUE (p.ok());
    ASSERT_EQ (p.toComponent.held.size(), 1u);
    EXPECT_TRUE (p.parameterIds().empty()) << "the controller has no processor before its message arrives";
    p.toComponent.deliverHeld();
    expectConnected (p);
}

// Each message reaches the component before its own controller's does; the component must take
// none of them for its controller, and still connect when the real one arrives.
TEST_F (RawConnection, MessagesThatNameNoControllerHereAreIgnored)
{
    struct Case
    {
        const char* what;
        bool attributes;
        Steinberg::int64 value;
    };
    RawInstance p (*module->factory(), Wiring::proxiesHoldingTheControllersMessages);
    ASSERT_TRUE (p.ok());
    const Case cases[] {
        { "an address from another process", true, (Steinberg::int64) (std::uintptr_t) noObject },
        { "the address of a controller since released", true, releasedControllersValue() },
        { "no attribute list", false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* message = new HostMessage;
        message->setMessageID (controllerKey);
        message->withoutAttributes = ! c.attributes;
        message->attributes.setInt (controllerKey, c.value);
        p.componentConnection()->notify (message);
        message->release();
        EXPECT_TRUE (p.parameterIds().empty());
    }
    p.toComponent.deliverHeld();
    expectConnected (p);
}
