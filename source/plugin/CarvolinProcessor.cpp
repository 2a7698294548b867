#include "plugin/CarvolinProcessor.h"

#include "editor/CarvolinEditor.h"
#include "model/SafeXml.h"
#include "model/StateBlob.h"
#include "model/StateDocument.h"
#include "plugin/DesktopScale.h"
#include "plugin/StandaloneAutosave.h"
#include "plugin/StandaloneDevices.h"

//==============================================================================
CarvolinProcessor::CarvolinProcessor()
    : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Nothing to store until the host hands a state over or the user changes something.
    baseline.snapshot = model.getSnapshot();

    model.onNewSnapshot = [this] (SnapshotPtr snapshot, bool replacedByHost) { playback.snapshotChanged (std::move (snapshot), replacedByHost); };

    // Every change the user makes marks the host's project as changed (VST3
    // setDirty, LV2 state:StateChanged), so that closing it asks to save.
    model.onUserChange = [this] { tellHostTheStateChanged(); };

    // The standalone app has no host to save it: it keeps its state in its
    // settings file as it goes. Nor a host to scale it: it takes the
    // desktop's scale.
    if (wrapperType == wrapperType_Standalone)
    {
        DesktopScale::applyToDesktop();

        auto* app = juce::JUCEApplicationBase::getInstance();
        autosave = std::make_unique<StandaloneAutosave> (StandaloneAutosave::settingsFileOf (app != nullptr ? app->getApplicationName() : "Carvolin"), [this] {
            juce::MemoryBlock blob;
            getStateInformation (blob);
            return blob;
        });
    }
}

CarvolinProcessor::~CarvolinProcessor() = default;

//==============================================================================
void CarvolinProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    playback.prepare (sampleRate, samplesPerBlock, wrapperType == wrapperType_Standalone);
}
void CarvolinProcessor::releaseResources() {}

bool CarvolinProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

void CarvolinProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    buffer.clear();
    playback.process (getPlayHead(), buffer.getNumSamples(), midiMessages);
}

void CarvolinProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    buffer.clear();
    playback.processBypassed (midiMessages);
}

//==============================================================================
juce::AudioProcessorEditor* CarvolinProcessor::createEditor() { return new CarvolinEditor (*this, *this); }
bool CarvolinProcessor::hasEditor() const { return true; }

//==============================================================================
const juce::String CarvolinProcessor::getName() const { return "Carvolin"; }
bool CarvolinProcessor::acceptsMidi() const { return true; }
bool CarvolinProcessor::producesMidi() const { return true; }
bool CarvolinProcessor::isMidiEffect() const { return false; }
double CarvolinProcessor::getTailLengthSeconds() const { return 0.0; }

//==============================================================================
int CarvolinProcessor::getNumPrograms() { return 1; }
int CarvolinProcessor::getCurrentProgram() { return 0; }
void CarvolinProcessor::setCurrentProgram (int) {}
const juce::String CarvolinProcessor::getProgramName (int) { return {}; }
void CarvolinProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void CarvolinProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Notes just played are in the state a host saves right after.
    if (juce::MessageManager::existsAndIsCurrentThread())
        recorder.update();

    const juce::ScopedLock lock (stateLock);
    if (const auto blob = currentBlob())
        destData.replaceAll (blob->getData(), blob->getSize());
}

void CarvolinProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    restoreFrom (StateBlob::textOf (data, sizeInBytes));
}

void CarvolinProcessor::setSavedState (std::unique_ptr<juce::XmlElement> newState)
{
    if (newState == nullptr)
    {
        restoreFrom (std::nullopt);
        return;
    }

    // As a host would hand it over: the text of its blob.
    const auto text = newState->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    restoreFrom (std::string_view (text));
}

void CarvolinProcessor::restoreFrom (std::optional<std::string_view> text)
{
    // The arrangement of a document of ours; a refused blob or another root
    // gives a new one (a document with another root is still handed back as
    // it came).
    auto read = text.has_value() ? StateDocument::readText (*text) : StateDocument::TextRead {};

    const juce::ScopedLock lock (stateLock);

    if (read.isState)
        midiFolderPath = read.midiFolderPath;

    model.restore (std::move (read.arrangement));
    baseline = { read.isDocument ? std::make_shared<const std::string> (*text) : nullptr, model.getSnapshot(), midiFolderPath };
}

std::shared_ptr<const StateBlob::Blob> CarvolinProcessor::currentBlob() const
{
    const auto snapshot = model.getSnapshot();
    const auto ofBaseline = snapshot == baseline.snapshot && midiFolderPath == baseline.midiFolderPath;
    if (ofBaseline && baseline.text == nullptr)
        return nullptr;

    if (made.blob != nullptr && made.snapshot == snapshot && made.midiFolderPath == midiFolderPath && made.ofBaseline == ofBaseline)
        return made.blob;

    // The blob made last, when nothing else holds it, lends its memory.
    StateBlob::Blob spare;
    if (made.blob != nullptr && made.blob.use_count() == 1)
        spare = std::move (*made.blob);
    made = {};

    auto blob = std::make_shared<StateBlob::Blob> (StateBlob::encode (*snapshot, midiFolderPath, std::move (spare)));

    // What the host handed over goes back as it came: the same text when it
    // is what this arrangement writes (as a blob of ours is), else the text
    // JUCE writes of its tree (a preset with comments, another root).
    if (ofBaseline)
    {
        const auto ours = StateBlob::textOf (blob->getData(), (int) blob->getSize());
        if (! ours.has_value() || *ours != *baseline.text)
        {
            juce::MemoryBlock asJuceWritesIt;
            if (const auto document = SafeXml::parse (*baseline.text))
                copyXmlToBinary (*document, asJuceWritesIt);
            *blob = StateBlob::Blob::of (asJuceWritesIt);
        }
    }

    made = { std::move (blob), snapshot, midiFolderPath, ofBaseline };
    return made.blob;
}

void CarvolinProcessor::tellHostTheStateChanged()
{
    const auto details = juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateHostDisplay (details);
        if (autosave != nullptr)
            autosave->changed();
        return;
    }

    juce::MessageManager::callAsync ([safe = juce::WeakReference<CarvolinProcessor> (this), details] {
        if (auto* processor = safe.get())
        {
            processor->updateHostDisplay (details);
            if (processor->autosave != nullptr)
                processor->autosave->changed();
        }
    });
}

//==============================================================================
std::shared_ptr<const juce::XmlElement> CarvolinProcessor::getSavedState() const
{
    const juce::ScopedLock lock (stateLock);
    const auto blob = currentBlob();
    if (blob != treeBlob)
    {
        treeBlob = blob;
        tree = blob != nullptr ? StateBlob::decode (blob->getData(), (int) blob->getSize()) : nullptr;
    }
    return tree;
}

juce::String CarvolinProcessor::whyNothingWouldPlay() const
{
    return hasOwnTransport() ? StandaloneDevices::whyNothingPlays() : juce::String();
}

juce::String CarvolinProcessor::whyNothingWouldHearIt() const
{
    return hasOwnTransport() ? StandaloneDevices::whyNothingHearsIt() : juce::String();
}

juce::String CarvolinProcessor::getMidiFolderPath() const
{
    const juce::ScopedLock lock (stateLock);
    return midiFolderPath;
}

void CarvolinProcessor::setMidiFolderPath (const juce::String& newPath)
{
    const juce::ScopedLock lock (stateLock);
    midiFolderPath = newPath;
}

//==============================================================================
// The factory that every plug-in format and the standalone wrapper call.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new CarvolinProcessor();
}
