#pragma once

// A bare VST3 host for the built module: the component, its processor and the controller,
// driven call by call through the SDK interfaces, with nothing in between that would tidy up
// what a careless host sends.
#include "PluginModule.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstattributes.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tamlohost
{

// The object's interface of that id, or null (the caller releases it).
template <typename Interface>
Interface* query (Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == Steinberg::kResultOk
               ? static_cast<Interface*> (result)
               : nullptr;
}

// A host's in-memory stream; the state chunks pass through it.
class MemoryStream : public Steinberg::IBStream
{
public:
    MemoryStream() = default;
    explicit MemoryStream (std::string bytes) : data (std::move (bytes)) {}
    virtual ~MemoryStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override;

    std::string data;
    Steinberg::int64 position = 0;
    // A file or a pipe may move fewer bytes than asked; a read or write here moves at most this many.
    Steinberg::int32 mostPerRead = 0x7FFFFFFF;
    Steinberg::int32 mostPerWrite = 0x7FFFFFFF;
};

// A stream that also tells its size, as the SDK's and most hosts' memory streams do. Some hosts
// tell a wrong size: reportedSize, when set, is told instead.
class SizedStream : public MemoryStream, public Steinberg::ISizeableStream
{
public:
    using MemoryStream::MemoryStream;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API getStreamSize (Steinberg::int64& size) override;
    Steinberg::tresult PLUGIN_API setStreamSize (Steinberg::int64 size) override;

    Steinberg::int64 reportedSize = -1;
};

// A host's attribute list: integers by key, set by the plug-in or the test, and for a key never
// set, number; and one string under any key. The string is copied into the caller's buffer as
// far as it fits, with no terminator when it fills it, as the SDK's own host list does with a
// long channel name.
class AttributeList : public Steinberg::Vst::IAttributeList
{
public:
    virtual ~AttributeList() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API setInt (AttrID key, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt (AttrID key, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat (AttrID, double) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getFloat (AttrID, double&) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API setString (AttrID, const Steinberg::Vst::TChar*) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getString (AttrID, Steinberg::Vst::TChar* string, Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary (AttrID, const void*, Steinberg::uint32) override { return Steinberg::kResultFalse; }
    Steinberg::tresult PLUGIN_API getBinary (AttrID, const void*&, Steinberg::uint32&) override { return Steinberg::kResultFalse; }

    std::map<std::string, Steinberg::int64> integers;
    Steinberg::int64 number = 0;
    std::u16string text;
};

// A message as a host makes one for the plug-in: an ID and its attributes (integers by key, the
// only kind the plug-in sends). Counted: whoever allocates one releases it. A host may also hand
// over a message without an attribute list (withoutAttributes).
class HostMessage : public Steinberg::Vst::IMessage
{
public:
    virtual ~HostMessage() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override;
    Steinberg::FIDString PLUGIN_API getMessageID() override { return id.c_str(); }
    void PLUGIN_API setMessageID (Steinberg::FIDString newId) override { id = newId != nullptr ? newId : ""; }
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override { return withoutAttributes ? nullptr : &attributes; }

    AttributeList attributes;
    std::string id;
    bool withoutAttributes = false;

private:
    std::atomic<Steinberg::uint32> references { 1 };
};

// The host's own object, handed to both classes' initialize: its name, and messages on request.
class HostApplication : public Steinberg::Vst::IHostApplication
{
public:
    virtual ~HostApplication() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
};

// The go-between many hosts (and the SDK's validator) put between the component and the
// controller: it answers to nothing but IConnectionPoint, so neither side reaches the other's
// object, and it passes each message on to its peer, or keeps it until deliverHeld() when
// holding (a host that queues messages).
class ConnectionProxy : public Steinberg::Vst::IConnectionPoint
{
public:
    virtual ~ConnectionProxy();

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::tresult PLUGIN_API connect (IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API disconnect (IConnectionPoint* other) override;
    Steinberg::tresult PLUGIN_API notify (Steinberg::Vst::IMessage* message) override;

    void deliverHeld();

    IConnectionPoint* peer = nullptr;
    bool holding = false;
    std::vector<Steinberg::Vst::IMessage*> held;
};

// One parameter's points for a block, as the host hands them over (nothing checked).
class ValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit ValueQueue (Steinberg::Vst::ParamID id) : paramId (id) {}
    virtual ~ValueQueue() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return paramId; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return (Steinberg::int32) points.size(); }
    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override;

    Steinberg::Vst::ParamID paramId;
    std::vector<std::pair<Steinberg::int32, double>> points;
};

// The block's parameter changes; also takes what the plug-in reports back. Room is made before
// the block, as a host's real-time list would be.
class ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    ParameterChanges() { queues.reserve (256); }
    virtual ~ParameterChanges() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
    Steinberg::int32 PLUGIN_API getParameterCount() override { return (Steinberg::int32) queues.size(); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                   Steinberg::int32& index) override;

    void add (Steinberg::Vst::ParamID id, Steinberg::int32 offset, double value);

    std::vector<std::unique_ptr<ValueQueue>> queues;
};

// Two channels of one block.
struct StereoBlock
{
    std::vector<float> left, right;
};

// The largest sample magnitude of a block, or infinity when one is not finite.
double peakOf (const StereoBlock& block);

// How the two classes are connected: to each other, as hosts do for a plug-in whose classes share
// a module, or each to a host's proxy (initialised with the host's own object, which makes their
// messages), whose proxy to the component may hold the controller's messages back.
enum class Wiring
{
    direct,
    proxies,
    proxiesHoldingTheControllersMessages
};

// One instance of both classes, initialised and connected as wired. Every call below is passed
// on as given, results unchecked.
class RawInstance
{
public:
    explicit RawInstance (Steinberg::IPluginFactory& factory, Wiring wiring = Wiring::direct);
    ~RawInstance();

    RawInstance (const RawInstance&) = delete;
    RawInstance& operator= (const RawInstance&) = delete;

    bool ok() const noexcept { return component != nullptr && processor != nullptr && controller != nullptr; }

    Steinberg::tresult setup (double sampleRate, Steinberg::int32 maxBlock,
                              Steinberg::int32 sampleSize = Steinberg::Vst::kSample32);
    void activateMainBuses (bool on);
    Steinberg::tresult setActive (bool on) { return component->setActive (on ? 1 : 0); }
    Steinberg::tresult setProcessing (bool on) { return processor->setProcessing (on ? 1 : 0); }

    // The usual order: buses on, setup, active, processing.
    void start (double sampleRate, Steinberg::int32 maxBlock);
    void stop();

    // One block of n samples of a 440 Hz sine at half scale per channel (its phase runs on
    // from block to block), stereo in and out in the given sample size.
    StereoBlock process (Steinberg::int32 n, Steinberg::Vst::IParameterChanges* changes = nullptr,
                         Steinberg::int32 sampleSize = Steinberg::Vst::kSample32,
                         Steinberg::Vst::ProcessContext* context = nullptr);
    void restartSignal() noexcept { phase = 0; }

    std::vector<Steinberg::Vst::ParamID> parameterIds() const;

    std::string saveState();
    // The component state, then the controller's copy of it, as hosts restore a project.
    bool loadState (const std::string& state);
    bool loadState (Steinberg::IBStream& forComponent, Steinberg::IBStream& forController);

    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    // With proxies: what the controller sends goes through toComponent, the component's through toController.
    ConnectionProxy toComponent, toController;

    Steinberg::Vst::IConnectionPoint* componentConnection() const noexcept { return componentPoint; }

private:
    HostApplication hostApplication;
    Wiring wiring;
    Steinberg::Vst::IConnectionPoint* componentPoint = nullptr;
    Steinberg::Vst::IConnectionPoint* controllerPoint = nullptr;
    long long phase = 0;
};


} // namespace tamlohost
