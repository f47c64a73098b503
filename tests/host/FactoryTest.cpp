// The module's factory as a bare VST3 host sees it, through the SDK interfaces alone.
#include "PluginModule.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace Steinberg;

namespace
{
using Bytes = unsigned char[16];

// One class ID in both byte orders. The first eight bytes are arranged differently and the last
// eight are the same.
struct ExpectedClass
{
    const char* category;
    Bytes windowsId; // COM-compatible order
    Bytes linuxId;   // the same GUID words, big-endian
};

// The order is part of the test: the position here is the class index asked of the factory, and
// the creation tests take entry 0 as the component and entry 1 as the controller.
const ExpectedClass expectedClasses[] {
    { "Audio Module Class",
      { 0x01, 0xEF, 0xCD, 0xAB, 0x82, 0x91, 0xEB, 0xFA, 'O', 'r', 'v', 'k', 'O', 'v', 't', 'm' },
      { 0xAB, 0xCD, 0xEF, 0x01, 0x91, 0x82, 0xFA, 0xEB, 'O', 'r', 'v', 'k', 'O', 'v', 't', 'm' } },
    { "Component Controller Class",
      { 0x01, 0xEF, 0xCD, 0xAB, 0x34, 0x12, 0xCD, 0xAB, 'O', 'r', 'v', 'k', 'O', 'v', 't', 'm' },
      { 0xAB, 0xCD, 0xEF, 0x01, 0x12, 0x34, 0xAB, 0xCD, 'O', 'r', 'v', 'k', 'O', 'v', 't', 'm' } },
};

// The choice is made at compile time, because the SDK stores class IDs in COM order on Windows and
// big-endian elsewhere.
const unsigned char* platformId (const ExpectedClass& c)
{
#ifdef _WIN32
    return c.windowsId;
#else
    return c.linuxId;
#endif
}

// Turns exactly 16 bytes into text, so that a failed comparison prints both IDs in readable form.
// The byte 0xAB becomes "AB ".
std::string hex (const void* bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (int i = 0; i < 16; ++i)
    {
        // A TUID consists of plain char, which may be signed. Reading it as unsigned keeps both
        // halves within 0 to 15; a negative value would index outside the digits.
        const auto b = static_cast<const unsigned char*> (bytes)[i];
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}

// The unicode class info carries UTF-16; every expected text here is ASCII.
std::string narrow (const char16* text)
{
    // A character beyond ASCII becomes a question mark, so it shows up as a mismatch instead of
    // being cut down to some other letter. The text must end in a zero.
    std::string s;
    for (; *text != 0; ++text)
        s += *text < 128 ? (char) *text : '?';
    return s;
}

// Returns null when the object lacks the interface. On success queryInterface has added a
// reference, which the caller must release. The cast is unchecked, so the ID has to belong to the
// template type.
template <typename Interface>
Interface* query (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result) : nullptr;
}

// Loads the module anew for each test. The factory pointer is borrowed from the module, so tests
// do not release it, and objects they create must be released before the module goes away.
class Factory : public testing::Test
{
protected:
    void SetUp() override
    {
        module = std::make_unique<tamlohost::PluginModule> (tamlohost::moduleBinaryPath());
        factory = module->factory();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // factory without checking it again.
        ASSERT_NE (factory, nullptr) << module->error();
    }

    std::unique_ptr<tamlohost::PluginModule> module;
    IPluginFactory* factory = nullptr;
};
} // namespace

TEST_F (Factory, DescribesTheVendorWithEmptyContactsAndUnicodeFlag)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "VESKARO DIRADUZ");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    // The value is PFactoryInfo::kUnicode, and comparing for equality also rules out any further
    // flag.
    EXPECT_EQ (info.flags, 16);
    EXPECT_EQ (factory->countClasses(), 2);
}

TEST_F (Factory, ClassInfoInAllThreeForms)
{
    // The newer interfaces are reached by query from the basic one. Each query adds a reference,
    // which the two releases at the end give back.
    auto* factory2 = query<IPluginFactory2> (factory, IPluginFactory2_iid);
    auto* factory3 = query<IPluginFactory3> (factory, IPluginFactory3_iid);
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int i = 0; i < 2; ++i)
    {
        const auto& expected = expectedClasses[i];
        SCOPED_TRACE (expected.category);

        // Each struct starts zeroed, so a field the factory leaves unset reads as empty and fails
        // its check instead of showing stray memory.
        PClassInfo plain {};
        ASSERT_EQ (factory->getClassInfo (i, &plain), kResultOk);
        EXPECT_EQ (hex (plain.cid), hex (platformId (expected)));
        // This is the SDK's kManyInstances, which sets no limit on the number of instances.
        EXPECT_EQ (plain.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (plain.category, expected.category);
        EXPECT_STREQ (plain.name, "VESKARO EQ TAMLO");

        PClassInfo2 extended {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &extended), kResultOk);
        EXPECT_EQ (hex (extended.cid), hex (platformId (expected)));
        EXPECT_EQ (extended.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (extended.category, expected.category);
        EXPECT_STREQ (extended.name, "VESKARO EQ TAMLO");
        // With no flag set, the class is not declared distributable, so hosts are not told that
        // component and controller may run on different computers.
        EXPECT_EQ (extended.classFlags, 0u);
        EXPECT_STREQ (extended.subCategories, "Fx|EQ");
        EXPECT_STREQ (extended.vendor, "VESKARO DIRADUZ");
        EXPECT_STREQ (extended.version, "1.0.12");
        EXPECT_STREQ (extended.sdkVersion, "VST 3.8.0");

        PClassInfoW unicode {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &unicode), kResultOk);
        EXPECT_EQ (hex (unicode.cid), hex (platformId (expected)));
        EXPECT_EQ (unicode.cardinality, 0x7FFFFFFF);
        EXPECT_STREQ (unicode.category, expected.category);
        EXPECT_EQ (narrow (unicode.name), "VESKARO EQ TAMLO");
        EXPECT_EQ (unicode.classFlags, 0u);
        EXPECT_STREQ (unicode.subCategories, "Fx|EQ");
        EXPECT_EQ (narrow (unicode.vendor), "VESKARO DIRADUZ");
        EXPECT_EQ (narrow (unicode.version), "1.0.12");
        EXPECT_EQ (narrow (unicode.sdkVersion), "VST 3.8.0");
    }

    factory3->release();
    factory2->release();
}

TEST_F (Factory, CreatesBothClassesByTheirIdsAndNothingElse)
{
    // The tables hold unsigned bytes while the SDK passes IDs as char, so they are copied into
    // TUIDs first.
    TUID componentId, controllerId;
    std::memcpy (componentId, platformId (expectedClasses[0]), 16);
    std::memcpy (controllerId, platformId (expectedClasses[1]), 16);

    void* component = nullptr;
    ASSERT_EQ (factory->createInstance (componentId, Vst::IComponent_iid, &component), kResultOk);
    ASSERT_NE (component, nullptr);
    // createInstance hands over one reference. The object was never initialised, so releasing it
    // is enough and no terminate call is due.
    static_cast<Vst::IComponent*> (component)->release();

    void* controller = nullptr;
    ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController_iid, &controller), kResultOk);
    ASSERT_NE (controller, nullptr);
    static_cast<Vst::IEditController*> (controller)->release();

    // Near misses of the real IDs: the other platform's byte order, one changed code letter,
    // and the client's internal interface ID (0x0101ABAB, 0xABCDEF01).
    TUID otherOrder, changedLetter;
    std::memcpy (otherOrder, componentId, 16);
#ifdef _WIN32
    std::memcpy (otherOrder, expectedClasses[0].linuxId, 16);
#else
    std::memcpy (otherOrder, expectedClasses[0].windowsId, 16);
#endif
    std::memcpy (changedLetter, componentId, 16);
    // Only the last byte differs, so a lookup that compared fewer than all 16 bytes would accept
    // this ID and fail the test.
    changedLetter[15] = 'n';
    // INLINE_UID lays the words out in the byte order of the platform, so this ID fails to match
    // because of its value and not its layout.
    const TUID internalInterface = INLINE_UID (0x0101ABAB, 0xABCDEF01, 0x4F72766B, 0x4F76746D);

    const char* const unknownIds[] { otherOrder, changedLetter, internalInterface };
    for (const char* unknownId : unknownIds)
    {
        // Starting from a non-null value proves that the factory clears the pointer itself when it
        // refuses an ID.
        void* object = reinterpret_cast<void*> (1);
        EXPECT_NE (factory->createInstance (unknownId, FUnknown_iid, &object), kResultOk) << hex (unknownId);
        EXPECT_EQ (object, nullptr) << hex (unknownId);
    }
}

TEST_F (Factory, ConnectedControllerListsOneProgramNamedDefault)
{
    TUID componentId, controllerId;
    std::memcpy (componentId, platformId (expectedClasses[0]), 16);
    std::memcpy (controllerId, platformId (expectedClasses[1]), 16);

    void* componentObject = nullptr;
    void* controllerObject = nullptr;
    ASSERT_EQ (factory->createInstance (componentId, Vst::IComponent_iid, &componentObject), kResultOk);
    ASSERT_EQ (factory->createInstance (controllerId, Vst::IEditController_iid, &controllerObject), kResultOk);
    auto* component = static_cast<Vst::IComponent*> (componentObject);
    auto* controller = static_cast<Vst::IEditController*> (controllerObject);
    // Both objects are initialised before they are connected, and the null argument means that no
    // host context is offered.
    ASSERT_EQ (component->initialize (nullptr), kResultOk);
    ASSERT_EQ (controller->initialize (nullptr), kResultOk);

    // In-process connection, as hosts do it for a plug-in whose two classes live in one module.
    auto* componentPoint = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
    auto* controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);
    ASSERT_NE (componentPoint, nullptr);
    ASSERT_NE (controllerPoint, nullptr);
    // The link has two directions, and each side must be told of the other for messages to flow
    // both ways.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* units = query<Vst::IUnitInfo> (controller, Vst::IUnitInfo_iid);
    ASSERT_NE (units, nullptr);
    // A fatal check, since the list read next exists only when the count is right.
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultOk);
    EXPECT_EQ (list.programCount, 1);
    Vst::String128 name {};
    // The list ID comes from the info just read, so the test does not depend on its value.
    ASSERT_EQ (units->getProgramName (list.id, 0, name), kResultOk);
    EXPECT_EQ (narrow (name), "Default");
    units->release();

    // Teardown runs backwards through the setup: disconnect, release the connection points,
    // terminate, then release the objects. Terminating while still connected would leave each side
    // holding a peer that has already shut down.
    controllerPoint->disconnect (componentPoint);
    componentPoint->disconnect (controllerPoint);
    controllerPoint->release();
    componentPoint->release();
    controller->terminate();
    component->terminate();
    controller->release();
    component->release();
}

// Loads its own module without the fixture, since it needs the binary's exported symbols and
// creates no objects.
TEST (Module, ExportsTheVst3EntryPoints)
{
    tamlohost::PluginModule module (tamlohost::moduleBinaryPath());
    ASSERT_NE (module.factory(), nullptr) << module.error();
    EXPECT_TRUE (module.exports ("GetPluginFactory"));
#ifdef _WIN32
    EXPECT_TRUE (module.exports ("InitDll"));
    EXPECT_TRUE (module.exports ("ExitDll"));
#else
    // VST3 on Linux requires both functions, and hosts call them after loading and before
    // unloading the library.
    EXPECT_TRUE (module.exports ("ModuleEntry"));
    EXPECT_TRUE (module.exports ("ModuleExit"));
#endif
}
