/*
 * Plays the host's side of the VST3 interfaces without JUCE, so that tests choose each call and
 * argument themselves. RawInstance creates a component and a controller from the factory, connects
 * them directly or through two ConnectionProxy objects, and drives them through setup, activation,
 * processing and teardown in that order. State travels through MemoryStream, whose reads and
 * writes can be capped, and parameter changes travel with a block as one ValueQueue per parameter.
 * The audio comes back as a StereoBlock, which peakOf reduces to one number.
 */
#include "RawHost.h"

#include <pluginterfaces/base/ipluginbase.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <utility>

using namespace Steinberg;

namespace tamlohost
{
namespace
{
// Stores self exactly as passed, so the caller must pass a pointer whose address is already that
// of the interface asked for. A class with several interface bases has to cast first, as
// SizedStream does.
template <typename Self>
tresult answer (Self* self, const TUID iid, const TUID ownIid, void** obj)
{
    if (FUnknownPrivate::iidEqual (iid, ownIid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Returns the first class of the category that can be created, or null. A class whose creation
// fails does not end the search. The caller owns the reference in the result.
template <typename Interface>
Interface* create (IPluginFactory& factory, const char* category, const TUID iid)
{
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info {};
        void* object = nullptr;
        if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0
            && factory.createInstance (info.cid, iid, &object) == kResultOk)
            return static_cast<Interface*> (object);
    }
    return nullptr;
}

constexpr double pi = 3.14159265358979323846;
} // namespace

tresult PLUGIN_API MemoryStream::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, IBStream::iid, obj);
}

tresult PLUGIN_API MemoryStream::read (void* buffer, int32 numBytes, int32* numBytesRead)
{
    const auto available = (int64) data.size() - position;
    // The smallest of the request, the cap and what is left, but never below 0: with 300 bytes
    // left and a cap of 1000, a request for 4096 gives 300. A position past the end or a negative
    // request gives 0.
    const auto n = (int32) std::max<int64> (0, std::min<int64> ({ (int64) numBytes, (int64) mostPerRead, available }));
    if (n > 0)
        std::memcpy (buffer, data.data() + position, (size_t) n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = n;
    // A short read or the end of the data is still kResultOk; only the count tells the reader.
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::write (void* buffer, int32 numBytes, int32* numBytesWritten)
{
    // Refused before the sizes are cast to size_t, where a negative number would become a huge
    // one.
    if (numBytes < 0)
        return kInvalidArgument;
    const auto n = std::min (numBytes, mostPerWrite);
    // Grows the data only when the write passes its end. Writing 10 bytes at position 5 of 8
    // overwrites 3 and extends the data to 15.
    if ((size_t) position + (size_t) n > data.size())
        data.resize ((size_t) position + (size_t) n);
    std::memcpy (data.data() + position, buffer, (size_t) n);
    position += n;
    if (numBytesWritten != nullptr)
        *numBytesWritten = n;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::seek (int64 pos, int32 mode, int64* result)
{
    // A mode that is neither set nor current counts from the end.
    const int64 base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) data.size();
    // A target before the start is refused and the position stays. One past the end is accepted: a
    // read there gives 0 bytes, and a write fills the gap with zero bytes.
    if (base + pos < 0)
        return kResultFalse;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API MemoryStream::tell (int64* pos)
{
    if (pos != nullptr)
        *pos = position;
    return kResultOk;
}

tresult PLUGIN_API SizedStream::queryInterface (const TUID iid, void** obj)
{
    // Each interface sits at its own address inside the object, so the pointer is cast to the one
    // asked for before it becomes a void pointer.
    if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
    {
        *obj = static_cast<ISizeableStream*> (this);
        return kResultOk;
    }
    return answer (static_cast<IBStream*> (this), iid, IBStream::iid, obj);
}

tresult PLUGIN_API SizedStream::getStreamSize (int64& size)
{
    // A negative reportedSize means the true length; any other value is told as it is, so a test
    // can make the stream misstate its size.
    size = reportedSize >= 0 ? reportedSize : (int64) data.size();
    return kResultOk;
}

tresult PLUGIN_API SizedStream::setStreamSize (int64 size)
{
    if (size < 0)
        return kInvalidArgument;
    data.resize ((size_t) size);
    return kResultOk;
}

tresult PLUGIN_API AttributeList::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IAttributeList::iid, obj);
}

tresult PLUGIN_API AttributeList::setInt (AttrID key, int64 value)
{
    if (key == nullptr)
        return kInvalidArgument;
    integers[key] = value;
    return kResultTrue;
}

tresult PLUGIN_API AttributeList::getInt (AttrID key, int64& value)
{
    // A null or unknown key falls back to number and still succeeds, so a caller cannot tell an
    // absent attribute from a set one.
    const auto found = key != nullptr ? integers.find (key) : integers.end();
    value = found != integers.end() ? found->second : number;
    return kResultTrue;
}

tresult PLUGIN_API AttributeList::getString (AttrID, Vst::TChar* string, uint32 sizeInBytes)
{
    // Counts in characters, terminator included, and cuts at the buffer's size. For 256 bytes that
    // is 128 units: a text of 127 arrives with its terminator, a longer one without.
    const auto units = std::min<size_t> (text.size() + 1, sizeInBytes / sizeof (Vst::TChar));
    std::memcpy (string, text.c_str(), units * sizeof (Vst::TChar));
    return kResultTrue;
}

tresult PLUGIN_API HostMessage::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IMessage::iid, obj);
}

uint32 PLUGIN_API HostMessage::release()
{
    // The count is kept in a local because the object may be gone by the return.
    const auto left = --references;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IHostApplication::iid, obj);
}

tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
{
    const std::u16string own = u"Tamlo raw host";
    std::memcpy (name, own.c_str(), (own.size() + 1) * sizeof (Vst::TChar));
    return kResultOk;
}

tresult PLUGIN_API HostApplication::createInstance (TUID cid, TUID iid, void** obj)
{
    // Messages are the one thing this host makes. The new object belongs to the caller, who gives
    // it up with release.
    if (FUnknownPrivate::iidEqual (cid, Vst::IMessage::iid) && FUnknownPrivate::iidEqual (iid, Vst::IMessage::iid))
    {
        *obj = static_cast<Vst::IMessage*> (new HostMessage);
        return kResultOk;
    }
    *obj = nullptr;
    return kResultFalse;
}

ConnectionProxy::~ConnectionProxy()
{
    // Messages never delivered still carry the reference taken in notify, so they are given back
    // here.
    for (auto* message : held)
        message->release();
}

tresult PLUGIN_API ConnectionProxy::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IConnectionPoint::iid, obj);
}

tresult PLUGIN_API ConnectionProxy::connect (IConnectionPoint* other)
{
    // A plain pointer with no reference taken, so the peer has to outlive the connection or be
    // disconnected first.
    peer = other;
    return kResultOk;
}

tresult PLUGIN_API ConnectionProxy::disconnect (IConnectionPoint*)
{
    peer = nullptr;
    return kResultOk;
}

tresult PLUGIN_API ConnectionProxy::notify (Vst::IMessage* message)
{
    if (message == nullptr)
        return kInvalidArgument;
    // Without holding, the peer's own answer goes back to the sender, as if the two were connected
    // directly.
    if (! holding)
        return peer != nullptr ? peer->notify (message) : kResultFalse;
    // The sender may release its message as soon as notify returns; this reference keeps it alive
    // until deliverHeld or the destructor. The sender is told kResultOk although nothing has been
    // delivered yet.
    message->addRef();
    held.push_back (message);
    return kResultOk;
}

void ConnectionProxy::deliverHeld()
{
    // The list is emptied before anything is delivered. Holding stays on, so a message sent during
    // delivery lands in held, and adding to the list being walked would invalidate the loop.
    const auto messages = std::exchange (held, {});
    for (auto* message : messages)
    {
        // With no peer the message is dropped, but its reference is still given back.
        if (peer != nullptr)
            peer->notify (message);
        message->release();
    }
}

tresult PLUGIN_API ValueQueue::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IParamValueQueue::iid, obj);
}

tresult PLUGIN_API ValueQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kResultFalse;
    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultTrue;
}

tresult PLUGIN_API ValueQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    // A full queue refuses the point instead of growing, so a plug-in adding points here causes no
    // allocation.
    if (points.size() == points.capacity())
        return kResultFalse;
    index = (int32) points.size();
    points.emplace_back (sampleOffset, value);
    return kResultTrue;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** obj)
{
    return answer (this, iid, Vst::IParameterChanges::iid, obj);
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    return index >= 0 && index < (int32) queues.size() ? queues[(size_t) index].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID& id, int32& index)
{
    // A parameter that already has a queue gets the same one back, so there is never a second
    // queue for one ID.
    for (size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->paramId == id)
        {
            index = (int32) i;
            return queues[i].get();
        }
    // The list of queues has a fixed room too. Below it, each new queue reserves space for at
    // least 64 points, which is the limit addPoint then keeps to.
    if (queues.size() == queues.capacity())
        return nullptr;
    index = (int32) queues.size();
    queues.push_back (std::make_unique<ValueQueue> (id));
    queues.back()->points.reserve (64);
    return queues.back().get();
}

// Appends in call order without sorting, so callers add the points of one parameter by rising
// offset. It writes to points directly, so addPoint's limit does not apply to the test's own
// points.
void ParameterChanges::add (Vst::ParamID id, int32 offset, double value)
{
    int32 index = 0;
    auto* queue = static_cast<ValueQueue*> (addParameterData (id, index));
    if (queue == nullptr)
        throw std::runtime_error ("no room for another parameter queue");
    queue->points.emplace_back (offset, value);
}

double peakOf (const StereoBlock& block)
{
    double peak = 0.0;
    for (const auto* channel : { &block.left, &block.right })
        for (const float x : *channel)
        {
            // Checked apart because std::max keeps the earlier peak when compared with NaN, so a
            // NaN sample would otherwise vanish from the result. An empty block gives 0.
            if (! std::isfinite (x))
                return std::numeric_limits<double>::infinity();
            peak = std::max (peak, (double) std::abs (x));
        }
    return peak;
}

// Each early return leaves the later pointers null, which is how the destructor knows what there
// is to undo.
RawInstance::RawInstance (IPluginFactory& factory, Wiring howWired) : wiring (howWired)
{
    component = create<Vst::IComponent> (factory, kVstAudioEffectClass, Vst::IComponent::iid);
    controller = create<Vst::IEditController> (factory, kVstComponentControllerClass, Vst::IEditController::iid);
    if (component == nullptr || controller == nullptr)
        return;
    // Directly wired, the plug-in gets no host context. Behind proxies it gets the host
    // application, from which it can create the messages it sends.
    FUnknown* context = wiring == Wiring::direct ? nullptr : &hostApplication;
    if (component->initialize (context) != kResultOk || controller->initialize (context) != kResultOk)
        return;
    processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor::iid);
    componentPoint = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint::iid);
    controllerPoint = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint::iid);
    if (componentPoint == nullptr || controllerPoint == nullptr)
        return;
    if (wiring == Wiring::direct)
    {
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        return;
    }
    // Peers and holding are set before the connect calls because the controller can send its first
    // message from inside connect. Set afterwards, holding would miss that message.
    toComponent.peer = componentPoint;
    toController.peer = controllerPoint;
    toComponent.holding = wiring == Wiring::proxiesHoldingTheControllersMessages;
    // Crossed on purpose: each proxy is named for the side it delivers to, so the component is
    // given the one that leads to the controller.
    componentPoint->connect (&toController);
    controllerPoint->connect (&toComponent);
}

RawInstance::~RawInstance()
{
    // Takes down in reverse: processing off, inactive, disconnected, the extra interfaces
    // released, then the controller and the component terminated and released.
    if (processor != nullptr)
    {
        processor->setProcessing (0);
        component->setActive (0);
    }
    if (componentPoint != nullptr && controllerPoint != nullptr)
    {
        const bool direct = wiring == Wiring::direct;
        // Each side is handed the same object it was connected to, which is the proxy unless the
        // wiring is direct.
        controllerPoint->disconnect (direct ? componentPoint : &toComponent);
        componentPoint->disconnect (direct ? controllerPoint : &toController);
    }
    for (auto* point : { componentPoint, controllerPoint })
        if (point != nullptr)
            point->release();
    if (processor != nullptr)
        processor->release();
    if (controller != nullptr)
    {
        controller->terminate();
        controller->release();
    }
    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }
}

tresult RawInstance::setup (double sampleRate, int32 maxBlock, int32 sampleSize)
{
    Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maxBlock, sampleRate };
    return processor->setupProcessing (setup);
}

void RawInstance::activateMainBuses (bool on)
{
    component->activateBus (Vst::kAudio, Vst::kInput, 0, on ? 1 : 0);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, on ? 1 : 0);
}

// The setup comes before activation because VST3 accepts setupProcessing only while the component
// is inactive. Its result is not checked here; call setup directly to see it.
void RawInstance::start (double sampleRate, int32 maxBlock)
{
    activateMainBuses (true);
    setup (sampleRate, maxBlock);
    setActive (true);
    setProcessing (true);
}

void RawInstance::stop()
{
    setProcessing (false);
    setActive (false);
}

StereoBlock RawInstance::process (int32 n, Vst::IParameterChanges* changes, int32 sampleSize,
                                  Vst::ProcessContext* context)
{
    // Only the buffers are held at 0 or more; the plug-in is told n as it came, so a test can pass
    // a negative block size.
    const auto length = (size_t) std::max (0, n);
    std::vector<double> in[2], out[2];
    for (int c = 0; c < 2; ++c)
    {
        in[c].resize (length);
        out[c].assign (length, 0.0);
        // A 440 Hz sine at 48000 Hz, whatever rate the instance was started with. The channel
        // number shifts the right side by one radian, so a swap or mix of the channels shows.
        for (size_t i = 0; i < length; ++i)
            in[c][i] = 0.5 * std::sin (2.0 * pi * 440.0 * (double) (phase + (long long) i) / 48000.0 + c);
    }
    // The phase runs on across calls, so the second block of 512 begins at sample 512 and there is
    // no step between blocks.
    phase += (long long) length;

    std::vector<float> in32[2], out32[2];
    void* inPointers[2];
    void* outPointers[2];
    for (int c = 0; c < 2; ++c)
    {
        in32[c].assign (in[c].begin(), in[c].end());
        // Cleared output means that a plug-in that writes nothing returns silence.
        out32[c].assign (length, 0.0f);
        inPointers[c] = sampleSize == Vst::kSample64 ? (void*) in[c].data() : (void*) in32[c].data();
        outPointers[c] = sampleSize == Vst::kSample64 ? (void*) out[c].data() : (void*) out32[c].data();
    }

    Vst::AudioBusBuffers inputs {}, outputs {};
    inputs.numChannels = outputs.numChannels = 2;
    // The 32 and 64 bit channel pointers share a union in AudioBusBuffers, so setting this member
    // serves both sizes; symbolicSampleSize tells the plug-in which to read.
    inputs.channelBuffers32 = (Vst::Sample32**) inPointers;
    outputs.channelBuffers32 = (Vst::Sample32**) outPointers;

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = n;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.inputParameterChanges = changes;
    data.processContext = context;
    // The result is dropped, so a refused block shows only as silence.
    processor->process (data);

    StereoBlock block;
    if (sampleSize == Vst::kSample64)
    {
        // The block holds floats, so 64 bit output is narrowed here.
        block.left.assign (out[0].begin(), out[0].end());
        block.right.assign (out[1].begin(), out[1].end());
    }
    else
    {
        block.left = std::move (out32[0]);
        block.right = std::move (out32[1]);
    }
    return block;
}

// Lists the IDs in the controller's index order and skips an index it refuses. It is empty while
// the controller reports no parameters, as before its connection message arrives.
std::vector<Vst::ParamID> RawInstance::parameterIds() const
{
    std::vector<Vst::ParamID> ids;
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk)
            ids.push_back (info.id);
    }
    return ids;
}

std::string RawInstance::saveState()
{
    MemoryStream stream;
    // A failed save gives an empty string, the same as a state of no bytes.
    return component->getState (&stream) == kResultOk ? stream.data : std::string();
}

bool RawInstance::loadState (const std::string& state)
{
    // Two streams over the same bytes, since one shared stream would be left at its end by the
    // component and give the controller nothing.
    MemoryStream forComponent (state), forController (state);
    return loadState (forComponent, forController);
}

bool RawInstance::loadState (IBStream& forComponent, IBStream& forController)
{
    // Only the component's answer is returned. The controller is handed the state even when the
    // component refused it, and its own answer is ignored.
    const bool loaded = component->setState (&forComponent) == kResultOk;
    controller->setComponentState (&forController);
    return loaded;
}

} // namespace tamlohost
