/*
 * Packs an arrangement's state document into a host blob and unpacks one again. encode sizes the
 * memory from StateDocument::longestText, reuses the spare blob's memory when it has room, writes
 * the text after an 8-byte header, then fills the header with the magic and the length,
 * little-endian. textOf checks the header and bounds the text to the bytes given; decode passes
 * that text through parseText to SafeXml, which refuses documents it cannot read safely.
 */
#include "model/StateBlob.h"

#include "model/SafeXml.h"
#include "model/StateDocument.h"

namespace StateBlob
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    }                                              // namespace

    Blob encode (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath, Blob spare)
    {
        // The magic, the length, the text and a zero byte.
        const auto room = 8 + StateDocument::longestText (arrangement, midiFolderPath) + 1;
        auto blob = std::move (spare);
        if (blob.capacity < room)
        {
            blob.bytes.reset (new char[room]);
            blob.capacity = room;
        }

        auto* bytes = blob.bytes.get();
        // Passing room - 9 keeps the 8-byte header and the closing zero byte out of what the
        // writer may fill.
        const auto length = StateDocument::writeText (arrangement, midiFolderPath, bytes + 8, room - 9);
        bytes[8 + length] = 0;
        blob.size = 8 + length + 1;

        // The header is written last because the text's length is known only once the text has
        // been written.
        const auto littleEndianMagic = juce::ByteOrder::swapIfBigEndian (magic);
        const auto littleEndianLength = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (length));
        std::memcpy (bytes, &littleEndianMagic, 4);
        std::memcpy (bytes + 4, &littleEndianLength, 4);
        return blob;
    }

    std::optional<std::string_view> textOf (const void* data, int size) noexcept
    {
        if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
        if (length <= 0)
            return {};

        // A length beyond the blob is cut: with size 20 and length 100, only the 12 bytes after
        // the header are taken.
        return std::string_view (static_cast<const char*> (data) + 8, static_cast<size_t> (juce::jmin (size - 8, length)));
    }

    std::unique_ptr<juce::XmlElement> decode (const void* data, int size)
    {
        const auto text = textOf (data, size);
        return text.has_value() ? parseText (text->data(), text->size()) : nullptr;
    }

    std::unique_ptr<juce::XmlElement> parseText (const char* text, size_t size)
    {
        return SafeXml::parse ({ text, size });
    }
} // namespace StateBlob
