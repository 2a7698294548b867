#pragma once

#include "model/ArrangementSnapshot.h"

#include <juce_core/juce_core.h>

#include <cstring>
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
    /** A blob in memory of its own, which the next blob can be written into
        when this one is no longer needed: a blob of a million notes is tens
        of megabytes, and memory just written is written again fastest.
    */
    class Blob
    {
    public:
        const char* getData() const noexcept { return bytes.get(); }
        size_t getSize() const noexcept { return size; }

        /** A blob of the bytes a block holds. */
        static Blob of (const juce::MemoryBlock& block)
        {
            Blob blob;
            blob.size = blob.capacity = block.getSize();
            blob.bytes.reset (new char[juce::jmax<size_t> (1, blob.size)]);
            if (blob.size > 0)
                std::memcpy (blob.bytes.get(), block.getData(), blob.size);
            return blob;
        }

        bool operator== (const juce::MemoryBlock& other) const noexcept
        {
            return other.getSize() == size && (size == 0 || std::memcmp (other.getData(), bytes.get(), size) == 0);
        }

    private:
        friend Blob encode (const ArrangementSnapshot&, const juce::String&, Blob);

        std::unique_ptr<char[]> bytes;
        size_t size = 0, capacity = 0;
    };

    /** The blob of an arrangement's document, byte for byte what
        copyXmlToBinary makes of StateDocument::write's tree, written straight
        from the arrangement (into the memory of spare, when it has room).
    */
    Blob encode (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath, Blob spare = {});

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
