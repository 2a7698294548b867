#include "model/StateBlob.h"

#include "model/SafeXml.h"
#include "model/StateDocument.h"

namespace StateBlob
{
    namespace
    {
        constexpr juce::uint32 magic = 0x21324356; // "VC2!"
    }                                              // namespace

    juce::MemoryBlock encode (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath)
    {
        juce::MemoryBlock blob (8);
        StateDocument::writeText (arrangement, midiFolderPath, blob, true);

        // The magic, and the length of the text without its zero byte.
        const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.getSize() - 9);
        const auto littleEndianMagic = juce::ByteOrder::swapIfBigEndian (magic);
        blob.copyFrom (&littleEndianMagic, 0, 4);
        blob.copyFrom (&length, 4, 4);
        return blob;
    }

    std::optional<std::string_view> textOf (const void* data, int size) noexcept
    {
        if (data == nullptr || size <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
            return {};

        const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
        if (length <= 0)
            return {};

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
