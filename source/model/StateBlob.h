#pragma once

#include "model/ArrangementSnapshot.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string_view>

//==============================================================================
/** The host's state blob: "VC2!", a 32-bit little-endian length, the state
    document as single-line UTF-8 XML, a zero byte (what
    juce::AudioProcessor::copyXmlToBinary writes and getXmlFromBinary reads).

    Whatever a host hands back is read by SafeXml, which refuses text that
    could not be read safely.
*/
namespace StateBlob
{
    /** The blob of an arrangement's document, byte for byte what
        copyXmlToBinary makes of StateDocument::write's tree, written
        straight from the arrangement.
    */
    juce::MemoryBlock encode (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath);

    /** The document's text inside a blob, as getXmlFromBinary finds it: none
        when the blob is 8 bytes or less, has another magic or a length of 0
        or less. A length beyond the bytes given is cut to them.
    */
    std::optional<std::string_view> textOf (const void* data, int size) noexcept;

    /** The document of a blob, as juce::AudioProcessor::getXmlFromBinary
        decodes it: null when textOf finds no text, or the text is not a
        document (or not one that can be read safely).
    */
    std::unique_ptr<juce::XmlElement> decode (const void* data, int size);

    /** The document of state text (UTF-8, size bytes, not necessarily ending
        in a zero byte): null unless it is a well-formed XML document that can
        be read safely.
    */
    std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t size);
} // namespace StateBlob
