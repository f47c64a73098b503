// The module's factory as careless hosts call it: class indices past either end (a scanner that
// asks for classes until one fails), and null pointers where the interface wants arguments.
#include "RawHostFixture.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <climits>

using namespace Steinberg;

class RawFactory : public RawHostTest
{
};

TEST_F (RawFactory, ClassIndicesPastEitherEndAreRefused)
{
    auto& factory = *module->factory();
    auto* factory2 = tamlohost::query<IPluginFactory2> (&factory, IPluginFactory2::iid);
    auto* factory3 = tamlohost::query<IPluginFactory3> (&factory, IPluginFactory3::iid);
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);
    const auto count = factory.countClasses();
    ASSERT_EQ (count, 2);

    for (const int32 index : { count, count + 1, 1000, INT_MAX, -1, -1000, INT_MIN })
    {
        SCOPED_TRACE (index);
        PClassInfo plain {};
        EXPECT_NE (factory.getClassInfo (index, &plain), kResultOk);
        EXPECT_EQ (plain.name[0], 0);
        PClassInfo2 extended {};
        EXPECT_NE (factory2->getClassInfo2 (index, &extended), kResultOk);
        EXPECT_EQ (extended.name[0], 0);
        PClassInfoW unicode {};
        EXPECT_NE (factory3->getClassInfoUnicode (index, &unicode), kResultOk);
        EXPECT_EQ (unicode.name[0], 0);
    }

    // The classes themselves are still there, and null info is refused.
    PClassInfo first {};
    EXPECT_EQ (factory.getClassInfo (0, &first), kResultOk);
    EXPECT_STREQ (first.name, "VESKARO EQ TAMLO");
    EXPECT_NE (factory.getClassInfo (0, nullptr), kResultOk);
    EXPECT_NE (factory2->getClassInfo2 (0, nullptr), kResultOk);
    EXPECT_NE (factory3->getClassInfoUnicode (0, nullptr), kResultOk);

    factory3->release();
    factory2->release();
}

TEST_F (RawFactory, CreateInstanceWithNullArgumentsIsRefused)
{
    auto& factory = *module->factory();
    PClassInfo info {};
    ASSERT_EQ (factory.getClassInfo (0, &info), kResultOk);

    void* object = reinterpret_cast<void*> (1);
    EXPECT_NE (factory.createInstance (info.cid, nullptr, &object), kResultOk) << "no interface ID";
    EXPECT_EQ (object, nullptr);
    object = reinterpret_cast<void*> (1);
    EXPECT_NE (factory.createInstance (nullptr, FUnknown::iid, &object), kResultOk) << "no class ID";
    EXPECT_EQ (object, nullptr);
    EXPECT_NE (factory.createInstance (info.cid, FUnknown::iid, nullptr), kResultOk) << "nowhere to put it";

    // And the factory still makes instances afterwards.
    auto p = instance();
    EXPECT_TRUE (p->ok());
}
